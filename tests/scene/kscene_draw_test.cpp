// What a view shows and the choices of its draw pass, read from the plan
// without a GL context: the lights, the opaque and transparent instances,
// the frames, bodies, track and manipulator, the group chain, the active
// camera's matrices and the caption's counts.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "core/kprojectioninfo.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "scene/kscene.h"

namespace {

// A scene of unit boxes and lights placed by hand, seen through the
// identity projection: the view spans -1..1 on x and y, and a larger z is
// farther away.
struct DrawScene {
  DrawScene() : scene(&history) {}

  KGeometryInstance* Box(const KPoint& at, int opacity = 100) {
    KGeometryInstance* box = scene.CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeBox, "Box", "", nullptr, nullptr);
    box->Parameters.BasePosition = at;
    MaterialOf(*box)->Parameters.Transparency = opacity;
    return box;
  }
  KMaterial* MaterialOf(const KGeometryInstance& instance) {
    KGeometryResource* resource = scene.GetGeometryResource(instance.ResourceId);
    return scene.GetMaterial(static_cast<unsigned>(resource->Creator->GetMaterialId()));
  }
  KLight* Light(const KPoint& at) {
    KLight* light = scene.CreateLight(0, "Point light");
    light->Parameters.Position = at;
    return light;
  }
  KGeometryGroup* Group(const std::vector<unsigned>& members) {
    return scene.CreateGeometry("Group", members, KMatrix(), nullptr);
  }
  const KSceneDrawPlan& Plan(bool showGrid = true, bool picking = false) {
    return scene.PlanDraw(projection, showGrid, picking);
  }

  KHistory history;
  KScene scene;
  KProjectionInfo projection;
};

std::vector<unsigned> Ids(const std::vector<KGeometryInstance*>& instances) {
  std::vector<unsigned> ids;
  for (const KGeometryInstance* instance : instances) ids.push_back(instance->Id);
  return ids;
}

TEST(SceneDrawPlan, VisibleLightsLightTheSceneUpToEightInIdOrder) {
  DrawScene s;
  // None: the viewer's light, fixed to the eye above and to the left of it;
  // the view turned a quarter about z turns it along.
  s.projection.ViewMatrix.Translate(0.0f, 0.0f, -10.0f);
  const float third = 1.0f / std::sqrt(6.0f);
  const struct {
    float turn;
    KVector toward;
  } views[] = {{0.0f, KVector(-third, third, 2 * third)},
               {90.0f, KVector(third, third, 2 * third)}};
  for (const auto& view : views) {
    s.projection.ViewMatrix.RotateZ(view.turn);
    const KSceneDrawPlan& lit = s.Plan();
    EXPECT_TRUE(lit.UsesViewerLight());
    EXPECT_EQ(lit.LightCount(), 1);
    EXPECT_NEAR(lit.ViewerDirection().x, view.toward.x, 1e-6f) << view.turn;
    EXPECT_NEAR(lit.ViewerDirection().y, view.toward.y, 1e-6f) << view.turn;
    EXPECT_NEAR(lit.ViewerDirection().z, view.toward.z, 1e-6f) << view.turn;
  }

  // Ten lights, the third hidden: the eight lowest ids of the visible ones.
  std::vector<KLight*> lights;
  for (int i = 0; i < 10; ++i) lights.push_back(s.Light(KPoint(static_cast<float>(i), 0, 0)));
  lights[2]->Parameters.Visible = false;
  const KSceneDrawPlan& plan = s.Plan();
  EXPECT_FALSE(plan.UsesViewerLight());
  EXPECT_EQ(plan.LightCount(), 8);
  ASSERT_EQ(plan.Lights().size(), 9u);
  const std::vector<float> expected = {0, 1, 3, 4, 5, 6, 7, 8};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(plan.Lights()[i].Position.x, expected[i]) << "record " << i;
  }

  // Hiding them all brings the viewer's light back.
  for (KLight* light : lights) light->Parameters.Visible = false;
  EXPECT_TRUE(s.Plan().UsesViewerLight());
}

