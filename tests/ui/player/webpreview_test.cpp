// Test movie with the real player: a published scene plays in the
// preview, the caption tells the load and the size, Escape closes it and
// the temporary movie and page are gone; a second preview plays again.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "core/kfileutils.h"
#include "history/khistory.h"
#include "platform/kaction.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"
#include "support/logcapture.h"
#include "support/scriptedprompter.h"
#include "ui/kprogram.h"
#include "ui/kprogramdata.h"
#include "ui/ktestmovie.h"
#include "ui/kwebplayermodule.h"
#include "ui/mainwindow/kpublishingcommands.h"
#include "ui/pages/kcommand.h"
#include "ui/tfrmombrisk3d.h"
#include "ui/tfrmpreview.h"

namespace {

constexpr QRgb Background = 0x2060A0;

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The window shows the background at its corners and something else in
// its middle.
bool ShowsTheStage(const QImage& image) {
  if (image.isNull() || image.width() < 8 || image.height() < 8) return false;
  const QImage shot = image.convertToFormat(QImage::Format_RGB32);
  return Near(shot.pixel(3, 3), Background, 8) &&
         !Near(shot.pixel(shot.width() / 2, shot.height() / 2), Background, 40);
}

struct Round {
  std::vector<QString> messages;
  std::set<std::string> filesWhilePlaying;
  bool framePresented = false;
  bool escapeInsideThePlayer = false;
  QImage shot;
  QString caption;
  int movieSize = -1;
  qint64 firstFrameMs = -1;
  qint64 shownMs = -1;
  QString timedOut;
};

class WebPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("webpreview_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    KProgramData::SetPlayerFolder(std::filesystem::path(OMBRISK_BINARY_DIR) / "ruffle");
    KWebPlayerModule::SetPath(OMBRISK_PREVIEW_MODULE);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    KProgramData::SetPlayerFolder({});
    KWebPlayerModule::SetPath({});
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      names.insert(e.path().filename().string());
    return names;
  }

  // Plays the scene's Test movie until its first frame is shown and the
  // caption has ticked, then closes it with Escape sent to the focused
  // control of the player.
  Round Play(TfrmPreview& preview, const std::function<void()>& testMovie) {
    Round r;
    QElapsedTimer clock;
    clock.start();
    QMetaObject::Connection heard =
        QObject::connect(&preview, &TfrmPreview::PageMessage, [&](const QString& text, bool) {
          r.messages.push_back(text);
          if (text == "frame presented" && !r.framePresented) {
            r.framePresented = true;
            r.firstFrameMs = clock.elapsed();
          }
        });
    QTimer poll;
    qint64 presentedAt = -1;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!preview.isVisible()) return;
      if (r.filesWhilePlaying.empty()) {
        r.filesWhilePlaying = Files();
        r.movieSize = GetFileLength((dir_ / "ombrisk3d.swf").string());
      }
      // A bound for a machine that gives the engine little time, not the
      // expected time: unloaded, the first frame comes within 20 s.
      if (clock.elapsed() > 240000) {
        r.timedOut = "no first frame within 240 s";
        preview.done(QDialog::Accepted);
        return;
      }
      if (!r.framePresented) return;
      if (presentedAt < 0) presentedAt = clock.elapsed();
      // At least one tick of the caption (1 s), and the frame on the
      // screen: the engine's compositor may show it some time after the
      // player drew it, the first time the engine starts above all.
      if (clock.elapsed() - presentedAt < 1200) return;
      r.shot = preview.screen()->grabWindow(preview.winId()).toImage();
      if (!ShowsTheStage(r.shot) && clock.elapsed() - presentedAt < 30000) return;
      poll.stop();
      r.shownMs = clock.elapsed();
      r.caption = preview.windowTitle();
      QWidget* view = preview.Player()->Widget();
      view->setFocus();
      QApplication::processEvents();
      QWidget* focused = QApplication::focusWidget();
      r.escapeInsideThePlayer =
          focused != nullptr && (focused == view || view->isAncestorOf(focused));
      QTest::keyClick(focused != nullptr ? focused : &preview, Qt::Key_Escape);
    });
    poll.start(100);
    testMovie();
    QObject::disconnect(heard);
    return r;
  }

  std::filesystem::path dir_;
};

