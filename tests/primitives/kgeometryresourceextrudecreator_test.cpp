/*
 * Turns a 2D profile into a mesh and checks counts, positions, face direction, stored records,
 * undo and change notices. SetProfile writes points straight into the profile and calls Create,
 * while the profile's own methods, such as AddPoint, rebuild the mesh by themselves. Vertices come
 * ring after ring with one vertex per profile point: type 0 stacks the rings along z, type 1 turns
 * them about an axis parallel to x. The expected counts and indices follow from that order, the
 * number of segments and whether the contour is closed.
 */
#include "primitives/kgeometryresourceextrudecreator.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "creatortestsupport.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "shape2testsupport.h"
#include "support/logcapture.h"
#include "support/meshcheck.h"

namespace {

KGeometryResourceExtrudeCreator* Extrude(KGeometryResource* resource) {
  return dynamic_cast<KGeometryResourceExtrudeCreator*>(resource->Creator.get());
}

// Fills the profile without undo steps and rebuilds the mesh.
void SetProfile(KGeometryResource* resource, std::vector<KPoint2> points, bool closed) {
  // Writing to the layer's Points goes past the profile's own methods, so the mesh stays as it was
  // until Create runs below. Layer 0 must exist, as it does in a new creator.
  KShape2& profile = *Extrude(resource)->GetProfile();
  profile.Layers[0]->Points.clear();
  for (const KPoint2& p : points) {
    KShape2Point point;
    point.Position = p;
    profile.Layers[0]->Points.push_back(point);
  }
  profile.Flags.Closed = closed;
  ASSERT_TRUE(Extrude(resource)->Create());
}

// A triangle that runs clockwise in the scene (y up), so its walls face out.
const std::vector<KPoint2> kTriangle = {{0, 0}, {1000, 0}, {0, 1000}};

TEST(KGeometryResourceExtrudeCreator, NewCreatorsHaveAnEmptyProfileAndMesh) {
  CreatorWorld world;
  for (int type : {CreatorTypeRadialExtrude, CreatorTypeLinearExtrude}) {
    KGeometryResource* resource = world.Make(type);
    ASSERT_NE(Extrude(resource), nullptr);
    EXPECT_EQ(resource->GetCreatorType(), type);
    EXPECT_TRUE(resource->Surfaces.empty());
    EXPECT_TRUE(resource->Vertices.empty());
    ASSERT_NE(Extrude(resource)->GetProfile(), nullptr);
    EXPECT_EQ(Extrude(resource)->GetProfile()->Layers.size(), 1u);
  }
  const auto& radial = Extrude(world.resources[0].get())->GetParameters();
  const auto& linear = Extrude(world.resources[1].get())->GetParameters();
  EXPECT_EQ(std::make_tuple(radial.Segments, radial.Height, radial.Type),
            std::make_tuple(10, 0.4f, 1));
  EXPECT_EQ(std::make_tuple(linear.Segments, linear.Height, linear.Type),
            std::make_tuple(1, 0.8f, 0));
}

TEST(KGeometryResourceExtrudeCreator, CountsOfTheBuilds) {
  struct Case {
    const char* name;
    int type;
    int segments;
    bool closed;
    int vertices;
    int faces;
  };
  // A radial mesh has one ring per segment, since the last joins the first; a linear one has
  // segments + 1. Three points have 2 edges open and 3 closed, with two faces per edge and
  // segment. Radial closed gives 3 * 10 * 2 = 60 faces; linear closed in three steps gives 4 * 3 =
  // 12 vertices and 3 * 3 * 2 + 2 = 20 faces.
  const std::vector<Case> cases = {
      {"radial open", CreatorTypeRadialExtrude, 10, false, 30, 40},
      {"radial closed", CreatorTypeRadialExtrude, 10, true, 30, 60},
      {"linear open", CreatorTypeLinearExtrude, 1, false, 6, 4},
      {"linear closed: walls and two caps", CreatorTypeLinearExtrude, 1, true, 6, 8},
      {"linear closed, three steps", CreatorTypeLinearExtrude, 3, true, 12, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreatorWorld world;
    KGeometryResource* resource = world.Make(c.type);
    Extrude(resource)->SetSegments(c.segments, false);
    SetProfile(resource, kTriangle, c.closed);
    EXPECT_EQ(VertexCount(*resource), c.vertices);
    ASSERT_EQ(resource->Surfaces.size(), 1u);
    EXPECT_EQ(FaceCount(*resource), c.faces);
    EXPECT_TRUE(MeshCheck::IndicesInRange(*resource));
    // Smooth wall faces hide their third edge, the quad's diagonal. Flat cap faces draw it, which
    // holds here because a triangle's cap is a single face with its three edges on the outline.
    for (const KFace& face : resource->Surfaces[0]->Faces)
      EXPECT_EQ(face.ShadingFlags == 1, face.EdgeFlags[2] == 0);
  }
}

TEST(KGeometryResourceExtrudeCreator, ClosedPrismIsSoundAndTurnsWithThePointOrder) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeLinearExtrude);
  Extrude(resource)->SetSegments(4, false);
  SetProfile(resource, {{0, 0}, {2000, 0}, {2000, 1000}, {1000, 500}, {0, 1000}}, true);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*resource));
  const double volume = MeshCheck::SignedVolume(*resource);

  // Reversing the contour turns every face over.
  Extrude(resource)->GetProfile()->InvertNormals();
  // InvertNormals has rebuilt the mesh without a Create call. Closedness alone is asked for, since
  // the faces now point inward.
  EXPECT_TRUE(MeshCheck::IsClosed(*resource));
  EXPECT_NEAR(MeshCheck::SignedVolume(*resource), -volume, 1e-6);
}

