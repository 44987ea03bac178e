// Creating objects: each creation is one undo step that undo and redo take
// back and bring again, whole; ids come from counters that never go back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/kcolor.h"
#include "core/kmatrix.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "objects/kimage.h"
#include "scene/khistoryitemscenegeometryresource.h"
#include "support/logcapture.h"
#include "support/scenecalls.h"
#include "support/scenedocument.h"
#include "support/scenedump.h"

namespace {

// Brings the run's palette of new materials back to its first colour (red):
// it cycles through six, magenta last.
void RestartPalette() {
  KColor c;
  for (int i = 0; i < 6 && !(c.r == 1 && c.g == 0 && c.b == 1); ++i) c.NextDefaultColor();
}

using scenedocument::WriteJpeg;

std::filesystem::path TempFolder() {
  return std::filesystem::temp_directory_path() /
         ("kscene_create_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
          "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

TEST(KSceneCreate, TheFirstBoxIsOneStepWithTheFirstIdsAndNamesAndUndoRedoGiveExactScenes) {
  RestartPalette();
  KHistory history;
  KScene scene(&history);
  SceneCalls observer;
  scene.AddObserver(&observer);
  const std::string empty = DumpScene(scene);

  KGeometryInstance* box = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeBox, "Box", "", nullptr, nullptr);
  ASSERT_NE(box, nullptr);
  const std::string created = DumpScene(scene);
  EXPECT_EQ(created,
            "next instance=0x2 resource=0x200002 light=0x400001 camera=0x600001 texture=0x800001 "
            "group=0xa00001 material=0xc00002\n"
            "frame=1 editMode=2 autoKey=0 editing=0\n"
            "selection single=1 id=0x1 multi=0 ids=[]\n"
            "parameters size=640x300 fps=24 offset=0,0 z=0.001..50 frames=500 reserved=2 "
            "background=#000000/1 ambient=#000000/1 camera=0 material=0xc00001 playAfterLoad=1 "
            "loop=1 antialiasing=0 playOnMouseOver=0 resizing=0 mouseEvents=0\n"
            "views active=0 four=0\n"
            "resource 0x200001 \"Box\" \"\" creator=5 material=0xc00001 faces=12 vertices=8\n"
            "material 0xc00001 \"Surface 1\" fill=#ff0000/1 shading=1 shader=1 transparency=100 "
            "texture=0\n"
            "instance 0x1 \"Box 1\" resource=0x200001 visible=1 parent=0 inGroup=0 "
            "position=(0,0,0) scale=(1,1,1) rotation=(0,0,0)\n");
  EXPECT_EQ(history.GetUndoCount(), 1u);
  EXPECT_EQ(observer.calls, (SceneCalls::List{"selection", "redraw", "modified", "animation"}));
  KGeometryResource* resource = scene.GetGeometryResource(0x200001);
  KMaterial* material = scene.GetMaterial(0xC00001);

  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(DumpScene(scene), WithCountersOf(empty, created));

  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(DumpScene(scene), created);
  EXPECT_EQ(scene.GetGeometryInstance(1), box) << "the same objects come back";
  EXPECT_EQ(scene.GetGeometryResource(0x200001), resource);
  EXPECT_EQ(scene.GetMaterial(0xC00001), material);
  EXPECT_EQ(resource->GetFaceCount(), 12) << "the mesh is built again";

  ASSERT_TRUE(history.Undo());
  KGeometryInstance* next = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeBox, "Box", "", nullptr, nullptr);
  EXPECT_EQ(next->Id, 2u) << "no id of the undone creation is given again";
  EXPECT_EQ(next->Parameters.Name, "Box 2");
  EXPECT_NE(scene.GetGeometryResource(0x200002), nullptr);
  EXPECT_NE(scene.GetMaterial(0xC00002), nullptr);
  EXPECT_EQ(history.GetRedoCount(), 0u) << "the undone objects went with the redo step";
}

TEST(KSceneCreate, ATextReservesTheIdsOfItsLetters) {
  KScene scene(nullptr);
  KGeometryInstance* text = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeText, "Text", "", nullptr, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->ResourceId, 0x200001u);
  EXPECT_EQ(scene.Objects().NextId(KSceneObjects::ResourceIds), 0x200082u);
  EXPECT_GT(scene.GetGeometryResource(0x200001)->GetFaceCount(), 0);
  for (const auto& [id, resource] : scene.Objects().Resources()) {
    EXPECT_LE(id, 0x200081u);
    if (id != 0x200001) EXPECT_EQ(resource->GetCreatorType(), 201) << id;
  }
  KGeometryInstance* box = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeBox, "Box", "", nullptr, nullptr);
  EXPECT_EQ(box->ResourceId, 0x200082u);
  EXPECT_EQ(box->Parameters.Name, "Box 2");
}

