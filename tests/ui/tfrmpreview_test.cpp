/*
 * Runs the preview dialog, and the Test movie command built on it, against a fake player, so that
 * the results do not hang on a real engine. The fake's factory is handed to the dialog and writes
 * what happens to it into a FakePlayerCalls, while the messages meant for the user land in a list.
 * The first group of tests opens and closes movies on the dialog directly or feeds it player
 * messages and timer ticks. The second publishes a scene into a folder of its own and runs the
 * modal preview, so the work done while it is open is queued on a timer beforehand. The records
 * are declared before the dialog that refers to them, as the dialog's end still ends a player.
 */
#include "ui/tfrmpreview.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "core/kcpumeter.h"
#include "fakemovieplayer.h"
#include "history/khistory.h"
#include "scene/kscene.h"
#include "support/logcapture.h"
#include "support/processorshare.h"
#include "ui/ktestmovie.h"

namespace {

struct ErrorBoxes {
  std::vector<QString> texts;
  // The callback holds this object's address, so the object must stay where it is and outlive the
  // dialog that was given the callback. It only records the text, so no modal box halts the test.
  KErrorBox Box() {
    return [this](QWidget*, const QString& text) { texts.push_back(text); };
  }
};

const QString NoPlayer =
    QStringLiteral("No Flash player found. Please install Flash player version 11 or higher");

// The version carries its major number above the low 16 bits, and the limit is on that number
// alone. (10 << 16) | 0xFFFF is 720895, one less than 11 << 16, and is still told to the user as
// version 10.
TEST(TfrmPreviewTest, TheVersionDecidesWhetherTheMovieLoads) {
  struct Case {
    int version;
    bool loads;
    QString message;
  };
  const Case cases[] = {
      {10 << 16, false,
       "You have installed Flash player version 10. Please install Flash player version 11 or "
       "higher"},
      {(10 << 16) | 0xFFFF, false,
       "You have installed Flash player version 10. Please install Flash player version 11 or "
       "higher"},
      {0, false,
       "You have installed Flash player version 0. Please install Flash player version 11 or "
       "higher"},
      {11 << 16, true, ""},
      {(32 << 16) | 0x0101, true, ""},
  };
  for (const Case& c : cases) {
    // A failure names the packed number, for instance 655360 for 10 << 16.
    SCOPED_TRACE(c.version);
    FakePlayerCalls calls;
    ErrorBoxes boxes;
    TfrmPreview preview(nullptr, FakePlayers(c.version, calls), boxes.Box());
    preview.OpenMovie("/u/folder/ombrisk3d.swf");
    ASSERT_NE(preview.Player(), nullptr);  // the player stays, loaded or not
    if (c.loads) {
      EXPECT_TRUE(boxes.texts.empty());
      EXPECT_EQ(calls.wmodes, std::vector<std::string>{"Direct"});
      ASSERT_EQ(calls.loads.size(), 1u);
      EXPECT_EQ(calls.loads[0].first, 0);
      EXPECT_EQ(calls.loads[0].second, "/u/folder/ombrisk3d.swf");
    } else {
      EXPECT_EQ(boxes.texts, std::vector<QString>{c.message});
      // A refused player must be left untouched: neither the window mode nor a movie may reach it.
      EXPECT_TRUE(calls.loads.empty());
      EXPECT_TRUE(calls.wmodes.empty());
    }
  }
}

TEST(TfrmPreviewTest, WithoutAPlayerTheDialogSaysSoAndHoldsNone) {
  FakePlayerCalls calls;
  ErrorBoxes boxes;
  // The version -1 makes the fake factory return no player at all, unlike 0, which is a player
  // that is too old.
  TfrmPreview preview(nullptr, FakePlayers(-1, calls), boxes.Box());
  preview.OpenMovie("movie.swf");
  EXPECT_EQ(boxes.texts, std::vector<QString>{NoPlayer});
  EXPECT_EQ(preview.Player(), nullptr);
  // Closing must also work when the opening gave no player.
  preview.CloseMovie();
  EXPECT_EQ(preview.Player(), nullptr);
}

TEST(TfrmPreviewTest, EachOpeningHasAFreshPlayerThatCloseEnds) {
  FakePlayerCalls calls;
  ErrorBoxes boxes;
  FakeMoviePlayer* last = nullptr;
  TfrmPreview preview(nullptr, FakePlayers(11 << 16, calls, &last), boxes.Box());
  preview.OpenMovie("a.swf");
  KMoviePlayer* first = preview.Player();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Widget()->parentWidget(), &preview);
  preview.CloseMovie();
  EXPECT_EQ(preview.Player(), nullptr);
  EXPECT_EQ(calls.destroyed, 1);
  preview.OpenMovie("b.swf");
  EXPECT_EQ(calls.created, 2);
  // Compared with the factory's latest player and not with the first one, since a new object may
  // be given the address of the one just freed.
  EXPECT_EQ(preview.Player(), last);
  // Opening over an open movie ends the player before.
  preview.OpenMovie("c.swf");
  EXPECT_EQ(calls.created, 3);
  // Three made and two ended leaves just the player of c.swf, which goes with the dialog.
  EXPECT_EQ(calls.destroyed, 2);
  ASSERT_EQ(calls.loads.size(), 3u);
  EXPECT_EQ(calls.loads[2].second, "c.swf");
  EXPECT_TRUE(boxes.texts.empty());
}

