// What the draw pass asks of instances and groups without drawing: the view
// test and its depths, the boxes through the group tree and their cache,
// the transparency query and pivot centring.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "boxresource.h"
#include "core/kmatrix.h"
#include "core/kprojectioninfo.h"
#include "history/khistory.h"
#include "manipulatorfixtures.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"

namespace {

constexpr unsigned MeshId = 0x200001;

// Boxes and pivots are sums of a few exact values.
constexpr float BoxTolerance = 1e-5f;

class InstanceDrawing : public ::testing::Test {
 protected:
  KGeometryInstance* AddInstance(unsigned id, unsigned resourceId = MeshId) {
    auto owned = std::make_unique<KGeometryInstance>(&scene, &history, "box", id, resourceId);
    KGeometryInstance* instance = owned.get();
    scene.Attach(std::move(owned));
    return instance;
  }
  KGeometryGroup* AddGroup(unsigned id, std::vector<std::uint32_t> children) {
    auto owned = std::make_unique<KGeometryGroup>(&scene, &history, "group", id, KMatrix());
    KGeometryGroup* group = owned.get();
    group->Parameters.ChildIds = std::move(children);
    scene.Attach(std::move(owned));
    return group;
  }

  KHistory history;
  ResourceScene scene;
  // The view maps the scene unchanged: x and y from -1 to 1 are on screen.
  KProjectionInfo projection;
};

TEST_F(InstanceDrawing, ViewTestJudgesTheProjectedBoxByXAndY) {
  scene.AddResource(MeshId, KPoint(-0.5f, -0.5f, -0.25f), KPoint(0.5f, 0.5f, 0.75f));
  KGeometryInstance* instance = AddInstance(1);
  struct Case {
    KPoint position;
    bool base;  // placed by the base layer rather than the animated one
    bool inView;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, false, true},    // inside
      {{1.6f, 0.0f, 0.0f}, false, false},   // right of x = 1
      {{-1.6f, 0.0f, 0.0f}, true, false},   // left of -1
      {{0.0f, 1.6f, 0.0f}, true, false},    // above y = 1
      {{0.0f, -1.6f, 0.0f}, false, false},  // below -1
      {{1.3f, 0.0f, 0.0f}, false, true},    // straddling the right border
      {{1.5f, 0.0f, 0.0f}, true, true},     // touching it from outside
      {{0.0f, 0.0f, 50.0f}, false, true},   // depth is not tested
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y << " base " << c.base);
    instance->Parameters.Position = c.base ? KPoint() : c.position;
    instance->Parameters.BasePosition = c.base ? c.position : KPoint();
    EXPECT_EQ(instance->IsInView(projection), c.inView);
    EXPECT_NEAR(instance->ViewDepthMin, c.position.z - 0.25f, 1e-5f);
    EXPECT_NEAR(instance->ViewDepthMax, c.position.z + 0.75f, 1e-5f);
  }
}

TEST_F(InstanceDrawing, ViewTestUsesTheParentAndAnimatedLayersAroundTheBaseLayer) {
  scene.AddResource(MeshId, KPoint(0.0f, 0.0f, 0.0f), KPoint(0.1f, 0.1f, 0.1f));
  KGeometryGroup* group = AddGroup(0xA00001, {1});
  KGeometryInstance* instance = AddInstance(1);
  instance->Parameters.InGroup = true;
  instance->Parameters.ParentGroupId = group->Id;
  // The base layer moves the mesh to x = 0.5, the animated rotation turns
  // that onto the y axis, and the group lifts it past the top.
  instance->Parameters.BasePosition = KPoint(0.5f, 0.0f, 0.0f);
  instance->Parameters.Rotation = KRotate(0.0f, 0.0f, 90.0f);
  EXPECT_TRUE(instance->IsInView(projection));
  group->Parameters.Position = KPoint(0.0f, 0.45f, 0.0f);
  EXPECT_TRUE(instance->IsInView(projection));
  group->Parameters.Position = KPoint(0.0f, 0.55f, 0.0f);
  EXPECT_FALSE(instance->IsInView(projection));
}