// An importer gathers its creations into its own action: nothing is
// selected, made current, notified or put into the history by the scene.
TEST(KSceneCreate, AnImportersActionOnlyReceivesTheItems) {
  for (bool withMaterial : {true, false}) {
    SCOPED_TRACE(withMaterial);
    KHistory history;
    KScene scene(&history);
    KMaterial* given = withMaterial ? scene.CreateMaterial("Imported", nullptr) : nullptr;
    SceneCalls observer;
    scene.AddObserver(&observer);
    const std::size_t steps = history.GetUndoCount();
    const unsigned materialId = scene.Objects().NextId(KSceneObjects::MaterialIds);
    const unsigned current = scene.GetParameters().CurrentMaterialId;

    auto action = std::make_unique<KHistoryAction>(&history);
    KGeometryInstance* mesh = scene.CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeGeometry, "Mesh", "part", action.get(), given);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Parameters.Name, "Mesh 1");
    EXPECT_EQ(action->GetItemCount(), withMaterial ? 2u : 3u);
    EXPECT_EQ(scene.Objects().NextId(KSceneObjects::MaterialIds),
              withMaterial ? materialId : materialId + 1);
    const KGeometryResource* resource = scene.GetGeometryResource(mesh->ResourceId);
    EXPECT_EQ(resource->SecondName, "part");
    EXPECT_EQ(static_cast<unsigned>(resource->Creator->GetMaterialId()),
              withMaterial ? given->Id : materialId);
    EXPECT_FALSE(scene.Selection().HasSingle());
    EXPECT_EQ(scene.GetParameters().CurrentMaterialId, current);
    EXPECT_TRUE(observer.calls.empty());
    EXPECT_EQ(history.GetUndoCount(), steps);

    KGeometryInstance* again = scene.CreateGeometryInstance(mesh->ResourceId, "Copy", action.get());
    EXPECT_EQ(again->Parameters.Name, "Copy 2");
    EXPECT_EQ(action->GetItemCount(), withMaterial ? 3u : 4u);
    EXPECT_TRUE(observer.calls.empty());

    const std::string built = DumpScene(scene);
    history.AddAction(std::move(action));
    history.Undo();
    EXPECT_EQ(scene.GetGeometryInstance(mesh->Id), nullptr);
    EXPECT_EQ(scene.GetGeometryInstance(again->Id), nullptr);
    history.Redo();
    EXPECT_EQ(DumpScene(scene), built);
  }
}

