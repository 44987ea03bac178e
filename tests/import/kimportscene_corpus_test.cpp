// The real model files of the shared corpus, where the folder exists,
// imported into a real scene with the import dialog's defaults: every
// file's outcome is recorded here (imported, with its instances, groups and
// the materials that found their image beside the model, or refused), a
// refused file leaves the scene as it was, and an imported one is taken
// back whole by one undo, its textures included.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "core/klog.h"
#include "history/khistory.h"
#include "import/kimport.h"
#include "import/kimportoptions.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcecreator.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kmaterial.h"
#include "scene/kscene.h"
#include "support/corpusfolder.h"
#include "support/scenedump.h"

namespace {

struct SceneImportOutcome {
  bool imported;
  std::size_t instances;
  std::size_t groups;
  std::size_t textured;  // materials with a texture
};

// By folder and file name.
const std::map<std::string, SceneImportOutcome> SceneImportOutcomes = {
    {"3ds/fireplace.3DS", {true, 29, 1, 8}},
    {"3ds/p47d.3ds", {true, 22, 1, 0}},
    {"3ds/gnome.3DS", {true, 1, 1, 0}},
    {"3ds/polyhedron.3ds", {true, 1, 1, 0}},
    {"3ds/wcrate1.3ds", {true, 1, 1, 1}},
    {"3ds/rallycar1.3ds", {true, 5, 1, 1}},
    {"3ds/fighter.3ds", {true, 1, 1, 1}},
    {"3ds/SKELETON.3DS", {true, 26, 1, 0}},
    {"3ds/mak_robotic.3DS", {true, 38, 1, 3}},
    {"stl/cordless_drill.stl", {true, 1, 1, 0}},
    {"stl/simple_mesh_binary.stl", {true, 1, 1, 0}},
    {"stl/death_star.stl", {true, 1, 1, 0}},
    {"stl/Prosilica_w_Lens--coarse.STL", {true, 1, 1, 0}},
    {"stl/l_finger.stl", {true, 1, 1, 0}},
    {"stl/finger_tip_pad2_l.stl", {true, 1, 1, 0}},
    {"stl/UltimakerRobot_support.stl", {true, 1, 1, 0}},
    {"stl/landscape.stl", {true, 1, 1, 0}},
    {"lwo/box4-uv-layers.lwo", {true, 9, 1, 1}},
    {"lwo/Apple.lwo", {true, 2, 1, 2}},
    {"lwo/Teddy.lwo", {true, 3, 1, 0}},
    {"lwo/box0.5.lwo", {true, 1, 1, 0}},
    {"lwo/ngon3.lwo", {true, 7, 1, 0}},
    {"lwo/box5-ngon.lwo", {true, 3, 1, 0}},
    {"lwo/naming-box1.lwo", {true, 3, 1, 1}},
    {"lwo/box1.5.lwo", {true, 6, 1, 0}},
    {"lwo/box3-uv-layers-LWOB.lwo", {true, 1, 1, 0}},
    {"x/sphere0.x", {true, 1, 1, 0}},
    {"x/teapot.x", {true, 1, 1, 0}},
    {"x/knot.x", {true, 1, 1, 0}},
    // Its image is an 8-bit BMP, which textures do not take.
    {"x/tiger.x", {true, 1, 1, 0}},
    {"x/heli.x", {true, 9, 11, 0}},
    // Compressed: refused by every format check.
    {"x/cube_on_plane.x", {false, 0, 0, 0}},
    {"x/crate.x", {true, 2, 4, 1}},
    {"x/CASTLE1.X", {true, 20, 21, 4}},
    {"x/bigship1.x", {true, 5, 2, 0}},
    {"x/Canyon.x", {true, 4, 1, 0}},
    {"x/OcclusionBox.x", {true, 1, 1, 0}},
    {"x/airplane 2.x", {true, 8, 10, 0}},
    // Its picture, a DDS file, is not in the corpus (nor could it be read).
    {"x/tiny.x", {true, 1, 4, 0}},
    // Their TEXCOORD inputs have no "set": set 0.
    {"dae/cafe.dae", {true, 517, 102, 15}},
    {"dae/upperarm.dae", {true, 4, 1, 0}},
    {"dae/asus_xtion_pro_camera.dae", {true, 1, 1, 1}},
    // Nodes with meshes of their own hold more nodes with meshes.
    {"dae/console.dae", {true, 41, 42, 2}},
    // Its Blinn effect maps the image beside it to CHANNEL1.
    {"dae/car_wheel.dae", {true, 1, 1, 1}},
    {"dae/seymour_plane_triangles.dae", {true, 3, 3, 2}},
    {"dae/seymour_plane_polylist.dae", {true, 3, 3, 2}},
    {"dae/kinect.dae", {true, 1, 1, 1}},
    {"dae/fountain.dae", {true, 1, 2, 1}},
};

TEST(ImportSceneCorpus, EveryModelFileImportsIntoARealScene) {
  if (!std::filesystem::is_directory(CorpusFolder)) GTEST_SKIP() << "no corpus";
  SetLogFolder("/dev/null/none");
  std::size_t seen = 0;
  for (const char* folder : {"3ds", "stl", "lwo", "x", "dae"}) {
    const std::filesystem::path path = CorpusFolder / folder;
    if (!std::filesystem::is_directory(path)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      std::string extension = entry.path().extension().string();
      for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!entry.is_regular_file() || extension != std::string(".") + folder) continue;
      ++seen;
      const std::string key = std::string(folder) + "/" + entry.path().filename().string();
      SCOPED_TRACE(key);
      KHistory history;
      KScene scene(&history);
      const std::string before = DumpWithoutCounters(scene);
      const KImportOptions options;
      SceneImportOutcome got{};
      got.imported = ImportGeometry(&scene, entry.path().string(), &options);
      if (!got.imported) {
        EXPECT_EQ(DumpWithoutCounters(scene), before);
        EXPECT_EQ(history.GetUndoCount(), 0u);
      } else {
        got.instances = scene.Objects().Instances().size();
        got.groups = scene.Objects().Groups().size();
        // The textures are made in the order of the materials that first
        // name them, whatever the materials' places in memory.
        std::set<std::int32_t> textures;
        for (const auto& [id, material] : scene.Objects().Materials()) {
          if (material->Parameters.FillShader != 3) continue;
          ++got.textured;
          const std::int32_t texture = material->Parameters.TextureId;
          if (textures.insert(texture).second)
            EXPECT_EQ(texture, *textures.rbegin()) << "material " << id;
        }
        for (const auto& [id, resource] : scene.Objects().Resources())
          for (const auto& surface : resource->Surfaces)
            for (const KFace& face : surface->Faces)
              for (int corner : {face.a, face.b, face.c})
                ASSERT_LT(static_cast<std::size_t>(corner), resource->Vertices.size());
        // The import keeps the normals of each mesh's weld: they are those a
        // rebuild of the mesh as it ends up makes, to the bit.
        for (const auto& [id, resource] : scene.Objects().Resources()) {
          std::vector<std::vector<KFace>> kept;
          for (const auto& surface : resource->Surfaces) kept.push_back(surface->Faces);
          ASSERT_NE(resource->Creator, nullptr);
          ASSERT_TRUE(resource->Creator->Create());
          for (std::size_t s = 0; s < kept.size(); ++s) {
            const std::vector<KFace>& rebuilt = resource->Surfaces[s]->Faces;
            ASSERT_EQ(rebuilt.size(), kept[s].size());
            for (std::size_t f = 0; f < rebuilt.size(); ++f) {
              ASSERT_EQ(
                  std::memcmp(&rebuilt[f].FaceNormal, &kept[s][f].FaceNormal, sizeof(KVector)), 0)
                  << "resource " << id << " surface " << s << " face " << f;
              ASSERT_EQ(std::memcmp(rebuilt[f].VertexNormals, kept[s][f].VertexNormals,
                                    sizeof rebuilt[f].VertexNormals),
                        0)
                  << "resource " << id << " surface " << s << " face " << f;
            }
          }
        }
        // One step, its textures included.
        ASSERT_EQ(history.GetUndoCount(), 1u);
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(DumpWithoutCounters(scene), before);
      }
      const auto expected = SceneImportOutcomes.find(key);
      if (expected == SceneImportOutcomes.end()) {
        ADD_FAILURE() << "no outcome recorded: {\"" << key << "\", {" << got.imported << ", "
                      << got.instances << ", " << got.groups << ", " << got.textured << "}},";
        continue;
      }
      const SceneImportOutcome& e = expected->second;
      EXPECT_EQ(got.imported, e.imported);
      EXPECT_EQ(got.instances, e.instances);
      EXPECT_EQ(got.groups, e.groups);
      EXPECT_EQ(got.textured, e.textured);
    }
  }
  EXPECT_GT(seen, 0u);
}

