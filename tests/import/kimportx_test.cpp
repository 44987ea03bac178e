#include "import/kimportx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/kpoint.h"
#include "import/kimportname.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kmaterialparameters.h"
#include "primitives/kgeometryresourcegeometrycreator.h"
#include "recordingbuilder.h"
#include "support/logcapture.h"
#include "support/processortime.h"
#include "xfixtures.h"

namespace {

using ::testing::Contains;
using xfixtures::Binary;
using Item = KImportX::KImportXItem;
using Level = KImportX::KImportXLevel;

std::string Text(const std::string& body) { return xfixtures::TextHeader() + "\n" + body; }

bool ReadText(KImportX& reader, const std::string& body) {
  return xfixtures::Read(reader, Text(body));
}

// A float written so that it reads back exactly.
std::string F(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<float>(value));
  return text;
}

std::string MatrixText(const KMatrix& m) {
  std::string text;
  for (int i = 0; i < 16; ++i) text += F(m.e[i]) + (i < 15 ? "," : ";;");
  return text;
}

std::vector<float> MatrixFloats(const KMatrix& m) {
  std::vector<float> values;
  for (double e : m.e) values.push_back(static_cast<float>(e));
  return values;
}

// The matrix as the file stores it: each element rounded to a float.
KMatrix Rounded(const KMatrix& m) {
  KMatrix r;
  for (int i = 0; i < 16; ++i) r.e[i] = static_cast<float>(m.e[i]);
  return r;
}

// ---------------------------------------------------------------------------
// The header

