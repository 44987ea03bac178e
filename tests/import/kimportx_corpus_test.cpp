// The real DirectX files of the shared corpus, read where the folder exists:
// every file's outcome is recorded here, and what a file builds must be a
// sound mesh (every face index inside its resource).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/klog.h"
#include "import/kimportx.h"
#include "mesh/kgeometrysurface.h"
#include "recordingbuilder.h"
#include "support/corpusfolder.h"

namespace {

const std::filesystem::path XFolder = CorpusFolder / "x";

struct XFileOutcome {
  const char* file;
  bool accepted;  // by the header check
  bool read;
  std::size_t meshes;
  std::size_t triangles;
  std::size_t materials;
  std::size_t instances;  // what the records build
};

const std::vector<XFileOutcome> XFileOutcomes = {
    {"airplane 2.x", true, true, 8, 596, 8, 8},
    {"bigship1.x", true, true, 1, 8686, 5, 5},
    {"Canyon.x", true, true, 1, 4030, 4, 4},
    {"CASTLE1.X", true, true, 20, 1506, 4, 20},
    {"crate.x", true, true, 2, 24, 2, 2},
    {"heli.x", true, true, 9, 793, 9, 9},
    {"knot.x", true, true, 1, 46464, 0, 1},
    {"OcclusionBox.x", true, true, 1, 19490, 1, 1},
    {"sphere0.x", true, true, 1, 108, 1, 1},
    {"teapot.x", true, true, 1, 2256, 1, 1},
    {"tiger.x", true, true, 1, 602, 1, 1},
    // Skinned; its Animation objects give the frame reference after the keys.
    {"tiny.x", true, true, 1, 6841, 1, 1},
    // Compressed ("bzip"): refused by the header check.
    {"cube_on_plane.x", false, false, 0, 0, 0, 0},
};

TEST(KImportXCorpus, EveryFileHasItsOutcome) {
  if (!std::filesystem::is_directory(XFolder)) GTEST_SKIP() << "no corpus at " << XFolder;
  SetLogFolder("/dev/null/none");
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(XFolder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || entry.path().extension().string().size() != 2 ||
        (entry.path().extension() != ".x" && entry.path().extension() != ".X"))
      continue;
    ++seen;
    SCOPED_TRACE(name);
    const XFileOutcome* expected = nullptr;
    for (const XFileOutcome& o : XFileOutcomes)
      if (name == o.file) expected = &o;
    ASSERT_NE(expected, nullptr) << "a corpus file without a recorded outcome";
    KImportX reader;
    ASSERT_EQ(reader.CheckFormat(entry.path().string()), expected->accepted);
    if (!expected->accepted) continue;
    ASSERT_EQ(reader.Read(entry.path().string()), expected->read);
    EXPECT_EQ(reader.Meshes().size(), expected->meshes);
    std::size_t triangles = 0;
    for (const auto& mesh : reader.Meshes()) triangles += mesh->triangles.size();
    EXPECT_EQ(triangles, expected->triangles);
    EXPECT_EQ(reader.Materials().size(), expected->materials);

    RecordingBuilder builder;
    std::vector<unsigned> ids;
    ASSERT_TRUE(reader.BuildScene(builder, ids));
    EXPECT_EQ(builder.resources.size(), expected->instances);
    for (const auto& resource : builder.resources) {
      resource->WeldVertices();
      for (const auto& surface : resource->Surfaces)
        for (const KFace& face : surface->Faces)
          for (int index : {face.a, face.b, face.c}) {
            ASSERT_GE(index, 0);
            ASSERT_LT(static_cast<std::size_t>(index), resource->Vertices.size());
          }
    }
  }
  EXPECT_EQ(seen, XFileOutcomes.size());
  SetLogFolder("");
}

}  // namespace
