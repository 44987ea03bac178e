// The import of a model file into a real scene: the build through the
// scene's creation calls inside one undoable step, its rollback, and the
// shared step that applies the import options.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/kboundbox.h"
#include "core/kfileproblem.h"
#include "core/kmatrix.h"
#include "daefixtures.h"
#include "history/khistory.h"
#include "import/kimport.h"
#include "import/kimportoptions.h"
#include "import/kimportquestions.h"
#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "modelfiles.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/kimage.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "objects/ktextureimage.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"
#include "support/logcapture.h"
#include "support/scenedump.h"

namespace {

using modelfiles::Stl;

// A scene with something in it: a box (selected, its material current) and
// a material whose creation was undone, so that a redo step is pending.
struct Fixture {
  Fixture() {
    box = scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                                nullptr);
    scene.CreateMaterial("Undone", nullptr);
    history.Undo();
  }
  std::size_t Undos() const { return history.GetUndoCount(); }
  std::size_t Redos() const { return history.GetRedoCount(); }

  KHistory history;
  KScene scene{&history};
  KGeometryInstance* box = nullptr;
};

// The instances and groups an import added: everything above the box.
std::vector<KGeometryInstance*> Imported(const KScene& scene, const KGeometryInstance* box) {
  std::vector<KGeometryInstance*> out;
  for (const auto& [id, instance] : scene.Objects().Instances())
    if (instance.get() != box) out.push_back(instance.get());
  return out;
}

KBoundBox WorldBox(const KScene& scene, const std::vector<KGeometryInstance*>& instances) {
  KBoundBox box;
  bool first = true;
  for (const KGeometryInstance* instance : instances) {
    KMatrix m;
    instance->MultWorldMatrix(m, true);
    for (const KVertex& v : scene.GetGeometryResource(instance->ResourceId)->Vertices) {
      const KPoint p = v.Position.Transform(m);
      if (first)
        box.Set(p);
      else
        box.Add(p);
      first = false;
    }
  }
  return box;
}

void ExpectNear(const KPoint& actual, const KPoint& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

KImportOptions Plain() {
  KImportOptions options;
  options.ScaleFactor = 1;
  options.CenterGeometry = false;
  options.PickAllImages = false;
  return options;
}

// An importer whose records are a script of builder calls, for what no
// model file can make happen: a build that fails half-way, materials with
// images of chosen names.
class ScriptImporter : public KImport {
 public:
  using Script = std::function<bool(KImportSceneBuilder&, std::vector<unsigned>&)>;
  explicit ScriptImporter(Script script) : script_(std::move(script)) {}
  bool CheckFormat(const std::string&) override { return true; }
  bool Read(const std::string&) override { return true; }
  bool BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) override {
    return script_(builder, topLevelIds);
  }

 private:
  Script script_;
};

// One triangle mesh of one face, at the given corners.
bool Triangle(KImportSceneBuilder& builder, KMaterial* material, unsigned& id, KPoint a = {0, 0, 0},
              KPoint b = {1, 0, 0}, KPoint c = {0, 1, 0}) {
  return builder.CreateMeshInstance(
      "Tri",
      [&](KGeometryResource& resource) {
        KGeometrySurface* surface = resource.CreateSurface();
        if (surface == nullptr || !surface->CreateFaces(1) || !resource.CreateVertices(3))
          return false;
        resource.Vertices[0].Position = a;
        resource.Vertices[1].Position = b;
        resource.Vertices[2].Position = c;
        surface->Faces[0].a = 0;
        surface->Faces[0].b = 1;
        surface->Faces[0].c = 2;
        return true;
      },
      material, id);
}