TEST(KImportX, HeaderTable) {
  struct Case {
    std::string header;
    bool accepted;
    KImportX::Format format;
    bool doublePrecision;
  };
  using F = KImportX::Format;
  const std::vector<Case> cases = {
      {"xof 0303txt 0032", true, F::Text, false},  {"xof 0302bin 0032", true, F::Binary, false},
      {"xof 0303bin 0064", true, F::Binary, true}, {"xof 0303txt 0064", true, F::Text, true},
      {"xof 9zQ!txt 0032", true, F::Text, false},  // the version is never judged
      {"xof 0303tzip0032", false, F::Text, false}, {"xof 0303bzip0032", false, F::Text, false},
      {"xof 0303txt 003", false, F::Text, false},  // 15 bytes
      {"xof0303txt 0032 ", false, F::Text, false}, {"XOF 0303txt 0032", false, F::Text, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    KImportX::Format format = F::Text;
    bool doublePrecision = false;
    ASSERT_EQ(KImportX::CheckHeader(c.header.data(), c.header.size(), &format, &doublePrecision),
              c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(doublePrecision, c.doublePrecision);
  }
}

TEST(KImportX, CheckFormatOpensOnlyRegularFiles) {
  const auto dir = std::filesystem::temp_directory_path() / "kimportx_checkformat";
  std::filesystem::create_directories(dir / "folder.x");
  std::ofstream(dir / "model.dat", std::ios::binary) << "xof 0303bin 0032";
  std::ofstream(dir / "short.x", std::ios::binary) << "xof 0303bin 003";
  KImportX reader;
  EXPECT_TRUE(reader.CheckFormat((dir / "model.dat").string()));  // content, not extension
  EXPECT_FALSE(reader.CheckFormat((dir / "short.x").string()));
  EXPECT_FALSE(reader.CheckFormat((dir / "folder.x").string()));
  EXPECT_FALSE(reader.CheckFormat((dir / "missing.x").string()));
  std::filesystem::remove_all(dir);
}

TEST(KImportX, DoublePrecisionOnlyChangesBinaryFloatLists) {
  const std::string body = "Mesh { 1; 0.1;0.2;0.3;; 0;; }";
  KImportX single, twice;
  ASSERT_TRUE(xfixtures::Read(single, xfixtures::TextHeader("0032") + body));
  ASSERT_TRUE(xfixtures::Read(twice, xfixtures::TextHeader("0064") + body));
  EXPECT_EQ(single.Meshes()[0]->vertices[0].Position, twice.Meshes()[0]->vertices[0].Position);

  const std::vector<float> position = {0.1f, 0.2f, 0.3f};
  for (bool doubles : {false, true}) {
    Binary b(doubles);
    b.Name("Mesh").Open().Integers({1}).Floats(position).Integers({0}).Close();
    KImportX reader;
    ASSERT_TRUE(xfixtures::Read(reader, b.File()));
    EXPECT_EQ(reader.Meshes()[0]->vertices[0].Position, KPoint(0.1f, 0.2f, 0.3f));
  }
}

// ---------------------------------------------------------------------------
// Materials

TEST(KImportX, MaterialTable) {
  struct Case {
    const char* name;
    std::string text;           // the body after "Material M {"
    std::vector<float> binary;  // the float list of the same material
    KImportX::KImportMaterial expected;
  };
  auto M = [](KColor face, float power, KColor specular, float emissive, std::string texture) {
    KImportX::KImportMaterial m("M");
    m.faceColor = face;
    m.power = power;
    m.specularColor = specular;
    m.emissive = emissive;
    m.textureFileName = std::move(texture);
    return m;
  };
  const KColor black(0, 0, 0);
  const std::vector<Case> cases = {
      {"power below 1",
       "1;0.5;0.25;0.5;; 0; 1;1;1;; 0.3;0.6;0.9;; }",
       {1, 0.5f, 0.25f, 0.5f, 0.5f, 1, 1, 1, 0.3f, 0.6f, 0.9f},
       M({1, 0.5f, 0.25f}, 1, {1, 1, 1}, (0.3f + 0.6f + 0.9f) / 3, "")},
      {"texture",
       "0;1;0;1;; 8; 0.5;0.5;0.5;; 0;0;0;; TextureFilename { \"a\\\\b.bmp\"; } }",
       {0, 1, 0, 1, 8, 0.5f, 0.5f, 0.5f, 0, 0, 0},
       M({0, 1, 0}, 8, {0.5f, 0.5f, 0.5f}, 0, "a\\\\b.bmp")},
      {"empty texture name",
       "0;0;1;1;; 2; 0;0;0;; 1;1;1;; TextureFilename { \"\"; } }",
       {0, 0, 1, 1, 2, 0, 0, 0, 1, 1, 1},
       M({0, 0, 1}, 2, black, 1, "")},
      {"effect child skipped",
       "1;1;1;1;; 4; 0;0;0;; 0;0;0;; Effect fx { { nested } 1; } }",
       {1, 1, 1, 1, 4, 0, 0, 0, 0, 0, 0},
       M({1, 1, 1}, 4, black, 0, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KImportX text;
    ASSERT_TRUE(ReadText(text, "Material M {" + c.text));
    ASSERT_EQ(text.Materials().size(), 1u);
    Binary b;
    b.Name("Mesh").Open().Integers({0}).Floats({}).Integers({0});
    b.Name("MeshMaterialList")
        .Open()
        .Integers({1, 0})
        .Name("Material")
        .Name("M")
        .Open()
        .Floats(c.binary);
    if (!c.expected.textureFileName.empty() || std::string(c.name) == "empty texture name")
      b.Name("TextureFilename").Open().String(c.expected.textureFileName).Close();
    b.Close().Close().Close();
    KImportX binary;
    ASSERT_TRUE(xfixtures::Read(binary, b.File()));
    ASSERT_EQ(binary.Materials().size(), 1u);
    for (const KImportX::KImportMaterial& m : {text.Materials()[0], binary.Materials()[0]}) {
      EXPECT_EQ(m.name, "M");
      EXPECT_FLOAT_EQ(m.faceColor.r, c.expected.faceColor.r);
      EXPECT_FLOAT_EQ(m.faceColor.g, c.expected.faceColor.g);
      EXPECT_FLOAT_EQ(m.faceColor.b, c.expected.faceColor.b);
      EXPECT_FLOAT_EQ(m.power, c.expected.power);
      EXPECT_FLOAT_EQ(m.specularColor.r, c.expected.specularColor.r);
      EXPECT_FLOAT_EQ(m.specularColor.b, c.expected.specularColor.b);
      EXPECT_FLOAT_EQ(m.emissive, c.expected.emissive);
      EXPECT_EQ(m.textureFileName, c.expected.textureFileName);
    }
  }
}

TEST(KImportX, BinaryMaterialWithFewerValuesKeepsDefaults) {
  struct Case {
    std::vector<float> values;
    float power;
    float specular;
    float emissive;
  };
  for (const Case& c : {Case{{0.2f, 0.4f, 0.6f, 0.5f}, 1, 0, 0.1f},
                        Case{{0.2f, 0.4f, 0.6f, 0.5f, 0.5f, 1, 1, 1}, 1, 1, 0.1f}}) {
    Binary b;
    b.Name("Mesh").Open().Integers({0}).Floats({}).Integers({0});
    b.Name("MeshMaterialList").Open().Integers({1, 0}).Name("Material").Open().Floats(c.values);
    b.Close().Close().Close();
    KImportX reader;
    ASSERT_TRUE(xfixtures::Read(reader, b.File()));
    const auto& m = reader.Materials()[0];
    EXPECT_FLOAT_EQ(m.faceColor.b, 0.6f);
    EXPECT_FLOAT_EQ(m.power, c.power);
    EXPECT_FLOAT_EQ(m.specularColor.g, c.specular);
    EXPECT_FLOAT_EQ(m.emissive, c.emissive);
  }
}

TEST(KImportX, AppliedMaterialKeepsEverythingElse) {
  KImportX::KImportMaterial record("M");
  record.faceColor = KColor(0.1f, 0.2f, 0.3f);
  record.faceColor.a = 0.5f;
  record.specularColor = KColor(0.4f, 0.5f, 0.6f);
  record.power = 12;
  record.emissive = 0.6f;
  KMaterialParameters parameters;
  const KMaterialParameters before = parameters;
  KImportX::ApplyMaterial(record, parameters);
  EXPECT_FLOAT_EQ(parameters.FillColor.g, 0.2f);
  EXPECT_FLOAT_EQ(parameters.FillColor.a, 1.0f);  // opaque whatever the file says
  EXPECT_FLOAT_EQ(parameters.SpecularColor.b, 0.6f);
  EXPECT_FLOAT_EQ(parameters.Shininess, 12);
  EXPECT_FLOAT_EQ(parameters.SelfIllumination, 0.6f);
  EXPECT_EQ(parameters.Transparency, before.Transparency);
  EXPECT_EQ(parameters.Shading, before.Shading);
  EXPECT_EQ(parameters.FillShader, before.FillShader);
}

// ---------------------------------------------------------------------------
// Meshes

// A quad and a pentagon, one material slot each.
const char* QuadAndPentagon =
    "Mesh Shapes {\n"
    " 9;\n"
    " 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;,\n"
    " 3;0;0;, 4;0;0;, 4.5;1;0;, 3.5;2;0;, 2.5;1;0;;\n"
    " 2;\n"
    " 4;0,1,2,3;,\n"
    " 5;4,5,6,7,8;;\n"
    " MeshMaterialList { 2; 2; 0, 1;; Material { 1;0;0;1;; 1; 0;0;0;; 0;0;0;; }\n"
    "   Material { 0;0;1;1;; 1; 0;0;0;; 0;0;0;; } }\n"
    "}\n";

TEST(KImportX, QuadAndPentagonInTwoSlots) {
  KImportX reader;
  ASSERT_TRUE(ReadText(reader, QuadAndPentagon));
  ASSERT_EQ(reader.Meshes().size(), 1u);
  const KImportXMesh& mesh = *reader.Meshes()[0];
  EXPECT_EQ(mesh.triangles.size(), 2u + 3u);
  EXPECT_EQ(mesh.triangleSourceFace, (std::vector<std::uint32_t>{0, 0, 1, 1, 1}));
  const auto slots = mesh.SlotTriangles();
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0], (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(slots[1], (std::vector<std::uint32_t>{2, 3, 4}));

  RecordingBuilder builder;
  std::vector<unsigned> ids;
  ASSERT_TRUE(reader.BuildScene(builder, ids));
  EXPECT_EQ(builder.Kinds(), "MIMI");
  ASSERT_EQ(builder.resources.size(), 2u);
  // Each resource holds the vertices of its own slot, the faces renumbered to
  // them, with the smooth tag; the pentagon's triangles cover it.
  const KGeometryResource& quad = *builder.resources[0];
  const KGeometryResource& pentagon = *builder.resources[1];
  EXPECT_EQ(quad.Vertices.size(), 4u);
  EXPECT_EQ(pentagon.Vertices.size(), 5u);
  EXPECT_EQ(pentagon.Vertices[0].Position, KPoint(3, 0, 0));
  double area = 0;
  for (const KFace& f : pentagon.Surfaces[0]->Faces) {
    EXPECT_EQ(f.ShadingFlags, KFace::SmoothFace);
    const KPoint& a = pentagon.Vertices[f.a].Position;
    const KPoint& b = pentagon.Vertices[f.b].Position;
    const KPoint& c = pentagon.Vertices[f.c].Position;
    area += 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
  }
  EXPECT_NEAR(area, 2.5, 1e-6);  // the pentagon's area
  EXPECT_EQ(builder.calls[1].material, builder.calls[0].material);
  EXPECT_EQ(builder.calls[3].material, builder.calls[2].material);
  EXPECT_EQ(ids, (std::vector<unsigned>{builder.calls[1].id, builder.calls[3].id}));
}

TEST(KImportX, SlotResourcesWeldLikeFullCopies) {
  // Two slots sharing vertices, one of them unused, with texture coordinates.
  const std::string body =
      "Mesh M { 6; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 1;0;0;, 9;9;9;;\n"
      " 3; 3;0,1,2;, 3;0,2,3;, 3;4,2,1;;\n"
      " MeshTextureCoords { 6; 0;0;, 1;0;, 1;1;, 0;1;, 0.5;0.5;, 0;0;; }\n"
      " MeshMaterialList { 2; 3; 0,1,0;; {A} {B} } }";
  KImportX reader;
  ASSERT_TRUE(ReadText(reader, body));
  const KImportXMesh& mesh = *reader.Meshes()[0];
  RecordingBuilder builder;
  std::vector<unsigned> ids;
  ASSERT_TRUE(reader.BuildScene(builder, ids));
  const auto slots = mesh.SlotTriangles();
  for (std::size_t s = 0; s < slots.size(); ++s) {
    SCOPED_TRACE(s);
    // The resource of the whole vertex array, as the format builds it.
    KGeometryResource full(nullptr, nullptr, 99, 0, CreatorTypeGeometry, "M", "");
    ASSERT_TRUE(full.CreateVertices(static_cast<int>(mesh.vertices.size())));
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) full.Vertices[i] = mesh.vertices[i];
    KGeometrySurface* surface = full.CreateSurface();
    for (std::uint32_t t : slots[s]) {
      KFace face = mesh.triangles[t];
      for (int k = 0; k < 3; ++k) face.uv[k] = mesh.textureCoords[(&face.a)[k]];
      surface->Faces.push_back(face);
    }
    KGeometryResource& slot = *builder.resources[s];
    EXPECT_TRUE(dynamic_cast<KGeometryResourceGeometryCreator*>(slot.Creator.get())
                    ->CreatorParameters.Textured);
    full.WeldVertices();
    slot.WeldVertices();
    ASSERT_EQ(slot.Vertices.size(), full.Vertices.size());
    for (std::size_t i = 0; i < slot.Vertices.size(); ++i)
      EXPECT_EQ(slot.Vertices[i].Position, full.Vertices[i].Position);
    ASSERT_EQ(slot.Surfaces[0]->Faces.size(), full.Surfaces[0]->Faces.size());
    for (std::size_t i = 0; i < full.Surfaces[0]->Faces.size(); ++i) {
      const KFace& a = slot.Surfaces[0]->Faces[i];
      const KFace& b = full.Surfaces[0]->Faces[i];
      EXPECT_EQ(std::vector<int>({a.a, a.b, a.c}), std::vector<int>({b.a, b.b, b.c}));
      EXPECT_EQ(a.uv[2].u, b.uv[2].u);
    }
  }
}

// A slot that uses few of many vertices and one that uses most of them get
// the same numbering: the used vertices ascending, each face renumbered to
// them.
TEST(KImportX, SparseAndDenseSlotsNumberTheirVertices) {
  std::string body = "Mesh M { 20;";
  for (int i = 0; i < 20; ++i) body += " " + std::to_string(i) + ";0;0;" + (i < 19 ? "," : ";");
  body +=
      "\n 6; 3;19,3,7;, 3;0,2,4;, 3;6,8,10;, 3;12,14,16;, 3;1,5,9;, 3;7,3,12;;\n"
      " MeshMaterialList { 2; 6; 0,1,1,1,1,1;; {A} {B} } }";
  KImportX reader;
  ASSERT_TRUE(ReadText(reader, body));
  RecordingBuilder builder;
  std::vector<unsigned> ids;
  ASSERT_TRUE(reader.BuildScene(builder, ids));
  ASSERT_EQ(builder.resources.size(), 2u);
  auto xs = [](const KGeometryResource& r) {
    std::vector<float> x;
    for (const KVertex& v : r.Vertices) x.push_back(v.Position.x);
    return x;
  };
  auto corners = [](const KGeometryResource& r) {
    std::vector<int> c;
    for (const KFace& f : r.Surfaces[0]->Faces) c.insert(c.end(), {f.a, f.b, f.c});
    return c;
  };
  const KGeometryResource& sparse = *builder.resources[0];
  EXPECT_EQ(xs(sparse), (std::vector<float>{3, 7, 19}));
  EXPECT_EQ(corners(sparse), (std::vector<int>{2, 0, 1}));
  const KGeometryResource& dense = *builder.resources[1];
  EXPECT_EQ(xs(dense), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16}));
  EXPECT_EQ(corners(dense), (std::vector<int>{0, 2, 4, 6, 8, 10, 11, 12, 13, 1, 5, 9, 7, 3, 11}));
}

TEST(KImportX, MaterialReferencesAndInlineMaterials) {
  struct Case {
    const char* reference;
    bool matches;
  };
  for (const Case& c :
       {Case{"{ Red }", true}, Case{"{Red}", true}, Case{"{Red }", true},
        Case{"{ Red <12345678-1234-1234-1234-123456789abc> }", true}, Case{"{ Green }", false}}) {
    SCOPED_TRACE(c.reference);
    const std::string body =
        "Material Red { 1;0;0;1;; 1; 0;0;0;; 0;0;0;; }\n"
        "Mesh {\n 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n"
        " 4; 3;0,1,2;, 3;0,2,3;, 3;0,1,3;, 3;1,2,3;;\n"
        " MeshMaterialList mats { 2; 4; 0, 0, 1, 1;;\n  " +
        std::string(c.reference) +
        "\n  Material Blue { 0;0;1;1;; 1; 0;0;0;; 0;0;0;; } }\n"
        " MeshNormals { 1; 0;0;1;; 1; 3;0,0,0;; }\n}\n";
    KImportX reader;
    ASSERT_TRUE(ReadText(reader, body));
    ASSERT_EQ(reader.Meshes().size(), 1u);
    const KImportXMesh& mesh = *reader.Meshes()[0];
    ASSERT_EQ(mesh.meshMaterials.size(), 2u);
    EXPECT_EQ(mesh.meshMaterials[0] == 0, c.matches);  // the top-level Red, shared
    EXPECT_EQ(reader.Materials()[mesh.meshMaterials[1]].name, "Blue");
    EXPECT_FLOAT_EQ(reader.Materials()[mesh.meshMaterials[1]].faceColor.b, 1);

    RecordingBuilder builder;
    std::vector<unsigned> ids;
    ASSERT_TRUE(reader.BuildScene(builder, ids));
    // Red as it is read; at the mesh, the slot's own record when it has one.
    EXPECT_EQ(builder.Kinds(), c.matches ? "MIMI" : "MMIMI");
    const auto& instances = builder.resources;
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0]->Surfaces[0]->Faces.size(), 2u);
    EXPECT_EQ(instances[1]->Surfaces[0]->Faces.size(), 2u);
    EXPECT_EQ(builder.calls.back().material->Parameters.Name, "Blue");
    if (c.matches) EXPECT_EQ(builder.calls[1].material, builder.calls[0].material);
    EXPECT_EQ(builder.calls[c.matches ? 1 : 2].name, "Mesh");
    if (!c.matches) EXPECT_EQ(builder.calls[1].name, "");  // a default record of its own
  }
}

