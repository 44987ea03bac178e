// Publish and Test movie: a box animated with auto key (moved along x by
// the last frame), published with F12 under a typed name, then played with F5 in
// the movie preview, whose picture moves; and the published movie played in
// the Flash player of the end-to-end tests shows at its first frame what
// the perspective view shows, by the renderer tests' tolerance
// (tests/journeys/moviecompare.mjs).
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "journeys/journeyfixture.h"
#include "journeys/mainwindowplaces.h"

namespace {

using namespace mainwindowplaces;

// The default scene's movie: 640 by 300 pixels.
constexpr int kStageWidth = 640;
constexpr int kStageHeight = 300;

// A command started at once; Finish waits for it and gives its exit status,
// its output in *output.
class Command {
 public:
  explicit Command(const std::string& command) : pipe_(popen((command + " 2>&1").c_str(), "r")) {}
  ~Command() {
    std::string ignored;
    Finish(&ignored);
  }
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  int Finish(std::string* output) {
    if (pipe_ == nullptr) return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe_) != nullptr) output->append(buffer);
    const int status = pclose(pipe_);
    pipe_ = nullptr;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  FILE* pipe_;
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

class PublishJourney : public JourneyTest {
 protected:
  // Tools, Options: the views clear to the scene's background, as the
  // movie does.
  void ShowSceneBackground() {
    driver_.Click(kToolsMenu.x(), kToolsMenu.y());
    driver_.Click(kOptionsItem.x(), kOptionsItem.y());
    const QRect options = DialogPlace(driver_, "Options");
    ASSERT_FALSE(options.isEmpty()) << "no Options dialog";
    driver_.WaitForSteady(options, 10000);
    driver_.ClickScreen(options.x() + 250, options.y() + 153);  // "Use scene background color"
    driver_.ClickScreen(options.x() + 248, options.y() + 222);  // "Apply"
    ASSERT_TRUE(driver_.WaitForNoWindowTitled("Options", 10000));
  }

