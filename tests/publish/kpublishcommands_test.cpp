#include "publish/kpublishcommands.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "publishtestsupport.h"
#include "support/recordingprogress.h"

namespace {

const std::vector<std::uint8_t> MovieBytes = {'F', 'W', 'S', 14, 0, 0, 0, 0};

KPublishBytes Movie(bool succeed = true) {
  return [succeed](std::vector<std::uint8_t>& bytes) {
    bytes = MovieBytes;
    return succeed;
  };
}

class KPublishCommandsTest : public PublishFolderTest {};

TEST_F(KPublishCommandsTest, PublishWritesThePageAndTheMovieUnderTheDerivedNames) {
  const KPublishResult result = KPublishCommands::Publish(dir_ / "scene.old", {}, Movie());
  ASSERT_TRUE(result.named);
  EXPECT_TRUE(result.pageWritten);
  EXPECT_TRUE(result.movieWritten);
  EXPECT_EQ(result.paths.folder, dir_);
  EXPECT_EQ(FilesBelow(dir_), (std::set<std::string>{"createflash.js", "scene.html", "scene.swf"}));
  EXPECT_EQ(ReadFileBytes(dir_ / "scene.swf"), MovieBytes);
  EXPECT_NE(ReadFileText(dir_ / "scene.html").find("value=\"scene.swf\""), std::string::npos);
}

TEST_F(KPublishCommandsTest, AMovieThatCannotBeMadeWritesNothing) {
  const KPublishResult result = KPublishCommands::Publish(dir_ / "scene", {}, Movie(false));
  EXPECT_TRUE(result.named);
  EXPECT_FALSE(result.pageWritten);
  EXPECT_FALSE(result.movieWritten);
  EXPECT_TRUE(FilesBelow(dir_).empty());
}

// A publish that fails on the way (a full disk, here a file-size limit that
// the page or the movie passes) leaves the movie and the page of the last
// publish both as they were, and no stray file: the page never plays
// another movie than the one it was written with.
TEST_F(KPublishCommandsTest, AFailedPublishKeepsTheOldMovieAndPageTogether) {
  KPageValues first;
  first.width = 320;
  ASSERT_TRUE(KPublishCommands::Publish(dir_ / "scene", first, Movie()).movieWritten);
  const std::string oldPage = ReadFileText(dir_ / "scene.html");
  const std::set<std::string> files = FilesBelow(dir_);

  struct LimitCase {
    const char* name;
    std::size_t movieBytes;
    rlim_t limit;
  };
  // The page is about 2 KB: a small movie passes a limit the page does not,
  // a large one fails where the page passes.
  const LimitCase cases[] = {
      {"the page fails", 8, 100}, {"the movie fails", 200000, 100000}, {"nothing fits", 200000, 0}};
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    KPageValues second;
    second.width = 640;
    const std::size_t size = c.movieBytes;
    const KPublishBytes large = [size](std::vector<std::uint8_t>& bytes) {
      bytes.assign(size, 'x');
      return true;
    };
    rlimit cut = saved;
    cut.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
    const KPublishResult result = KPublishCommands::Publish(dir_ / "scene", second, large);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(result.movieWritten);
    EXPECT_FALSE(result.failures.empty());
    EXPECT_EQ(ReadFileBytes(dir_ / "scene.swf"), MovieBytes);
    EXPECT_EQ(ReadFileText(dir_ / "scene.html"), oldPage);
    EXPECT_EQ(FilesBelow(dir_), files);
  }
  std::signal(SIGXFSZ, SIG_DFL);

  // A page that cannot be replaced at all (a folder stands at its name).
  std::filesystem::remove(dir_ / "scene.html");
  std::filesystem::create_directories(dir_ / "scene.html" / "inside");
  const KPublishBytes other = [](std::vector<std::uint8_t>& bytes) {
    bytes.assign(16, 'y');
    return true;
  };
  EXPECT_FALSE(KPublishCommands::Publish(dir_ / "scene", first, other).movieWritten);
  EXPECT_EQ(ReadFileBytes(dir_ / "scene.swf"), MovieBytes);
}

// A publish cancelled while its movie is made writes nothing; one left to
// run tells its progress to the end.
TEST_F(KPublishCommandsTest, ACancelledPublishWritesNothing) {
  RecordingProgress progress;
  {
    KProgress::Scope scope(&progress);
    EXPECT_TRUE(KPublishCommands::Publish(dir_ / "scene", {}, Movie()).movieWritten);
  }
  EXPECT_TRUE(progress.Rising());
  EXPECT_DOUBLE_EQ(progress.shares.back(), 1.0);
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);

  RecordingProgress cancelling(0.5);
  KProgress::Scope scope(&cancelling);
  const KPublishBytes slow = [](std::vector<std::uint8_t>& bytes) {
    KProgress::Step(0.7);
    bytes = MovieBytes;
    return true;
  };
  const KPublishResult result = KPublishCommands::Publish(dir_ / "scene", {}, slow);
  EXPECT_FALSE(result.movieWritten);
  EXPECT_FALSE(result.pageWritten);
  EXPECT_TRUE(FilesBelow(dir_).empty());
}

TEST_F(KPublishCommandsTest, TestMovieRemovesExactlyTheFilesItWrote) {
  // What the folder holds already stays as it is.
  { std::ofstream(dir_ / "keep.swf") << "mine"; }
  { std::ofstream(dir_ / "ombrisk3d.htm") << "mine"; }
  std::set<std::string> during;
  std::vector<std::uint8_t> movieDuring;
  KTestMoviePaths shown;
  ASSERT_TRUE(KPublishCommands::TestMovie(dir_, {}, Movie(), [&](const KTestMoviePaths& paths) {
    shown = paths;
    during = FilesBelow(dir_);
    movieDuring = ReadFileBytes(paths.movie);
  }));
  EXPECT_EQ(shown.movie, dir_ / "ombrisk3d.swf");
  EXPECT_EQ(during, (std::set<std::string>{"createflash.js", "empty.html", "keep.swf",
                                           "ombrisk3d.htm", "ombrisk3d.html", "ombrisk3d.swf"}));
  EXPECT_EQ(movieDuring, MovieBytes);
  EXPECT_EQ(FilesBelow(dir_), (std::set<std::string>{"keep.swf", "ombrisk3d.htm"}));
  EXPECT_EQ(ReadFileText(dir_ / "keep.swf"), "mine");
}

TEST_F(KPublishCommandsTest, TestMovieStopsWhenTheMovieFails) {
  bool previewed = false;
  EXPECT_FALSE(KPublishCommands::TestMovie(dir_, {}, Movie(false),
                                           [&](const KTestMoviePaths&) { previewed = true; }));
  EXPECT_FALSE(previewed);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  // A temporary folder that is gone: nothing to preview either.
  EXPECT_FALSE(KPublishCommands::TestMovie(dir_ / "gone", {}, Movie(),
                                           [&](const KTestMoviePaths&) { previewed = true; }));
  EXPECT_FALSE(previewed);
}

}  // namespace