TEST(KImportX, OptionalWordsAfterListsAndNamedChildren) {
  // A face list closed by one ";" keeps the child after it; an emissive
  // colour closed by one ";" keeps the texture; named children are read.
  const std::string body =
      "Mesh m { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;\n"
      " MeshTextureCoords uv { 3; 0;0;, 1;0;, 0;1;; }\n"
      " MeshMaterialList list { 1; 1; 0;\n"
      "  Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0; TextureFilename { \"t.png\"; } } }\n"
      " SkinWeights sw { \"Bone\"; 1; 2; 0.5; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n"
      "}\n";
  KImportX reader;
  ASSERT_TRUE(ReadText(reader, body));
  const KImportXMesh& mesh = *reader.Meshes()[0];
  EXPECT_EQ(mesh.textureCoords.size(), 3u);
  ASSERT_EQ(mesh.meshMaterials.size(), 1u);
  EXPECT_EQ(reader.Materials()[0].textureFileName, "t.png");
  RecordingBuilder builder;
  std::vector<unsigned> ids;
  ASSERT_TRUE(reader.BuildScene(builder, ids));
  ASSERT_EQ(builder.Kinds(), "MI");
  EXPECT_EQ(builder.textureNames,
            (std::map<KMaterial*, std::string>{{builder.calls[0].material, "t.png"}}));
  ASSERT_EQ(reader.UnboundBones().size(), 1u);
  EXPECT_EQ(reader.UnboundBones()[0]->weights, (std::vector<std::pair<int, float>>{{2, 0.5f}}));
}