// A closed contour turned about the axis faces outward whichever way it
// runs: drawn the other way it would come out inside-out.
TEST(KGeometryResourceExtrudeCreator, ClosedRadialFacesOutwardEitherWay) {
  const std::vector<KPoint2> square = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  const std::vector<KPoint2> notch = {{0, 0}, {2000, 0}, {2000, 1000}, {1000, 500}, {0, 1000}};
  for (const auto& contour : {kTriangle, square, notch}) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << contour.size() << " points, reversed " << reversed);
      CreatorWorld world;
      KGeometryResource* resource = world.Make(CreatorTypeRadialExtrude);
      SetProfile(resource,
                 reversed ? std::vector<KPoint2>(contour.rbegin(), contour.rend()) : contour, true);
      EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*resource));
      for (const KFace& face : resource->Surfaces[0]->Faces)
        EXPECT_EQ(face.EdgeFlags[2], 0);  // the quads' diagonals are not drawn
    }
  }
}

TEST(KGeometryResourceExtrudeCreator, Positions) {
  CreatorWorld world;
  KGeometryResource* linear = world.Make(CreatorTypeLinearExtrude);
  SetProfile(linear, {{1000, -2000}, {0, 0}}, false);
  // Profile units are thousandths of a scene unit and y is turned over: (1000, -2000) becomes (1,
  // 2). The default height 0.8 is centred on z = 0, so ring 0 lies at 0.4 and ring 1 at -0.4.
  EXPECT_EQ(linear->Vertices[0].Position, KPoint(1.0f, 2.0f, 0.4f));
  EXPECT_EQ(linear->Vertices[3].Position, KPoint(0.0f, 0.0f, -0.4f));

  // Radial: ring 0 lies in z = 0; the lowest point (largest y, here 0) keeps
  // the height's distance from the axis y = -0.4.
  KGeometryResource* radial = world.Make(CreatorTypeRadialExtrude);
  Extrude(radial)->SetSegments(4, false);
  SetProfile(radial, {{1000, -2000}, {0, 0}}, false);
  EXPECT_EQ(radial->Vertices[0].Position, KPoint(1.0f, 2.0f, 0.0f));
  // A quarter turn: (x, -axis, distance) with the distance of each point.
  const KPoint quarter = radial->Vertices[2].Position;
  EXPECT_FLOAT_EQ(quarter.x, 1.0f);
  EXPECT_NEAR(quarter.y, -0.4f, 1e-6);
  EXPECT_FLOAT_EQ(quarter.z, 2.4f);
  const KPoint lowest = radial->Vertices[3].Position;
  EXPECT_NEAR(lowest.y, -0.4f, 1e-6);
  EXPECT_FLOAT_EQ(lowest.z, 0.4f);
}

TEST(KGeometryResourceExtrudeCreator, SettersClampByType) {
  struct Case {
    int type;
    int value;
    int stored;
  };
  // Radial needs at least 3 segments and linear 1, with 100 the limit for both, so the value 2 is
  // raised in one type and kept in the other.
  const std::vector<Case> cases = {
      {CreatorTypeRadialExtrude, 2, 3}, {CreatorTypeRadialExtrude, 101, 100},
      {CreatorTypeLinearExtrude, 0, 1}, {CreatorTypeLinearExtrude, 101, 100},
      {CreatorTypeLinearExtrude, 2, 2},
  };
  for (const Case& c : cases) {
    CreatorWorld world;
    KGeometryResource* resource = world.Make(c.type);
    Extrude(resource)->SetSegments(c.value, true);
    EXPECT_EQ(Extrude(resource)->GetParameters().Segments, c.stored);
  }
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeLinearExtrude);
  Extrude(resource)->SetHeight(-0.5f, true);
  // Height is not clamped at zero: a negative value is stored as given.
  EXPECT_EQ(Extrude(resource)->GetParameters().Height, -0.5f);
}