// Every creating command as the main window calls it: one step each, whose
// undo gives the scene from before and whose redo the scene from after.
TEST(KSceneCreate, EveryCreationIsOneStepThatUndoAndRedoExchangeWhole) {
  const std::string image = WriteJpeg(TempFolder() / "wood.jpg");
  struct Case {
    std::string name;
    std::function<bool(KScene&)> create;
    std::string expectedName;
  };
  std::vector<Case> cases;
  const char* primitives[] = {"Radial extrude",  "Linear extrude", "Torus", "Cylinder",   "Box",
                              "Sphere",          "Plane",          "Text",  "Gear-wheel", "Arrow",
                              "Extruded sphere", "Textured plane"};
  for (int type = 1; type <= 12; ++type) {
    const std::string name = primitives[type - 1];
    cases.push_back(
        {name,
         [type, name](KScene& s) {
           KGeometryInstance* i = s.CreateGeometryInstanceWithGeometryResourceArray(
               static_cast<KGeometryResourceCreatorType>(type), name, "", nullptr, nullptr);
           return i != nullptr && s.GetGeometryResource(i->ResourceId)->GetCreatorType() == type;
         },
         name + " 2"});
  }
  cases.push_back({"instance of a resource",
                   [](KScene& s) {
                     KGeometryInstance* i = s.CreateGeometryInstance(0x200001, "Instance", nullptr);
                     return i != nullptr && s.Selection().GetId() == i->Id;
                   },
                   "Instance 2"});
  cases.push_back({"group",
                   [](KScene& s) {
                     return s.CreateGeometry("Group", {1, 0x999}, KMatrix(), nullptr) != nullptr;
                   },
                   "Group"});
  const char* lights[] = {"Point light", "Directional light"};
  for (int type = 0; type < 2; ++type) {
    cases.push_back({lights[type],
                     [type, &lights](KScene& s) {
                       KLight* l = s.CreateLight(type, lights[type]);
                       return l != nullptr && l->Parameters.Type == type;
                     },
                     std::string(lights[type]) + " 1"});
  }
  const char* cameras[] = {"Free camera", "Target camera", "Photo target", "Presentation camera"};
  for (int type = 0; type < 4; ++type) {
    cases.push_back({cameras[type],
                     [type, &cameras](KScene& s) {
                       KCamera* c = s.CreateCamera(type, cameras[type]);
                       return c != nullptr && c->Parameters.Type == type &&
                              s.GetParameters().ActiveCameraId == c->Id;
                     },
                     std::string(cameras[type]) + " 1"});
  }
  cases.push_back({"texture",
                   [&image](KScene& s) {
                     KFileProblem problem;
                     std::string information;
                     return s.CreateTexture(image, problem, information) != nullptr;
                   },
                   "wood"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KHistory history;
    KScene scene(&history);
    // A selected box first, so that undo must bring a selection back.
    scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                          nullptr);
    const std::size_t steps = history.GetUndoCount();
    const std::string before = DumpScene(scene);
    ASSERT_TRUE(c.create(scene));
    ASSERT_EQ(history.GetUndoCount(), steps + 1);
    const std::string after = DumpScene(scene);
    EXPECT_NE(after.find("\"" + c.expectedName + "\""), std::string::npos) << after;

    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(DumpScene(scene), WithCountersOf(before, after)) << "a text's letters go with it";
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(DumpScene(scene), after);
  }
  std::filesystem::remove_all(TempFolder());
}

TEST(KSceneCreate, AGroupLinksItsMembersAndUndoUnlinksThem) {
  KHistory history;
  KScene scene(&history);
  KGeometryInstance* a = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeBox, "Box", "", nullptr, nullptr);
  KGeometryInstance* b = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeSphere, "Sphere", "", nullptr, nullptr);
  b->Parameters.Position = KPoint(4, 0, 0);
  KGeometryGroup* inner = scene.CreateGeometry("Inner", {b->Id}, KMatrix(), nullptr);
  const std::string before = DumpScene(scene);
  SceneCalls observer;
  scene.AddObserver(&observer);

  KGeometryGroup* group =
      scene.CreateGeometry("Outer", {a->Id, inner->Id, 0x777}, KMatrix(), nullptr);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Id, 0xA00002u);
  EXPECT_EQ(group->Parameters.ChildIds, (std::vector<std::uint32_t>{1, 0xA00001, 0x777}));
  EXPECT_EQ(a->Parameters.ParentGroupId, group->Id);
  EXPECT_TRUE(inner->Parameters.InGroup);
  EXPECT_EQ(scene.Selection().GetId(), group->Id);
  EXPECT_EQ(observer.calls, (SceneCalls::List{"redraw", "modified", "animation", "selection"}))
      << "a group is selected after the notification";

  const std::string after = DumpScene(scene);
  history.Undo();
  EXPECT_EQ(DumpScene(scene), WithCountersOf(before, after));
  history.Redo();
  EXPECT_EQ(DumpScene(scene), after);

  KGeometryGroup* lonely = scene.CreateGeometry("Empty", {}, KMatrix(), nullptr);
  EXPECT_TRUE(lonely->Parameters.ChildIds.empty());
}

TEST(KSceneCreate, TheFirstCameraBecomesActiveInTheSameStepAndTheSecondLeavesIt) {
  KHistory history;
  KScene scene(&history);
  KCamera* first = scene.CreateCamera(1, "Target camera");
  EXPECT_EQ(scene.GetParameters().ActiveCameraId, first->Id);
  KCamera* second = scene.CreateCamera(0, "Free camera");
  EXPECT_EQ(second->Parameters.Name, "Free camera 2");
  EXPECT_EQ(scene.GetParameters().ActiveCameraId, first->Id);
  history.Undo();
  history.Undo();
  EXPECT_EQ(scene.GetParameters().ActiveCameraId, 0u);
  EXPECT_TRUE(scene.Objects().Cameras().empty());
  EXPECT_FALSE(scene.Selection().HasSingle());
  KLight* light = scene.CreateLight(0, "Point light");
  EXPECT_EQ(light->Id, 0x400001u);
  history.Undo();
  EXPECT_EQ(scene.CreateLight(1, "Directional light")->Parameters.Name, "Directional light 2");
}