TEST(KImportX, BinaryMeshMembers) {
  struct Case {
    const char* name;
    Binary body;  // after the mesh's opening brace
    bool ok;
    std::string line;
  };
  const std::vector<float> triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The three members of a mesh of one triangle.
  auto Triangle = [&] { return Binary().Integers({3}).Floats(triangle).Integers({1, 3, 0, 1, 2}); };
  const std::vector<Case> cases = {
      {"inline material and a child after it",
       Triangle()
           .Name("MeshMaterialList")
           .Open()
           .Integers({1, 1, 0})
           .Name("Material")
           .Open()
           .Floats({1, 0, 0, 1})
           .Close()
           .Close()
           .Name("MeshNormals")
           .Open()
           .Integers({1})
           .Floats({0, 0, 1})
           .Close()
           .Close(),
       true, ""},
      {"template inside the mesh",
       Triangle()
           .Code(31)
           .Name("T")
           .Open()
           .Code(5)
           .Raw(std::string(16, 'g'))
           .Code(41)
           .Name("x")
           .Code(20)
           .Close()
           .Close(),
       true, ""},
      {"ends inside the mesh", Triangle(), true, ""},
      {"vertex count of two values", Binary().Integers({3, 3}), false,
       "Unsupported mesh member 1 size"},
      {"no vertex list", Binary().Integers({3}).Integers({3}), false, "Unsupported mesh member 2"},
      {"vertex list shorter than its count", Binary().Integers({4}).Floats(triangle), false,
       "KImportX::ReadBinMesh vertex list shorter than its count"},
      {"empty face list", Binary().Integers({3}).Floats(triangle).Integers({}), false,
       "Unsupported mesh member 3 size"},
      {"face list shorter than its count",
       Binary().Integers({3}).Floats(triangle).Integers({2, 3, 0, 1, 2}), false,
       "KImportX::ReadBinMesh face list shorter than its count"},
      {"face longer than its list", Binary().Integers({3}).Floats(triangle).Integers({1, 4, 0, 1}),
       false, "KImportX::ReadBinMesh face list shorter than its count"},
      {"vertex index out of range",
       Binary().Integers({3}).Floats(triangle).Integers({1, 3, 0, 1, 3}), false,
       "KImportX face 0 names vertex 3 of 3"},
      {"guid in a mesh", Triangle().Code(5).Raw(std::string(16, 'g')), false,
       "Unknown token found"},
      {"material by reference",
       Triangle().Name("MeshMaterialList").Open().Integers({1, 1, 0}).Open().Name("Red").Close(),
       false, "Unsupported MeshMaterial member 1"},
      {"texture coordinates shorter than their count",
       Triangle().Name("MeshTextureCoords").Open().Integers({3}).Floats({0, 0, 1}).Close(), false,
       "KImportX::ReadBinTextureCoords texture coordinate list shorter than its count"},
      {"face indices shorter than their count",
       Triangle().Name("MeshMaterialList").Open().Integers({1, 5, 0}), false,
       "KImportX::ReadBinMaterialList face index list shorter than its count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Binary file;
    file.Name("Mesh").Open().Raw(c.body.Bytes());
    KImportX reader;
    EXPECT_EQ(xfixtures::Read(reader, file.File()), c.ok);
    if (!c.line.empty()) EXPECT_THAT(log.Lines(), Contains(c.line));
    if (c.ok) EXPECT_EQ(reader.Meshes().size(), 1u);
  }
}

TEST(KImportX, TextMeshFailures) {
  struct Case {
    const char* name;
    std::string body;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"vertex index out of range", "Mesh m { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }",
       "KImportX face 0 names vertex 3 of 3"},
      {"negative vertex index", "Mesh m { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,-1,2;; }",
       "KImportX face 0 names vertex 4294967295 of 3"},
      {"vertex count beyond the file", "Mesh m { 2000000000; 0;0;0;; }",
       "KImportX::FitsText vertex count 2000000000 exceeds the file"},
      {"face count beyond the file", "Mesh m { 1; 0;0;0;; 999999; 3;0,0,0;; }",
       "KImportX::FitsText face count 999999 exceeds the file"},
      {"polygon too large", "Mesh m { 1; 0;0;0;; 1; 100000; 0,0,0;; }",
       "KImportX face 0 has 100000 corners, more than 4096"},
      {"number not finite", "Mesh m { 1; 0;1e39;0;; 0;; }",
       "KImportXTextTokenizer::ReadFloat number is not finite"},
      {"placed vertex not finite",
       "Frame f { FrameTransformMatrix { 3e38,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n"
       " Mesh m { 1; 3e38;0;0;; 0;; } }",
       "KImportX vertex 0 is not finite"},
      {"named texture coordinates without brace",
       "Mesh m { 0;; 0;; MeshTextureCoords uv x { 0;; } }",
       "KImportX::ImportTxtFormat error during importing mesh m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    KImportX reader;
    EXPECT_FALSE(ReadText(reader, c.body));
    EXPECT_THAT(log.Lines(), Contains(c.line));
    EXPECT_TRUE(reader.Meshes().empty());  // nothing of a failed read is kept
  }
}

// ---------------------------------------------------------------------------
// Frames

KMatrix InnerMatrix() {
  KMatrix m;
  m.Translate(1, 2, 3);
  m.RotateZ(90);
  m.Scale(2, 2, 2);
  return m;
}

KMatrix OuterMatrix() {
  KMatrix m;
  m.RotateX(90);
  m.Translate(0, 0, 5);
  return m;
}

const std::vector<float> BoxPositions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 2, 0};

