// Instances and groups drawing into a real context through a real scene and
// its meshes: the mesh under the full matrix, the selection frame, and the
// boxes following the meshes' geometry.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/kprojectioninfo.h"
#include "feedback.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "scene/kscene.h"
#include "support/glharness.h"

namespace {

// A mesh that notes the model-view matrix it is drawn under.
class NotingMesh : public KGeometryResource {
 public:
  using KGeometryResource::KGeometryResource;
  // Draws nothing; it copies the matrix that GL holds at the moment of the call, so a test can
  // compare it after the stack has been popped.
  void Draw(const KProjectionInfo&, int lightCount, bool wireframe) override {
    glGetDoublev(GL_MODELVIEW_MATRIX, drawnUnder.e);
    lights = lightCount;
    wire = wireframe;
  }
  KMatrix drawnUnder;
  // The starting values differ from the 3 and true that the test passes, so a Draw that never
  // happened is noticed.
  int lights = 0;
  bool wire = false;
};

class SceneInstances : public ::testing::Test {
 protected:
  SceneInstances() : scene(nullptr) {}
  ~SceneInstances() override { scene.Clear(); }

  // The unit cube from -0.5 to 0.5 as eight vertices.
  template <class Mesh = KGeometryResource>
  Mesh& AddCube(unsigned id, float half = 0.5f) {
    // The scene takes ownership, but moving the pointer does not move the mesh, so the returned
    // reference stays good for as long as the scene keeps it. The template parameter lets a test
    // put in a NotingMesh.
    auto mesh = std::make_unique<Mesh>(&scene, nullptr, id, 0, 0, "cube", "");
    Mesh& made = *mesh;
    SetCube(made, half, KPoint());
    scene.AddGeometryResource(std::move(mesh));
    return made;
  }
  static void SetCube(KGeometryResource& mesh, float half, const KPoint& centre) {
    // x changes fastest, then y, then z, so vertex 7 is the corner where all three are positive.
    // Calling this again on the same mesh rebuilds it in place.
    mesh.CreateVertices(8);
    int i = 0;
    for (float z : {-half, half})
      for (float y : {-half, half})
        for (float x : {-half, half})
          mesh.Vertices[static_cast<std::size_t>(i++)].Position =
              KPoint(centre.x + x, centre.y + y, centre.z + z);
  }
  // The scene owns the instance and the caller gets a plain pointer to it. The resource id need
  // not belong to a mesh, which one test uses on purpose.
  KGeometryInstance* AddInstance(unsigned id, unsigned resourceId) {
    auto owned = std::make_unique<KGeometryInstance>(&scene, nullptr, "cube", id, resourceId);
    KGeometryInstance* instance = owned.get();
    scene.Attach(std::move(owned));
    return instance;
  }

