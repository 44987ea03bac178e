// The scene's side of the object undo items: an item hands over only its
// own object and never replaces another one of the same id.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "mesh/kgeometryresource.h"
#include "objects/khistoryitemscenegeometryinstance.h"
#include "objects/khistoryitemscenematerial.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kshape2.h"
#include "scene/khistoryitemscenegeometryresource.h"
#include "support/logcapture.h"
#include "support/scenedump.h"

namespace {

// Two objects of one id, the one in the scene and a stray one; an item of
// the stray one is executed both ways. The scene keeps its object and the
// item its own, with a log line each time they meet; the sanitizers catch
// a double delete or a leak.
template <class TObject, class TItem, class Make>
void ExpectStrayItemLeavesTheSceneAlone(KScene& scene, Make make) {
  LogCapture log;
  TObject* resident = make();
  scene.Attach(std::unique_ptr<TObject>(resident));
  auto stray = std::unique_ptr<TObject>(make());
  TObject* strayObject = stray.get();
  strayObject->Parameters.Name = "stray";
  const std::string before = DumpScene(scene);

  TItem taking(nullptr, &scene, 1, strayObject, nullptr);
  EXPECT_TRUE(taking.Execute());
  EXPECT_EQ(taking.GetOperation(), 0);
  taking.Release();  // holds nothing: deletes nothing
  EXPECT_EQ(DumpScene(scene), before);

  {
    TItem returning(nullptr, &scene, std::move(stray));
    EXPECT_TRUE(returning.Execute());
    EXPECT_EQ(returning.GetOperation(), 1);
    EXPECT_EQ(DumpScene(scene), before) << "the resident object stays";
    EXPECT_TRUE(returning.Execute());
    EXPECT_EQ(DumpScene(scene), before) << "and is not taken by the stray's item";
    EXPECT_EQ(returning.GetOperation(), 0);
  }  // the item still holds the stray object and deletes it
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(KSceneUndoItems, AnItemNeverTakesOrReplacesAnotherObjectOfItsId) {
  KScene scene(nullptr);
  ExpectStrayItemLeavesTheSceneAlone<KGeometryInstance, KHistoryItemSceneGeometryInstance>(
      scene, [&] { return new KGeometryInstance(&scene, nullptr, "box", 1, 0); });
  ExpectStrayItemLeavesTheSceneAlone<KMaterial, KHistoryItemSceneMaterial>(
      scene, [&] { return new KMaterial(nullptr, &scene, 0xC00001, "m"); });
}

TEST(KSceneUndoItems, TheResourceItemHandsOverOnlyItsOwnResource) {
  LogCapture log;
  KScene scene(nullptr);
  scene.AddGeometryResource(
      std::make_unique<KGeometryResource>(&scene, nullptr, 0x200001, 0, 5, "resident", ""));
  KGeometryResource stray(&scene, nullptr, 0x200001, 0, 5, "stray", "");
  KHistoryItemSceneGeometryResource taking(nullptr, &scene, 1, &stray);
  taking.Execute();
  taking.Release();
  EXPECT_EQ(scene.GetGeometryResource(0x200001)->Name, "resident");

  KHistoryItemSceneGeometryResource returning(
      nullptr, &scene,
      std::make_unique<KGeometryResource>(&scene, nullptr, 0x200001, 0, 5, "second", ""));
  returning.Execute();
  EXPECT_EQ(scene.GetGeometryResource(0x200001)->Name, "resident");
  EXPECT_EQ(log.Lines().size(), 2u);
}

// Undo of a creation takes the resource out; redo brings the same one back
// and rebuilds its mesh; a resource without a creator comes back as it is.
TEST(KSceneUndoItems, TheResourceItemAlternatesAndRebuildsThroughItsCreator) {
  KScene scene(nullptr);
  unsigned nextId = KScene::FirstResourceId;
  for (int type : {5, 0}) {
    SCOPED_TRACE(type);
    const unsigned id = nextId++;
    auto owned = std::make_unique<KGeometryResource>(&scene, nullptr, id, 0, type, "r", "");
    KGeometryResource* resource = owned.get();
    scene.AddGeometryResource(std::move(owned));
    const int faces = resource->GetFaceCount();
    KHistoryItemSceneGeometryResource item(nullptr, &scene, 1, resource);
    item.Execute();
    EXPECT_EQ(scene.GetGeometryResource(id), nullptr);
    EXPECT_EQ(item.GetOperation(), 0);
    item.Execute();
    EXPECT_EQ(scene.GetGeometryResource(id), resource);
    EXPECT_EQ(resource->GetFaceCount(), faces);
    EXPECT_EQ(item.GetOperation(), 1);
    item.Release();
    EXPECT_EQ(scene.GetGeometryResource(id), resource) << "an operation-1 item owns nothing";
  }
}

// A profile change undone or redone after a save marks the document
// changed again, so that closing the program asks to save it.
TEST(KSceneUndoItems, UndoingAProfileChangeAfterASaveMarksTheDocument) {
  KHistory history;
  KScene scene(&history);
  ASSERT_NE(scene.CreateGeometryInstanceWithGeometryResourceArray(
                CreatorTypeLinearExtrude, "Extrusion", "", nullptr, nullptr),
            nullptr);
  KGeometryResourceExtrudeCreator* creator = scene.GetSelected<KGeometryResourceExtrudeCreator>();
  ASSERT_NE(creator, nullptr);
  creator->GetProfile()->ChangeEndPoint();
  for (bool undo : {true, false}) {
    scene.ClearModified();  // saved
    ASSERT_TRUE(undo ? history.Undo() : history.Redo());
    EXPECT_TRUE(scene.IsModified()) << (undo ? "undo" : "redo");
  }
}

}  // namespace