// The texture takes the file's name without folder and extension, also
// from a file without an extension in a folder with a dot.
TEST(KSceneCreate, TexturesAreNamedAfterTheFileAndAFailedLoadChangesNothing) {
  const std::filesystem::path folder = TempFolder();
  struct Case {
    std::filesystem::path file;
    std::string name;
  } cases[] = {
      {folder / "any" / "wood.jpg", "wood"},
      {folder / "v1.5" / "grain", "grain"},
      {folder / "a.b" / "two.dots.png", "two.dots"},
  };
  KHistory history;
  KScene scene(&history);
  for (const Case& c : cases) {
    KFileProblem problem;
    std::string information;
    KTexture* texture = scene.CreateTexture(WriteJpeg(c.file), problem, information);
    ASSERT_NE(texture, nullptr) << problem.Text();
    EXPECT_EQ(texture->Parameters.Name, c.name) << c.file;
  }
  EXPECT_EQ(history.GetUndoCount(), 3u);

  const std::string before = DumpScene(scene);
  KFileProblem problem;
  std::string information;
  EXPECT_EQ(scene.CreateTexture((folder / "missing.jpg").string(), problem, information), nullptr);
  EXPECT_EQ(problem.Text(), "The file cannot be opened: No such file or directory.");
  EXPECT_EQ(DumpScene(scene), before) << "the counter stays";
  EXPECT_EQ(history.GetUndoCount(), 3u);
  std::filesystem::remove_all(folder);
}

TEST(KSceneCreate, DeletingATextureIsOneStepThatBringsTheSameTextureBack) {
  const std::filesystem::path folder = TempFolder();
  KHistory history;
  KScene scene(&history);
  KFileProblem problem;
  std::string information;
  KTexture* texture = scene.CreateTexture(WriteJpeg(folder / "t.jpg"), problem, information);
  ASSERT_NE(texture, nullptr);
  const std::size_t steps = history.GetUndoCount();
  scene.DeleteTexture(0x123);
  EXPECT_EQ(history.GetUndoCount(), steps) << "an unknown id records nothing";
  scene.DeleteTexture(texture->Id);
  EXPECT_EQ(scene.GetTexture(texture->Id), nullptr);
  EXPECT_EQ(history.GetUndoCount(), steps + 1);
  history.Undo();
  EXPECT_EQ(scene.GetTexture(0x800001), texture);
  history.Redo();
  history.Clear();  // the deleted texture goes with its step (the leak check)
  EXPECT_EQ(scene.GetTexture(0x800001), nullptr);
  std::filesystem::remove_all(folder);
}

TEST(KSceneCreate, AnUnknownCreatorTypeGivesAnInstanceOnAResourceWithoutMesh) {
  KScene scene(nullptr);
  KGeometryInstance* odd = scene.CreateGeometryInstanceWithGeometryResourceArray(
      static_cast<KGeometryResourceCreatorType>(99), "Odd", "", nullptr, nullptr);
  ASSERT_NE(odd, nullptr);
  KGeometryResource* resource = scene.GetGeometryResource(odd->ResourceId);
  EXPECT_EQ(resource->Creator, nullptr);
  EXPECT_EQ(resource->GetFaceCount(), 0);
  EXPECT_EQ(scene.Objects().NextId(KSceneObjects::ResourceIds), 0x200002u);
  EXPECT_EQ(scene.GetSelected<KGeometryResourceBaseCreator>(), nullptr);
}

TEST(KSceneCreate, NamesNumberTheLowTwentyBitsOfTheId) {
  KScene scene(nullptr);
  scene.SetNextId(KSceneObjects::InstanceIds, 1048577);
  scene.SetNextId(KSceneObjects::MaterialIds, 0xC00005);
  KGeometryInstance* box = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeBox, "Box", "", nullptr, nullptr);
  EXPECT_EQ(box->Parameters.Name, "Box 1");
  EXPECT_EQ(scene.GetMaterial(0xC00005)->Parameters.Name, "Surface 5");
}

}  // namespace