// A successful import is one undo step that takes back every object,
// group, material and the selection; redo brings it all back.
TEST(ImportStep, OneStepThatUndoAndRedoTakeBackAndBringBack) {
  LogCapture log;
  Fixture f;
  modelfiles::TempFolder folder;
  const std::string before = DumpWithoutCounters(f.scene);
  const std::size_t undos = f.Undos();
  // Two triangles sharing an edge: six corners, four positions.
  const std::string path =
      folder.Write("two.stl", Stl({{0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0, 0, 1, 0}}));
  KImportOptions options = Plain();
  ASSERT_TRUE(ImportGeometry(&f.scene, path, &options));

  EXPECT_EQ(f.Undos(), undos + 1);
  EXPECT_EQ(f.Redos(), 0u);
  EXPECT_EQ(log.Lines().back(), "ImportSTL: import finished successfully");
  const std::vector<KGeometryInstance*> made = Imported(f.scene, f.box);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->Parameters.Name, "two");
  EXPECT_EQ(f.scene.GetGeometryResource(made[0]->ResourceId)->Vertices.size(), 4u);
  ASSERT_EQ(f.scene.Objects().Groups().size(), 1u);
  const KGeometryGroup* group = f.scene.Objects().Groups().begin()->second.get();
  EXPECT_EQ(group->Parameters.Name, "two");
  EXPECT_TRUE(f.scene.Selection().HasSingle());
  EXPECT_EQ(f.scene.Selection().GetId(), group->Id);
  const std::string after = DumpWithoutCounters(f.scene);

  ASSERT_TRUE(f.history.Undo());
  EXPECT_EQ(DumpWithoutCounters(f.scene), before);
  ASSERT_TRUE(f.history.Redo());
  EXPECT_EQ(DumpWithoutCounters(f.scene), after);
}

