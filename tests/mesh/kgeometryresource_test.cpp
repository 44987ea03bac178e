/*
 * Exercises geometry resources on small hand-built meshes: storage, bounds, notifications,
 * transparency, creators and cloning, then the surface's face storage and the mesh checker.
 * FillMesh supplies points and triangles, and AttachCreator gives a resource a TestCreator whose
 * type, material and storing behaviour the test picks. Resources needing a scene are handed over
 * to it through unique_ptr, while the test keeps a raw pointer for as long as that scene lives.
 * The creator factory is shared state, so the test that installs one also removes it.
 */
#include "mesh/kgeometryresource.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/kbuildbudget.h"
#include "mesh/kgeometrysurface.h"
#include "meshfixtures.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "scene/kscene.h"
#include "scene/ksceneobserver.h"
#include "support/logcapture.h"
#include "support/meshcheck.h"
#include "support/notifyspy.h"

namespace {

TEST(KGeometryResource, WithoutACreatorTypeItHasNoCreatorAndNoMesh) {
  KGeometryResource mesh(nullptr, nullptr, 7, 0, 0, "Mesh", "second");
  EXPECT_EQ(mesh.Creator, nullptr);
  EXPECT_EQ(mesh.GetCreatorType(), 0);
  EXPECT_EQ(mesh.GetChildResourceCount(), 0);
  EXPECT_TRUE(mesh.Surfaces.empty());
  EXPECT_EQ(mesh.GetVertexCount(), 0);
  // The matrix would carry the origin to (5, 6, 7). A box still at zero shows that an empty mesh
  // answers with the zero box and not with a moved one.
  KMatrix moved;
  moved.Translate(5, 6, 7);
  const KBoundBox box = mesh.GetBoundBox(moved);
  EXPECT_EQ(box.Min, KPoint(0, 0, 0));
  EXPECT_EQ(box.Max, KPoint(0, 0, 0));
}

TEST(KGeometryResource, CreateVerticesKeepsValuesAndRefusesImpossibleCounts) {
  LogCapture log;
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  ASSERT_TRUE(mesh.CreateVertices(2));
  mesh.Vertices[1].Position = KPoint(1, 2, 3);
  // Growing from 2 to 4 must keep index 1 and zero the new entries, so callers may enlarge a mesh
  // that is already partly filled.
  ASSERT_TRUE(mesh.CreateVertices(4));
  EXPECT_EQ(mesh.Vertices[1].Position, KPoint(1, 2, 3));
  EXPECT_EQ(mesh.Vertices[3].Position, KPoint(0, 0, 0));

  // One count lies just above the limit, the other below zero. Both must be refused without
  // touching the four vertices already there.
  for (int count : {KGeometryResource::MaxVertexCount + 1, -1}) {
    // The check below compares the whole log, so the line from the previous count has to go first.
    log.Clear();
    EXPECT_FALSE(mesh.CreateVertices(count));
    EXPECT_EQ(mesh.GetVertexCount(), 4);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "KGeometryResource::CreateVertices Memory allocation error"});
  }
  // Zero is a valid count, unlike -1: it succeeds and empties the array.
  EXPECT_TRUE(mesh.CreateVertices(0));
  EXPECT_EQ(mesh.GetVertexCount(), 0);
}

TEST(KGeometryResource, CountsAndBoundsOverAllSurfaces) {
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  // Two surfaces share the eight corners: twelve cube triangles plus a single one make 13 faces,
  // while the vertices are counted once.
  FillMesh(mesh, CubeCorners(), {CubeFaces(), {{0, 1, 2}}});
  EXPECT_EQ(mesh.GetFaceCount(), 13);
  EXPECT_EQ(mesh.GetVertexCount(), 8);
  KMatrix m;
  // The scale acts on a point before the translation: corner x = 1 becomes 1 * 2 + 10 = 12. In the
  // opposite order it would be (1 + 10) * 2 = 22.
  m.Translate(10, 0, 0);
  m.Scale(2, 1, 1);
  const KBoundBox box = mesh.GetBoundBox(m);
  EXPECT_EQ(box.Min, KPoint(10, 0, 0));
  EXPECT_EQ(box.Max, KPoint(12, 1, 1));
  EXPECT_TRUE(MeshCheck::IndicesInRange(mesh));

  mesh.Clear();
  EXPECT_TRUE(mesh.Surfaces.empty());
  EXPECT_EQ(mesh.GetVertexCount(), 0);
}

struct Observer : KSceneObserver {
  void OnSceneRedraw(KScene*) override { ++redraws; }
  void OnSceneModified(KScene*) override { ++modifications; }
  void OnSelectionChanged(KScene*) override {}
  void OnAnimationChanged(KScene*) override {}
  int redraws = 0;
  int modifications = 0;
};

