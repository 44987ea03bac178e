// Import: one model file of each of the five formats, chosen in the file
// dialog by typing its path and read with "Scale to bound box", shows up in
// the scene object list and in all four views; Ctrl+Z takes it away again
// and the views and the list are as before.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "journeys/journeyfixture.h"
#include "journeys/mainwindowplaces.h"
#include "support/corpusfolder.h"

namespace {

using namespace mainwindowplaces;

// A pixel of the views counts as changed past this many levels a channel;
// a share this large of a view's pixels is the object drawn there.
constexpr int kLevels = 8;
constexpr double kDrawnShare = 0.002;

struct Model {
  const char* path;  // under the model corpus
  const char* name;  // the artifact's name
};

const QRect kEachView[] = {kPerspectiveView, kFrontView, kLeftView, kTopView};

// Whether each of the four views of the picture differs from the empty
// views as an object drawn there does.
bool DrawnInEveryView(const QImage& views, const QImage& emptyViews) {
  for (const QRect& view : kEachView) {
    const QRect inViews = view.translated(-kAllViews.topLeft());
    if (KJourneyDriver::DifferingShare(views.copy(inViews), emptyViews.copy(inViews), kLevels) <=
        kDrawnShare)
      return false;
  }
  return true;
}

// Small files without textures to look for, so no image question comes up.
constexpr Model kModels[] = {
    {"3ds/p47d.3ds", "3ds"}, {"stl/cordless_drill.stl", "stl"}, {"lwo/box0.5.lwo", "lwo"},
    {"x/heli.x", "x"},       {"dae/upperarm.dae", "dae"},
};

// A binary STL of a height field: columns x rows cells of two triangles,
// written a row at a time (the journeys do not link the program's code).
void WriteGridStl(const std::string& path, int columns, int rows) {
  std::ofstream out(path, std::ios::binary);
  const std::string header(80, '\0');
  out.write(header.data(), 80);
  const auto count = static_cast<std::uint32_t>(2 * columns * rows);
  unsigned char word[4] = {
      static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
      static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
  out.write(reinterpret_cast<const char*>(word), 4);
  std::vector<unsigned char> row(static_cast<std::size_t>(columns) * 2 * 50, 0);
  auto height = [](int x, int y) { return static_cast<float>((x * 7 + y * 13) % 17) * 0.01f; };
  auto store = [](unsigned char* at, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
  };
  for (int y = 0; y < rows; ++y) {
    unsigned char* at = row.data();
    for (int x = 0; x < columns; ++x) {
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      const float corners[2][9] = {{fx, fy, height(x, y), fx + 1, fy, height(x + 1, y), fx + 1,
                                    fy + 1, height(x + 1, y + 1)},
                                   {fx, fy, height(x, y), fx + 1, fy + 1, height(x + 1, y + 1), fx,
                                    fy + 1, height(x, y + 1)}};
      for (const auto& triangle : corners) {
        for (int i = 0; i < 9; ++i) store(at + 12 + 4 * i, triangle[i]);
        at += 50;
      }
    }
    out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
}

class ImportJourney : public JourneyTest {
 protected:
  // Runs the Import command over the file: the file dialog, then the import
  // options with "Scale to bound box" (each model one unit large at the
  // origin), then Import.
  void Import(const std::string& path) {
    driver_.Click(kGeometryTab.x(), kGeometryTab.y());
    driver_.Click(kImportGeometry.x(), kImportGeometry.y());
    ASSERT_TRUE(ChooseInFileDialog(driver_, "Open", path)) << "no file dialog for " << path;
    const QRect options = DialogPlace(driver_, "Import geometry parameters");
    ASSERT_FALSE(options.isEmpty()) << "no import options after choosing " << path;
    driver_.WaitForSteady(options, 10000);
    // The dialog as a person sees it, for a look at its captions.
    KJourneyDriver::SaveArtifact(driver_.ScreenScreenshot().copy(options), "import_options");
    driver_.ClickScreen(options.x() + 30, options.y() + 90);    // "Scale to bound box"
    driver_.ClickScreen(options.x() + 311, options.y() + 321);  // "Import"
    ASSERT_TRUE(driver_.WaitForNoWindowTitled("Import geometry parameters", 10000));
  }
};

TEST_F(ImportJourney, EachFormatShowsUpInTheListAndTheViewsAndUndoTakesItAway) {
  const std::string corpus = CorpusFolder.string();
  Start();
  const QImage emptyViews = Steady(driver_, kAllViews);
  const QImage emptyList = Steady(driver_, kObjectList);
  KJourneyDriver::SaveArtifact(emptyViews, "import_empty");
  for (const Model& model : kModels) {
    SCOPED_TRACE(model.path);
    Import(corpus + "/" + model.path);
    // The first model of a run takes the views a while to draw: their
    // shader programs are built at the first surface drawn, half a second
    // on a software renderer, and all that time the screen shows what the
    // closed dialog left there or the views as they were, steady. So the
    // journey waits until the program has handled the input so far (the
    // import and its drawing with it), then for the model itself.
    Barrier();
    ASSERT_TRUE(KJourneyDriver::WaitUntil(
        [&] { return DrawnInEveryView(driver_.Screenshot(kAllViews), emptyViews); }, 30000))
        << "the model does not show in every view; the program said: " << driver_.ProgramErrors();
    const QImage views = Steady(driver_, kAllViews);
    KJourneyDriver::SaveArtifact(views, std::string("import_") + model.name);
    for (const QRect& view : kEachView) {
      const QRect inViews = view.translated(-kAllViews.topLeft());
      EXPECT_GT(
          KJourneyDriver::DifferingShare(views.copy(inViews), emptyViews.copy(inViews), kLevels),
          kDrawnShare)
          << "nothing drawn in the view at " << view.x() << "," << view.y();
    }
    // The object's row: the list differs from the empty one.
    EXPECT_TRUE(driver_.WaitForChange(kObjectList, emptyList, 5000)) << "no row in the object list";

    driver_.PressKey(XK_z, KJourneyDriver::kControl);
    ASSERT_TRUE(KJourneyDriver::WaitUntil(
        [&] {
          return KJourneyDriver::DifferingShare(driver_.Screenshot(kAllViews), emptyViews, 0) ==
                 0.0;
        },
        10000))
        << "after Ctrl+Z the views are not back to the empty scene";
    EXPECT_EQ(KJourneyDriver::DifferingShare(Steady(driver_, kObjectList), emptyList, 0), 0.0)
        << "after Ctrl+Z the object list still shows a row";
  }
  KJourneyDriver::SaveArtifact(Steady(driver_, kAllViews), "import_undone");
  EXPECT_TRUE(driver_.ProgramRunning());
}

// A binary STL of 4 million faces, made by the journey, takes seconds to
// import: its progress window shows, Cancel clicked in it at once ends
// the import within a moment, and the views and the object list are as
// before, with no message; Ctrl+Z then changes nothing either (the import
// left no step).
TEST_F(ImportJourney, CancelDuringALargeImportLeavesTheSceneAsItWas) {
  Start();
  const std::string model = driver_.Home() + "/large.stl";
  WriteGridStl(model, 2000, 1000);
  const QImage emptyViews = Steady(driver_, kAllViews);
  const QImage emptyList = Steady(driver_, kObjectList);
  Import(model);
  ASSERT_TRUE(driver_.WaitForWindowTitled("Importing", 10000))
      << "no progress window; the program said: " << driver_.ProgramErrors();
  const QRect progress = driver_.WindowRectTitled("Importing");
  ASSERT_FALSE(progress.isEmpty());
  KJourneyDriver::SaveArtifact(driver_.ScreenScreenshot().copy(progress), "import_progress");
  // Cancel sits at the window's bottom right.
  const auto clicked = std::chrono::steady_clock::now();
  driver_.ClickScreen(progress.right() - 50, progress.bottom() - 22);
  ASSERT_TRUE(driver_.WaitForNoWindowTitled("Importing", 10000)) << "Cancel did not end it";
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
  std::printf("the import ended %.3f s after the click on Cancel\n", took);
  Barrier();
  EXPECT_EQ(KJourneyDriver::DifferingShare(Steady(driver_, kAllViews), emptyViews, 0), 0.0)
      << "the views show what the cancelled import made";
  EXPECT_EQ(KJourneyDriver::DifferingShare(Steady(driver_, kObjectList), emptyList, 0), 0.0)
      << "the object list shows a row of the cancelled import";
  EXPECT_FALSE(driver_.WaitForWindowTitled("Error", 500)) << "a message after Cancel";
  driver_.PressKey(XK_z, KJourneyDriver::kControl);
  Barrier();
  EXPECT_EQ(KJourneyDriver::DifferingShare(Steady(driver_, kAllViews), emptyViews, 0), 0.0);
  std::filesystem::remove(model);
  EXPECT_TRUE(driver_.ProgramRunning());
}

}  // namespace
