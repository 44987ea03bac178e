// Import: one model file of each of the five formats, chosen in the file
// dialog by typing its path and read with "Scale to bound box", shows up in
// the scene object list and in all four views; Ctrl+Z takes it away again
// and the views and the list are as before.
#include <string>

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

}  // namespace