// One model in text: two nested frames with matrices, a mesh of a quad and
// a triangle with texture coordinates and two inline materials.
std::string ModelText() {
  return Text(
      "template Dummy { <3d82ab43-62da-11cf-ab39-0020af71e433> DWORD x; }\n"
      "Frame Outer {\n FrameTransformMatrix { " +
      MatrixText(OuterMatrix()) +
      " }\n"
      " Frame Inner {\n  FrameTransformMatrix { " +
      MatrixText(InnerMatrix()) +
      " }\n"
      "  Mesh Box {\n   5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 0.5;2;0;;\n"
      "   2; 4;0,1,2,3;, 3;3,2,4;;\n"
      "   MeshTextureCoords { 5; 0;0;, 1;0;, 1;1;, 0;1;, 0.5;0.5;; }\n"
      "   MeshMaterialList { 2; 2; 0, 1;;\n"
      "    Material { 1;0;0;1;; 8; 1;1;1;; 0;0;0;; TextureFilename { \"red.bmp\"; } }\n"
      "    Material { 0;0;1;1;; 0.5; 0;0;0;; 0.3;0.6;0.9;; } }\n"
      "   MeshNormals { 1; 0;0;1;; 1; 3;0,0,0;; }\n"
      "  }\n }\n}\n");
}

std::string ModelBinary() {
  Binary b;
  b.Code(31)
      .Name("Dummy")
      .Open()
      .Code(5)
      .Raw(std::string(16, 'g'))
      .Code(41)
      .Name("x")
      .Code(20)
      .Close();
  b.Name("Frame").Name("Outer").Open();
  b.Name("FrameTransformMatrix").Open().Floats(MatrixFloats(OuterMatrix())).Close();
  b.Name("Frame").Name("Inner").Open();
  b.Name("FrameTransformMatrix").Open().Floats(MatrixFloats(InnerMatrix())).Close();
  b.Name("Mesh").Name("Box").Open().Integers({5}).Floats(BoxPositions);
  b.Integers({2, 4, 0, 1, 2, 3, 3, 3, 2, 4});
  b.Name("MeshTextureCoords")
      .Open()
      .Integers({5})
      .Floats({0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f})
      .Close();
  b.Name("MeshMaterialList").Open().Integers({2, 2, 0, 1});
  b.Name("Material").Open().Floats({1, 0, 0, 1, 8, 1, 1, 1, 0, 0, 0});
  b.Name("TextureFilename").Open().String("red.bmp").Close().Close();
  b.Name("Material").Open().Floats({0, 0, 1, 1, 0.5f, 0, 0, 0, 0.3f, 0.6f, 0.9f}).Close();
  b.Close();
  b.Name("MeshNormals").Open().Integers({1}).Floats({0, 0, 1}).Integers({1, 3, 0, 0, 0}).Close();
  b.Close().Close().Close();
  return b.File();
}

TEST(KImportX, FrameMatricesComposeOverRotations) {
  KImportX reader;
  ASSERT_TRUE(xfixtures::Read(reader, ModelText()));
  KMatrix expected = Rounded(InnerMatrix());
  expected.Multiply(Rounded(OuterMatrix()));
  const KImportXMesh& mesh = *reader.Meshes()[0];
  ASSERT_EQ(mesh.vertices.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const KPoint p = KPoint(BoxPositions[3 * i], BoxPositions[3 * i + 1], BoxPositions[3 * i + 2])
                         .Transform(expected);
    EXPECT_EQ(mesh.vertices[i].Position, p) << i;
  }
  // Applying the inner matrix first and the outer after differs.
  KMatrix reversed = Rounded(OuterMatrix());
  reversed.Multiply(Rounded(InnerMatrix()));
  EXPECT_NE(mesh.vertices[1].Position, KPoint(1, 0, 0).Transform(reversed));

  // Each frame is a level holding the next, the inner one the mesh; their
  // groups keep the identity.
  const auto& levels = reader.Levels();
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[1].groupName, "Outer");
  EXPECT_EQ(levels[2].groupName, "Inner");
  EXPECT_EQ(levels[2].items.size(), 1u);
  EXPECT_EQ(levels[1].matrix.e[13], 0.0);
  EXPECT_EQ(levels[2].frame->parent, levels[1].frame);

  RecordingBuilder builder;
  std::vector<unsigned> ids;
  ASSERT_TRUE(reader.BuildScene(builder, ids));
  EXPECT_EQ(builder.Kinds(), "MIMIGG");
  EXPECT_EQ(builder.calls[4].name, "Inner");
  EXPECT_EQ(builder.calls[4].members,
            (std::vector<unsigned>{builder.calls[1].id, builder.calls[3].id}));
  EXPECT_EQ(builder.calls[5].members, (std::vector<unsigned>{builder.calls[4].id}));
  EXPECT_EQ(ids, (std::vector<unsigned>{builder.calls[5].id}));
}