TEST(TfrmPreviewTest, TheCaptionTellsTheLoadAndTheFileSize) {
  FakePlayerCalls calls;
  TfrmPreview preview(nullptr, FakePlayers(11 << 16, calls), [](QWidget*, const QString&) {});
  EXPECT_EQ(preview.windowTitle(), "Movie preview");
  EXPECT_FALSE(preview.tmrCPU.isActive());
  EXPECT_EQ(preview.tmrCPU.interval(), 1000);
  preview.SetFileSize(123456);
  preview.OpenMovie("a.swf");
  // The load is measured between two readings. Clearing the earlier one makes the next tick the
  // first, with nothing to compare against, and it must show 0%.
  ResetCpuUsage();
  preview.tmrCPUTimer();
  EXPECT_EQ(preview.windowTitle(), "Movie preview. CPU usage: 0%. File size: 123456 bytes");
  // A later tick tells the load of the time between, as a share of the
  // machine: two threads kept busy are two of its processors, not 200 %.
  // What the machine gave the process is its own processor time; rounds
  // go on until one has given enough for the caption to show it.
  const QRegularExpression later(
      "^Movie preview\\. CPU usage: ([0-9]+)%\\. File size: 123456 bytes$");
  // hardware_concurrency may return 0 when the count is unknown, and a share of the machine needs
  // at least one processor.
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool shown = false;
  for (int round = 0; !shown && std::chrono::steady_clock::now() < bound; ++round) {
    SCOPED_TRACE(round);
    // The dialog takes its reading at some moment inside tmrCPUTimer, so marks are set on both
    // sides of each tick. The true span then lies between the inner pair and the outer pair of
    // marks, which is what gives the caption a lowest and a highest allowed value.
    const ProcessorShare::Mark firstBefore = ProcessorShare::Now();
    preview.tmrCPUTimer();
    const ProcessorShare::Mark firstAfter = ProcessorShare::Now();
    // Each thread spins until the process has had 300 ms of processor time.
    auto spin = [from = firstAfter.processorMs] {
      // The sum covers both threads, so with a processor each they stop after about 150 ms. On 8
      // processors that is 300 of 1200 ms, or 25%. Counting processor time and not wall time makes
      // a starved machine spin longer instead of doing less work.
      while (ProcessorShare::Now().processorMs - from < 300) {
      }
    };
    std::thread other(spin);
    spin();
    other.join();
    const ProcessorShare::Mark secondBefore = ProcessorShare::Now();
    preview.tmrCPUTimer();
    const ProcessorShare share(firstBefore, firstAfter, secondBefore, ProcessorShare::Now());
    const QRegularExpressionMatch match = later.match(preview.windowTitle());
    ASSERT_TRUE(match.hasMatch()) << preview.windowTitle().toStdString();
    const int load = match.captured(1).toInt();
    ASSERT_GE(load, share.Lowest(processors))
        << share.ProcessorMs() << " ms of " << share.WallMs() << " ms on " << processors;
    ASSERT_LE(load, share.Highest(processors))
        << share.ProcessorMs() << " ms of " << share.WallMs() << " ms on " << processors;
    ASSERT_LE(load, 100);
    // With a lowest bound of 0 a caption stuck at 0% would pass too, so such a round proves
    // nothing and another one is run.
    shown = share.Lowest(processors) >= 1;
  }
  EXPECT_TRUE(shown) << "the machine never gave the threads a share the caption could show";
}