// A scene that records who sent what.
using SpyScene = NotifySpy<KScene>;

TEST(KGeometryResource, NotifyGoesToTheSceneUnlessTheSceneSentIt) {
  SpyScene scene(nullptr);
  KGeometryResource mesh(&scene, nullptr, 1, 0, 0, "", "");
  KGeometryResource other(nullptr, nullptr, 2, 0, 0, "", "");
  // The flags 1 | 2 arrive as the single value 3, and the scene sees the mesh as sender, not the
  // object that notified the mesh.
  mesh.Notify(&other, 1 | 2);
  mesh.Notify(nullptr, 8);
  // The scene's own notification is not passed back to it, so the lists below hold two entries and
  // not three.
  mesh.Notify(&scene, 1);
  EXPECT_EQ(scene.received, (std::vector<int>{3, 8}));
  EXPECT_EQ(scene.senders, (std::vector<KObject*>{&mesh, &mesh}));

  KGeometryResource alone(nullptr, nullptr, 3, 0, 0, "", "");
  alone.Notify(nullptr, 1);  // reaches nobody, and must not crash
}

// A texture whose stored picture is a PNG of one pixel, with or without an
// alpha channel.
std::vector<unsigned char> OnePixelPng(bool alpha);

TEST(KGeometryResource, TransparencyFollowsTheMaterial) {
  // Each row sets up one material. Transparency 100 means opaque, so 99 is the nearest value that
  // must count as transparent. The last two rows differ only in the fill shader: the alpha channel
  // matters only when the fill uses the texture.
  struct Case {
    const char* what;
    int transparency, blending, fillShader;
    int texture;  // 0 none, 24 or 32 bits
    bool transparent;
  } cases[] = {
      {"opaque solid", 100, 0, 1, 0, false},   {"transparency 99", 99, 0, 1, 0, true},
      {"additive", 100, 1, 1, 0, true},        {"24-bit texture", 100, 0, 3, 24, false},
      {"32-bit texture", 100, 0, 3, 32, true}, {"32-bit texture, solid fill", 100, 0, 1, 32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KScene scene(nullptr);
    // The scene takes ownership on the next line. The raw pointer stays usable because the scene
    // outlives every use of it in this pass.
    auto* material = new KMaterial(nullptr, &scene, KScene::FirstMaterialId, "m");
    scene.Attach(std::unique_ptr<KMaterial>(material));
    material->Parameters.Transparency = c.transparency;
    material->Parameters.Blending = c.blending;
    material->Parameters.FillShader = c.fillShader;
    if (c.texture != 0) {
      auto* texture = new KTexture(&scene, nullptr, "t", KScene::FirstTextureId);
      const auto png = OnePixelPng(c.texture == 32);
      texture->Parameters.ImageData = CopyTextureImageBytes(png.data(), png.size());
      // The size is stored separately from the bytes, so both must come from the same picture.
      texture->Parameters.ImageSize = static_cast<int>(png.size());
      texture->Parameters.ImageFormat = 2;
      scene.Attach(std::unique_ptr<KTexture>(texture));
      // The material names its texture by id and not by pointer, which is why the texture is
      // attached to the same scene.
      material->Parameters.TextureId = static_cast<int>(texture->Id);
    }
    auto* mesh = new KGeometryResource(&scene, nullptr, KScene::FirstResourceId, 0, 0, "", "");
    scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(mesh));
    KProjectionInfo projection;
    // Asked before a creator is attached, even the transparent rows answer false: the mesh reaches
    // its material through the creator's material id.
    EXPECT_FALSE(mesh->IsTransparent(projection)) << "no creator, no material";
    AttachCreator(*mesh, 13, static_cast<int>(material->Id));
    EXPECT_EQ(mesh->IsTransparent(projection), c.transparent);
  }
}

// The resource builds its creator through the installed factory, at
// construction and when a record names a new type; without a factory it has
// none.
TEST(KGeometryResource, CreatorsComeFromTheInstalledFactory) {
  // A static local can be used inside the lambda without a capture.
  static int built = 0;
  KGeometryResource::InstallCreatorFactory(
      [](KGeometryResourceCreatorType type, KHistory*, KGeometryResource*,
         int materialId) -> std::unique_ptr<KGeometryResourceCreator> {
        // Counting comes before the type check, so refused types are counted too. That is why
        // built reaches 2 although only one creator exists.
        ++built;
        if (type != 42) return nullptr;
        return std::make_unique<TestCreator>(type, materialId);
      });
  KGeometryResource mesh(nullptr, nullptr, 1, 7, 42, "", "");
  ASSERT_NE(mesh.Creator, nullptr);
  EXPECT_EQ(mesh.GetCreatorType(), 42);
  EXPECT_EQ(mesh.Creator->GetMaterialId(), 7);
  KGeometryResource other(nullptr, nullptr, 2, 0, 5, "", "");
  EXPECT_EQ(other.Creator, nullptr);
  EXPECT_EQ(built, 2);

  // Removing the factory also keeps this counting lambda from serving resources built by later
  // tests.
  KGeometryResource::InstallCreatorFactory(nullptr);
  // Type 42 succeeded above. Now it gives no creator, and the unchanged count shows that the old
  // factory was not called.
  KGeometryResource bare(nullptr, nullptr, 3, 0, 42, "", "");
  EXPECT_EQ(bare.Creator, nullptr);
  EXPECT_EQ(built, 2);
}

