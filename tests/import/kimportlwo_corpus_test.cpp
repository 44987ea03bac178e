// The real LightWave files of the shared corpus, read where the folder
// exists: every file's outcome is recorded here, and what a file builds must
// be a sound mesh (every face index inside its object's vertices), built
// through the scene builder as well.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/klog.h"
#include "import/kimportlwo.h"
#include "recordingbuilder.h"
#include "support/corpusfolder.h"

namespace {

const std::filesystem::path LwoFolder = CorpusFolder / "lwo";

struct LwoFileOutcome {
  const char* file;
  bool read;
  std::size_t layers;
  std::size_t triangles;  // in every layer
  std::size_t objects;
  std::size_t textured;  // objects with texture coordinates
};

const std::vector<LwoFileOutcome> LwoFileOutcomes = {
    {"Apple.lwo", true, 1, 360, 2, 2},  // patches, read as faces
    {"box0.5.lwo", true, 1, 12, 1, 0},
    {"box1.5.lwo", true, 1, 12, 6, 0},
    {"box3-uv-layers-LWOB.lwo", true, 1, 1584, 1, 0},
    // Its textured surface is read before the layer that holds its UV map.
    {"box4-uv-layers.lwo", true, 4, 3048, 9, 1},
    {"box5-ngon.lwo", true, 1, 16, 3, 0},
    {"naming-box1.lwo", true, 1, 12, 3, 1},
    // Four of its n-gons are not plane enough for the triangulation: 8
    // triangles fewer than a fan.
    {"ngon3.lwo", true, 1, 8758, 7, 0},
    {"Teddy.lwo", true, 1, 2112, 3, 0},
};

TEST(KImportLWOCorpus, EveryFileHasItsOutcome) {
  if (!std::filesystem::is_directory(LwoFolder)) GTEST_SKIP() << "no corpus at " << LwoFolder;
  SetLogFolder("/dev/null/none");
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(LwoFolder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lwo") continue;
    const std::string name = entry.path().filename().string();
    ++seen;
    SCOPED_TRACE(name);
    KImportLWO reader;
    ASSERT_TRUE(reader.CheckFormat(entry.path().string()));
    const bool read = reader.Read(entry.path().string());
    std::size_t triangles = 0;
    for (const auto& layer : reader.Layers()) triangles += layer->faces.size();
    std::vector<KImportLWO::KLWOObject> objects;
    ASSERT_TRUE(reader.CollectObjects(objects));
    std::size_t textured = 0;
    for (const auto& object : objects) {
      textured += object.textured ? 1 : 0;
      for (const KFace& face : object.faces)
        for (int index : {face.a, face.b, face.c}) {
          ASSERT_GE(index, 0);
          ASSERT_LT(static_cast<std::size_t>(index), object.vertices.size());
        }
    }
    const LwoFileOutcome* expected = nullptr;
    for (const LwoFileOutcome& o : LwoFileOutcomes)
      if (name == o.file) expected = &o;
    if (expected == nullptr) {
      ADD_FAILURE() << "a corpus file without a recorded outcome";
      continue;
    }
    EXPECT_EQ(read, expected->read);
    EXPECT_EQ(reader.Layers().size(), expected->layers);
    EXPECT_EQ(triangles, expected->triangles);
    EXPECT_EQ(objects.size(), expected->objects);
    EXPECT_EQ(textured, expected->textured);

    // The same through the scene builder: one instance per object.
    RecordingBuilder builder;
    std::vector<unsigned> ids;
    ASSERT_EQ(read && reader.BuildScene(builder, ids), expected->read);
    EXPECT_EQ(builder.resources.size(), expected->objects);
    EXPECT_EQ(ids.size(), expected->objects);
  }
  EXPECT_EQ(seen, LwoFileOutcomes.size());
  SetLogFolder("");
}

}  // namespace