TEST_F(InstanceDrawing, WithoutItsMeshAnInstanceIsInViewAtDepthZero) {
  KGeometryInstance* instance = AddInstance(1, 0x299999);
  instance->ViewDepthMax = 3.0f;
  instance->ViewDepthMin = 2.0f;
  instance->Parameters.Position = KPoint(9.0f, 9.0f, 0.0f);
  EXPECT_TRUE(instance->IsInView(projection));
  EXPECT_EQ(instance->ViewDepthMax, 0.0f);
  EXPECT_EQ(instance->ViewDepthMin, 0.0f);
  EXPECT_FALSE(instance->IsResourceTransparent(projection));
  ExpectPointNear(instance->GetBoundBox(KMatrix()).Max, KPoint(), BoxTolerance);

  // Outside any scene the depths are left alone.
  KGeometryInstance loose(nullptr, nullptr, "loose", 2, MeshId);
  loose.ViewDepthMax = 3.0f;
  EXPECT_TRUE(loose.IsInView(projection));
  EXPECT_EQ(loose.ViewDepthMax, 3.0f);
}

TEST_F(InstanceDrawing, TransparencyIsTheMeshs) {
  BoxResource& mesh = scene.AddResource(MeshId, KPoint(), KPoint(1.0f, 1.0f, 1.0f));
  KGeometryInstance* instance = AddInstance(1);
  EXPECT_FALSE(instance->IsResourceTransparent(projection));
  mesh.transparent = true;
  EXPECT_TRUE(instance->IsResourceTransparent(projection));
}

TEST_F(InstanceDrawing, BoxesAreKeptWhileTheMeshAndTheBaseLayerStay) {
  BoxResource& mesh =
      scene.AddResource(MeshId, KPoint(-0.5f, -0.5f, -0.5f), KPoint(0.5f, 0.5f, 0.5f));
  KGeometryInstance* instance = AddInstance(1);
  for (int repaint = 0; repaint < 5; ++repaint) {
    EXPECT_TRUE(instance->IsInView(projection));
    instance->GetBoundBox(KMatrix());  // the selection frame's box
  }
  EXPECT_EQ(mesh.boxesComputed, 1);

  // The animated layer is applied to the box's corners: no new pass.
  instance->Parameters.Position = KPoint(0.2f, 0.0f, 0.0f);
  EXPECT_TRUE(instance->IsInView(projection));
  EXPECT_EQ(mesh.boxesComputed, 1);

  // A new base layer and a new geometry are boxed afresh, and the answer is
  // the one the mesh gives.
  instance->Parameters.BaseRotation = KRotate(0.0f, 0.0f, 45.0f);
  ExpectPointNear(instance->GetBoundBox(KMatrix()).Max, KPoint(0.70710677f, 0.70710677f, 0.5f),
                  BoxTolerance);
  EXPECT_EQ(mesh.boxesComputed, 2);
  mesh.SetBox(KPoint(3.0f, 0.0f, 0.0f), KPoint(4.0f, 1.0f, 1.0f));
  EXPECT_FALSE(instance->IsInView(projection));
  EXPECT_EQ(mesh.boxesComputed, 3);
  KMatrix local;
  instance->MultLocalMatrix(local, true);
  const KBoundBox direct = mesh.GetBoundBox(local);
  const KBoundBox cached = instance->GetBoundBox(KMatrix());
  EXPECT_EQ(cached.Min, direct.Min);
  EXPECT_EQ(cached.Max, direct.Max);
}

