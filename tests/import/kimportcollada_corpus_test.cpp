// The real Collada files of the shared corpus, read where the folder exists:
// every file's outcome is recorded here, and what a file builds must be a
// sound mesh (every face index inside its resource).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/klog.h"
#include "import/kimportcollada.h"
#include "mesh/kgeometrysurface.h"
#include "sharingbuilder.h"
#include "support/corpusfolder.h"

namespace {

const std::filesystem::path DaeFolder = CorpusFolder / "dae";

struct DaeFileOutcome {
  const char* file;
  bool read;
  std::size_t parts;
  std::size_t faces;
  std::size_t materials;
  std::size_t steps;
};

const std::vector<DaeFileOutcome> DaeFileOutcomes = {
    {"upperarm.dae", true, 4, 20998, 5, 10},
    {"asus_xtion_pro_camera.dae", true, 1, 3252, 1, 3},
    // Nodes with meshes of their own hold more nodes with meshes: 40 lamps
    // in a room, a propeller on an aircraft. Some of the room's polygons are
    // keyholes whose bridge corners come twice.
    {"console.dae", true, 41, 1396, 2, 85},
    {"car_wheel.dae", true, 1, 240, 1, 3},
    {"seymour_plane_triangles.dae", true, 3, 11229, 2, 8},
    {"seymour_plane_polylist.dae", true, 3, 11229, 2, 8},
    {"fountain.dae", true, 1, 1965, 1, 4},
    // Their TEXCOORD inputs have no "set": set 0. Its nodes hold many
    // meshes and library node references each; every one is read.
    {"cafe.dae", true, 411, 12658, 37, 656},
    {"kinect.dae", true, 1, 6752, 1, 3},
};

TEST(KImportColladaCorpus, EveryFileHasItsOutcome) {
  if (!std::filesystem::is_directory(DaeFolder)) GTEST_SKIP() << "no corpus at " << DaeFolder;
  SetLogFolder("/dev/null/none");
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DaeFolder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".dae") continue;
    ++seen;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    KImportCollada reader;
    ASSERT_TRUE(reader.CheckFormat(entry.path().string()));
    const bool read = reader.Read(entry.path().string());
    std::size_t faces = 0;
    for (const auto& part : reader.MeshParts()) {
      faces += part.faces.size();
      for (const KFace& f : part.faces) {
        const int n = static_cast<int>(part.vertices.size());
        ASSERT_TRUE(f.a >= 0 && f.a < n && f.b >= 0 && f.b < n && f.c >= 0 && f.c < n);
      }
    }
    const DaeFileOutcome* expected = nullptr;
    for (const DaeFileOutcome& outcome : DaeFileOutcomes)
      if (name == outcome.file) expected = &outcome;
    ASSERT_NE(expected, nullptr) << "no outcome recorded";
    EXPECT_EQ(read, expected->read);
    EXPECT_EQ(reader.MeshParts().size(), expected->parts);
    EXPECT_EQ(faces, expected->faces);
    EXPECT_EQ(reader.Materials().size(), expected->materials);
    EXPECT_EQ(reader.Steps().size(), expected->steps);
    if (!read) continue;
    // What it builds is what it read.
    SharingBuilder builder;
    unsigned sceneGroup = 0;
    ASSERT_TRUE(reader.BuildScene(builder, sceneGroup));
    EXPECT_NE(sceneGroup, 0u);
    std::size_t built = 0;
    for (const auto& resource : builder.resources)
      for (const auto& surface : resource->Surfaces) built += surface->Faces.size();
    EXPECT_EQ(built, faces);
  }
  SetLogFolder("");
  EXPECT_EQ(seen, DaeFileOutcomes.size());
}

}  // namespace
