#include "import/kimportstl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/klog.h"
#include "mesh/kgeometrysurface.h"
#include "modelfiles.h"
#include "recordingbuilder.h"
#include "support/logcapture.h"

namespace {

using modelfiles::PutU16;
using modelfiles::PutU32;
using modelfiles::Stl;
using Lines = std::vector<std::string>;

// Two triangles sharing an edge: six corners, four distinct positions.
const std::string TwoTriangles = Stl({{0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0, 0, 1, 0}});

TEST(KImportSTL, ReadsTwoTrianglesIntoOneMeshThatWeldsToFourVertices) {
  LogCapture log;
  modelfiles::TempFolder folder;
  KImportSTL reader;
  ASSERT_TRUE(reader.Read(folder.Write("quad.part.stl", TwoTriangles)));
  EXPECT_EQ(reader.TriangleCount(), 2u);
  RecordingBuilder builder;
  std::vector<unsigned> ids;
  ASSERT_TRUE(reader.BuildScene(builder, ids));
  ASSERT_EQ(builder.Kinds(), "I");
  EXPECT_EQ(builder.calls[0].name, "quad.part");
  EXPECT_EQ(builder.calls[0].material, nullptr) << "the scene makes the mesh's material";
  EXPECT_EQ(ids, std::vector<unsigned>{builder.calls[0].id});
  KGeometryResource& mesh = *builder.resources[0];
  ASSERT_EQ(mesh.Surfaces.size(), 1u);
  ASSERT_EQ(mesh.Surfaces[0]->Faces.size(), 2u);
  EXPECT_EQ(mesh.Vertices.size(), 6u);
  const KFace& second = mesh.Surfaces[0]->Faces[1];
  EXPECT_EQ((std::vector<int>{second.a, second.b, second.c}), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(second.ShadingFlags, KFace::SmoothFace);
  EXPECT_EQ(mesh.Vertices[4].Position.x, 1.0f);
  EXPECT_EQ(mesh.Vertices[4].Position.y, 1.0f);
  mesh.WeldVertices();
  EXPECT_EQ(mesh.Vertices.size(), 4u);
  const std::string path = folder.Path("quad.part.stl");
  EXPECT_EQ(log.Lines(), (Lines{"ImportSTL: Importing file " + path, "ImportSTL: found 2 faces",
                                "ImportSTL: found 6 vertices"}));
}

// The size rule decides, in 64 bits; the header is never looked at.
TEST(KImportSTL, TheFileSizeDecidesWhatIsBinarySTL) {
  LogCapture log;
  modelfiles::TempFolder folder;
  std::string hugeCount(80, ' ');
  PutU32(hugeCount, 0xFFFFFFFF);
  hugeCount += std::string(50, '\0');
  std::string mm = "MM";
  mm.resize(80, ' ');
  // "solid" text whose bytes 80..83 give no matching count.
  std::string ascii = "solid cube\n";
  while (ascii.size() < 200) ascii += "  facet normal 0 0 1\n    outer loop\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool accepted;
  };
  const Case cases[] = {
      {"empty mesh of 84 bytes", Stl({}), true},
      {"one byte more", Stl({}) + "x", false},
      {"one byte less", Stl({{0, 0, 0, 1, 0, 0, 0, 1, 0}}).substr(0, 133), false},
      {"count 0xFFFFFFFF in a small file", hugeCount, false},
      {"text STL", ascii, false},
      {"header starting MM", Stl({}, mm), true},
      {"shorter than a header", std::string(40, ' '), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write("case.stl", c.bytes);
    KImportSTL reader;
    EXPECT_EQ(reader.CheckFormat(path), c.accepted);
    log.Clear();
    EXPECT_EQ(reader.Read(path), c.accepted);
    const Lines lines = log.Lines();
    ASSERT_GE(lines.size(), 2u);
    if (!c.accepted)
      EXPECT_EQ(lines[1],
                c.bytes.size() < 84 ? "ImportSTL: Read file error" : "ImportSTL: Not STL file");
  }

  KImportSTL reader;
  ASSERT_TRUE(reader.Read(folder.Write("empty.stl", Stl({}))));
  RecordingBuilder builder;
  std::vector<unsigned> ids;
  ASSERT_TRUE(reader.BuildScene(builder, ids));
  ASSERT_EQ(builder.Kinds(), "I") << "an empty mesh is still one instance";
  EXPECT_TRUE(builder.resources[0]->Vertices.empty());
  EXPECT_EQ(KImport::GroupName(folder.Path("empty.stl")), "empty");
}

// What cannot be read leaves nothing to build: a cut at any byte, a
// coordinate that is not finite, more triangles than the budget, a missing
// file or a folder.
TEST(KImportSTL, RefusedFilesLeaveNothingToBuild) {
  LogCapture log;
  KImportSTL reader;
  for (std::size_t cut = 0; cut < TwoTriangles.size(); ++cut) {
    ASSERT_FALSE(reader.ReadBuffer(TwoTriangles.data(), cut, "cut.stl")) << cut;
    RecordingBuilder builder;
    std::vector<unsigned> ids;
    ASSERT_TRUE(reader.BuildScene(builder, ids));
    ASSERT_TRUE(builder.calls.empty()) << cut;
  }

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, -inf}) {
    const std::string file = Stl({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, bad, 0, 1, 0}});
    log.Clear();
    EXPECT_FALSE(reader.ReadBuffer(file.data(), file.size(), "bad.stl"));
    EXPECT_EQ(log.Lines().back(), "ImportSTL: vertex not finite in face 1");
    EXPECT_EQ(reader.TriangleCount(), 0u);
  }

  reader.SetElementBudget(7);  // two triangles are 6 vertices and 2 faces
  log.Clear();
  EXPECT_FALSE(reader.ReadBuffer(TwoTriangles.data(), TwoTriangles.size(), "big.stl"));
  EXPECT_EQ(log.Lines().back(), "ImportSTL: too many faces (2)");
  reader.SetElementBudget(8);
  EXPECT_TRUE(reader.ReadBuffer(TwoTriangles.data(), TwoTriangles.size(), "big.stl"));

  modelfiles::TempFolder folder;
  for (const std::string& path : {folder.Path("missing.stl"), folder.Path("")}) {
    log.Clear();
    EXPECT_FALSE(reader.CheckFormat(path));
    EXPECT_FALSE(reader.Read(path));
    EXPECT_EQ(log.Lines().back(),
              "ImportSTL: " + path + " cannot be opened: " +
                  (path.back() == '/' ? "it is a folder" : "No such file or directory"));
  }
}