// A failure anywhere in the build takes back what was made: the objects,
// the selection, the current material and both history lists are as they
// were. The next import then succeeds from a clean start.
TEST(ImportStep, AFailedBuildLeavesSceneAndHistoryAsTheyWere) {
  struct Case {
    const char* name;
    int failAfter;  // the builder calls that succeed before the script fails
  };
  const Case cases[] = {
      {"at once", 0}, {"after a material", 1}, {"after a mesh", 2}, {"after a group", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const std::string before = DumpWithoutCounters(f.scene);
    const std::size_t undos = f.Undos();
    ScriptImporter importer([&](KImportSceneBuilder& builder, std::vector<unsigned>& ids) {
      if (c.failAfter < 1) return false;
      KMaterial* material = builder.CreateMaterial("Red", [](KMaterialParameters&) {});
      if (c.failAfter < 2) return false;
      unsigned mesh = 0;
      if (!Triangle(builder, material, mesh)) return false;
      if (c.failAfter < 3) return false;
      unsigned group = 0;
      builder.CreateGroup("Inner", {mesh}, KMatrix(), group);
      ids.push_back(group);
      return false;
    });
    KImportOptions options;
    EXPECT_FALSE(importer.Import(&f.scene, "model.bin", &options));
    EXPECT_EQ(DumpWithoutCounters(f.scene), before);
    EXPECT_EQ(f.Undos(), undos);
    EXPECT_EQ(f.Redos(), 1u) << "the pending redo step is kept";
    EXPECT_EQ(f.scene.GetCurrentMaterial(),
              f.scene.GetMaterial(static_cast<unsigned>(
                  f.scene.GetGeometryResource(f.box->ResourceId)->Creator->GetMaterialId())));

    modelfiles::TempFolder folder;
    const std::string stl = folder.Write("next.stl", Stl({{0, 0, 0, 1, 0, 0, 0, 1, 0}}));
    ASSERT_TRUE(ImportGeometry(&f.scene, stl, &options));
    EXPECT_EQ(Imported(f.scene, f.box).size(), 1u);
    EXPECT_EQ(f.Undos(), undos + 1);
  }
}

// The importers are made once and serve every import: a file that fails
// leaves nothing behind in its importer, so the next file of the format
// imports exactly its own objects.
TEST(ImportStep, ASecondImportAfterAFailedOneIsClean) {
  using modelfiles::Cat;
  using modelfiles::Chunk3DS;
  auto x = [](const char* corners) {
    return std::string("xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;") + corners +
           ";; }\n";
  };
  auto studio = [](std::uint16_t corner) {
    std::string vertices;
    modelfiles::PutU16(vertices, 3);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) modelfiles::PutFloat(vertices, v);
    std::string faces;
    for (std::uint16_t v :
         {std::uint16_t{1}, std::uint16_t{0}, std::uint16_t{1}, corner, std::uint16_t{0}})
      modelfiles::PutU16(faces, v);
    return Chunk3DS(
        0x4D4D,
        Chunk3DS(0x3D3D,
                 Chunk3DS(0x4000, Cat({modelfiles::Name("Tri"),
                                       Chunk3DS(0x4100, Cat({Chunk3DS(0x4110, vertices),
                                                             Chunk3DS(0x4120, faces)}))}))));
  };
  struct Case {
    const char* name;
    std::string failing;
    std::string good;
  };
  const Case cases[] = {
      {"DirectX", x("0,1,5"), x("0,1,2")},
      {"3D Studio", studio(7), studio(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Fixture f;
    modelfiles::TempFolder folder;
    const std::string before = DumpWithoutCounters(f.scene);
    KImportOptions options = Plain();
    EXPECT_FALSE(ImportGeometry(&f.scene, folder.Write("bad.model", c.failing), &options));
    EXPECT_EQ(DumpWithoutCounters(f.scene), before);
    ASSERT_TRUE(ImportGeometry(&f.scene, folder.Write("good.model", c.good), &options));
    const std::vector<KGeometryInstance*> made = Imported(f.scene, f.box);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(f.scene.GetGeometryResource(made[0]->ResourceId)->Vertices.size(), 3u);
    ASSERT_EQ(f.scene.Objects().Groups().size(), 1u);
    EXPECT_EQ(f.scene.Objects().Groups().begin()->second->Parameters.ChildIds.size(), 1u);
  }
}

// Collada: a document missing a required element changes nothing; the
// same importer then reads a good document cleanly.
TEST(ImportStep, AColladaDocumentMissingAnElementChangesNothing) {
  using namespace daefixtures;
  LogCapture log;
  Fixture f;
  modelfiles::TempFolder folder;
  const std::string before = DumpWithoutCounters(f.scene);
  const std::size_t undos = f.Undos();
  // The node instances a geometry the document lacks.
  const std::string broken = folder.Write(
      "broken.dae", Document(Geometries(SquareGeometry()), Node(InstanceGeometry("#missing"))));
  KImportOptions options;
  EXPECT_FALSE(ImportGeometry(&f.scene, broken, &options));
  EXPECT_EQ(DumpWithoutCounters(f.scene), before);
  EXPECT_EQ(f.Undos(), undos);
  EXPECT_EQ(f.Redos(), 1u);

  const std::string good = folder.Write(
      "good.dae", Document(Geometries(SquareGeometry()), Node(InstanceGeometry("#g"))));
  ASSERT_TRUE(ImportGeometry(&f.scene, good, &options));
  EXPECT_EQ(Imported(f.scene, f.box).size(), 1u);
  EXPECT_EQ(f.Undos(), undos + 1);
  ASSERT_EQ(f.scene.Objects().Groups().size(), 1u);
  EXPECT_EQ(f.scene.Selection().GetId(), f.scene.Objects().Groups().begin()->first)
      << "the scene's group";
}

// The scale and centre table, kept in one group and as individual objects.
TEST(ImportStep, ScaleAndCentreTable) {
  struct Case {
    const char* name;
    std::string stl;
    bool useFactor;
    float factor;
    float boxSize;
    KPoint size;  // of the world box after the import
    bool logged;  // the extent was refused
  };
  const Case cases[] = {
      {"factor 0.1 on 0..10",
       Stl({{0, 0, 0, 10, 0, 0, 0, 4, 2}}),
       true,
       0.1f,
       5,
       {1, 0.4f, 0.2f},
       false},
      {"4 x 2 x 8 to box size 1",
       Stl({{0, 0, 0, 4, 0, 0, 0, 2, 8}}),
       false,
       0.1f,
       1,
       {0.5f, 0.25f, 1},
       false},
      {"a zero extent", Stl({{3, 3, 3, 3, 3, 3, 3, 3, 3}}), false, 0.1f, 1, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    for (const bool grouped : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (grouped ? ", grouped" : ", individual"));
      LogCapture log;
      Fixture f;
      modelfiles::TempFolder folder;
      KImportOptions options;
      options.UseScaleFactor = c.useFactor;
      options.ScaleFactor = c.factor;
      options.BoundBoxSize = c.boxSize;
      options.CreateGroup = grouped;
      options.CenterGeometry = true;
      ASSERT_TRUE(ImportGeometry(&f.scene, folder.Write("m.stl", c.stl), &options));
      const std::vector<KGeometryInstance*> made = Imported(f.scene, f.box);
      const KBoundBox box = WorldBox(f.scene, made);
      ExpectNear(box.GetSize(), c.size);
      ExpectNear(box.GetCenter(), {0, 0, 0});
      bool refused = false;
      for (const std::string& line : log.Lines())
        refused |= line.find("scale factor 1") != std::string::npos;
      EXPECT_EQ(refused, c.logged);
      EXPECT_EQ(f.scene.Objects().Groups().size(), grouped ? 1u : 0u);
      // Each pivot is the centre of its object's box in its parent's space.
      for (const KGeometryInstance* instance : made) {
        KMatrix m;
        instance->MultLocalMatrix(m, true);
        KBoundBox own;
        const auto& vertices = f.scene.GetGeometryResource(instance->ResourceId)->Vertices;
        own.Set(vertices[0].Position.Transform(m));
        for (const KVertex& v : vertices) own.Add(v.Position.Transform(m));
        ExpectNear(instance->Parameters.BasePivot, own.GetCenter());
      }
      if (grouped) {
        const KGeometryGroup* group = f.scene.Objects().Groups().begin()->second.get();
        ExpectNear(group->Parameters.BasePivot, {0, 0, 0});
      }
    }
  }
}

// Nested groups that turn, scale and move: flattened, every instance is at
// the top level and every vertex where it was in the world; the first
// instance is selected inside the import's step, so one undo brings back
// the former selection.
TEST(ImportStep, FlatteningNestedTransformedGroupsKeepsWorldPositions) {
  using namespace daefixtures;
  const std::string inner =
      Node("<translate>1 2 3</translate><rotate>0 0 1 30</rotate>" +
           Node("<translate>0 1 0</translate>" + InstanceGeometry("#g")) +
           Node("<scale>2 2 2</scale><rotate>1 0 0 45</rotate>" + InstanceGeometry("#g")));
  const std::string outer =
      Node("<translate>-4 0 1</translate><rotate>0 1 0 60</rotate><scale>3 3 3</scale>" + inner +
           Node("<rotate>0 0 1 -90</rotate>" + InstanceGeometry("#g")));
  const std::string document = Document(Geometries(SquareGeometry()), outer);
  modelfiles::TempFolder folder;
  const std::string path = folder.Write("nested.dae", document);

  // The world corners of each instance, in creation order.
  auto corners = [](const KScene& scene, const KGeometryInstance* box) {
    std::vector<KPoint> out;
    for (const KGeometryInstance* instance : Imported(scene, box)) {
      KMatrix m;
      instance->MultWorldMatrix(m, true);
      for (const KVertex& v : scene.GetGeometryResource(instance->ResourceId)->Vertices)
        out.push_back(v.Position.Transform(m));
    }
    return out;
  };
  KImportOptions options = Plain();
  Fixture grouped;
  ASSERT_TRUE(ImportGeometry(&grouped.scene, path, &options));
  ASSERT_GE(grouped.scene.Objects().Groups().size(), 3u);
  const std::vector<KPoint> expected = corners(grouped.scene, grouped.box);

  Fixture flat;
  const std::string before = DumpWithoutCounters(flat.scene);
  options.CreateGroup = false;
  ASSERT_TRUE(ImportGeometry(&flat.scene, path, &options));
  EXPECT_TRUE(flat.scene.Objects().Groups().empty());
  const std::vector<KGeometryInstance*> made = Imported(flat.scene, flat.box);
  ASSERT_EQ(made.size(), 3u);
  for (const KGeometryInstance* instance : made) EXPECT_FALSE(instance->Parameters.InGroup);
  const std::vector<KPoint> actual = corners(flat.scene, flat.box);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectNear(actual[i], expected[i]);
  }
  EXPECT_EQ(flat.scene.Selection().GetId(), made.front()->Id);

  ASSERT_TRUE(flat.history.Undo());
  EXPECT_EQ(DumpWithoutCounters(flat.scene), before);
}

// ---- Materials: lighting and textures

// Answers the image questions from a list and records what was asked and
// shown.
class FakeQuestions : public KImportQuestions {
 public:
  FakeQuestions() : previous_(SetImportQuestions(this)) {}
  ~FakeQuestions() override { SetImportQuestions(previous_); }
  bool ChooseImage(const std::string& modelFile, const std::string& fileName,
                   std::string& chosenPath) override {
    asked.push_back(fileName);
    models.push_back(modelFile);
    if (answers.empty()) return false;
    chosenPath = answers.front();
    answers.erase(answers.begin());
    return !chosenPath.empty();
  }
  void ShowInformation(const std::string& text) override { shown.push_back(text); }
  void ShowError(const std::string& text) override { errors.push_back(text); }

  std::vector<std::string> answers;  // an empty answer cancels
  std::vector<std::string> asked;
  std::vector<std::string> models;  // the model of each question
  std::vector<std::string> shown;
  std::vector<std::string> errors;

 private:
  KImportQuestions* previous_;
};

// A PNG of side x side pixels.
std::string Png(unsigned side) {
  KImage image(side, side, 3);
  const std::vector<unsigned char> bytes = image.EncodePng();
  return std::string(bytes.begin(), bytes.end());
}

// The side of a texture's kept picture; 0 without a texture.
unsigned TextureSide(const KScene& scene, const KMaterial* material) {
  if (material->Parameters.FillShader != 3) return 0;
  const KTexture* texture = scene.GetTexture(static_cast<unsigned>(material->Parameters.TextureId));
  if (texture == nullptr) return 0;
  KImage image;
  if (!KTextureImage::DecodeStored(texture->Parameters.ImageData.get(),
                                   static_cast<std::size_t>(texture->Parameters.ImageSize), image))
    return 0;
  return image.Width();
}

// Materials of the given image names, one mesh each, imported as
// folder/model.x.
std::vector<KMaterial*> ImportMaterials(Fixture& f, const std::string& model,
                                        const std::vector<std::string>& images,
                                        const KImportOptions& options) {
  std::vector<KMaterial*> materials;
  ScriptImporter importer([&](KImportSceneBuilder& builder, std::vector<unsigned>& ids) {
    for (const std::string& image : images) {
      KMaterial* material = builder.CreateMaterial(image, [](KMaterialParameters& p) {
        p.Shading = 2;
        p.Shininess = 7;
      });
      if (material == nullptr) return false;
      if (!image.empty()) builder.AddTextureName(material, image);
      materials.push_back(material);
      unsigned id = 0;
      if (!Triangle(builder, material, id)) return false;
      ids.push_back(id);
    }
    return true;
  });
  EXPECT_TRUE(importer.Import(&f.scene, model, &options));
  return materials;
}

// Images are looked for beside the model under the file part of the name,
// then with .png, .jpg and .bmp, then in any case, and only then is the
// user asked; only regular files are opened. A file found that does not
// load is passed over; when nothing loads it is told in one error box
// with its reason, and not asked for as if it were missing.
TEST(ImportTextures, SearchOrderBesideTheModelThenTheUser) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, unsigned>> files;  // side 0: a folder, 1: no image
    std::vector<std::string> answers;                     // "junk": a file that is no image
    unsigned side;                                        // of the texture found; 0 for none
    std::vector<std::string> asked;
    std::vector<std::string> refused = {};  // the files the error box names
  };
  const Case cases[] = {
      {"the name itself", {{"wood.tga", 8}, {"wood.png", 16}}, {}, 8, {}},
      {"a damaged file is passed over", {{"wood.tga", 1}, {"wood.png", 16}}, {}, 16, {}},
      {".png before .jpg", {{"wood.jpg", 32}, {"wood.png", 16}}, {}, 16, {}},
      {".jpg before .bmp", {{"wood.bmp", 32}, {"wood.jpg", 8}}, {}, 8, {}},
      {"a folder is no image", {{"wood.png", 0}, {"wood.bmp", 32}}, {}, 32, {}},
      {"another case", {{"WOOD.Png", 16}}, {}, 16, {}},
      {"the exact name before another case", {{"Wood.tga", 32}, {"wood.bmp", 8}}, {}, 8, {}},
      {"the user's choice", {}, {"chosen"}, 32, {"wood.tga"}},
      {"cancelled", {}, {""}, 0, {"wood.tga"}},
      {"a damaged file alone is told", {{"wood.tga", 1}}, {}, 0, {}, {"wood.tga"}},
      {"each damaged file is told",
       {{"wood.tga", 1}, {"WOOD.JPG", 1}},
       {},
       0,
       {},
       {"wood.tga", "WOOD.JPG"}},
      {"a chosen file that does not load", {}, {"junk"}, 0, {"wood.tga"}, {"elsewhere.img"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    modelfiles::TempFolder folder;
    FakeQuestions questions;
    for (const auto& [file, side] : c.files) {
      if (side == 0)
        std::filesystem::create_directory(folder.Path(file));
      else if (side == 1)
        folder.Write(file, "junk");
      else
        folder.Write(file, Png(side));
    }
    for (const std::string& answer : c.answers)
      questions.answers.push_back(
          answer.empty() ? "" : folder.Write("elsewhere.img", answer == "junk" ? "junk" : Png(32)));
    KImportOptions options = Plain();
    options.PickAllImages = true;
    const std::vector<KMaterial*> materials =
        ImportMaterials(f, folder.Path("model.x"), {"C:\\models\\textures/wood.tga"}, options);
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(TextureSide(f.scene, materials[0]), c.side);
    EXPECT_EQ(questions.asked, c.asked);
    // The question names the model the image is missing beside.
    EXPECT_EQ(questions.models, std::vector<std::string>(c.asked.size(), folder.Path("model.x")));
    std::string box;
    for (const std::string& file : c.refused)
      box += (box.empty() ? "" : "\n\n") + ("Error during loading '" + folder.Path(file) +
                                            "' image file\nThe file is not a JPEG, PNG or BMP "
                                            "picture.");
    EXPECT_EQ(questions.errors,
              box.empty() ? std::vector<std::string>{} : std::vector<std::string>{box});
  }
}

// However many images do not load, one box tells them: the first ten by
// name and reason, then how many more; the log has each (lines alike but
// for their numbers counted in one).
TEST(ImportTextures, ManyImagesThatDoNotLoadAreToldInOneBox) {
  Fixture f;
  modelfiles::TempFolder folder;
  FakeQuestions questions;
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    names.push_back("p" + std::to_string(i) + ".png");
    folder.Write(names.back(), "junk");
  }
  KImportOptions options = Plain();
  options.PickAllImages = true;
  LogCapture log;
  ImportMaterials(f, folder.Path("model.x"), names, options);
  EXPECT_TRUE(questions.asked.empty());
  ASSERT_EQ(questions.errors.size(), 1u);
  const std::string& box = questions.errors[0];
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(box.find("'" + folder.Path(names[i]) + "'") != std::string::npos, i < 10) << i;
  const std::string end = "\n\n2 more images could not be loaded either.";
  EXPECT_EQ(box.substr(box.size() - std::min(box.size(), end.size())), end);
  const std::string first = "KTexture::LoadImageFile Error during loading '" +
                            folder.Path(names[0]) +
                            "' image file: The file is not a JPEG, PNG or BMP picture.";
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), first), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), first + " (12 times in all)"), 1);
}

