// The real LightWave files of the shared corpus, read where the folder
// exists: every file's outcome is recorded here, and what a file builds must
// be a sound mesh (every face index inside its object's vertices), built
// through the scene builder as well. The meshes a scene import makes of
// each file, and of a large grid, are held to the bit by a hash of them.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/klog.h"
#include "history/khistory.h"
#include "import/kimport.h"
#include "import/kimportlwo.h"
#include "import/kimportoptions.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "modelfiles.h"
#include "recordingbuilder.h"
#include "scene/kscene.h"
#include "support/corpusfolder.h"
#include "support/gridlwo.h"

namespace {

const std::filesystem::path LwoFolder = CorpusFolder / "lwo";

struct LwoFileOutcome {
  const char* file;
  bool read;
  std::size_t layers;
  std::size_t triangles;  // in every layer
  std::size_t objects;
  std::size_t textured;  // objects with texture coordinates
  // MeshHash of its scene import.
  std::uint64_t hash;
};

const std::vector<LwoFileOutcome> LwoFileOutcomes = {
    {"Apple.lwo", true, 1, 360, 2, 2, 0xe36881a24f221919},  // patches, read as faces
    {"box0.5.lwo", true, 1, 12, 1, 0, 0xd630a11fbc8353cc},
    {"box1.5.lwo", true, 1, 12, 6, 0, 0x3fa2f91afc50b294},
    {"box3-uv-layers-LWOB.lwo", true, 1, 1584, 1, 0, 0xe75ecb0972bfdaca},
    // Its textured surface is read before the layer that holds its UV map.
    {"box4-uv-layers.lwo", true, 4, 3048, 9, 1, 0xf6cd72c114a2fff7},
    {"box5-ngon.lwo", true, 1, 16, 3, 0, 0x8a10dd5e9745f312},
    {"naming-box1.lwo", true, 1, 12, 3, 1, 0xf842e7e579715543},
    // Four of its n-gons are not plane enough for the triangulation: 8
    // triangles fewer than a fan.
    {"ngon3.lwo", true, 1, 8758, 7, 0, 0x76efefd8b98d5bb5},
    {"Teddy.lwo", true, 1, 2112, 3, 0, 0x8f3ec4a610f5c329},
};

// FNV-1a over every mesh of the scene, in the order of the resources' ids:
// the vertices' positions, then each surface's faces with every field (the
// corners, texture coordinates, edge and shading flags, face and vertex
// normals), each value's own bytes.
std::uint64_t MeshHash(const KScene& scene) {
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&](const auto& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  auto point = [&](const auto& p) {
    mix(p.x);
    mix(p.y);
    mix(p.z);
  };
  for (const auto& [id, resource] : scene.Objects().Resources()) {
    mix(id);
    mix(resource->Vertices.size());
    for (const KVertex& vertex : resource->Vertices) point(vertex.Position);
    for (const auto& surface : resource->Surfaces) {
      mix(surface->Faces.size());
      for (const KFace& face : surface->Faces) {
        mix(face.a);
        mix(face.b);
        mix(face.c);
        for (const KUVCoordinates& uv : face.uv) {
          mix(uv.u);
          mix(uv.v);
        }
        for (unsigned char flag : face.EdgeFlags) mix(flag);
        mix(face.ShadingFlags);
        point(face.FaceNormal);
        for (const KVector& normal : face.VertexNormals) point(normal);
      }
    }
  }
  return hash;
}

// The file imported into a fresh scene with the import dialog's defaults,
// its images left out; the hash of its meshes, 0 when it is not imported.
std::uint64_t ImportedMeshHash(const std::string& file) {
  KHistory history;
  KScene scene(&history);
  KImportOptions options;
  options.PickAllImages = false;
  if (!ImportGeometry(&scene, file, &options)) return 0;
  return MeshHash(scene);
}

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

    const std::uint64_t hash = ImportedMeshHash(entry.path().string());
    EXPECT_EQ(hash, expected->hash) << std::hex << "0x" << hash;
  }
  EXPECT_EQ(seen, LwoFileOutcomes.size());
  SetLogFolder("");
}

// The benchmarks' grid: its quads of every shape, a sixth of them too far
// from plane to be cut, and a tag without a surface.
TEST(KImportLWOCorpus, AGridImportsTheSameMesh) {
  SetLogFolder("/dev/null/none");
  const modelfiles::TempFolder folder;
  const std::uint64_t hash = ImportedMeshHash(folder.Write("grid.lwo", GridLwo(601)));
  EXPECT_EQ(hash, 0xd5b97b2d4f86ae21u) << std::hex << "0x" << hash;
  SetLogFolder("");
}

}  // namespace