TEST(SceneDrawPlan, TransparentInstancesComeAfterTheOpaqueOnesFarthestFirst) {
  DrawScene s;
  KGeometryInstance* nearGlass = s.Box(KPoint(0, 0, -0.3f), 50);
  KGeometryInstance* opaque = s.Box(KPoint(0, 0, 0));
  KGeometryInstance* farGlass = s.Box(KPoint(0, 0, 0.3f), 50);
  KGeometryInstance* middleGlass = s.Box(KPoint(0.1f, 0, 0.1f), 50);
  KGeometryInstance* outOfView = s.Box(KPoint(5, 0, 0));
  KGeometryInstance* hidden = s.Box(KPoint(0, 0, 0));
  hidden->Parameters.Visible = false;

  const KSceneDrawPlan& plan = s.Plan();
  EXPECT_EQ(Ids(plan.Opaque()), std::vector<unsigned>({opaque->Id}));
  EXPECT_EQ(Ids(plan.Transparent()),
            std::vector<unsigned>({farGlass->Id, middleGlass->Id, nearGlass->Id}));
  // The transparent list is the scene's own, refilled by every pass.
  EXPECT_EQ(&s.Plan().Transparent(), &plan.Transparent());
  // Frames for every instance in view, in id order.
  std::vector<unsigned> framed;
  for (const auto& [instance, selected] : plan.InstanceFrames()) framed.push_back(instance->Id);
  EXPECT_EQ(framed,
            std::vector<unsigned>({nearGlass->Id, opaque->Id, farGlass->Id, middleGlass->Id}));
  (void)outOfView;

  // Whatever the ids: moving the nearest one to the back reorders them.
  nearGlass->Parameters.BasePosition = KPoint(0, 0, 0.4f);
  EXPECT_EQ(Ids(s.Plan().Transparent()),
            std::vector<unsigned>({nearGlass->Id, farGlass->Id, middleGlass->Id}));
}

TEST(SceneDrawPlan, PickingPlansTheInstancesOnly) {
  DrawScene s;
  KGeometryInstance* box = s.Box(KPoint());
  KGeometryInstance* glass = s.Box(KPoint(), 50);
  s.Light(KPoint());
  KCamera* camera = s.scene.CreateCamera(1, "Target camera");
  KGeometryGroup* group = s.Group({});
  s.scene.SelectObject(box->Id, nullptr);

  const KSceneDrawPlan& drawn = s.Plan(true, false);
  EXPECT_TRUE(drawn.ShowsGrid());
  EXPECT_EQ(drawn.Track().instance, box);
  EXPECT_EQ(drawn.Manipulator().instance, box);
  ASSERT_EQ(drawn.InstanceFrames().size(), 2u);
  EXPECT_TRUE(drawn.InstanceFrames()[0].selected);
  EXPECT_FALSE(drawn.InstanceFrames()[1].selected);
  ASSERT_EQ(drawn.GroupFrames().size(), 1u);
  EXPECT_EQ(drawn.GroupFrames()[0].object, group);
  ASSERT_EQ(drawn.LightBodies().size(), 1u);
  ASSERT_EQ(drawn.CameraBodies().size(), 1u);
  EXPECT_EQ(drawn.CameraBodies()[0].object, camera);

  const KSceneDrawPlan& picked = s.Plan(true, true);
  EXPECT_TRUE(picked.Picking());
  EXPECT_FALSE(picked.ShowsGrid());
  EXPECT_TRUE(picked.Track().IsEmpty());
  EXPECT_TRUE(picked.Manipulator().IsEmpty());
  EXPECT_TRUE(picked.InstanceFrames().empty());
  EXPECT_TRUE(picked.GroupFrames().empty());
  EXPECT_TRUE(picked.LightBodies().empty());
  EXPECT_TRUE(picked.CameraBodies().empty());
  EXPECT_EQ(Ids(picked.Opaque()), std::vector<unsigned>({box->Id}));
  EXPECT_EQ(Ids(picked.Transparent()), std::vector<unsigned>({glass->Id}));
  EXPECT_EQ(picked.LightCount(), 1);
}