// Records in several blocks, the last one partial, read from disk and from
// memory: every corner keeps its float's bits (negative zero and denormals
// too), faces are 3i .. 3i + 2 with the defaults elsewhere, and a corner
// that is not finite is reported by its face wherever its block lies.
TEST(KImportSTL, EveryBlockOfRecordsIsReadBitForBit) {
  LogCapture log;
  modelfiles::TempFolder folder;
  constexpr std::uint32_t Count = 2 * KImportSTL::BlockTriangles + 77;
  std::mt19937 random(29);
  std::vector<std::uint32_t> corners;
  std::string file(80, 'h');
  PutU32(file, Count);
  for (std::uint32_t t = 0; t < Count; ++t) {
    for (int k = 0; k < 3; ++k) PutU32(file, random());  // normal, not used
    for (int k = 0; k < 9; ++k) {
      std::uint32_t bits = random();
      if ((bits & 0x7F800000u) == 0x7F800000u) bits &= ~0x00800000u;
      if (t == 5) bits = k == 0 ? 0x80000000u : 0x00000001u;
      corners.push_back(bits);
      PutU32(file, bits);
    }
    PutU16(file, static_cast<std::uint16_t>(random()));
  }
  const std::string path = folder.Write("blocks.stl", file);

  for (bool fromDisk : {true, false}) {
    SCOPED_TRACE(fromDisk ? "disk" : "memory");
    KImportSTL reader;
    ASSERT_TRUE(fromDisk ? reader.Read(path) : reader.ReadBuffer(file.data(), file.size(), path));
    RecordingBuilder builder;
    std::vector<unsigned> ids;
    ASSERT_TRUE(reader.BuildScene(builder, ids));
    const KGeometryResource& mesh = *builder.resources.at(0);
    ASSERT_EQ(mesh.Vertices.size(), 3u * Count);
    const KVertex plain;
    for (std::size_t v = 0; v < mesh.Vertices.size(); ++v) {
      const KPoint& p = mesh.Vertices[v].Position;
      const float expected[3] = {std::bit_cast<float>(corners[3 * v]),
                                 std::bit_cast<float>(corners[3 * v + 1]),
                                 std::bit_cast<float>(corners[3 * v + 2])};
      ASSERT_EQ(std::memcmp(&p, expected, sizeof expected), 0) << v;
      ASSERT_EQ(std::memcmp(&mesh.Vertices[v].Normal, &plain.Normal, sizeof plain.Normal), 0);
    }
    const std::vector<KFace>& faces = mesh.Surfaces.at(0)->Faces;
    ASSERT_EQ(faces.size(), Count);
    for (std::uint32_t i = 0; i < Count; ++i) {
      KFace expected;
      expected.a = static_cast<int>(3 * i);
      expected.b = expected.a + 1;
      expected.c = expected.a + 2;
      expected.ShadingFlags = KFace::SmoothFace;
      ASSERT_EQ(std::memcmp(&faces[i], &expected, sizeof expected), 0) << i;
    }
    RecordingBuilder again;
    ASSERT_TRUE(reader.BuildScene(again, ids));
    EXPECT_TRUE(again.calls.empty()) << "the records moved into the first mesh";
  }

  const std::uint32_t badFace = 2 * KImportSTL::BlockTriangles + 3;
  std::string bad = file;
  const float inf = std::numeric_limits<float>::infinity();
  std::memcpy(bad.data() + KImportSTL::HeaderSize + badFace * KImportSTL::TriangleSize + 12 + 32,
              &inf, 4);
  const std::string badPath = folder.Write("bad.stl", bad);
  for (bool fromDisk : {true, false}) {
    SCOPED_TRACE(fromDisk ? "disk" : "memory");
    KImportSTL reader;
    log.Clear();
    EXPECT_FALSE(fromDisk ? reader.Read(badPath)
                          : reader.ReadBuffer(bad.data(), bad.size(), badPath));
    EXPECT_EQ(log.Lines().back(),
              "ImportSTL: vertex not finite in face " + std::to_string(badFace));
    RecordingBuilder builder;
    std::vector<unsigned> ids;
    ASSERT_TRUE(reader.BuildScene(builder, ids));
    EXPECT_TRUE(builder.calls.empty());
  }
}

}  // namespace