  KScene scene;
  KProjectionInfo projection;
};

TEST_F(SceneInstances, SelectionFrameOfAUnitCubeIsTwentyFourQuarterEdges) {
  OMBRISK_NEED_GL(gl, 64, 64);
  AddCube(0x200001);
  KGeometryInstance* instance = AddInstance(1, 0x200001);
  // Turned on first, so that finding it off afterwards is the work of the selection drawing and
  // not the state it began with.
  glEnable(GL_LIGHTING);
  const GLStateAfterDrawing before = GLStateAfterDrawing::Now();
  const Feedback drawn = Feedback::Of([&] { instance->DrawSelection(true, projection); });
  const GLStateAfterDrawing after = GLStateAfterDrawing::Now();
  EXPECT_EQ(after.modelviewDepth, before.modelviewDepth);
  EXPECT_FALSE(after.lighting);  // left off for the rest of the selection drawing
  EXPECT_EQ(after.lineWidth, 1.0f);

  const auto lines = drawn.Of(FeedbackPrimitive::Line);
  // A cube has 12 edges, and each is drawn as two pieces, one from either end: 24 lines. Each
  // piece is a quarter of the edge, 0.25 for an edge of length 1.
  ASSERT_EQ(lines.size(), 24u);
  std::map<std::tuple<int, int, int>, int> atCorner;
  for (const auto& line : lines) {
    EXPECT_NEAR(Distance(line.vertices[0].p, line.vertices[1].p), 0.25f, 1e-3f);
    EXPECT_FLOAT_EQ(line.vertices[0].g, 0.89f);
    const KPoint& c = line.vertices[0].p;  // each piece starts at its corner
    EXPECT_NEAR(std::fabs(c.x), 0.5f, 1e-3f);
    EXPECT_NEAR(std::fabs(c.y), 0.5f, 1e-3f);
    EXPECT_NEAR(std::fabs(c.z), 0.5f, 1e-3f);
    // The signs of the coordinates name the corner. With 24 pieces, 8 different corners and 3
    // pieces at each, no edge end is missing or drawn twice.
    ++atCorner[{c.x > 0, c.y > 0, c.z > 0}];
  }
  EXPECT_EQ(atCorner.size(), 8u);
  for (const auto& [corner, count] : atCorner) EXPECT_EQ(count, 3);

  EXPECT_TRUE(Feedback::Of([&] { instance->DrawSelection(false, projection); }).primitives.empty());
}

TEST_F(SceneInstances, GroupFrameFollowsTheGroupsAnimatedLayer) {
  OMBRISK_NEED_GL(gl, 64, 64);
  AddCube(0x200001);
  AddInstance(1, 0x200001);
  auto owned = std::make_unique<KGeometryGroup>(&scene, nullptr, "group", 0xA00001, KMatrix());
  KGeometryGroup* group = owned.get();
  // The group names its members by id, and the frame comes from the box of instance 1, a cube from
  // -0.5 to 0.5.
  group->Parameters.ChildIds = {1};
  // The two layers move along different axes, so leaving out either one shows in its own
  // coordinate.
  group->Parameters.Position = KPoint(1.0f, 0.0f, 0.0f);
  group->Parameters.BasePosition = KPoint(0.0f, 2.0f, 0.0f);
  scene.Attach(std::move(owned));
  const Feedback drawn = Feedback::Of([&] { group->DrawSelection(true, projection); });
  const auto lines = drawn.Of(FeedbackPrimitive::Line);
  ASSERT_EQ(lines.size(), 24u);
  // Start values outside the view cube of -4 to 4, so the first vertex replaces them.
  KPoint lo(10, 10, 10), hi(-10, -10, -10);
  for (const auto& line : lines)
    for (const auto& v : line.vertices) {
      lo = KPoint(std::min(lo.x, v.p.x), std::min(lo.y, v.p.y), std::min(lo.z, v.p.z));
      hi = KPoint(std::max(hi.x, v.p.x), std::max(hi.y, v.p.y), std::max(hi.z, v.p.z));
    }
  // x is -0.5 to 0.5 moved by 1 from the position, and y the same range moved by 2 from the base
  // position.
  EXPECT_NEAR(lo.x, 0.5f, 1e-3f);
  EXPECT_NEAR(hi.x, 1.5f, 1e-3f);
  EXPECT_NEAR(lo.y, 1.5f, 1e-3f);
  EXPECT_NEAR(hi.y, 2.5f, 1e-3f);
}

TEST_F(SceneInstances, MeshIsDrawnUnderTheFullMatrixAndTheStackRestored) {
  OMBRISK_NEED_GL(gl, 64, 64);
  NotingMesh& mesh = AddCube<NotingMesh>(0x200001);
  KGeometryInstance* instance = AddInstance(1, 0x200001);
  // A move, a rotation and a base layer together, because a wrong order of the factors would not
  // show with a move alone.
  instance->Parameters.Position = KPoint(1.0f, 0.0f, 0.0f);
  instance->Parameters.Rotation = KRotate(0.0f, 0.0f, 90.0f);
  instance->Parameters.BasePosition = KPoint(0.0f, 0.0f, 2.0f);
  glMatrixMode(GL_MODELVIEW);
  // With identity loaded, the matrix the mesh notes is the instance's own and can be compared
  // directly with MultFullMatrix.
  glLoadIdentity();
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  instance->Draw(projection, 3, true);
  GLint after = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
  EXPECT_EQ(after, depth);
  KMatrix full;
  instance->MultFullMatrix(full, true);
  // The tolerance leaves room for rounding, as GL may keep its matrices in a lower precision than
  // the doubles read back.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(mesh.drawnUnder.e[i], full.e[i], 1e-6) << i;
  EXPECT_EQ(mesh.lights, 3);
  EXPECT_TRUE(mesh.wire);

  // Without its mesh nothing is drawn and the stack stays balanced.
  KGeometryInstance* bare = AddInstance(2, 0x299999);
  bare->Draw(projection, 1, false);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
  EXPECT_EQ(after, depth);
}

TEST_F(SceneInstances, BoxesFollowTheMeshesGeometry) {
  KGeometryResource& cube = AddCube(0x200001);
  KGeometryInstance* instance = AddInstance(1, 0x200001);
  // Asked for before any change, so a box remembered from this call would make the later
  // expectations fail.
  EXPECT_EQ(instance->GetBoundBox(KMatrix()).Max, KPoint(0.5f, 0.5f, 0.5f));

  // A mesh rebuilt in place, and one edited vertex by vertex then marked.
  SetCube(cube, 1.0f, KPoint());
  EXPECT_EQ(instance->GetBoundBox(KMatrix()).Max, KPoint(1.0f, 1.0f, 1.0f));
  // The write goes straight into the vertex array, so the mark has to come after it and before the
  // next question for the box.
  cube.Vertices[7].Position = KPoint(3.0f, 1.0f, 1.0f);
  cube.MarkGeometryChanged();
  EXPECT_EQ(instance->GetBoundBox(KMatrix()).Max, KPoint(3.0f, 1.0f, 1.0f));

  // An array resource follows its elements and their meshes.
  auto array =
      std::make_unique<KGeometryResourceArray>(&scene, nullptr, 0x200010, 0, 0, "text", "");
  // Taken before the move, so the elements can still be edited once the scene owns the array.
  KGeometryResourceArray& letters = *array;
  scene.AddGeometryResource(std::move(array));
  KGeometryResource& letter = AddCube(0x200011, 0.25f);
  // An element refers to its mesh by id and adds an offset: 1 plus the half size 0.25 gives the
  // expected 1.25.
  letters.Elements.push_back({0x200011, KVector(1.0f, 0.0f, 0.0f)});
  KGeometryInstance* text = AddInstance(2, 0x200010);
  EXPECT_EQ(text->GetBoundBox(KMatrix()).Max, KPoint(1.25f, 0.25f, 0.25f));
  letters.Elements.push_back({0x200011, KVector(2.0f, 0.0f, 0.0f)});
  EXPECT_EQ(text->GetBoundBox(KMatrix()).Max, KPoint(2.25f, 0.25f, 0.25f));
  // Only the letter's mesh changes here, not the array, yet the box must grow from 2.25 to 2.5 in
  // x.
  SetCube(letter, 0.5f, KPoint());
  EXPECT_EQ(text->GetBoundBox(KMatrix()).Max, KPoint(2.5f, 0.5f, 0.5f));
  // An offset changed in place leaves the number of elements the same, so comparing counts would
  // miss it. The lower bound becomes -1 - 0.5 = -1.5.
  letters.Elements.front().Offset = KVector(-1.0f, 0.0f, 0.0f);
  EXPECT_EQ(text->GetBoundBox(KMatrix()).Min, KPoint(-1.5f, -0.5f, -0.5f));
}

}  // namespace
