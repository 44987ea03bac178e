#include "import/kimportstl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/klog.h"
#include "mesh/kgeometrysurface.h"
#include "modelfiles.h"
#include "recordingbuilder.h"
#include "support/logcapture.h"

namespace {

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
    EXPECT_EQ(log.Lines().back(), "ImportSTL: " + path + " file not found");
  }
}

}  // namespace