void ExpectSameRecords(const KImportX& a, const KImportX& b) {
  ASSERT_EQ(a.Meshes().size(), b.Meshes().size());
  for (std::size_t m = 0; m < a.Meshes().size(); ++m) {
    const KImportXMesh& x = *a.Meshes()[m];
    const KImportXMesh& y = *b.Meshes()[m];
    EXPECT_EQ(x.name, y.name);
    ASSERT_EQ(x.vertices.size(), y.vertices.size());
    for (std::size_t i = 0; i < x.vertices.size(); ++i)
      EXPECT_EQ(x.vertices[i].Position, y.vertices[i].Position);
    ASSERT_EQ(x.triangles.size(), y.triangles.size());
    for (std::size_t i = 0; i < x.triangles.size(); ++i) {
      EXPECT_EQ(x.triangles[i].a, y.triangles[i].a);
      EXPECT_EQ(x.triangles[i].b, y.triangles[i].b);
      EXPECT_EQ(x.triangles[i].c, y.triangles[i].c);
    }
    EXPECT_EQ(x.triangleSourceFace, y.triangleSourceFace);
    ASSERT_EQ(x.textureCoords.size(), y.textureCoords.size());
    for (std::size_t i = 0; i < x.textureCoords.size(); ++i) {
      EXPECT_EQ(x.textureCoords[i].u, y.textureCoords[i].u);
      EXPECT_EQ(x.textureCoords[i].v, y.textureCoords[i].v);
    }
    EXPECT_EQ(x.faceMaterials, y.faceMaterials);
    EXPECT_EQ(x.materialCount, y.materialCount);
    EXPECT_EQ(x.meshMaterials, y.meshMaterials);
  }
  ASSERT_EQ(a.Materials().size(), b.Materials().size());
  for (std::size_t i = 0; i < a.Materials().size(); ++i) {
    const auto& x = a.Materials()[i];
    const auto& y = b.Materials()[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.faceColor.r, y.faceColor.r);
    EXPECT_EQ(x.faceColor.b, y.faceColor.b);
    EXPECT_EQ(x.specularColor.g, y.specularColor.g);
    EXPECT_EQ(x.power, y.power);
    EXPECT_EQ(x.emissive, y.emissive);
    EXPECT_EQ(x.textureFileName, y.textureFileName);
  }
  ASSERT_EQ(a.Levels().size(), b.Levels().size());
  for (std::size_t i = 0; i < a.Levels().size(); ++i) {
    EXPECT_EQ(a.Levels()[i].groupName, b.Levels()[i].groupName);
    ASSERT_EQ(a.Levels()[i].items.size(), b.Levels()[i].items.size());
    for (std::size_t j = 0; j < a.Levels()[i].items.size(); ++j) {
      EXPECT_EQ(a.Levels()[i].items[j].kind, b.Levels()[i].items[j].kind);
      EXPECT_EQ(a.Levels()[i].items[j].index, b.Levels()[i].items[j].index);
    }
  }
  ASSERT_EQ(a.FrameBones().size(), b.FrameBones().size());
  for (std::size_t i = 0; i < a.FrameBones().size(); ++i) {
    EXPECT_EQ(a.FrameBones()[i]->name, b.FrameBones()[i]->name);
    for (int e = 0; e < 16; ++e)
      EXPECT_EQ(a.FrameBones()[i]->matrix.e[e], b.FrameBones()[i]->matrix.e[e]);
  }
}

TEST(KImportX, TextAndBinaryFormsReadAlike) {
  KImportX text, binary;
  ASSERT_TRUE(xfixtures::Read(text, ModelText()));
  ASSERT_TRUE(xfixtures::Read(binary, ModelBinary()));
  EXPECT_EQ(binary.GetFormat(), KImportX::Format::Binary);
  ExpectSameRecords(text, binary);
  EXPECT_FALSE(text.EndedEarly());
  EXPECT_FALSE(binary.EndedEarly());
}

TEST(KImportX, FramesOfOneNameShareARecordButNeverAnAncestors) {
  for (bool binaryForm : {false, true}) {
    SCOPED_TRACE(binaryForm);
    // A { A { mesh } } then A at the top again.
    std::string file;
    if (!binaryForm) {
      file = Text(
          "Frame A { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,1,0,0,1;; }\n"
          " Frame A { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,2,0,1;; }\n"
          "  Mesh { 1; 0;0;0;; 0;; } } }\n"
          "Frame A { }\n");
    } else {
      Binary b;
      b.Name("Frame").Name("A").Open().Name("FrameTransformMatrix").Open();
      b.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}).Close();
      b.Name("Frame").Name("A").Open().Name("FrameTransformMatrix").Open();
      b.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1}).Close();
      b.Name("Mesh").Open().Integers({1}).Floats({0, 0, 0}).Integers({0}).Close().Close().Close();
      b.Name("Frame").Name("A").Open().Close();
      file = b.File();
    }
    KImportX reader;
    ASSERT_TRUE(xfixtures::Read(reader, file));
    ASSERT_EQ(reader.FrameBones().size(), 2u);
    const auto* outer = reader.FrameBones()[0];
    const auto* inner = reader.FrameBones()[1];
    EXPECT_EQ(inner->parent, outer);
    EXPECT_EQ(outer->parent, nullptr);  // the last A at the top took the first record
    EXPECT_EQ(reader.Meshes()[0]->vertices[0].Position, KPoint(1, 2, 0));
    EXPECT_EQ(reader.Levels()[3].frame, outer);
  }
}

TEST(KImportX, SkinWeightsRecordIsTakenOverByItsFrame) {
  KImportX reader;
  ASSERT_TRUE(ReadText(reader,
                       "Mesh { 1; 0;0;0;; 0;; SkinWeights { \"Arm\"; 1; 0; 1.0;"
                       " 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }\n"
                       "Frame Root { Frame Arm { } }"));
  EXPECT_TRUE(reader.UnboundBones().empty());
  ASSERT_EQ(reader.FrameBones().size(), 2u);
  EXPECT_EQ(reader.FrameBones()[1]->name, "Arm");
  EXPECT_EQ(reader.FrameBones()[1]->weights.size(), 1u);
  EXPECT_EQ(reader.FrameBones()[1]->parent, reader.FrameBones()[0]);
}