// Materials naming one image share one texture and one question; one
// cancel ends the questions of that import. Without PickAllImages nothing
// is loaded or asked.
TEST(ImportTextures, OneQuestionPerNameAndNoneAfterACancel) {
  modelfiles::TempFolder folder;
  KImportOptions options = Plain();
  options.PickAllImages = true;
  {
    Fixture f;
    FakeQuestions questions;
    questions.answers = {folder.Write("one.img", Png(8)), folder.Write("two.img", Png(16))};
    const std::vector<KMaterial*> materials =
        ImportMaterials(f, folder.Path("model.x"), {"a.png", "a.png", "b.png"}, options);
    ASSERT_EQ(materials.size(), 3u);
    std::vector<std::string> asked = questions.asked;
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(f.scene.Objects().Textures().size(), 2u);
    EXPECT_EQ(materials[0]->Parameters.TextureId, materials[1]->Parameters.TextureId);
    EXPECT_NE(materials[0]->Parameters.TextureId, materials[2]->Parameters.TextureId);
    for (const KMaterial* material : materials) EXPECT_EQ(material->Parameters.FillShader, 3);
  }
  {
    Fixture f;
    FakeQuestions questions;
    questions.answers = {"", folder.Write("never.img", Png(8))};
    const std::vector<KMaterial*> materials =
        ImportMaterials(f, folder.Path("model.x"), {"a.png", "a.png", "b.png", "c.png"}, options);
    EXPECT_EQ(questions.asked.size(), 1u);
    EXPECT_TRUE(f.scene.Objects().Textures().empty());
    for (const KMaterial* material : materials) EXPECT_EQ(material->Parameters.FillShader, 1);
  }
  {
    Fixture f;
    FakeQuestions questions;
    folder.Write("a.png", Png(8));
    options.PickAllImages = false;
    const std::vector<KMaterial*> kept =
        ImportMaterials(f, folder.Path("model.x"), {"a.png", "b.png"}, options);
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_TRUE(f.scene.Objects().Textures().empty());
    EXPECT_EQ(kept[0]->Parameters.FillShader, 1);
  }
}