TEST(TfrmPreviewTest, APageFailureIsLoggedAndShownOnce) {
  LogCapture log;
  FakePlayerCalls calls;
  ErrorBoxes boxes;
  FakeMoviePlayer* player = nullptr;
  TfrmPreview preview(nullptr, FakePlayers(11 << 16, calls, &player), boxes.Box());
  std::vector<std::pair<QString, bool>> heard;
  // Connected before the movie opens, so that messages sent during the opening would be counted as
  // well.
  QObject::connect(&preview, &TfrmPreview::PageMessage,
                   [&](const QString& text, bool failure) { heard.emplace_back(text, failure); });
  preview.OpenMovie("a.swf");
  ASSERT_NE(player, nullptr);
  // Three kinds of message: a plain one is only passed on by the signal, the first failure is also
  // logged and shown, and a later failure is logged without a second box.
  player->Tell("stage3D ready", false);
  player->Tell("scene error: record 3 at byte 12: cut", true);
  player->Tell("render error: lost", true);
  QApplication::processEvents();
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(boxes.texts,
            std::vector<QString>{"The movie does not play: scene error: record 3 at byte 12: cut"});
  std::string lines;
  for (const std::string& line : log.Lines()) lines += line + "\n";
  EXPECT_NE(lines.find("TfrmPreview::OpenMovie scene error: record 3 at byte 12: cut"),
            std::string::npos);
  EXPECT_NE(lines.find("TfrmPreview::OpenMovie render error: lost"), std::string::npos);
  EXPECT_EQ(lines.find("stage3D ready"), std::string::npos);
}

TEST(TfrmPreviewTest, EscapeClosesTheModalDialog) {
  FakePlayerCalls calls;
  TfrmPreview preview(nullptr, FakePlayers(11 << 16, calls), [](QWidget*, const QString&) {});
  preview.OpenMovie("a.swf");
  // exec blocks until the dialog closes, so the key press is queued first and runs once the
  // dialog's own event loop turns.
  QTimer::singleShot(0, &preview, [&] {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &preview;
    QTest::keyClick(target, Qt::Key_Escape);
  });
  // 1234 differs from QDialog::Rejected, so running into the bound fails the test instead of
  // looking like Escape.
  QTimer::singleShot(5000, &preview, [&] { preview.done(1234); });  // a bound, not the path
  EXPECT_EQ(preview.exec(), QDialog::Rejected);
}

// Test movie with the fake: the dialog at the stage's size, the file size
// of the movie, and the two files gone once it closes, after the player.
class KTestMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder. The
    // folder is emptied first because an id can come round again.
    dir_ =
        std::filesystem::temp_directory_path() / ("ktestmovie_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      names.insert(e.path().filename().string());
    return names;
  }

  std::filesystem::path dir_;
};

