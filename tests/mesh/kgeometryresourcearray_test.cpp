/*
 * Tests a resource that has no mesh of its own but refers to other resources in the scene by id,
 * each at an offset. The fixture builds a scene holding a material and an array, then Letter adds
 * meshes to the scene and Element places them. Counts, bounds, picking and transparency must all
 * be resolved through the scene at the time of the call. A last test covers how a light reports
 * its position.
 */
#include "mesh/kgeometryresourcearray.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/kfinallight.h"
#include "mesh/kgeometrysurface.h"
#include "meshfixtures.h"
#include "objects/kmaterial.h"
#include "scene/kscene.h"

namespace {

// A scene with a material and letter-like resources spanning x from 0 to 1.
struct ArrayScene : ::testing::Test {
  ArrayScene() : scene(nullptr) {
    // The material has to exist first, because each letter's creator is given its id.
    material = new KMaterial(nullptr, &scene, KScene::FirstMaterialId, "m");
    scene.Attach(std::unique_ptr<KMaterial>(material));
    array = new KGeometryResourceArray(&scene, nullptr, KScene::FirstResourceId, 0, 0, "Text", "");
    scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(array));
  }

  KGeometryResource* Letter(unsigned id, int faces) {
    auto* letter = new KGeometryResource(&scene, nullptr, id, 0, 0, "", "");
    // The same triangle is repeated, so the face count varies between letters while the three
    // vertices and the bounds stay the same.
    std::vector<FaceIndices> list(static_cast<std::size_t>(faces), FaceIndices{0, 1, 2});
    FillMesh(*letter, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {list});
    AttachCreator(*letter, 201, static_cast<int>(material->Id));
    scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(letter));
    return letter;
  }

  void Element(unsigned id, float x) {
    KGeometryResourceArrayElement element;
    // Only the id is stored, so an element can name a resource that is not in the scene.
    element.ResourceId = id;
    element.Offset = KVector(x, 0, 0);
    array->Elements.push_back(element);
  }

  // The scene owns the material, the array and the letters; the raw pointers below only refer to
  // them.
  KScene scene;
  KMaterial* material;
  KGeometryResourceArray* array;
  KProjectionInfo projection;
};

TEST_F(ArrayScene, AnEmptyArrayIsNothing) {
  EXPECT_EQ(array->GetFaceCount(), 0);
  EXPECT_EQ(array->GetVertexCount(), 0);
  const KBoundBox box = array->GetBoundBox(KMatrix());
  EXPECT_EQ(box.Min, KPoint());
  EXPECT_EQ(box.Max, KPoint());
  float depth = 0.0f;
  EXPECT_FALSE(array->HitTest(KMouseInfo(), projection, KMatrix(), depth, true));
  EXPECT_FALSE(array->IsTransparent(projection));
  // Geometry belongs to the referenced resources, so the array refuses vertices and surfaces of
  // its own.
  EXPECT_FALSE(array->CreateVertices(3));
  EXPECT_EQ(array->CreateSurface(), nullptr);

  // Nor does a stored mesh body give it vertices, in either layout.
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  FillMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{FaceIndices{0, 1, 2}}});
  std::ostringstream body;
  int size = 0;
  // The body is saved from a real mesh, so the refusals below cannot be blamed on malformed data.
  ASSERT_TRUE(mesh.SaveGeometryDataBody(body, size));
  EXPECT_FALSE(array->LoadGeometryDataBody(body.str()));
  EXPECT_FALSE(array->LoadGeometry(body.str()));
  EXPECT_TRUE(array->Surfaces.empty());
  EXPECT_TRUE(array->Vertices.empty());
}

TEST_F(ArrayScene, ElementsCountBoundAndPickThroughTheScene) {
  Letter(array->Id + 1, 2);
  Letter(array->Id + 2, 3);
  Element(array->Id + 1, 0.0f);
  Element(array->Id + 99, 5.0f);  // not in the scene: skipped everywhere
  Element(array->Id + 2, 2.0f);
  // Two faces plus three make 5, and two letters of three vertices make 6.
  EXPECT_EQ(array->GetFaceCount(), 5);
  EXPECT_EQ(array->GetVertexCount(), 6);

  const KBoundBox box = array->GetBoundBox(KMatrix());
  EXPECT_EQ(box.Min, KPoint(0, 0, 0));
  // The second letter spans x from 2 to 3. The missing element at offset 5 must not widen the box.
  EXPECT_EQ(box.Max, KPoint(3, 1, 0));

  // A click on the second letter, in its placed position.
  KMouseInfo mouse;
  // Less the offset of 2 this is (0.9, 0.1), inside the triangle (0,0), (1,0), (1,1).
  mouse.Position = KPoint(2.9f, 0.1f, 0.0f);
  float depth = 0.0f;
  EXPECT_TRUE(array->HitTest(mouse, projection, KMatrix(), depth, false));
  mouse.Position = KPoint(1.5f, 0.1f, 0.0f);  // between the letters
  EXPECT_FALSE(array->HitTest(mouse, projection, KMatrix(), depth, false));

  EXPECT_FALSE(array->IsTransparent(projection));
  // Both letters share this material, so the change reaches the array without touching its
  // elements.
  material->Parameters.Transparency = 40;
  EXPECT_TRUE(array->IsTransparent(projection)) << "the first letter decides";

  array->Clear();
  EXPECT_EQ(array->GetFaceCount(), 0);
  EXPECT_NE(scene.GetGeometryResource(array->Id + 1), nullptr) << "letters stay in the scene";
}

TEST(KFinalLight, PositionsForOpenGL) {
  float out[4] = {9, 9, 9, 9};
  KFinalLight point(KPoint(1, 2, 3), KColor(1.0f, 0.5f, 0.0f));
  point.GetPosition(out);
  // The fourth value is OpenGL's w: 1 marks a position, and 0 below marks a direction.
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 2, 3, 1}));
  EXPECT_EQ(point.Kind, KFinalLight::Point);

  KFinalLight directional(KVector(0, 0, -1), KColor());
  directional.GetPosition(out);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0, 0, -1, 0}));

  // A kind that is neither point nor directional leaves the output array as it was.
  directional.Kind = 5;
  float untouched[4] = {7, 7, 7, 7};
  directional.GetPosition(untouched);
  EXPECT_EQ(untouched[0], 7.0f);
}

}  // namespace