TEST(KGeometryResource, ChildResourceCountComesFromTheCreator) {
  KGeometryResource text(nullptr, nullptr, 1, 0, 0, "", "");
  // The resource was constructed with type 0, so the type and the child count seen below can only
  // come from the creator attached here.
  AttachCreator(text, 8, 0);
  EXPECT_EQ(text.GetChildResourceCount(), 128);
  EXPECT_EQ(text.GetCreatorType(), 8);
  KGeometryResource box(nullptr, nullptr, 2, 0, 0, "", "");
  AttachCreator(box, 5, 0);
  EXPECT_EQ(box.GetChildResourceCount(), 0);
}

TEST(KGeometryResource, CloneCopiesTheStoredMeshOnlyForCreatorsThatStoreIt) {
  KGeometryResource source(nullptr, nullptr, 1, 0, 0, "", "");
  FillMesh(source, CubeCorners(), {CubeFaces()});
  source.UpdateNormals();
  // Face 0 gets a distinctive texture coordinate and edge flag, so a copy that carried over only
  // the vertex indices would be caught.
  source.Surfaces[0]->Faces[0].uv[1] = KUVCoordinates(0.25f, 0.75f);
  source.Surfaces[0]->Faces[0].EdgeFlags[2] = 1;
  // The last argument makes this creator one that stores its mesh. The source stores in both
  // cases, so the different outcomes below come from the copy's own creator.
  TestCreator* sourceCreator = AttachCreator(source, 13, 5, true);

  struct Case {
    bool stores;
    int vertices;
  } cases[] = {{true, 8}, {false, 0}};
  for (const Case& c : cases) {
    KGeometryResource copy(nullptr, nullptr, 2, 0, 0, "", "");
    TestCreator* creator = AttachCreator(copy, 13, 0, c.stores);
    EXPECT_TRUE(copy.CloneFrom(&source, 42));
    EXPECT_EQ(creator->assigned, sourceCreator) << "the creator copies the source's parameters";
    EXPECT_EQ(creator->GetMaterialId(), 42) << "then takes the material given";
    // Create runs exactly once in both cases, whether or not a stored mesh was copied.
    EXPECT_EQ(creator->creates, 1);
    ASSERT_EQ(copy.GetVertexCount(), c.vertices);
    if (!c.stores) continue;
    ASSERT_EQ(copy.GetFaceCount(), 12);
    const KFace& face = copy.Surfaces[0]->Faces[0];
    EXPECT_EQ(face.uv[1].v, 0.75f);
    EXPECT_EQ(face.EdgeFlags[2], 1);
    EXPECT_FALSE(face.FaceNormal != source.Surfaces[0]->Faces[0].FaceNormal);
    EXPECT_FALSE(face.VertexNormals[0] != KVector()) << "vertex normals are left to Create";
  }

  KGeometryResource bare(nullptr, nullptr, 3, 0, 0, "", "");
  // Having no creator is not a failure: the clone returns true and stays empty.
  EXPECT_TRUE(bare.CloneFrom(&source, 1));
  EXPECT_EQ(bare.GetVertexCount(), 0) << "a resource without a creator copies nothing";

  // A stored mesh that cannot be copied whole (here a budget that refuses
  // its faces) fails the clone and leaves nothing of it.
  for (const std::int64_t vertices : {std::int64_t{4}, std::int64_t{8}}) {
    SCOPED_TRACE(vertices);
    LogCapture log;
    KGeometryResource copy(nullptr, nullptr, 4, 0, 0, "", "");
    AttachCreator(copy, 13, 0, true);
    // The source has 8 vertices and 12 faces. A first limit of 4 is too small for the vertices;
    // with 8 they fit exactly and the face limit of 6 stops the copy, so vertices already copied
    // must be removed again.
    KBuildBudget budget(vertices, 6);
    // Declared after the budget, the scope is destroyed before it, so the pointer it holds never
    // dangles.
    KBuildBudget::Scope scope(&budget);
    EXPECT_FALSE(copy.CloneFrom(&source, 1));
    EXPECT_EQ(copy.GetVertexCount(), 0);
    EXPECT_EQ(copy.GetFaceCount(), 0);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    // Only the last line is compared, since the step that failed may have logged its own message
    // before.
    EXPECT_EQ(lines.back(), "KGeometryResource::CloneFrom Memory error");
  }
}