// Test movie from the main window, as the user runs it: F5's action over
// the window's scene and its perspective view, twice on the window's one
// preview.
TEST_F(WebPreviewTest, APublishedMoviePlaysAndItsFilesGoWhenThePreviewCloses) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  setenv("HOME", home.path().toUtf8().constData(), 1);
  // Any message box fails the test.
  KScriptedPrompter prompter;
  std::unique_ptr<TfrmOmbrisk3D> made = KProgram::CreateMainWindow();
  ASSERT_NE(made, nullptr);
  TfrmOmbrisk3D& window = *made;
  window.resize(1000, 760);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  window.Host().Folders().temp = dir_.string() + "/";
  KScene& scene = *window.Host().Scene();
  scene.SetSetting(&KSceneParameters::Width, 320, true);
  scene.SetSetting(&KSceneParameters::Height, 240, true);
  scene.SetSetting(&KSceneParameters::BackgroundColor, Background, true);
  window.Host().Action(KCommand::CreateBox)->Execute();
  ASSERT_EQ(scene.Objects().Instances().size(), 1u);
  TfrmPreview& preview = *window.Publishing().Preview();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Round r = Play(preview, [&] { window.Host().Action(KCommand::TestMovie)->Execute(); });
    std::string heard;
    for (const QString& m : r.messages) heard += m.toStdString() + "\n";
    ASSERT_TRUE(r.timedOut.isEmpty()) << r.timedOut.toStdString() << "\n" << heard;
    std::printf(
        "round %d: first frame presented %lld ms after Test movie began, on the screen "
        "by %lld ms\n",
        round, static_cast<long long>(r.firstFrameMs), static_cast<long long>(r.shownMs));
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(r.filesWhilePlaying, (std::set<std::string>{"createflash.js", "empty.html",
                                                          "ombrisk3d.html", "ombrisk3d.swf"}));
    EXPECT_TRUE(r.framePresented) << heard;

    // The caption: the load of the last second and the movie's size.
    const QRegularExpression caption(
        "^Movie preview\\. CPU usage: ([0-9]+)%\\. File size: ([0-9]+) bytes$");
    const auto match = caption.match(r.caption);
    ASSERT_TRUE(match.hasMatch()) << r.caption.toStdString();
    EXPECT_GT(match.captured(1).toInt(), 0);
    EXPECT_EQ(match.captured(2).toInt(), r.movieSize);
    EXPECT_GT(r.movieSize, 1000);

    // The picture: the scene's background around the box, the box in the
    // middle.
    ASSERT_FALSE(r.shot.isNull());
    const std::string artifacts = std::string(OMBRISK_BINARY_DIR) + "/artifacts";
    std::filesystem::create_directories(artifacts);
    r.shot.save(
        QString::fromStdString(artifacts + "/ui_preview_round" + std::to_string(round) + ".png"));
    EXPECT_EQ(r.shot.size(), QSize(320, 240) * preview.devicePixelRatio());
    const QImage shot = r.shot.convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(Near(shot.pixel(3, 3), Background, 8)) << std::hex << shot.pixel(3, 3);
    EXPECT_TRUE(Near(shot.pixel(shot.width() - 4, shot.height() - 4), Background, 8));
    int object = 0;
    for (int y = shot.height() / 4; y < shot.height() * 3 / 4; ++y)
      for (int x = shot.width() / 4; x < shot.width() * 3 / 4; ++x)
        if (!Near(shot.pixel(x, y), Background, 40)) ++object;
    EXPECT_GT(object, shot.width() * shot.height() / 100) << "pixels of the box: " << object;

    // Escape reached the dialog through the player's focused view, the
    // player ended and every temporary file is gone.
    EXPECT_TRUE(r.escapeInsideThePlayer);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_EQ(preview.Player(), nullptr);
    EXPECT_EQ(Files(), std::set<std::string>{});
  }
  scene.ClearModified();
}

// A movie without scene data: its runtime's report reaches the dialog
// through the page, which logs it and shows it once.
TEST_F(WebPreviewTest, AMovieThatCannotPlayIsLoggedAndShown) {
  LogCapture log;
  std::vector<QString> boxes;
  TfrmPreview preview(nullptr, {}, [&](QWidget*, const QString& text) { boxes.push_back(text); });
  preview.resize(320, 240);
  preview.OpenMovie(OMBRISK_BROKEN_MOVIE);
  ASSERT_NE(preview.Player(), nullptr);
  std::vector<QString> failures;
  std::string heard;
  QObject::connect(&preview, &TfrmPreview::PageMessage, [&](const QString& text, bool failure) {
    heard += text.toStdString() + "\n";
    if (failure) failures.push_back(text);
  });
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!boxes.empty() || clock.elapsed() > 180000) preview.reject();
  });
  poll.start(100);
  preview.exec();
  preview.CloseMovie();
  std::printf("the failure was shown %lld ms after the preview opened\n",
              static_cast<long long>(clock.elapsed()));
  ASSERT_FALSE(failures.empty()) << heard;
  EXPECT_EQ(failures[0], "scene error: the movie carries no scene data");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "The movie does not play: " + failures[0]);
  bool logged = false;
  for (const std::string& line : log.Lines())
    logged = logged ||
             line.find("TfrmPreview::OpenMovie " + failures[0].toStdString()) != std::string::npos;
  EXPECT_TRUE(logged);
}

// The player's module, without the player's files: no player, and its log
// line is in the program's log.
TEST_F(WebPreviewTest, TheModuleWithoutThePlayersFilesMakesNoPlayerAndLogsIt) {
  LogCapture log;
  KProgramData::SetPlayerFolder("/nonexistent/ruffle");
  EXPECT_EQ(KWebPlayerModule::CreatePlayer(nullptr), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("KWebMoviePlayer::Create no player in /nonexistent/ruffle"),
            std::string::npos)
      << log.Lines()[0];
}

}  // namespace
