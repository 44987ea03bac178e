// Scenes past what the editor once allowed a document (a million faces),
// made with the editor's own calls: each saves, opens again on the same
// machine and saves again to the same bytes.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "import/kimport.h"
#include "mesh/kgeometryresource.h"
#include "modelfiles.h"
#include "objects/kgeometryinstance.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "scene/kscene.h"
#include "support/gridstl.h"
#include "support/logcapture.h"
#include "support/recordingprogress.h"
#include "support/scenedump.h"

namespace {

std::int64_t PeakResidentMebibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

std::int64_t SceneFaces(const KScene& scene) {
  std::int64_t faces = 0;
  for (const auto& [id, resource] : scene.Objects().Resources()) faces += resource->GetFaceCount();
  return faces;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A binary STL of two million faces imports, with its progress told; a clone with its own mesh and
// eight boxes at their largest take the scene past five million faces. The
// document saved opens again and saves to the same bytes.
TEST(KImportLargeScene, AScenePastFiveMillionFacesSavesAndOpensAgainByteForByte) {
  modelfiles::TempFolder folder;
  const std::string model = folder.Path("grid.stl");
  const std::int64_t fileBytes = WriteGridStl(model, 1000, 1000);
  KHistory history;
  KScene scene(&history);
  const std::int64_t before = PeakResidentMebibytes();
  RecordingProgress progress;
  {
    KProgress::Scope scope(&progress);
    ASSERT_TRUE(ImportGeometry(&scene, model, nullptr));
  }
  // The share moves as the work does, through the read, the weld and the
  // normals: never a long stretch without a report.
  EXPECT_TRUE(progress.Rising());
  EXPECT_GT(progress.shares.size(), 100u);
  double widest = progress.shares.empty() ? 1.0 : progress.shares.front();
  for (std::size_t i = 1; i < progress.shares.size(); ++i)
    widest = std::max(widest, progress.shares[i] - progress.shares[i - 1]);
  EXPECT_LT(widest, 0.05);
  EXPECT_DOUBLE_EQ(progress.shares.back(), 1.0);
  std::printf(
      "importing %lld MB of STL (2,000,000 faces): peak resident size %lld MiB -> %lld MiB\n",
      static_cast<long long>(fileBytes >> 20), static_cast<long long>(before),
      static_cast<long long>(PeakResidentMebibytes()));
  ASSERT_EQ(SceneFaces(scene), 2000000);

  ASSERT_TRUE(scene.CloneSelectedObject("Copy", KScene::CloneCopyGeometry));
  for (int i = 0; i < 8; ++i) {
    KGeometryInstance* box = scene.CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeBox, "Box", "", nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    auto* creator = dynamic_cast<KGeometryResourceBoxCreator*>(
        KGeometryResourceBaseCreator::Of(scene.GetGeometryResource(box->ResourceId)));
    ASSERT_NE(creator, nullptr);
    creator->SetSegments(100, true);
  }
  const std::int64_t faces = SceneFaces(scene);
  EXPECT_GE(faces, 4960000);

  const std::string first = folder.Path("large.omb");
  ASSERT_TRUE(scene.SaveAs(first));
  KScene opened(nullptr);
  ASSERT_TRUE(opened.Load(first)) << opened.GetLoadRefusal();
  EXPECT_EQ(SceneFaces(opened), faces);
  const std::string second = folder.Path("again.omb");
  ASSERT_TRUE(opened.SaveAs(second));
  EXPECT_TRUE(FileBytes(first) == FileBytes(second));
}

// An import cancelled at any point of its progress leaves the scene and
// its history as they were (only the id counters may have moved, as after
// any failed import): in the read (its room, its records), the weld, the
// normals' passes (a mesh large enough to share them out between threads)
// and at the end, when the whole work is done.
TEST(KImportLargeScene, ACancelledImportLeavesTheSceneAsItWas) {
  modelfiles::TempFolder folder;
  const std::string model = folder.Path("grid.stl");
  WriteGridStl(model, 300, 300);
  KHistory history;
  KScene scene(&history);
  ASSERT_NE(scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "",
                                                                  nullptr, nullptr),
            nullptr);
  // The dump without its first line, the counters.
  auto objects = [&] {
    const std::string dump = DumpScene(scene);
    return dump.substr(dump.find('\n'));
  };
  const std::string before = objects();
  const std::size_t steps = history.GetUndoCount();
  for (double stopAt : {0.0, 0.05, 0.2, 0.45, 0.55, 0.7, 0.8, 0.9, 0.99, 1.0}) {
    SCOPED_TRACE(stopAt);
    RecordingProgress cancelling(stopAt);
    KProgress::Scope scope(&cancelling);
    LogCapture log;
    KFileProblem problem;
    EXPECT_FALSE(ImportGeometry(&scene, model, nullptr, &problem));
    EXPECT_TRUE(KProgress::Cancelled());
    EXPECT_FALSE(problem.IsSet()) << "a cancel is no failure of the file";
    // The log says the import was cancelled, and nothing of what a cancel
    // half way left (a mesh emptied by its weld has no faces to complain of).
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "IM: '" + model + "' import cancelled");
    for (const std::string& line : lines)
      EXPECT_EQ(line.find("no faces"), std::string::npos) << line;
    // Cancelled at the next report, which is never far.
    ASSERT_FALSE(cancelling.shares.empty());
    EXPECT_LT(cancelling.shares.back() - stopAt, 0.12);
    EXPECT_EQ(objects(), before);
    EXPECT_EQ(history.GetUndoCount(), steps);
  }
}

// The import's commit comes with the whole work done and told (the share
// at 1) and before its step goes into the history: a cancel there takes
// the import back whole, the scene's modified flag too; a commit let
// through lands the import as one undo step.
TEST(KImportLargeScene, TheCommitComesWithTheWorkDoneBeforeTheStepGoesIn) {
  modelfiles::TempFolder folder;
  const std::string model = folder.Path("grid.stl");
  WriteGridStl(model, 200, 200);
  KHistory history;
  KScene scene(&history);
  ASSERT_NE(scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "",
                                                                  nullptr, nullptr),
            nullptr);
  scene.ClearModified();
  // The dump without its first line, the counters.
  auto objects = [&] {
    const std::string dump = DumpScene(scene);
    return dump.substr(dump.find('\n'));
  };
  const std::string before = objects();
  for (const bool goOn : {false, true}) {
    SCOPED_TRACE(goOn);
    RecordingProgress progress;
    progress.atCommit = [&] {
      EXPECT_FALSE(progress.shares.empty());
      if (!progress.shares.empty()) EXPECT_DOUBLE_EQ(progress.shares.back(), 1.0);
      EXPECT_EQ(history.GetUndoCount(), 1u) << "the step went in before the commit";
      EXPECT_EQ(SceneFaces(scene), 12 + 80000) << "the import is built whole by then";
      return goOn;
    };
    KProgress::Scope scope(&progress);
    LogCapture log;
    EXPECT_EQ(ImportGeometry(&scene, model, nullptr), goOn);
    EXPECT_EQ(progress.commits, 1);
    if (goOn) {
      EXPECT_EQ(history.GetUndoCount(), 2u);
      EXPECT_TRUE(scene.IsModified());
    } else {
      EXPECT_EQ(log.Lines().back(), "IM: '" + model + "' import cancelled");
      EXPECT_EQ(objects(), before);
      EXPECT_EQ(history.GetUndoCount(), 1u);
      EXPECT_FALSE(scene.IsModified());
    }
  }
}

}  // namespace
