// Cloning the selected object: what a duplicate shares with its source and
// what it gets of its own (resources, materials, tracks), where it joins,
// and that one undo takes back everything the clone made.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/khistory.h"
#include "objects/kbezierspline.h"
#include "scene/clonescene.h"
#include "support/scenedump.h"

namespace {

using namespace clonescene;

TEST(KSceneClone, AGroupDuplicateCopiesEachSharedResourceAndMaterialOnceAndNestsItsGroups) {
  const struct {
    int flags;
    bool newResources;
    bool newMaterials;
  } cases[] = {
      {Splines, false, false},
      {Splines | Copy | Share, true, false},
      {Splines | Copy, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Grouped g;
    const std::size_t resources = g.scene.Objects().Resources().size();
    const std::size_t materials = g.scene.Objects().Materials().size();
    ASSERT_TRUE(g.CloneAndCheckUndo(Outer, "Dup", c.flags));
    EXPECT_EQ(g.history.GetUndoCount(), 1u) << "one step, materials included";

    const unsigned dupInner = NextGroup + 1;
    EXPECT_EQ(g.scene.Selection().GetId(), NextGroup);
    EXPECT_EQ(g.scene.GetGeometryGroup(NextGroup)->Parameters.Name, "Dup");
    EXPECT_EQ(Members(g.scene, NextGroup), (std::vector<unsigned>{4, 5, dupInner}))
        << "the instances first, then the nested groups";
    EXPECT_EQ(Members(g.scene, dupInner), (std::vector<unsigned>{6}));
    EXPECT_EQ(g.scene.GetGeometryGroup(dupInner)->Parameters.ParentGroupId, NextGroup);
    EXPECT_FALSE(g.scene.GetGeometryGroup(NextGroup)->Parameters.InGroup);
    EXPECT_EQ(g.scene.GetGeometryInstance(4)->Parameters.Name, "Box 1") << "the source's name";
    EXPECT_EQ(g.scene.GetGeometryInstance(6)->Parameters.ParentGroupId, dupInner);

    const KGeometryInstance* d1 = g.scene.GetGeometryInstance(4);
    const KGeometryInstance* d2 = g.scene.GetGeometryInstance(5);
    const KGeometryInstance* d3 = g.scene.GetGeometryInstance(6);
    EXPECT_EQ(d1->ResourceId, d2->ResourceId) << "shared in the source, shared in the copy";
    EXPECT_EQ(g.scene.Objects().Resources().size(), resources + (c.newResources ? 2 : 0));
    EXPECT_EQ(g.scene.Objects().Materials().size(), materials + (c.newMaterials ? 2 : 0));
    if (!c.newResources) {
      EXPECT_EQ(d1->ResourceId, R1);
      EXPECT_EQ(d3->ResourceId, R2);
      continue;
    }
    EXPECT_NE(d1->ResourceId, R1);
    EXPECT_NE(d3->ResourceId, R2);
    EXPECT_EQ(g.scene.GetGeometryResource(d1->ResourceId)->Name, "");
    const unsigned m1 = MaterialOf(g.scene, d1->ResourceId);
    const unsigned m3 = MaterialOf(g.scene, d3->ResourceId);
    if (!c.newMaterials) {
      EXPECT_EQ(m1, M1);
      EXPECT_EQ(m3, M2);
      continue;
    }
    EXPECT_EQ(g.scene.GetMaterial(m1)->Parameters.Name, "Dup surface");
    EXPECT_EQ(g.scene.GetMaterial(m3)->Parameters.Name, "Inner surface");
    EXPECT_EQ(g.scene.GetMaterial(m1)->Parameters.FillColor.ToRGB(),
              g.scene.GetMaterial(M1)->Parameters.FillColor.ToRGB());
  }
}

TEST(KSceneClone, AMembersDuplicateJoinsItsGroupAtTheEnd) {
  const struct {
    unsigned source;
    int flags;
    unsigned duplicate;
    std::vector<unsigned> outer;
  } cases[] = {
      {1, Splines, 4, {1, Inner, 2, 4}},
      {2, Copy | Share, 4, {1, Inner, 2, 4}},
      {Inner, Splines, NextGroup, {1, Inner, 2, NextGroup}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Grouped g;
    ASSERT_TRUE(g.CloneAndCheckUndo(c.source, "Dup", c.flags));
    EXPECT_EQ(Members(g.scene, Outer), c.outer);
    EXPECT_EQ(g.scene.Selection().GetId(), c.duplicate);
    if (const KGeometryInstance* d = g.scene.GetGeometryInstance(c.duplicate)) {
      EXPECT_TRUE(d->Parameters.InGroup);
      EXPECT_EQ(d->Parameters.ParentGroupId, Outer);
      EXPECT_EQ(d->Parameters.Name, "Dup");
      if ((c.flags & Copy) != 0) {
        EXPECT_NE(d->ResourceId, R1);
        EXPECT_EQ(MaterialOf(g.scene, d->ResourceId), M1) << "the surface is shared";
        EXPECT_EQ(g.scene.Objects().Materials().size(), 2u);
      } else {
        EXPECT_EQ(d->ResourceId, R1);
      }
    }
  }
}

TEST(KSceneClone, CopyingOneInstanceMakesItsMaterialAStepOfItsOwnFirst) {
  Grouped g;
  g.scene.SelectObject(3, nullptr);
  g.history.Clear();
  const std::string before = DumpScene(g.scene);
  ASSERT_TRUE(g.scene.CloneSelectedObject("Ball", Splines | Copy));
  EXPECT_EQ(g.history.GetUndoCount(), 2u);
  const KGeometryInstance* d = g.scene.GetGeometryInstance(4);
  const unsigned material = MaterialOf(g.scene, d->ResourceId);
  EXPECT_EQ(g.scene.GetMaterial(material)->Parameters.Name, "Ball surface");
  EXPECT_EQ(g.scene.GetParameters().CurrentMaterialId, material);
  EXPECT_EQ(g.scene.GetGeometryInstance(3)->ResourceId, R2) << "the source keeps its own";

  ASSERT_TRUE(g.history.Undo());
  EXPECT_EQ(g.scene.GetGeometryInstance(4), nullptr);
  EXPECT_NE(g.scene.GetMaterial(material), nullptr) << "until its own step is undone";
  ASSERT_TRUE(g.history.Undo());
  EXPECT_EQ(g.scene.GetMaterial(material), nullptr);
  EXPECT_EQ(DumpScene(g.scene).substr(DumpScene(g.scene).find('\n')),
            before.substr(before.find('\n')));
}

TEST(KSceneClone, ACopiedTextReservesItsLettersAndTakesThemBackOnUndo) {
  KHistory history;
  KScene scene(&history);
  scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeText, "Text", "", nullptr,
                                                        nullptr);
  const unsigned copyId = scene.Objects().NextId(KSceneObjects::ResourceIds);
  const std::size_t resources = scene.Objects().Resources().size();
  ASSERT_TRUE(scene.CloneSelectedObject("Again", Splines | Copy | Share));
  EXPECT_EQ(scene.Objects().NextId(KSceneObjects::ResourceIds), copyId + 129);
  EXPECT_EQ(scene.GetGeometryInstance(2)->ResourceId, copyId);
  EXPECT_EQ(scene.Objects().Resources().size(), 2 * resources) << "the copy has its own letters";
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(scene.Objects().Resources().size(), resources);
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(scene.Objects().Resources().size(), 2 * resources);
}

TEST(KSceneClone, TheSplineModeDecidesTheDuplicatesTracks) {
  const struct {
    int flags;
    std::vector<int> frames;  // of each of the three tracks' keys
  } cases[] = {
      {Splines, {1, 9}},  {Splines | Keys | Copy, {1, 9}}, {Keys, {5}},
      {Keys | Copy, {5}}, {Keys | Copy | Share, {5}},      {0, {}},
      {Copy, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Grouped g;
    KGeometryInstance* source = g.scene.GetGeometryInstance(1);
    for (int frame : {1, 9}) {
      const float x = frame == 1 ? 0.0f : 8.0f;
      source->PositionSpline->SetKey(frame, KPoint(x, 0, 0), nullptr);
      source->RotationSpline->SetKey(frame, KPoint(), nullptr);
      source->ScaleSpline->SetKey(frame, KPoint(1, 1, 1), nullptr);
    }
    g.scene.SetCurrentFrame(5);
    source->SetFrame(5);
    const KPoint now = source->Parameters.Position;
    ASSERT_TRUE(g.CloneAndCheckUndo(1, "Dup", c.flags));
    const KGeometryInstance* d = g.scene.GetGeometryInstance(4);
    for (const KBezierSpline* track :
         {d->PositionSpline.get(), d->RotationSpline.get(), d->ScaleSpline.get()}) {
      std::vector<int> frames;
      track->GetKeyFrames(frames);
      EXPECT_EQ(frames, c.frames);
    }
    EXPECT_EQ(d->Parameters.Position, c.frames.empty() ? KPoint() : now);
    if (c.frames.size() == 1) EXPECT_EQ(d->PositionSpline->GetValueAtFrame(5), now);
    EXPECT_EQ(d->Parameters.Scale, KPoint(1, 1, 1));
  }
}

TEST(KSceneClone, CamerasAndLightsAreSelectedAndTheActiveCameraStays) {
  KHistory history;
  KScene scene(&history);
  scene.CreateCamera(1, "Target camera");
  scene.CreateLight(1, "Directional light");
  for (unsigned id : {0x600001u, 0x400001u}) {
    SCOPED_TRACE(id);
    scene.SelectObject(id, nullptr);
    const std::string before = DumpScene(scene);
    ASSERT_TRUE(scene.CloneSelectedObject("Twin", Splines | Copy));
    EXPECT_EQ(scene.Selection().GetId(), id + 1);
    EXPECT_EQ(scene.GetParameters().ActiveCameraId, 0x600001u);
    const std::string after = DumpScene(scene);
    EXPECT_NE(after.find(" \"Twin\" type=1 "), std::string::npos);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(DumpScene(scene), WithCountersOf(before, after));
    ASSERT_TRUE(history.Redo());
  }
  scene.SelectObject(0, nullptr);
  EXPECT_FALSE(scene.CloneSelectedObject("None", Splines));
}

}  // namespace