// A SketchUp export puts most of its model in library nodes, instanced 22
// times from nodes that hold many meshes each. The count is its scene's own:
// the triangles of every geometry instanced, once for each time a node of
// the scene or of a library node it instances names it.
TEST(ImportSceneCorpus, ACafeOfLibraryNodesImportsEveryTriangleItsSceneShows) {
  const std::filesystem::path path = CorpusFolder / "dae" / "cafe.dae";
  if (!std::filesystem::is_regular_file(path)) GTEST_SKIP() << "no corpus";
  SetLogFolder("/dev/null/none");
  KHistory history;
  KScene scene(&history);
  const KImportOptions options;
  ASSERT_TRUE(ImportGeometry(&scene, path.string(), &options));
  std::size_t faces = 0;
  for (const auto& [id, instance] : scene.Objects().Instances())
    for (const auto& surface : scene.GetGeometryResource(instance->ResourceId)->Surfaces)
      faces += surface->Faces.size();
  EXPECT_EQ(faces, 23834u);
}

// The document of a scene, byte for byte, as a save writes it.
std::string DocumentBytes(KScene& scene, const std::filesystem::path& path) {
  EXPECT_TRUE(scene.SaveAs(path.string()));
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A textured model (its picture beside it) in a scene that holds a textured
// box already: one undo gives the document as it was before the import, the
// picture gone with it, and the redo the imported document again.
TEST(ImportSceneCorpus, ATexturedImportIsOneStepThatUndoAndRedoTakeBackAndBringBack) {
  const std::filesystem::path model = CorpusFolder / "3ds" / "fighter.3ds";
  if (!std::filesystem::exists(model)) GTEST_SKIP() << "no " << model;
  SetLogFolder("/dev/null/none");
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("import_undo_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  KHistory history;
  KScene scene(&history);
  scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                        nullptr);
  KFileProblem problem;
  std::string information;
  ASSERT_NE(
      scene.CreateTexture((CorpusFolder / "3ds" / "wcrate.jpg").string(), problem, information),
      nullptr)
      << problem.Text();
  const std::string before = DocumentBytes(scene, folder / "before.omb");
  const std::size_t steps = history.GetUndoCount();
  const KImportOptions options;
  ASSERT_TRUE(ImportGeometry(&scene, model.string(), &options));
  ASSERT_EQ(scene.Objects().Textures().size(), 2u) << "the fighter's picture";
  EXPECT_EQ(history.GetUndoCount(), steps + 1);
  const std::string imported = DocumentBytes(scene, folder / "imported.omb");
  EXPECT_GT(imported.size(), before.size() + 40000) << "the picture is in the document";

  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(scene.Objects().Textures().size(), 1u);
  EXPECT_EQ(DocumentBytes(scene, folder / "undone.omb"), before);
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(DocumentBytes(scene, folder / "redone.omb"), imported);
  std::filesystem::remove_all(folder);
}

}  // namespace