TEST(SceneDrawPlan, BodiesMarkOnlyTheSingleSelection) {
  DrawScene s;
  KGeometryInstance* a = s.Box(KPoint());
  KGeometryInstance* b = s.Box(KPoint());
  KLight* light = s.Light(KPoint());
  s.scene.SelectObject(a->Id, nullptr);
  s.scene.AddToSelection(b->Id, nullptr);
  const KSceneDrawPlan& multi = s.Plan();
  EXPECT_TRUE(multi.InstanceFrames()[0].selected);
  EXPECT_TRUE(multi.InstanceFrames()[1].selected);
  EXPECT_TRUE(multi.Manipulator().IsEmpty());

  s.scene.SelectObject(light->Id, nullptr);
  const KSceneDrawPlan& single = s.Plan();
  EXPECT_TRUE(single.LightBodies()[0].selected);
  EXPECT_EQ(single.Manipulator().light, light);
  light->Parameters.Visible = false;
  EXPECT_TRUE(s.Plan().Manipulator().IsEmpty());
  EXPECT_TRUE(s.Plan().LightBodies().empty());
}

TEST(SceneDrawPlan, TheActiveCameraIsLeftOutOfItsOwnView) {
  DrawScene s;
  KCamera* active = s.scene.CreateCamera(1, "Target camera");
  KCamera* other = s.scene.CreateCamera(1, "Target camera");
  ASSERT_EQ(s.scene.GetParameters().ActiveCameraId, active->Id);
  s.scene.SelectObject(active->Id, nullptr);

  EXPECT_EQ(s.Plan().CameraBodies().size(), 2u);
  EXPECT_EQ(s.Plan().Manipulator().camera, active);

  s.projection.ProjectionKind = KProjectionInfo::KindCamera;
  const KSceneDrawPlan& through = s.Plan();
  ASSERT_EQ(through.CameraBodies().size(), 1u);
  EXPECT_EQ(through.CameraBodies()[0].object, other);
  EXPECT_TRUE(through.Track().IsEmpty());
  EXPECT_TRUE(through.Manipulator().IsEmpty());
}

// I in G1 in G2, J in G2; K alone. Hiding G2 hides all but K in the plan,
// the frames and the visible counts; the totals stay.
TEST(SceneDrawPlan, AHiddenOuterGroupHidesEveryMemberBelowIt) {
  DrawScene s;
  KGeometryInstance* i = s.Box(KPoint());
  KGeometryInstance* j = s.Box(KPoint());
  KGeometryInstance* k = s.Box(KPoint());
  KGeometryGroup* g1 = s.Group({i->Id});
  KGeometryGroup* g2 = s.Group({g1->Id, j->Id});
  ASSERT_TRUE(i->Parameters.InGroup);
  ASSERT_TRUE(g1->Parameters.InGroup);

  const int faces = s.scene.GetGeometryResource(k->ResourceId)->GetFaceCount();
  const int vertices = s.scene.GetGeometryResource(k->ResourceId)->GetVertexCount();
  ASSERT_GT(faces, 0);
  EXPECT_EQ(s.scene.Objects().FaceCount(), 3 * faces);
  EXPECT_EQ(s.scene.Objects().ShownFaceCount(), 3 * faces);

  g2->Parameters.Visible = false;
  EXPECT_FALSE(s.scene.Objects().IsGroupChainVisible(g1->Id));
  EXPECT_FALSE(s.scene.Objects().IsShown(*g1));
  EXPECT_EQ(Ids(s.Plan().Opaque()), std::vector<unsigned>({k->Id}));
  EXPECT_TRUE(s.Plan().GroupFrames().empty());
  EXPECT_EQ(s.scene.Objects().FaceCount(), 3 * faces);
  EXPECT_EQ(s.scene.Objects().VertexCount(), 3 * vertices);
  EXPECT_EQ(s.scene.Objects().ShownFaceCount(), faces);
  EXPECT_EQ(s.scene.Objects().ShownVertexCount(), vertices);

  // A selected group is given its track and manipulator by its own flag.
  s.scene.SelectObject(g1->Id, nullptr);
  EXPECT_EQ(s.Plan().Manipulator().group, g1);

  // The inner group alone hides only its own member.
  g2->Parameters.Visible = true;
  g1->Parameters.Visible = false;
  EXPECT_TRUE(s.scene.Objects().IsGroupChainVisible(g2->Id));
  EXPECT_EQ(Ids(s.Plan().Opaque()), std::vector<unsigned>({j->Id, k->Id}));
  EXPECT_EQ(s.scene.Objects().ShownFaceCount(), 2 * faces);
}

