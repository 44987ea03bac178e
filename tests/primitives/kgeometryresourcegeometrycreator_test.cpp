/*
 * Covers two creators that make no shape of their own. The geometry creator works on a mesh
 * already stored in the resource: Create keeps its vertices and faces and refreshes material,
 * texture flag, normals and buffer flags. Its tests therefore put a triangle in by hand first,
 * then follow the parameters through saving, loading, cloning and assigning. The clone creator
 * refuses to build, save or load and only takes over parameters.
 */
#include "primitives/kgeometryresourcegeometrycreator.h"

#include <gtest/gtest.h>

#include <sstream>

#include "creatortestsupport.h"
#include "primitives/kgeometryresourceclonecreator.h"

namespace {

KGeometryResourceGeometryCreator* Geometry(KGeometryResource* resource) {
  return dynamic_cast<KGeometryResourceGeometryCreator*>(resource->Creator.get());
}

// One triangle in a surface of its own.
void AddTriangle(KGeometryResource* resource) {
  // The face below uses the fixed indices 0 to 2, so the resource should be empty beforehand.
  // Vertex 0 keeps its default position; the three run counter-clockwise seen from +z, which is
  // why the tests expect a normal with z = 1.
  resource->CreateVertices(3);
  resource->Vertices[1].Position = KPoint(1, 0, 0);
  resource->Vertices[2].Position = KPoint(0, 1, 0);
  KGeometrySurface* surface = resource->CreateSurface();
  surface->CreateFaces(1);
  surface->Faces[0].a = 0;
  surface->Faces[0].b = 1;
  surface->Faces[0].c = 2;
}

TEST(KGeometryResourceGeometryCreator, CreateRefreshesTheStoredMesh) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeGeometry, 4);
  ASSERT_NE(Geometry(resource), nullptr);
  EXPECT_TRUE(resource->Surfaces.empty());
  // A resource without surfaces is no error: there is just nothing to refresh.
  EXPECT_TRUE(Geometry(resource)->Create());

  AddTriangle(resource);
  KGeometrySurface* built = resource->Surfaces[0].get();
  // Cleared by hand, so that finding them set afterwards shows that Create did it.
  built->FillFlag = built->LinesFlag = built->OutlineFlag = built->PointsFlag = false;
  Geometry(resource)->CreatorParameters.Textured = true;
  ASSERT_TRUE(Geometry(resource)->Create());
  const KGeometrySurface* surface = resource->Surfaces[0].get();
  // The kept surfaces rebuild every buffer at the next draw.
  EXPECT_TRUE(surface->FillFlag && surface->LinesFlag && surface->OutlineFlag &&
              surface->PointsFlag);
  EXPECT_EQ(surface->MaterialId, 4u);
  EXPECT_TRUE(surface->HasTextureCoordinates);
  EXPECT_EQ(VertexCount(*resource), 3);
  EXPECT_FLOAT_EQ(surface->Faces[0].FaceNormal.z, 1.0f);

  // The smoothing angle recomputes the normals of the kept mesh; the
  // material only re-applies the common block.
  resource->Surfaces[0]->Faces[0].FaceNormal = KVector();
  Geometry(resource)->SetMaterialId(8);
  EXPECT_EQ(surface->MaterialId, 8u);
  EXPECT_FLOAT_EQ(surface->Faces[0].FaceNormal.z, 0.0f);
  // The normal was zeroed above and survived the material change. It comes back to 1 only because
  // this setter runs the full refresh.
  Geometry(resource)->SetSmoothAngle(60, true);
  EXPECT_EQ(surface->SmoothAngle, 60);
  EXPECT_FLOAT_EQ(surface->Faces[0].FaceNormal.z, 1.0f);
  // One undo step for the material and one for the smoothing angle.
  EXPECT_EQ(world.history.GetUndoCount(), 2u);

  // A creator without a resource has no mesh to work on, so Create reports failure.
  KGeometryResourceGeometryCreator orphan(nullptr, nullptr, 0);
  EXPECT_FALSE(orphan.Create());
}