  // A box, moved along x in the top view between the first and the last
  // frame with auto key (the whole 500 frames of the movie), made two units large, shown at frame 1
  // in the perspective view without the grid, the manipulator and the rotation circle.
  void MakeAnimatedBox() {
    driver_.Click(kGeometryTab.x(), kGeometryTab.y());
    QImage views = Steady(driver_, kAllViews);
    driver_.Click(kCreateBox.x(), kCreateBox.y());
    ASSERT_TRUE(driver_.WaitForChange(kAllViews, views, 10000)) << "no box";
    driver_.Click(kAutoKey.x(), kAutoKey.y());
    // A key of where it starts at the first frame, then the move at the
    // last frame (500) makes the second.
    driver_.PressKey(XK_k);
    driver_.PressKey(XK_bracketright, KJourneyDriver::kShift);
    views = Steady(driver_, kAllViews);
    // The x arrow of the move manipulator in the top view.
    driver_.Drag(1066, 500, 1166, 500);
    ASSERT_TRUE(driver_.WaitForChange(kAllViews, views, 10000)) << "the box did not move";
    driver_.PressKey(XK_bracketleft, KJourneyDriver::kShift);  // the first frame
    views = Steady(driver_, kAllViews);
    driver_.Click(kBoxSize.x(), kBoxSize.y());
    driver_.PressKey(XK_a, KJourneyDriver::kControl);
    driver_.TypeText("2");
    // Escape leaves the edit for the views (the value is taken as it
    // leaves): the tool keys below reach the window, not the edit.
    driver_.PressKey(XK_Escape);
    ASSERT_TRUE(driver_.WaitForChange(kAllViews, views, 10000)) << "the box did not grow";
    // An empty spot of the perspective view makes it the active view, the
    // one published; the active view shows the scene's counts at its top.
    const QRect caption(kPerspectiveView.x() + 1, kPerspectiveView.y() + 1, 300, kViewCaptionRows);
    const QImage captionBefore = Steady(driver_, caption);
    driver_.Click(kPerspectiveView.x() + 60, kPerspectiveView.y() + 80);
    ASSERT_TRUE(driver_.WaitForChange(caption, captionBefore, 10000))
        << "the perspective view did not become the active one";
    views = Steady(driver_, kAllViews);
    driver_.PressKey(XK_6);  // the select tool: no manipulator
    driver_.PressKey(XK_g);  // no grid
    ASSERT_TRUE(driver_.WaitForChange(kAllViews, views, 10000)) << "the grid is still there";
    views = Steady(driver_, kAllViews);
    driver_.Click(kMoveViewTool.x(), kMoveViewTool.y());
    ASSERT_TRUE(driver_.WaitForChange(kAllViews, views, 10000))
        << "the rotation circle is still there";
  }
};

TEST_F(PublishJourney, TheMovieMovesInThePreviewAndStartsAsThePerspectiveView) {
  Start();
  ShowSceneBackground();
  MakeAnimatedBox();
  const QImage perspective = Steady(driver_, kPerspectiveView);
  KJourneyDriver::SaveArtifact(perspective, "publish_perspective");

  // F12: the movie and its page under the typed name.
  const std::string movie = driver_.DocumentsFolder() + "/journey.swf";
  driver_.PressKey(XK_F12);
  ASSERT_TRUE(ChooseInFileDialog(driver_, "Save As", driver_.DocumentsFolder() + "/journey"));
  // Written whole: there, and no longer growing.
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] {
        std::error_code error;
        const auto size = std::filesystem::file_size(movie, error);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return !error && size > 0 && std::filesystem::file_size(movie, error) == size && !error;
      },
      20000))
      << "no " << movie << "; the program said: " << driver_.ProgramErrors();
  EXPECT_TRUE(std::filesystem::exists(driver_.DocumentsFolder() + "/journey.html"));

  // The published movie in the Flash player against the perspective view,
  // played beside the preview (the player's start is the slow part).
  const std::string artifacts = std::string(OMBRISK_SOURCE_DIR) + "/build/artifacts/journeys";
  std::filesystem::create_directories(artifacts);
  const std::string view = artifacts + "/publish_perspective.png";
  Command compare(Quoted(OMBRISK_NODE) + " " +
                  Quoted(std::string(OMBRISK_SOURCE_DIR) + "/tests/journeys/moviecompare.mjs") +
                  " " + Quoted(movie) + " " + Quoted(view) + " " + std::to_string(kStageWidth) +
                  " " + std::to_string(kStageHeight) + " " + std::to_string(kViewCaptionRows) +
                  " " + Quoted(artifacts + "/publish"));

  // F5: the preview plays the movie; its picture changes as the box moves.
  const QImage screenBefore = driver_.ScreenScreenshot();
  driver_.PressKey(XK_F5);
  ASSERT_TRUE(driver_.WaitForWindowTitled("Movie preview", 20000)) << driver_.ProgramErrors();
  const QRect preview = driver_.WindowRectTitled("Movie preview");
  EXPECT_EQ(preview.size(), QSize(kStageWidth, kStageHeight));
  // The player takes a while to load; until it draws, the place shows what
  // was there before.
  // The movie: the box over the stage's black, which covers most of it (the
  // views under the preview show a far larger box, the empty page is white).
  const QImage under = screenBefore.copy(preview);
  const auto showsTheMovie = [&](const QImage& picture) {
    const double black =
        static_cast<double>(KJourneyDriver::CountNear(picture, qRgb(0, 0, 0), 16)) /
        (picture.width() * picture.height());
    return black > 0.7 && black < 0.98 && KJourneyDriver::DifferingShare(picture, under, 16) > 0.05;
  };
  QImage shown;
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] {
        shown = driver_.ScreenScreenshot().copy(preview);
        return showsTheMovie(shown);
      },
      40000))
      << "the preview shows no movie";
  KJourneyDriver::SaveArtifact(shown, "publish_preview_1");
  QImage later;
  EXPECT_TRUE(KJourneyDriver::WaitUntil(
      [&] {
        later = driver_.ScreenScreenshot().copy(preview);
        return showsTheMovie(later) && KJourneyDriver::DifferingShare(later, shown, 16) > 0.002;
      },
      30000))
      << "the preview's picture does not move";
  KJourneyDriver::SaveArtifact(later, "publish_preview_2");
  driver_.PressKey(XK_Escape);
  EXPECT_TRUE(driver_.WaitForNoWindowTitled("Movie preview", 10000));
  const std::string temp = driver_.DocumentsFolder() + "/Quarnell/Ombrisk/Temp/";
  EXPECT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return !std::filesystem::exists(temp + "ombrisk3d.swf"); }, 5000))
      << "the preview's movie stays in " << temp;

  // The comparison started after publishing.
  std::string output;
  const int status = compare.Finish(&output);
  EXPECT_EQ(status, 0) << output;
  std::printf("%s", output.c_str());
  EXPECT_TRUE(driver_.ProgramRunning());
}

}  // namespace