// The loader's note on a resized image is shown once the texture exists.
TEST(ImportTextures, TheLoadersNoteIsShown) {
  Fixture f;
  modelfiles::TempFolder folder;
  FakeQuestions questions;
  folder.Write("odd.png", Png(12));
  KImportOptions options = Plain();
  options.PickAllImages = true;
  ImportMaterials(f, folder.Path("model.x"), {"odd.png"}, options);
  ASSERT_EQ(questions.shown.size(), 1u);
  EXPECT_NE(questions.shown[0].find("Image was resized from 12x12 to 16x16"), std::string::npos)
      << questions.shown[0];
}

// The lighting options reach every material of the import, also the one
// the scene makes for a mesh given none, and only with ApplyToAllSurfaces.
TEST(ImportStep, LightingGoesOntoEveryCreatedMaterial) {
  for (const bool apply : {true, false}) {
    SCOPED_TRACE(apply);
    Fixture f;
    KImportOptions options = Plain();
    options.ApplyToAllSurfaces = apply;
    options.LightingMode = 0;
    options.SelfIllumination = 0.5f;
    options.Shininess = 300;
    options.Specular = false;
    std::vector<KMaterial*> own;
    unsigned scenes = 0;
    ScriptImporter importer([&](KImportSceneBuilder& builder, std::vector<unsigned>& ids) {
      own.push_back(builder.CreateMaterial("Red", [](KMaterialParameters& p) { p.Shading = 2; }));
      unsigned a = 0;
      unsigned b = 0;
      if (!Triangle(builder, own[0], a) || !Triangle(builder, nullptr, b)) return false;
      scenes = static_cast<unsigned>(
          f.scene.GetGeometryResource(f.scene.GetGeometryInstance(b)->ResourceId)
              ->Creator->GetMaterialId());
      ids = {a, b};
      return true;
    });
    ASSERT_TRUE(importer.Import(&f.scene, "model.bin", &options));
    for (const KMaterial* material : {own[0], f.scene.GetMaterial(scenes)}) {
      ASSERT_NE(material, nullptr);
      const KMaterialParameters& p = material->Parameters;
      EXPECT_EQ(p.Shading, apply ? 0 : (material == own[0] ? 2 : 1));
      EXPECT_EQ(p.SelfIllumination, apply ? 0.5f : KMaterialParameters().SelfIllumination);
      EXPECT_EQ(p.Shininess, apply ? 300.0f : KMaterialParameters().Shininess);
      EXPECT_EQ(p.SpecularEnabled, !apply);
    }
  }
}