TEST(KGeometryResourceGeometryCreator, RecordAndItsShortForm) {
  CreatorWorld world;
  KGeometryResourceGeometryCreator* creator = Geometry(world.Make(CreatorTypeGeometry));
  // The value has four different bytes so that their order shows: the record holds it lowest byte
  // first, followed by one byte for the flag.
  creator->CreatorParameters = {0x01020304, true};
  EXPECT_EQ(Hex(RecordBytes(
                [creator](std::ostream& out, int& size) { return creator->SaveData(out, size); })),
            "04 03 02 01 01");

  struct Case {
    std::string body;
    int reserved;
    bool textured;
  };
  // The body length decides: four bytes have no flag and load as textured, a fifth byte is the
  // flag, and bytes after it are ignored. The lengths are given to std::string because the
  // literals contain zero bytes, at which it would otherwise stop.
  const Case cases[] = {
      {std::string("\x07\x00\x00\x00", 4), 7, true},
      {std::string("\x07\x00\x00\x00\x00", 5), 7, false},
      {std::string("\x07\x00\x00\x00\x01", 5), 7, true},
      {std::string("\x07\x00\x00\x00\x00\x01\x02", 7), 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.body));
    KGeometryResourceGeometryCreator* loaded = Geometry(world.Make(CreatorTypeGeometry));
    std::istringstream in(c.body);
    ASSERT_TRUE(loaded->LoadData(in, static_cast<int>(c.body.size())));
    EXPECT_EQ(loaded->CreatorParameters.Reserved, c.reserved);
    EXPECT_EQ(loaded->CreatorParameters.Textured, c.textured);
  }

  // Version 0: four bytes of the reserved value and a flag that is dropped.
  KGeometryResourceGeometryCreator* old = Geometry(world.Make(CreatorTypeGeometry));
  std::istringstream in(std::string("\x05\x00\x00\x00\x01", 5));
  // No size is passed here, unlike LoadData. The flag byte is 1 and Textured still ends up false,
  // so a missing flag means true only in the short record.
  ASSERT_TRUE(old->LoadParameters(in));
  EXPECT_EQ(old->CreatorParameters.Reserved, 5);
  EXPECT_FALSE(old->CreatorParameters.Textured);
}

TEST(KGeometryResourceGeometryCreator, AssignAndClone) {
  CreatorWorld world;
  KGeometryResource* source = world.Make(CreatorTypeGeometry, 3);
  AddTriangle(source);
  Geometry(source)->CreatorParameters = {11, true};
  KGeometryResource* copy = world.Make(CreatorTypeGeometry);
  // The clone takes the source's creator parameters and its surfaces, but the material comes from
  // the second argument: 6, not the source's 3.
  copy->CloneFrom(source, 6);
  EXPECT_EQ(Geometry(copy)->CreatorParameters.Reserved, 11);
  EXPECT_TRUE(Geometry(copy)->CreatorParameters.Textured);
  ASSERT_EQ(copy->Surfaces.size(), 1u);
  EXPECT_EQ(copy->Surfaces[0]->MaterialId, 6u);
  EXPECT_TRUE(copy->Surfaces[0]->HasTextureCoordinates);

  KGeometryResource* box = world.Make(CreatorTypeBox);
  // A creator of another type is refused with null, and the parameters stay as they were.
  EXPECT_EQ(Geometry(copy)->Assign(box->Creator.get()), nullptr);
  EXPECT_EQ(Geometry(copy)->CreatorParameters.Reserved, 11);
}

TEST(KGeometryResourceCloneCreator, DoesNothingOfItsOwn) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeClone, 5);
  auto* clone = dynamic_cast<KGeometryResourceCloneCreator*>(resource->Creator.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(resource->GetCreatorType(), CreatorTypeClone);
  EXPECT_TRUE(resource->Surfaces.empty());
  EXPECT_FALSE(clone->Create());
  std::ostringstream out;
  int size = 0;
  EXPECT_FALSE(clone->SaveData(out, size));
  EXPECT_EQ(size, 0);
  // The stream does hold four bytes, so the refusals below are not due to missing data.
  std::istringstream in("abcd");
  EXPECT_FALSE(clone->LoadData(in, 4));
  EXPECT_FALSE(clone->LoadParameters(in));

  // No flag is handled or passed on, not even through the common setters.
  clone->SetMaterialId(9);
  clone->Notify(nullptr, NotifyRebuild | NotifyRedraw | NotifyModified | NotifyCreatorRefresh);
  EXPECT_EQ(world.observer.redraws, 0);
  EXPECT_EQ(world.observer.modifications, 0);

  KGeometryResource* other = world.Make(CreatorTypeClone, 2);
  auto* second = dynamic_cast<KGeometryResourceCloneCreator*>(other->Creator.get());
  second->CreatorParameters = {3, 4};
  // Assign returns its source on success. It also copies the common block: the material set to 9
  // above becomes the 2 of the second resource.
  EXPECT_EQ(clone->Assign(second), second);
  EXPECT_EQ(clone->CreatorParameters.First, 3);
  EXPECT_EQ(clone->CreatorParameters.Second, 4);
  EXPECT_EQ(clone->GetCommonParameters().MaterialId, 2);
}

}  // namespace
