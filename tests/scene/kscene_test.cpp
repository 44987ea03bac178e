/*
 * Checks the groundwork of a scene: the id counters, the notification of observers, the map of
 * resources and the ownership of attached objects. The scenes here have no history, so nothing
 * depends on undo. Observers write into a list owned by the test, which shows who was called and
 * in what order. The counters are mostly tested on a bare KSceneObjects, where a resource can
 * reserve more ids than its own through its creator.
 */
#include "scene/kscene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mesh/kgeometryresource.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/ksceneobserver.h"

namespace {

// Several observers may share one list, so calls to different observers can be compared as a
// single sequence. The list is not owned and must outlive them.
struct Observer : KSceneObserver {
  Observer(std::string name, std::vector<std::string>* calls)
      : name(std::move(name)), calls(calls) {}
  void OnSceneRedraw(KScene*) override { calls->push_back(name + " redraw"); }
  void OnSceneModified(KScene* scene) override {
    calls->push_back(name + " modified");
    EXPECT_TRUE(scene->IsModified()) << "the flag is set before the observers hear of it";
  }
  void OnSelectionChanged(KScene*) override { calls->push_back(name + " selection"); }
  void OnAnimationChanged(KScene*) override { calls->push_back(name + " animation"); }
  std::string name;
  std::vector<std::string>* calls;
};

// Each kind of object counts its ids in a range of its own, from a new
// scene's first id up; a document's ids only ever raise a counter.
TEST(KScene, EveryKindCountsItsIdsInItsOwnRangeAndOnlyUp) {
  struct Case {
    KSceneObjects::Counter counter;
    unsigned first;
  } cases[] = {
      {KSceneObjects::InstanceIds, 0x000001}, {KSceneObjects::ResourceIds, 0x200001},
      {KSceneObjects::LightIds, 0x400001},    {KSceneObjects::CameraIds, 0x600001},
      {KSceneObjects::TextureIds, 0x800001},  {KSceneObjects::GroupIds, 0xA00001},
      {KSceneObjects::MaterialIds, 0xC00001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    KScene scene(nullptr);
    EXPECT_EQ(scene.Objects().NextId(c.counter), c.first);
    KSceneObjects objects;
    // Raising marks an id as used, so the next is one above it: for instances 1 + 6 = 7 is taken
    // and 8 comes next. Asking for the next id does not use it up, which is why it can be asked
    // again below.
    objects.RaiseId(c.counter, c.first + 6);
    EXPECT_EQ(objects.NextId(c.counter), c.first + 7);
    objects.RaiseId(c.counter, c.first + 1);
    EXPECT_EQ(objects.NextId(c.counter), c.first + 7) << "a lower id leaves the counter";
  }
}

TEST(KScene, NotifyCallsTheObserversRoundByRound) {
  struct Case {
    // Bit 1 calls for a redraw, 2 for modified and 8 for animation. Bit 8 also sets the modified
    // flag, though without a modified call; 4, 16 and 32 reach no observer.
    int flags;
    std::vector<std::string> calls;
    bool modified;
  } cases[] = {
      {1 | 2 | 8,
       {"A redraw", "B redraw", "A modified", "B modified", "A animation", "B animation"},
       true},
      {1, {"A redraw", "B redraw"}, false},
      {8, {"A animation", "B animation"}, true},
      {4, {}, false},
      {16 | 32, {}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    Observer a("A", &calls), b("B", &calls);
    // Declared after the observers, so it is destroyed before them and never holds a pointer to
    // one that is gone.
    KScene scene(nullptr);
    scene.AddObserver(&a);
    // A null observer must be passed over: the expected calls hold just A and B.
    scene.AddObserver(nullptr);
    scene.AddObserver(&b);
    scene.Notify(nullptr, c.flags);
    EXPECT_EQ(calls, c.calls) << c.flags;
    EXPECT_EQ(scene.IsModified(), c.modified) << c.flags;
  }
}

TEST(KScene, AnObserverRegisteredTwiceHearsTwice) {
  std::vector<std::string> calls;
  Observer a("A", &calls);
  KScene scene(nullptr);
  scene.AddObserver(&a);
  scene.AddObserver(&a);
  scene.Notify(&scene, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"A redraw", "A redraw"}));
}

TEST(KScene, TheResourceMapRefusesNullAndTakenIdsAndHandsRemovedOnesBack) {
  KScene scene(nullptr);
  auto owned = std::make_unique<KGeometryResource>(&scene, nullptr, 0x200001, 0, 0, "", "");
  KGeometryResource* first = owned.get();
  EXPECT_FALSE(scene.AddGeometryResource(nullptr));
  EXPECT_TRUE(scene.AddGeometryResource(std::move(owned)));
  // Has the same id but another name, so the lookup below can tell which of the two the map kept.
  EXPECT_FALSE(scene.AddGeometryResource(
      std::make_unique<KGeometryResource>(&scene, nullptr, 0x200001, 0, 0, "twin", "")));
  EXPECT_EQ(scene.GetGeometryResource(0x200001), first);
  EXPECT_EQ(scene.GetGeometryResource(0x200001)->Name, "") << "the twin was refused";
  EXPECT_EQ(scene.GetGeometryResource(0x200002), nullptr);

  EXPECT_EQ(scene.RemoveGeometryResource(0x200002), nullptr) << "nothing there: nothing happens";
  // Ownership passes to the caller, which keeps the first pointer valid for the comparison.
  std::unique_ptr<KGeometryResource> removed = scene.RemoveGeometryResource(0x200001);
  EXPECT_EQ(removed.get(), first) << "removing hands the resource back, not deleted";
  EXPECT_EQ(scene.GetGeometryResource(0x200001), nullptr);
}

// A creator that reserves ids like the 3D text does.
struct TextLike : KGeometryResourceBaseCreator {
  explicit TextLike(KGeometryResource* r) : KGeometryResourceBaseCreator(nullptr, r, 0) {}
  bool SaveData(std::ostream&, int&) override { return true; }
  bool LoadData(std::istream&, int) override { return true; }
  bool LoadParameters(std::istream&) override { return true; }
  KGeometryResourceCreatorType GetType() override { return CreatorTypeText; }
  // The one answer that matters here: 128 ids are reserved behind the resource's own.
  int GetChildResourceCount() override { return 128; }
};

TEST(KScene, ResourceIdsSkipTheIdsOfChildResourcesAndNeverGoBack) {
  KScene scene(nullptr);
  KSceneObjects objects;
  KGeometryResource text(&scene, nullptr, objects.NextId(KSceneObjects::ResourceIds), 0, 0, "", "");
  text.Creator = std::make_unique<TextLike>(&text);
  // Moves past the resource and its children: 0x200001 + 1 + 128 = 0x200082. The plain resource
  // then takes that id and moves the counter by one, to 0x200083.
  objects.AdvanceResourceId(&text);
  EXPECT_EQ(objects.NextId(KSceneObjects::ResourceIds), 0x200001u + 129);
  KGeometryResource plain(&scene, nullptr, objects.NextId(KSceneObjects::ResourceIds), 0, 0, "",
                          "");
  objects.AdvanceResourceId(&plain);
  EXPECT_EQ(objects.NextId(KSceneObjects::ResourceIds), 0x200001u + 130);

  KSceneObjects loaded;
  KGeometryResource stored(&scene, nullptr, 0x200010, 0, 0, "", "");
  stored.Creator = std::make_unique<TextLike>(&stored);
  // Counts from the stored id, not from the counter: 0x200010 + 128 + 1 = 0x200091 is next.
  loaded.RaiseResourceId(&stored);
  EXPECT_EQ(loaded.NextId(KSceneObjects::ResourceIds), 0x200010u + 128 + 1);
}

TEST(KScene, DestroyingTheSceneDeletesWhatItOwns) {
  // Under the sanitizers a leak or a double delete fails the test.
  auto* scene = new KScene(nullptr);
  scene->AddGeometryResource(std::unique_ptr<KGeometryResource>(
      new KGeometryResource(scene, nullptr, 0x200001, 0, 0, "", "")));
  auto* material = new KMaterial(nullptr, scene, 0xC00001, "m");
  scene->Attach(std::unique_ptr<KMaterial>(material));
  auto* texture = new KTexture(scene, nullptr, "t", 0x800001);
  texture->Parameters.ImageData = std::make_shared<unsigned char[]>(3);
  texture->Parameters.ImageSize = 3;
  scene->Attach(std::unique_ptr<KTexture>(texture));
  EXPECT_EQ(scene->GetMaterial(0xC00001), material);
  EXPECT_EQ(scene->GetTexture(0x800001), texture);
  EXPECT_EQ(scene->GetMaterial(0xC00002), nullptr);
  scene->Clear();
  EXPECT_EQ(scene->GetMaterial(0xC00001), nullptr);
  // Added after Clear, so that the destructor still has something to delete.
  scene->AddGeometryResource(std::unique_ptr<KGeometryResource>(
      new KGeometryResource(scene, nullptr, 0x200002, 0, 0, "", "")));
  delete scene;
}

}  // namespace