TEST_F(InstanceDrawing, GroupBoxUnitesTheMembersUnderTheirLayers) {
  scene.AddResource(MeshId, KPoint(1.0f, 1.0f, 1.0f), KPoint(2.0f, 2.0f, 2.0f));
  KGeometryInstance* a = AddInstance(1);
  a->Parameters.Position = KPoint(1.0f, 0.0f, 0.0f);
  KGeometryGroup* empty = AddGroup(0xA00002, {});
  KGeometryGroup* outer = AddGroup(0xA00001, {1, empty->Id, 0x123456});

  // The empty group and the unknown id add the zero box: the origin is in.
  const KBoundBox box = outer->GetBoundBox(KMatrix());
  ExpectPointNear(box.Min, KPoint(0.0f, 0.0f, 0.0f), BoxTolerance);
  ExpectPointNear(box.Max, KPoint(3.0f, 2.0f, 2.0f), BoxTolerance);
  EXPECT_EQ(empty->GetBoundBox(KMatrix()).Max, KPoint());

  // A nested group: the grandchild under the inner group's animated and
  // base layers and the outer group's base layer.
  KGeometryInstance* b = AddInstance(2);
  KGeometryGroup* inner = AddGroup(0xA00003, {2});
  inner->Parameters.Position = KPoint(0.0f, 10.0f, 0.0f);
  inner->Parameters.BasePosition = KPoint(0.0f, 0.0f, 5.0f);
  b->Parameters.BaseScale = KPoint(2.0f, 2.0f, 2.0f);
  KGeometryGroup* top = AddGroup(0xA00004, {inner->Id, 1});
  top->Parameters.BasePosition = KPoint(100.0f, 0.0f, 0.0f);
  const KBoundBox nested = top->GetBoundBox(KMatrix());
  ExpectPointNear(nested.Min, KPoint(102.0f, 1.0f, 1.0f), BoxTolerance);
  ExpectPointNear(nested.Max, KPoint(104.0f, 14.0f, 9.0f), BoxTolerance);
}

TEST_F(InstanceDrawing, GroupBoxEndsOnAMemberListThatLeadsBack) {
  scene.AddResource(MeshId, KPoint(1.0f, 1.0f, 1.0f), KPoint(2.0f, 2.0f, 2.0f));
  AddInstance(1);
  KGeometryGroup* looped = AddGroup(0xA00001, {1, 0xA00002});
  AddGroup(0xA00002, {0xA00001, 0xA00002});
  const KBoundBox box = looped->GetBoundBox(KMatrix());
  ExpectPointNear(box.Min, KPoint(0.0f, 0.0f, 0.0f), BoxTolerance);
  ExpectPointNear(box.Max, KPoint(2.0f, 2.0f, 2.0f), BoxTolerance);
}

TEST_F(InstanceDrawing, CenterPivotTakesTheBoxCentreOfTheEditedLayer) {
  scene.AddResource(MeshId, KPoint(1.0f, 2.0f, 3.0f), KPoint(3.0f, 4.0f, 7.0f));
  KGeometryInstance* instance = AddInstance(1);
  instance->CenterPivot();
  ExpectPointNear(instance->Parameters.BasePivot, KPoint(2.0f, 3.0f, 5.0f), BoxTolerance);
  EXPECT_EQ(history.GetUndoCount(), 1u);
  EXPECT_EQ(scene.received.back(), NotifyRedraw);

  scene.autoKey = true;
  KGeometryGroup* group = AddGroup(0xA00001, {1});
  group->CenterPivot();
  ExpectPointNear(group->Parameters.Pivot, KPoint(2.0f, 3.0f, 5.0f), BoxTolerance);
  EXPECT_EQ(history.GetUndoCount(), 2u);

  // Without the mesh the centre is the origin.
  KGeometryInstance* bare = AddInstance(2, 0x299999);
  bare->Parameters.Pivot = KPoint(1.0f, 1.0f, 1.0f);
  bare->CenterPivot();
  ExpectPointNear(bare->Parameters.Pivot, KPoint(), BoxTolerance);

  KGeometryInstance loose(nullptr, nullptr, "loose", 3, MeshId);
  loose.Parameters.BasePivot = KPoint(1.0f, 1.0f, 1.0f);
  loose.CenterPivot();
  ExpectPointNear(loose.Parameters.BasePivot, KPoint(1.0f, 1.0f, 1.0f), BoxTolerance);
}

}  // namespace