TEST(KGeometryResourceExtrudeCreator, TypeChangeIsOneUndoStepAndMovesTheChunk) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeLinearExtrude);
  SetProfile(resource, kTriangle, false);
  const size_t steps = world.history.GetUndoCount();
  Extrude(resource)->SetType(1);
  // The linear default of 1 segment lies below the radial minimum, so SetType raises it to 3 as
  // well, and 3 rings of 3 points give 9 vertices.
  EXPECT_EQ(Extrude(resource)->GetParameters().Segments, 3);
  EXPECT_EQ(resource->GetCreatorType(), CreatorTypeRadialExtrude);
  EXPECT_EQ(VertexCount(*resource), 9);
  ASSERT_EQ(world.history.GetUndoCount(), steps + 1);
  world.history.Undo();
  EXPECT_EQ(Extrude(resource)->GetParameters().Type, 0);
  // One undo has to bring back both the type and the segments that were raised with it; 2 rings of
  // 3 points are 6 vertices again.
  EXPECT_EQ(Extrude(resource)->GetParameters().Segments, 1);
  EXPECT_EQ(VertexCount(*resource), 6);
  world.history.Redo();
  EXPECT_EQ(Extrude(resource)->GetParameters().Segments, 3);

  KGeometryResource* made = world.Make(CreatorTypeRadialExtrude);
  Extrude(made)->SetType(0);
  EXPECT_EQ(made->GetCreatorType(), CreatorTypeLinearExtrude);
  EXPECT_EQ(GetCreatorChunkId(made->GetCreatorType()), 0x6200);
  // Another type id builds an empty mesh.
  SetProfile(made, kTriangle, true);
  // The profile is filled first, so the empty mesh comes from the type id and not from missing
  // points.
  Extrude(made)->SetType(5);
  EXPECT_EQ(VertexCount(*made), 0);
  EXPECT_TRUE(made->Surfaces.empty());
}

TEST(KGeometryResourceExtrudeCreator, RecordRoundTripAndLongerRecord) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeRadialExtrude);
  Extrude(resource)->SetSegments(7, true);
  Extrude(resource)->SetType(0);
  Extrude(resource)->SetHeight(1.25f, true);
  SetProfile(resource, {{-5, 9}, {1000, -500}, {3, 4}}, true);
  const std::string bytes = RecordBytes(
      [&](std::ostream& out, int& size) { return Extrude(resource)->SaveData(out, size); });
  // The first 12 bytes hold segments, height and type at 4 bytes each, and the last 24 are three
  // points of 8 bytes.
  EXPECT_EQ(bytes.size(), 12u + 2 + 4 + 4 + 24);
  // Little-endian: 7, then 1.25 as the float 0x3FA00000, then type 0.
  EXPECT_EQ(Hex(bytes.substr(0, 12)), "07 00 00 00 00 00 A0 3F 00 00 00 00");

  for (const std::string& tail : {std::string(), std::string("extra bytes")}) {
    KGeometryResource* loaded = world.Make(CreatorTypeLinearExtrude);
    const std::string record = bytes + tail;
    // The size passed to LoadData covers the tail, so the loader must step over the bytes it does
    // not use and stop right before the next chunk.
    std::istringstream in(record + "next chunk");
    ASSERT_TRUE(Extrude(loaded)->LoadData(in, static_cast<int>(record.size())));
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(record.size()));
    EXPECT_EQ(Extrude(loaded)->GetParameters().Segments, 7);
    EXPECT_EQ(Extrude(loaded)->GetParameters().Height, 1.25f);
    EXPECT_EQ(Extrude(loaded)->GetParameters().Type, 0);
    EXPECT_EQ(StateOf(*Extrude(loaded)->GetProfile()), StateOf(*Extrude(resource)->GetProfile()));
  }

  // The version-0 form has the same layout.
  KGeometryResource* old = world.Make(CreatorTypeRadialExtrude);
  std::istringstream v0(bytes);
  ASSERT_TRUE(Extrude(old)->LoadParameters(v0));
  EXPECT_EQ(StateOf(*Extrude(old)->GetProfile()), StateOf(*Extrude(resource)->GetProfile()));
  EXPECT_EQ(Extrude(old)->GetParameters().Segments, 7);
}

