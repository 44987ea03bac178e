// What one document may build: a small document that asks for more meshes
// than the views and the player can show is refused in bounded time and
// memory with the reason, and a document within the budget opens.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/kbuildbudget.h"
#include "mesh/kgeometryresource.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "scene/kscene.h"
#include "support/logcapture.h"

namespace {

// A document of count objects of the creator type, each creator's
// parameters changed by set before saving (no mesh is built at those
// values here).
template <class TCreator, class Set>
std::string Document(int type, int count, Set&& set) {
  KScene scene(nullptr);
  for (int i = 0; i < count; ++i)
    EXPECT_NE(
        scene.CreateGeometryInstanceWithGeometryResourceArray(type, "Object", "", nullptr, nullptr),
        nullptr);
  for (auto& [id, resource] : scene.GetGeometryResources())
    set(*dynamic_cast<TCreator*>(KGeometryResourceBaseCreator::Of(resource.get())));
  std::ostringstream out;
  EXPECT_TRUE(scene.SaveDocument(out));
  return out.str();
}

std::string BoxesDocument(int count, int segments) {
  return Document<KGeometryResourceBoxCreator>(
      CreatorTypeBox, count,
      [segments](KGeometryResourceBoxCreator& box) { box.CreatorParameters.Segments = segments; });
}

std::int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

std::int64_t Faces(const KScene& scene) {
  std::int64_t faces = 0;
  for (const auto& [id, resource] : scene.GetGeometryResources()) faces += resource->GetFaceCount();
  return faces;
}

TEST(KSceneBudget, ADocumentOfTooLargeMeshesIsRefusedInBoundedTimeAndMemory) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* refusal;
  };
  // 200 boxes of 100 segments a side (12 million vertices, 24 million
  // faces), and a radial extrusion of a profile of 100,002 points.
  const Case cases[] = {
      {"boxes", BoxesDocument(200, 100), "faces (at most 1000000)"},
      {"profile",
       Document<KGeometryResourceExtrudeCreator>(CreatorTypeRadialExtrude, 1,
                                                 [](KGeometryResourceExtrudeCreator& extrude) {
                                                   KShape2Layer& layer =
                                                       *extrude.GetProfile()->Layers.front();
                                                   layer.Points.clear();
                                                   for (int i = 0; i < 100002; ++i) {
                                                     KShape2Point point;
                                                     point.Position =
                                                         KPoint2(100.0 + (i % 2) * 5.0, i * 0.01);
                                                     layer.Points.push_back(point);
                                                   }
                                                 }),
       "vertices (at most 1000000)"},
  };
  const std::int64_t before = PeakResidentBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(c.bytes.size(), 1u << 20);
    LogCapture log;
    KScene scene(nullptr);
    // The processor time the refusal takes (not the wall clock, which a
    // busy machine stretches).
    const std::clock_t start = std::clock();
    EXPECT_FALSE(scene.LoadDocument(c.bytes));
    EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 10.0);
    EXPECT_TRUE(
        scene.GetLoadRefusal().starts_with("the document is too large to open: it would build "))
        << scene.GetLoadRefusal();
    EXPECT_NE(scene.GetLoadRefusal().find(c.refusal), std::string::npos) << scene.GetLoadRefusal();
    bool logged = false;
    for (const std::string& line : log.Lines())
      logged = logged || line == "KScene::Load " + scene.GetLoadRefusal();
    EXPECT_TRUE(logged);
  }
  EXPECT_LT(PeakResidentBytes(), std::max<std::int64_t>(before, 0) + (std::int64_t{1} << 30));
}

// The budget counts what the meshes hold, so a document whose meshes fit
// opens, and one face more is refused; the refusal names the file.
TEST(KSceneBudget, ADocumentWithinTheBudgetOpens) {
  const std::string bytes = BoxesDocument(3, 20);
  KScene measured(nullptr);
  ASSERT_TRUE(measured.LoadDocument(bytes));
  const std::int64_t faces = Faces(measured);
  ASSERT_EQ(faces, 3 * 6 * 20 * 20 * 2);

  KScene fits(nullptr);
  fits.SetLoadBudget(KBuildBudget::DocumentVertices, faces);
  EXPECT_TRUE(fits.LoadDocument(bytes));
  EXPECT_TRUE(fits.GetLoadRefusal().empty());
  EXPECT_EQ(Faces(fits), faces);

  const auto folder =
      std::filesystem::temp_directory_path() / ("kscene_budget_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "boxes.omb").string();
  std::ofstream(path, std::ios::binary) << bytes;
  KScene over(nullptr);
  over.SetLoadBudget(KBuildBudget::DocumentVertices, faces - 1);
  EXPECT_FALSE(over.Load(path));
  EXPECT_EQ(over.GetLoadRefusal(), "'" + path + "' is too large to open: it would build " +
                                       std::to_string(faces) + " faces (at most " +
                                       std::to_string(faces - 1) + ")");
  std::filesystem::remove_all(folder);

  // A document at the budget's own limits, saved by the editor, opens.
  // Eight boxes of 100 segments: 960,000 faces.
  KScene large(nullptr);
  ASSERT_TRUE(large.LoadDocument(BoxesDocument(8, 100))) << large.GetLoadRefusal();
  EXPECT_EQ(Faces(large), 8 * 6 * 100 * 100 * 2);
}

// A document of millions of chunks that no reader knows opens as the
// empty scene it is, and the log gets the complaint once with its count
// instead of a line a chunk.
TEST(KSceneBudget, MillionsOfUnknownChunksAreLoggedOnceWithTheirCount) {
  KScene empty(nullptr);
  std::ostringstream out;
  ASSERT_TRUE(empty.SaveDocument(out));
  std::string bytes = out.str();
  constexpr int Chunks = 6500000;
  const std::size_t start = bytes.size();
  bytes.resize(start + std::size_t{8} * Chunks, '\0');
  for (std::size_t at = start; at < bytes.size(); at += 8) {
    bytes[at] = '\x01';  // chunk 0xABCD0001 of no bytes
    bytes[at + 2] = '\xCD';
    bytes[at + 3] = '\xAB';
  }
  LogCapture log;
  KScene scene(nullptr);
  EXPECT_TRUE(scene.LoadDocument(bytes));
  int skipped = 0;
  for (const std::string& line : log.Lines())
    if (line.find("skipping chunk") != std::string::npos) ++skipped;
  EXPECT_EQ(skipped, 2);
  EXPECT_LT(log.Lines().size(), 10u);
  bool counted = false;
  for (const std::string& line : log.Lines())
    counted = counted || line == "KScene::Load skipping chunk (6500000 times in all)";
  EXPECT_TRUE(counted);
}

}  // namespace