TEST(KGeometrySurface, CreateFacesResizesInPlace) {
  LogCapture log;
  KGeometrySurface surface(nullptr);
  EXPECT_EQ(surface.SmoothAngle, 30);
  ASSERT_TRUE(surface.CreateFaces(3));
  surface.Faces[2].a = 9;
  ASSERT_TRUE(surface.CreateFaces(5));
  EXPECT_EQ(surface.Faces[2].a, 9);
  EXPECT_EQ(surface.Faces[4].a, 0);
  EXPECT_FALSE(surface.CreateFaces(-1));
  EXPECT_EQ(surface.GetFaceCount(), 5);
  // Exactly one line is expected: the refused -1 logs, the two successful resizes do not.
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{"KGeometrySurface::CreateFaces Memory allocation error"});
  ASSERT_TRUE(surface.CreateFaces(0));
  EXPECT_TRUE(surface.Faces.empty());
}

TEST(MeshCheck, TellsSoundMeshesFromBrokenOnes) {
  KGeometryResource cube(nullptr, nullptr, 1, 0, 0, "", "");
  FillMesh(cube, CubeCorners(), {CubeFaces()});
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(cube));

  KGeometryResource open(nullptr, nullptr, 1, 0, 0, "", "");
  auto faces = CubeFaces();
  // Without one triangle, its three edges each belong to a single face, so the mesh is open.
  faces.pop_back();
  FillMesh(open, CubeCorners(), {faces});
  EXPECT_FALSE(MeshCheck::IsClosed(open));

  KGeometryResource inverted(nullptr, nullptr, 1, 0, 0, "", "");
  faces = CubeFaces();
  // Swapping two corners reverses a triangle's winding. Done to all of them, neighbours still
  // agree, so the mesh stays closed but faces inward.
  for (auto& f : faces) std::swap(f.b, f.c);
  FillMesh(inverted, CubeCorners(), {faces});
  EXPECT_TRUE(MeshCheck::IsClosed(inverted));
  EXPECT_FALSE(MeshCheck::FacesOutward(inverted));

  KGeometryResource flipped(nullptr, nullptr, 1, 0, 0, "", "");
  faces = CubeFaces();
  // Reversing only one triangle makes it run along its three edges in the same direction as its
  // neighbours, which breaks closedness.
  std::swap(faces[3].b, faces[3].c);
  FillMesh(flipped, CubeCorners(), {faces});
  EXPECT_FALSE(MeshCheck::IsClosed(flipped)) << "one face wound against its neighbours";

  KGeometryResource outside(nullptr, nullptr, 1, 0, 0, "", "");
  // The corners are numbered 0 to 7, so 8 is the first index out of range.
  FillMesh(outside, CubeCorners(), {{{0, 1, 8}}});
  EXPECT_FALSE(MeshCheck::IndicesInRange(outside));
  EXPECT_FALSE(MeshCheck::IsSoundClosedMesh(outside));

  // Seams: every corner repeated per face, closed only by position.
  KGeometryResource seams(nullptr, nullptr, 1, 0, 0, "", "");
  std::vector<KPoint> points;
  std::vector<FaceIndices> split;
  const auto corners = CubeCorners();
  for (const FaceIndices& f : CubeFaces()) {
    // Each triangle gets three points of its own: the first uses 0, 1, 2, the second 3, 4, 5, and
    // twelve triangles end with 36 points.
    const int base = static_cast<int>(points.size());
    points.push_back(corners[f.a]);
    points.push_back(corners[f.b]);
    points.push_back(corners[f.c]);
    split.push_back({base, base + 1, base + 2});
  }
  FillMesh(seams, points, {split});
  // By index no two triangles share an edge; matching edges by position joins the repeated corners
  // again.
  EXPECT_FALSE(MeshCheck::IsClosed(seams));
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(seams, MeshCheck::EdgeKey::ByPosition));
}

}  // namespace

#include <png.h>

namespace {
std::vector<unsigned char> OnePixelPng(bool alpha) {
  // libpng's simplified API needs the structure zeroed and its version set before any call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 1;
  image.height = 1;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // In the RGB format only the first three bytes are read; the fourth is the alpha of the RGBA
  // picture.
  const unsigned char pixel[4] = {10, 20, 30, 128};
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed, which the second call then has as its
  // buffer size. A row stride of 0 means tightly packed rows.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixel, 0, nullptr);
  std::vector<unsigned char> bytes(size);
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixel, 0, nullptr);
  // The second call sets size to the bytes really written, so the vector ends where the PNG does.
  bytes.resize(size);
  return bytes;
}
}  // namespace