TEST(SceneDrawPlan, GroupChainVisibilityEndsOnLoopsAndUnknownIds) {
  DrawScene s;
  KGeometryGroup* a = s.Group({});
  KGeometryGroup* b = s.Group({});
  // A damaged document's loop: a in b in a.
  a->Parameters.InGroup = true;
  a->Parameters.ParentGroupId = b->Id;
  b->Parameters.InGroup = true;
  b->Parameters.ParentGroupId = a->Id;
  EXPECT_TRUE(s.scene.Objects().IsGroupChainVisible(a->Id));
  b->Parameters.Visible = false;
  EXPECT_FALSE(s.scene.Objects().IsGroupChainVisible(a->Id));
  EXPECT_TRUE(s.scene.Objects().IsGroupChainVisible(0x999));
  // A parent that is not in a group is the end of the chain, whatever its
  // parent id says.
  b->Parameters.Visible = true;
  b->Parameters.InGroup = false;
  a->Parameters.Visible = false;
  EXPECT_TRUE(s.scene.Objects().IsGroupChainVisible(b->Id));
}

TEST(SceneDrawPlan, CountsSkipInstancesWithoutTheirResource) {
  DrawScene s;
  KGeometryInstance* box = s.Box(KPoint());
  const int faces = s.scene.Objects().FaceCount();
  KGeometryInstance* second = s.scene.CreateGeometryInstance(box->ResourceId, "Box", nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(s.scene.Objects().FaceCount(), 2 * faces);  // a shared resource counts per instance
  second->ResourceId = 0x2FFFFF;
  EXPECT_EQ(s.scene.Objects().FaceCount(), faces);
  EXPECT_EQ(s.scene.Objects().ShownFaceCount(), faces);
}

TEST(SceneDrawPlan, GridStepFollowsTheZoom) {
  struct Case {
    float zoom;
    float step;
  };
  // The thresholds are doubles: the float nearest 1.1 lies above 1.1, and
  // the one nearest 0.1 above 0.1.
  for (const Case& c :
       {Case{2.0f, 0.1f}, Case{1.1f, 0.1f}, Case{1.0999999f, 1.0f}, Case{0.5f, 1.0f},
        Case{0.1f, 1.0f}, Case{0.099999994f, 10.0f}, Case{0.01f, 10.0f}}) {
    EXPECT_EQ(KSceneDrawPlan::GridStep(c.zoom), c.step) << "zoom " << c.zoom;
  }
}

TEST(SceneDrawPlan, ActiveCameraMatricesComeFromTheActiveCameraOnly) {
  DrawScene s;
  KMatrix view;
  view.Translate(1, 2, 3);
  KMatrix first = view;
  float fov = -1.0f;
  s.scene.GetActiveCameraMatrices(view, first, fov);
  EXPECT_EQ(view.e[12], 1.0);
  EXPECT_EQ(first.e[13], 2.0);
  EXPECT_EQ(fov, -1.0f);

  KCamera* camera = s.scene.CreateCamera(1, "Target camera");
  camera->Parameters.FieldOfView = 45.0f;
  s.scene.SetActiveCamera(0x6FFFFF, nullptr);  // names no camera
  s.scene.GetActiveCameraMatrices(view, first, fov);
  EXPECT_EQ(fov, -1.0f);

  s.scene.SetActiveCamera(camera->Id, nullptr);
  s.scene.GetActiveCameraMatrices(view, first, fov);
  EXPECT_EQ(fov, 45.0f);
  const KMatrix expected = camera->GetViewMatrix();
  const KMatrix expectedFirst = camera->GetViewMatrixAtFirstFrame();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(view.e[i], expected.e[i]) << i;
    EXPECT_EQ(first.e[i], expectedFirst.e[i]) << i;
  }
}

}  // namespace