// ---- Model files that once came in wrong without a word

// Each imports as it says, into one undo step, or fails with a line that
// says why and leaves the scene as it was: a Collada node that instances a
// mesh and has child nodes with meshes, one of several meshes and library
// node references, library nodes that loop, a mesh whose only polygon does not
// triangulate, a DirectX frame with a named transform, and a DirectX
// animation whose frame reference comes after its keys (which once failed
// the import). The instances of DirectX and Collada files keep the scene's
// names.
TEST(ImportStep, ModelFilesImportAsTheySayOrFailWithAReason) {
  using namespace daefixtures;
  const std::string x = "xof 0303txt 0032\n";
  const std::string triangle = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
  const std::string three = Geometries(SquareGeometry("g", "Body") + SquareGeometry("h", "Blade") +
                                       SquareGeometry("k", "Hub"));
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    std::vector<std::string> meshes;  // of the instances, sorted; none: the import fails
    std::size_t groups;
    float top;                 // the largest z of the imported vertices
    std::string shown;         // part of the note shown to the user; empty: none
    std::string line;          // a line the log must hold
    std::string problem = {};  // part of what the failure box says of the file; empty: none
  };
  const Case cases[] = {
      {"node with a mesh and child nodes",
       "plane.dae",
       Document(three, Node(Node(InstanceGeometry("#h")) + "<translate>0 0 2</translate>" +
                                InstanceGeometry("#g") + Node(InstanceGeometry("#k")),
                            " name=\"Plane\"")),
       {"Blade", "Body", "Hub"},
       2,
       2.0f,
       "",
       "Mesh Hub"},
      {"polygon round a hole through a bridge of zero width",
       "keyhole.dae",
       Document(Geometries(Geometry("g", "Keyhole", KeyholePositions, 36,
                                    "<polylist count=\"1\">" + VertexInput("g") + "<vcount>" +
                                        KeyholeVcount + "</vcount><p>" + KeyholeCorners +
                                        "</p></polylist>")),
                Node(InstanceGeometry("#g"))),
       {"Keyhole"},
       1,
       0.0f,
       "",
       "Mesh Keyhole"},
      {"only polygon has no area",
       "spike.dae",
       Document(Geometries(Geometry("g", "Spike", "0 0 0 1 0 0 1 1 0", 9,
                                    "<polylist count=\"1\">" + VertexInput("g") +
                                        "<vcount>4</vcount><p>0 1 0 1</p></polylist>")),
                Node(InstanceGeometry("#g"))),
       {},
       0,
       0.0f,
       "",
       "IM: no face was made: the file's meshes are empty or their polygons did not triangulate"},
      {"node of several meshes and a library node referenced twice",
       "many.dae",
       Document(three + "<library_nodes>" +
                    Node("<translate>0 0 3</translate>" + InstanceGeometry("#h"), " id=\"n\"") +
                    "</library_nodes>",
                Node(InstanceGeometry("#g") + "<instance_node url=\"#n\"/>" +
                         InstanceGeometry("#k") + "<instance_node url=\"#n\"/>",
                     " name=\"Many\"")),
       {"Blade", "Blade", "Body", "Hub"},
       2,
       3.0f,
       "",
       "Mesh Hub"},
      {"library nodes that instance each other",
       "loop.dae",
       Document(three + "<library_nodes>" +
                    Node(InstanceGeometry("#g") + "<instance_node url=\"#b\"/>", " id=\"a\"") +
                    Node(Node("<instance_node url=\"#a\"/>"), " id=\"b\"") + "</library_nodes>",
                Node("<instance_node url=\"#a\"/>")),
       {},
       0,
       0.0f,
       "",
       "KImportCollada node #a instances itself",
       "in the node '#a', which instances itself."},
      {"child node of a missing mesh",
       "broken.dae",
       Document(three, Node(InstanceGeometry("#g") + Node(InstanceGeometry("#missing")))),
       {},
       0,
       0.0f,
       "",
       "KImportCollada geometry #missing not found"},
      {"named frame transform",
       "frame.x",
       x + "Frame F { FrameTransformMatrix relative { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1;; }\n" +
           triangle + "}\n",
       {"Mesh"},
       2,
       5.0f,
       "",
       ""},
      {"animation reference after its keys",
       "walk.x",
       x + triangle + "AnimationSet { Animation { AnimationKey { 2; 0; } { F } } }\n",
       {"Mesh"},
       1,
       0.0f,
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    KFileProblem problem;
    FakeQuestions questions;
    Fixture f;
    modelfiles::TempFolder folder;
    const std::string before = DumpWithoutCounters(f.scene);
    const std::size_t undos = f.Undos();
    KImportOptions options = Plain();
    const bool imported =
        ImportGeometry(&f.scene, folder.Write(c.file, c.bytes), &options, &problem);
    if (!c.line.empty()) EXPECT_THAT(log.Lines(), ::testing::Contains(c.line));
    if (c.meshes.empty()) {
      EXPECT_FALSE(imported);
      if (!c.problem.empty()) EXPECT_THAT(problem.Text(), ::testing::HasSubstr(c.problem));
      EXPECT_EQ(DumpWithoutCounters(f.scene), before);
      EXPECT_EQ(f.Undos(), undos);
      EXPECT_TRUE(questions.shown.empty());
      continue;
    }
    ASSERT_TRUE(imported);
    std::vector<KGeometryInstance*> made = Imported(f.scene, f.box);
    std::vector<std::string> meshes;
    for (const KGeometryInstance* instance : made) {
      const std::string& mesh = f.scene.GetGeometryResource(instance->ResourceId)->Name;
      EXPECT_EQ(instance->Parameters.Name, mesh + " " + std::to_string(instance->Id & 0xFFFFF));
      meshes.push_back(mesh);
    }
    std::sort(meshes.begin(), meshes.end());
    EXPECT_EQ(meshes, c.meshes);
    EXPECT_EQ(f.scene.Objects().Groups().size(), c.groups);
    EXPECT_NEAR(WorldBox(f.scene, made).Max.z, c.top, 1e-5f);
    if (c.shown.empty()) {
      EXPECT_TRUE(questions.shown.empty());
    } else {
      ASSERT_EQ(questions.shown.size(), 1u);
      EXPECT_NE((questions.shown[0] + " ").find(c.shown), std::string::npos) << questions.shown[0];
    }
    EXPECT_EQ(f.Undos(), undos + 1);
    ASSERT_TRUE(f.history.Undo());
    EXPECT_EQ(DumpWithoutCounters(f.scene), before);
  }
}

}  // namespace