TEST(KImportX, TopLevelAndAnimationSetMatrices) {
  KImportX reader;
  ASSERT_TRUE(
      ReadText(reader,
               "FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,4,5,6,1;; }\n"
               "AnimationSet walk { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,7,0,0,1;; }\n"
               " Mesh { 1; 0;0;0;; 0;; }\n"
               " Animation { { Root } AnimationKey { 2; 1; 0;3;1,2,3;;; } }\n"
               " Animation { {Root} AnimationKey { 0; 1; 0;4;1,0,0,0;;; } } }\n"));
  EXPECT_EQ(reader.FileMatrix().e[12], 4.0);
  RecordingBuilder builder;
  std::vector<unsigned> ids;
  ASSERT_TRUE(reader.BuildScene(builder, ids));
  EXPECT_EQ(builder.Kinds(), "IG");
  EXPECT_EQ(builder.calls[1].name, "Animation");
  EXPECT_EQ(builder.calls[1].matrix.e[12], 7.0);
}

// An Animation names its frame by a reference { frame } that may stand
// anywhere among its children, as often as it likes; the reading goes on
// after the animation set, where a mesh waits.
TEST(KImportX, AnAnimationNamesItsFrameAnywhereAmongItsChildren) {
  const std::string key = "AnimationKey { 2; 1; 0;3;1,2,3;;; }";
  struct Case {
    const char* name;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"first", "{ Arm } " + key},
      {"after its keys", key + "\n  " + key + "\n  { Arm }\n "},
      {"between its keys, without blanks", key + " {Arm} " + key},
      {"after its options", "AnimationOptions { 1; 0; } " + key + " { Arm }"},
      {"twice", "{ Arm } " + key + " { Hand }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    KImportX reader;
    ASSERT_TRUE(ReadText(reader, "AnimationSet { Animation walk { " + c.body +
                                     " } }\nMesh after { 1; 0;0;0;; 0;; }\n"))
        << ::testing::PrintToString(log.Lines());
    ASSERT_EQ(reader.Meshes().size(), 1u);
    EXPECT_EQ(reader.Meshes()[0]->name, "after");
    EXPECT_FALSE(reader.EndedEarly());
  }
}