TEST(KGeometryResourceExtrudeCreator, DamagedRecordsFailWithTheirMessage) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeRadialExtrude);
  SetProfile(resource, kTriangle, false);
  const std::string bytes = RecordBytes(
      [&](std::ostream& out, int& size) { return Extrude(resource)->SaveData(out, size); });
  struct Case {
    size_t size;
    const char* message;
  };
  // The full record is 12 + 2 + 4 + 4 + 24 = 46 bytes. Sizes 2, 6 and 10 end inside the first,
  // second and third parameter, 12 leaves nothing for the profile, and 45 cuts one byte off the
  // last point.
  const std::vector<Case> cases = {
      {2, "KGeometryResourceExtrudeCreator Error during loading file (1)"},
      {6, "KGeometryResourceExtrudeCreator Error loading saving file (2)"},
      {10, "KGeometryResourceExtrudeCreator Error during loading file (3)"},
      {12, "KShape2 Error during loading file (1)"},
      // The layer count asks for more layer records than the body holds.
      {20, "KShape2 Error during loading file (3)"},
      // The point count asks for more points than the body holds.
      {22, "KShape2Layer Error during loading file (1)"},
      {45, "KShape2Layer Error during loading file (1)"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    KGeometryResource* loaded = world.Make(CreatorTypeRadialExtrude);
    // The stream holds the whole record and only the given size is short, so a loader that ignored
    // the size would succeed here.
    std::istringstream in(bytes);
    EXPECT_FALSE(Extrude(loaded)->LoadData(in, static_cast<int>(c.size)));
    // Exactly one line is expected, so a failure inside the profile must not be reported again by
    // the creator.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message});
  }
}

TEST(KGeometryResourceExtrudeCreator, SelfCrossingCapIsRefused) {
  LogCapture log;
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeLinearExtrude);
  // A figure eight: the edges (0,0)-(1,1) and (1,0)-(0,1) cross.
  SetProfile(resource, {{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}}, true);
  EXPECT_EQ(VertexCount(*resource), 8);
  // Four closed edges over one segment give 8 wall faces. Create still succeeds, as SetProfile
  // asserts, though the two caps are left out.
  EXPECT_EQ(FaceCount(*resource), 8);  // the walls only
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"ST: Edge crossing 4"});
}

TEST(KGeometryResourceExtrudeCreator, ProfileChangesRebuildWithoutEchoes) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeLinearExtrude);
  KShape2& profile = *Extrude(resource)->GetProfile();
  CountingEditor editor;
  profile.SetModeler(&editor);
  profile.AddPoint({0, 0});
  // A single point has no edge to extrude, so the mesh stays empty.
  EXPECT_EQ(VertexCount(*resource), 0);
  const int redraws = world.observer.redraws;
  profile.AddPoint({1000, 0});
  EXPECT_EQ(VertexCount(*resource), 4);
  EXPECT_EQ(world.observer.redraws, redraws + 1);
  // Told once by the profile itself, not again through the creator.
  EXPECT_EQ(editor.calls, 2);
  // A setter of the creator reaches the editor through the profile.
  Extrude(resource)->SetHeight(2.0f, true);
  EXPECT_EQ(editor.calls, 3);
  EXPECT_FLOAT_EQ(resource->Vertices[0].Position.z, 1.0f);
  // Undo of a point rebuilds the mesh as well.
  world.history.Undo();
  // The first undo takes back the height and this one the second point, which leaves a single
  // point and so no mesh.
  world.history.Undo();
  EXPECT_EQ(VertexCount(*resource), 0);
}

TEST(KGeometryResourceExtrudeCreator, AssignCopiesParametersAndProfile) {
  CreatorWorld world;
  KGeometryResource* source = world.Make(CreatorTypeRadialExtrude, 4);
  Extrude(source)->SetSegments(12, true);
  SetProfile(source, kTriangle, true);
  KGeometryResource* target = world.Make(CreatorTypeLinearExtrude);
  // Assign returns the source on success and null for a creator of another class, as the plane at
  // the end shows.
  EXPECT_EQ(Extrude(target)->Assign(Extrude(source)), Extrude(source));
  EXPECT_EQ(Extrude(target)->GetParameters().Segments, 12);
  EXPECT_EQ(Extrude(target)->GetParameters().Type, 1);
  EXPECT_EQ(Extrude(target)->GetCommonParameters().MaterialId, 4);
  EXPECT_EQ(StateOf(*Extrude(target)->GetProfile()), StateOf(*Extrude(source)->GetProfile()));
  // Different layer pointers show that the layers were copied, not shared, so replacing points in
  // one profile's layer leaves the other's alone.
  EXPECT_NE(Extrude(target)->GetProfile()->Layers[0], Extrude(source)->GetProfile()->Layers[0]);
  KGeometryResource* plane = world.Make(CreatorTypePlane);
  EXPECT_EQ(Extrude(target)->Assign(plane->Creator.get()), nullptr);
}

}  // namespace