TEST_F(KTestMovieTest, ThePreviewShowsTheMovieAndItsFilesGoAfterThePlayer) {
  KHistory history;
  KScene scene(&history);
  FakePlayerCalls calls;
  ErrorBoxes boxes;
  // The player, when it ends, still finds the movie it played.
  bool movieThereAtPlayerEnd = false;
  auto factory = [&](QWidget* parent) -> std::unique_ptr<KMoviePlayer> {
    struct Watching : FakeMoviePlayer {
      Watching(QWidget* p, FakePlayerCalls& c, std::filesystem::path m, bool& seen)
          : FakeMoviePlayer(p, 11 << 16, c), movie(std::move(m)), seen(seen) {}
      // Runs before the base class and the members are destroyed, so the path is still valid here.
      // It writes false as well as true, and the second round thus replaces the first round's
      // answer.
      ~Watching() override { seen = std::filesystem::exists(movie); }
      std::filesystem::path movie;
      bool& seen;
    };
    return std::make_unique<Watching>(parent, calls, dir_ / "ombrisk3d.swf", movieThereAtPlayerEnd);
  };
  TfrmPreview preview(nullptr, factory, boxes.Box());
  const QRect desktop(0, 0, 1280, 1024);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::set<std::string> during;
    QSize client;
    QPoint centre;
    // Everything that exists only while the dialog is open is read here, since Run returns after
    // the files are gone. The tick is called by hand to get the file size into the caption without
    // waiting a second, and Escape comes last because it ends the dialog.
    QTimer::singleShot(0, &preview, [&] {
      during = Files();
      client = preview.size();
      centre = preview.geometry().center();
      preview.tmrCPUTimer();
      QTest::keyClick(&preview, Qt::Key_Escape);
    });
    ASSERT_TRUE(KTestMovie::Run(scene, KProjectionInfo(), dir_, preview, desktop, boxes.Box()));
    EXPECT_EQ(during, (std::set<std::string>{"createflash.js", "empty.html", "ombrisk3d.html",
                                             "ombrisk3d.swf"}));
    EXPECT_EQ(client, QSize(640, 300));  // a new scene's stage
    // Centred on the desktop, give or take the frame the window system adds.
    EXPECT_LE((centre - QPoint(640, 512)).manhattanLength(), 24) << centre.x() << "," << centre.y();
    // The record is shared by both rounds, so it holds one load after the first and two after the
    // second.
    ASSERT_EQ(calls.loads.size(), static_cast<std::size_t>(round + 1));
    EXPECT_EQ(calls.loads.back().second, (dir_ / "ombrisk3d.swf").string());
    EXPECT_TRUE(movieThereAtPlayerEnd);
    EXPECT_EQ(preview.Player(), nullptr);
    EXPECT_FALSE(preview.tmrCPU.isActive());
    EXPECT_EQ(Files(), std::set<std::string>{});
    // The caption set by the last tick outlives the closing, so it can still be read here.
    const QRegularExpression caption("File size: ([0-9]+) bytes$");
    const auto match = caption.match(preview.windowTitle());
    ASSERT_TRUE(match.hasMatch()) << preview.windowTitle().toStdString();
    EXPECT_GT(match.captured(1).toInt(), 1000);
  }
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(KTestMovieTest, AFailureOfThePreviewIsToldAndLeavesTheFiles) {
  KHistory history;
  KScene scene(&history);
  ErrorBoxes boxes;
  TfrmPreview preview(
      nullptr,
      [](QWidget*) -> std::unique_ptr<KMoviePlayer> { throw std::runtime_error("no control"); },
      boxes.Box());
  // True tells that the movie was published, not that it was shown; the failure itself reaches the
  // user through the box. The removal of the files is not reached on this path, and TearDown
  // clears them.
  EXPECT_TRUE(
      KTestMovie::Run(scene, KProjectionInfo(), dir_, preview, QRect(0, 0, 800, 600), boxes.Box()));
  EXPECT_EQ(boxes.texts, std::vector<QString>{"Movie preview exception"});
  EXPECT_FALSE(preview.isVisible());
  EXPECT_EQ(Files(), (std::set<std::string>{"createflash.js", "empty.html", "ombrisk3d.html",
                                            "ombrisk3d.swf"}));
}

TEST_F(KTestMovieTest, AFailedPublishOpensNoPreview) {
  KHistory history;
  KScene scene(&history);
  FakePlayerCalls calls;
  ErrorBoxes boxes;
  TfrmPreview preview(nullptr, FakePlayers(11 << 16, calls), boxes.Box());
  const std::filesystem::path missing = dir_ / "no" / "such" / "folder";
  // The folder's parents are missing too, and publishing must not create them. The failure is told
  // by the return value alone: no player is requested and no box appears.
  EXPECT_FALSE(KTestMovie::Run(scene, KProjectionInfo(), missing, preview, QRect(0, 0, 800, 600),
                               boxes.Box()));
  EXPECT_EQ(calls.created, 0);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
