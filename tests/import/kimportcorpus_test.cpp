// The real 3D Studio and STL files of the shared corpus, read where the
// folder exists: every file's outcome is recorded here (read with its
// counts, or refused), and what a file builds must be a sound mesh (every
// face index inside its resource).

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/klog.h"
#include "import/kimport3ds.h"
#include "import/kimportstl.h"
#include "mesh/kgeometrysurface.h"
#include "recordingbuilder.h"
#include "support/corpusfolder.h"

namespace {

// One row of the table, and also the tally filled while a file is checked. A file that is refused
// keeps zero in each of its counts.
struct MeshFileOutcome {
  bool accepted;  // by the format check
  bool read;
  std::size_t materials;
  // Vertices and faces are summed per instance call, so a resource passed in two such calls would
  // be counted twice.
  std::size_t instances;
  std::size_t textures;
  // Each recorded STL file has three vertices per face, for example 1126 faces and 3378 vertices.
  std::size_t vertices;  // in the built resources, before the weld
  std::size_t faces;
};

// By folder and file name.
const std::map<std::string, MeshFileOutcome> MeshFileOutcomes = {
    {"3ds/fireplace.3DS", {true, true, 8, 29, 8, 2385, 3476}},
    {"3ds/p47d.3ds", {true, true, 23, 22, 0, 1930, 3500}},
    {"3ds/gnome.3DS", {true, true, 1, 1, 0, 24839, 49552}},
    {"3ds/polyhedron.3ds", {true, true, 1, 1, 0, 26, 48}},
    {"3ds/wcrate1.3ds", {true, true, 2, 1, 1, 32, 12}},
    {"3ds/rallycar1.3ds", {true, true, 2, 5, 1, 429, 462}},
    {"3ds/fighter.3ds", {true, true, 2, 1, 1, 412, 409}},
    // 28 objects, of which 26 hold faces.
    {"3ds/SKELETON.3DS", {true, true, 1, 26, 0, 33248, 11101}},
    // Its keyframer data is skipped.
    {"3ds/mak_robotic.3DS", {true, true, 4, 38, 3, 1883, 1554}},
    {"stl/cordless_drill.stl", {true, true, 0, 1, 0, 3378, 1126}},
    {"stl/simple_mesh_binary.stl", {true, true, 0, 1, 0, 149850, 49950}},
    {"stl/death_star.stl", {true, true, 0, 1, 0, 12132, 4044}},
    // A binary file whose header starts with "solid".
    {"stl/Prosilica_w_Lens--coarse.STL", {true, true, 0, 1, 0, 79095, 26365}},
    {"stl/l_finger.stl", {true, true, 0, 1, 0, 5589, 1863}},
    {"stl/finger_tip_pad2_l.stl", {true, true, 0, 1, 0, 414, 138}},
    {"stl/UltimakerRobot_support.stl", {true, true, 0, 1, 0, 563922, 187974}},
    {"stl/landscape.stl", {true, true, 0, 1, 0, 96774, 32258}},
};

// The folder name also serves as the extension to match and as the key prefix, so it must be lower
// case. The function returns void because the skip and the ASSERT macros leave it with a plain
// return.
void CheckFolder(const char* folder, KImport& reader) {
  const std::filesystem::path path = CorpusFolder / folder;
  if (!std::filesystem::is_directory(path)) GTEST_SKIP() << "no corpus at " << path;
  // /dev/null is not a directory, so no log file can be created beneath this path.
  SetLogFolder("/dev/null/none");
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    std::string extension = entry.path().extension().string();
    // Folding the case lets fireplace.3DS match "3ds", while the key keeps the name as it is on
    // disk. The cast to unsigned char is needed because tolower is undefined for negative values
    // other than EOF.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!entry.is_regular_file() || extension != std::string(".") + folder) continue;
    ++seen;
    const std::string key = std::string(folder) + "/" + entry.path().filename().string();
    SCOPED_TRACE(key);
    MeshFileOutcome got{};
    // One reader serves the whole folder, so state left over from an earlier file would show up in
    // the counts of a later one.
    got.accepted = reader.CheckFormat(entry.path().string());
    // Read runs only after the format check has accepted the file.
    got.read = got.accepted && reader.Read(entry.path().string());
    RecordingBuilder builder;
    std::vector<unsigned> ids;
    if (got.read) {
      // A failure here ends the walk, leaving the remaining files unchecked.
      ASSERT_TRUE(reader.BuildScene(builder, ids));
      for (const RecordingBuilder::Call& call : builder.calls) {
        if (call.kind == 'M') ++got.materials;
        if (call.kind != 'I') continue;
        ++got.instances;
        const KGeometryResource& mesh = *call.resource;
        got.vertices += mesh.Vertices.size();
        for (const auto& surface : mesh.Surfaces)
          for (const KFace& face : surface->Faces) {
            ++got.faces;
            // A negative index becomes a huge size_t in the cast, so the single comparison covers
            // both ends of the range.
            for (int corner : {face.a, face.b, face.c})
              ASSERT_LT(static_cast<std::size_t>(corner), mesh.Vertices.size());
          }
      }
      got.textures = builder.textureNames.size();
    }
    const auto expected = MeshFileOutcomes.find(key);
    if (expected == MeshFileOutcomes.end()) {
      // The message is laid out as a table row, ready to be copied into MeshFileOutcomes once its
      // numbers are confirmed.
      ADD_FAILURE() << "no outcome recorded: {\"" << key << "\", {" << got.accepted << ", "
                    << got.read << ", " << got.materials << ", " << got.instances << ", "
                    << got.textures << ", " << got.vertices << ", " << got.faces << "}},";
      continue;
    }
    const MeshFileOutcome& e = expected->second;
    // EXPECT rather than ASSERT, so one run reports each differing count and goes on to the next
    // file.
    EXPECT_EQ(got.accepted, e.accepted);
    EXPECT_EQ(got.read, e.read);
    EXPECT_EQ(got.materials, e.materials);
    EXPECT_EQ(got.instances, e.instances);
    EXPECT_EQ(got.textures, e.textures);
    EXPECT_EQ(got.vertices, e.vertices);
    EXPECT_EQ(got.faces, e.faces);
  }
  // A folder that exists but holds no matching file fails, instead of passing with nothing
  // checked.
  EXPECT_GT(seen, 0u);
}

TEST(ImportCorpus, Every3DSFileHasItsOutcome) {
  KImport3DS reader;
  CheckFolder("3ds", reader);
}

TEST(ImportCorpus, EverySTLFileHasItsOutcome) {
  KImportSTL reader;
  CheckFolder("stl", reader);
}

}  // namespace