TEST(KImportX, AnimationFailures) {
  struct Case {
    const char* name;
    std::string body;
    std::string line;  // empty: no line of its own
  };
  const std::vector<Case> cases = {
      {"key type 3", "Animation { { R } AnimationKey { 3; 0; } }",
       "Unsupported animation key value (3)"},
      {"position key of two values", "Animation { { R } AnimationKey { 2; 1; 0;2;1,2;;; } }",
       "Unsupported animation type (2)"},
      {"matrix key of three values", "Animation { { R } AnimationKey { 4; 1; 0;3;1,2,3;;; } }",
       "Unsupported animation matrix type (3)"},
      {"no reference", "Animation { AnimationKey { 2; 0; } }",
       "KImportX animation without the reference { frame } to its frame"},
      {"reference of two names", "Animation { AnimationKey { 2; 0; } { R S } }",
       "KImportX animation whose reference to its frame is not { frame }"},
      {"key without its brace", "Animation { { R } AnimationKey 2; 0; }",
       "KImportX \"{\" expected before byte 69"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    KImportX reader;
    EXPECT_FALSE(ReadText(reader, "AnimationSet { " + c.body + " }"));
    EXPECT_THAT(log.Lines(), Contains(c.line));
  }
}

// Every data object may carry a name after its template's name; the readers
// take it where they have no use for it, in text and binary.
TEST(KImportX, NamedDataObjectsAreRead) {
  KMatrix moved;
  moved.Translate(0, 0, 5);
  const std::string text = Text(
      "Frame F { FrameTransformMatrix relative { " + MatrixText(moved) +
      " }\n"
      " Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
      "  MeshMaterialList list { 1; 1; 0;;\n"
      "   Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; TextureFilename file { \"t.png\"; } } } }\n"
      " AnimationSet { Animation { { F } AnimationKey position { 2; 1; 0;3;1,2,3;;; } } } }\n");
  Binary b;
  b.Name("Frame").Name("F").Open();
  b.Name("FrameTransformMatrix").Name("relative").Open().Floats(MatrixFloats(moved)).Close();
  b.Name("Mesh").Open().Integers({3}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
  b.Integers({1, 3, 0, 1, 2});
  b.Name("MeshTextureCoords").Name("uv").Open().Integers({3}).Floats({0, 0, 1, 0, 0, 1}).Close();
  b.Name("MeshMaterialList").Name("list").Open().Integers({1, 1, 0});
  b.Name("Material").Open().Floats({1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0});
  b.Name("TextureFilename").Name("file").Open().String("t.png").Close().Close();
  b.Close().Close().Close();
  for (const std::string& file : {text, b.File()}) {
    LogCapture log;
    KImportX reader;
    ASSERT_TRUE(xfixtures::Read(reader, file)) << ::testing::PrintToString(log.Lines());
    ASSERT_EQ(reader.Meshes().size(), 1u);
    EXPECT_EQ(reader.Meshes()[0]->vertices[1].Position, KPoint(1, 0, 5));
    ASSERT_EQ(reader.Materials().size(), 1u);
    EXPECT_EQ(reader.Materials()[0].textureFileName, "t.png");
  }
}

TEST(KImportX, LevelsSkipWhatTheyDoNotRead) {
  KImportX reader;
  ASSERT_TRUE(ReadText(reader,
                       "Header { 1; 0; 1; }\n"
                       "frame lower { Mesh { 1; 0;0;0;; 0;; } }\n"
                       "Frame F { AnimationKey { 0; 0; } { Other } Mesh { 1; 0;0;0;; 0;; } }\n"
                       "}\nMesh after { 1; 0;0;0;; 0;; }\n"));
  // The lower-case object is skipped whole; the stray "}" ends the file.
  ASSERT_EQ(reader.Meshes().size(), 1u);
  EXPECT_EQ(reader.Meshes()[0]->name, "Mesh");
  EXPECT_EQ(reader.Levels()[1].groupName, "F");
}

TEST(KImportX, FileEndingEarlyKeepsWhatItHoldsAndSaysSo) {
  for (bool binaryForm : {false, true}) {
    SCOPED_TRACE(binaryForm);
    LogCapture log;
    std::string file;
    if (!binaryForm) {
      file = Text("Frame F { Mesh { 1; 0;0;0;; 0;; }\n");
    } else {
      Binary b;
      b.Name("Frame").Name("F").Open().Name("Mesh").Open().Integers({1}).Floats({0, 0, 0});
      b.Integers({0}).Close();
      file = b.File();
    }
    KImportX reader;
    ASSERT_TRUE(xfixtures::Read(reader, file));
    EXPECT_TRUE(reader.EndedEarly());
    EXPECT_THAT(log.Lines(), Contains("KImportX file ended early"));
    RecordingBuilder builder;
    std::vector<unsigned> ids;
    ASSERT_TRUE(reader.BuildScene(builder, ids));
    EXPECT_EQ(builder.Kinds(), "IG");
  }
}

TEST(KImportX, NamesReachTheSceneCleaned) {
  const std::string longName(3000, 'n');
  KImportX reader;
  ASSERT_TRUE(ReadText(reader, "Frame " + longName +
                                   " { Mesh a\x01\x7f"
                                   "b { 1; 0;0;0;; 0;; } }"));
  RecordingBuilder builder;
  std::vector<unsigned> ids;
  ASSERT_TRUE(reader.BuildScene(builder, ids));
  EXPECT_EQ(builder.calls[0].name, "ab");
  EXPECT_EQ(builder.calls[1].name, std::string(1024, 'n'));
  EXPECT_EQ(reader.FrameBones()[0]->name, longName);  // looked up as written
  EXPECT_EQ(CleanImportName("\ttab\r\n"), "tab");
}

TEST(KImportX, BuilderFailureStopsTheBuild) {
  KImportX reader;
  ASSERT_TRUE(xfixtures::Read(reader, ModelText()));
  for (std::size_t fail = 0; fail < 6; ++fail) {
    SCOPED_TRACE(fail);
    RecordingBuilder builder;
    builder.FailAt(fail);
    std::vector<unsigned> ids;
    EXPECT_FALSE(reader.BuildScene(builder, ids));
    EXPECT_EQ(builder.calls.size(), fail);
  }
}

// ---------------------------------------------------------------------------
// Hostile input

TEST(KImportX, DeepNestingFailsCleanly) {
  std::string text;
  Binary b;
  for (int i = 0; i < 10000; ++i) {
    text += "Frame {\n";
    b.Name("Frame").Open();
  }
  for (const std::string& file : {Text(text), b.File()}) {
    LogCapture log;
    KImportX reader;
    EXPECT_FALSE(xfixtures::Read(reader, file));
    EXPECT_THAT(log.Lines(), Contains("KImportX frames nested deeper than 256"));
  }
  // 256 levels are read.
  std::string deep;
  for (int i = 0; i < 256; ++i) deep += "Frame {";
  deep += "Mesh { 1; 0;0;0;; 0;; }";
  for (int i = 0; i < 256; ++i) deep += "}";
  KImportX reader;
  EXPECT_TRUE(ReadText(reader, deep));
}

TEST(KImportX, HugePolygonEndsInBoundedTime) {
  constexpr int Points = 100000;
  std::string text = "Mesh { " + std::to_string(Points) + ";\n";
  std::vector<float> positions;
  std::vector<std::uint32_t> face = {1, Points};
  for (int i = 0; i < Points; ++i) {
    const double angle = 2 * M_PI * i / Points;
    text += F(std::cos(angle)) + ";" + F(std::sin(angle)) + ";0;" + (i + 1 < Points ? "," : ";");
    positions.insert(positions.end(), {static_cast<float>(std::cos(angle)),
                                       static_cast<float>(std::sin(angle)), 0.0f});
    face.push_back(static_cast<std::uint32_t>(i));
  }
  text += "\n1; " + std::to_string(Points) + ";";
  for (int i = 0; i < Points; ++i) text += std::to_string(i) + (i + 1 < Points ? "," : ";;");
  text += " }";
  Binary b;
  b.Name("Mesh").Open().Integers({Points}).Floats(positions).Integers(face).Close();

  for (const std::string& file : {Text(text), b.File()}) {
    LogCapture log;
    const double start = ProcessorSeconds();
    KImportX reader;
    EXPECT_FALSE(xfixtures::Read(reader, file));
    EXPECT_LT(ProcessorSeconds() - start, 5.0) << "processor seconds";
    EXPECT_THAT(log.Lines(), Contains("KImportX face 0 has 100000 corners, more than 4096"));
  }
}

TEST(KImportX, TruncationSweepThenACleanRead) {
  for (const std::string& file : {ModelText(), ModelBinary()}) {
    KImportX reference;
    ASSERT_TRUE(xfixtures::Read(reference, file));
    KImportX reader;
    for (std::size_t size = 0; size < file.size(); ++size) {
      // Only the bytes of the prefix are readable.
      std::vector<char> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      LogCapture log;
      if (xfixtures::Read(reader, std::string(prefix.begin(), prefix.end()))) {
        RecordingBuilder builder;
        std::vector<unsigned> ids;
        EXPECT_TRUE(reader.BuildScene(builder, ids)) << size;
      } else {
        EXPECT_TRUE(reader.Meshes().empty()) << size;
        // A failure always says so, and where.
        const std::vector<std::string> lines = log.Lines();
        ASSERT_FALSE(lines.empty()) << size;
        EXPECT_EQ(lines.back().rfind("KImportX::ReadBuffer file not imported: ", 0), 0u)
            << size << ": " << lines.back();
      }
      // The same reader then reads the whole file as a fresh one does.
      if (size % 97 == 0) {
        ASSERT_TRUE(xfixtures::Read(reader, file));
        ExpectSameRecords(reader, reference);
      }
    }
  }
  SetLogFolder("");
}

}  // namespace

namespace {

TEST(KImportX, TheBudgetOfVerticesAndFacesEndsTheRead) {
  LogCapture log;
  const std::string body = "Mesh m { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }";
  KImportX reader;
  reader.SetElementBudget(3);  // three vertices and one triangle are four
  EXPECT_FALSE(ReadText(reader, body));
  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "KImportX more vertices and faces than an import may read"),
            lines.end());
  reader.SetElementBudget(4);
  EXPECT_TRUE(ReadText(reader, body));
}

}  // namespace
