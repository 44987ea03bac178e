#include "publish/kpublishcommands.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <functional>

#include "publishtestsupport.h"
#include "support/recordingprogress.h"

namespace {

const std::vector<std::uint8_t> MovieBytes = {'F', 'W', 'S', 14, 0, 0, 0, 0};

// A movie maker that fails as the publisher does for a template without a
// creator method.
KPublishBytes Movie(bool succeed = true) {
  return [succeed](std::vector<std::uint8_t>& bytes, KFileProblem& problem) {
    bytes = MovieBytes;
    if (!succeed) problem = KFileProblem::NotMade("Cannot find method");
    return succeed;
  };
}

class KPublishCommandsTest : public PublishFolderTest {};

TEST_F(KPublishCommandsTest, PublishWritesThePageAndTheMovieUnderTheDerivedNames) {
  const KPublishResult result = KPublishCommands::Publish(dir_ / "scene.old", {}, Movie(), player_);
  ASSERT_TRUE(result.named);
  EXPECT_TRUE(result.movieWritten);
  EXPECT_EQ(result.paths.folder, dir_);
  std::set<std::string> files = PlayerCopies();
  files.insert({"createflash.js", "scene.html", "scene.swf"});
  EXPECT_EQ(FilesBelow(dir_), files);
  EXPECT_EQ(result.playerFilesCopied, 3);
  EXPECT_EQ(ReadFileBytes(dir_ / "scene.swf"), MovieBytes);
  const std::string page = ReadFileText(dir_ / "scene.html");
  EXPECT_NE(page.find("value=\"scene.swf\""), std::string::npos);
  EXPECT_NE(page.find("src=\"ruffle/ruffle.js\""), std::string::npos);
  for (const char* name : {"ruffle.js", "core.ruffle.1.js", "1.wasm"})
    EXPECT_EQ(ReadFileText(dir_ / "ruffle" / name), ReadFileText(player_ / name)) << name;
}

// The player's files go once: a second publish into the folder copies none
// of them (their times stay), a file that differs from the program's (the
// program's is of another version, or the copy was changed) is copied
// again, and files of the folder that the page does not need stay.
TEST_F(KPublishCommandsTest, APlayerThatIsThereAlreadyIsNotCopiedAgain) {
  ASSERT_TRUE(KPublishCommands::Publish(dir_ / "scene", {}, Movie(), player_).movieWritten);
  const auto time = [this](const char* name) {
    return std::filesystem::last_write_time(dir_ / "ruffle" / name);
  };
  // An old time on every copy, which a copy would change.
  const auto old = time("ruffle.js") - std::chrono::hours(1);
  for (const char* name : {"ruffle.js", "core.ruffle.1.js", "1.wasm"})
    std::filesystem::last_write_time(dir_ / "ruffle" / name, old);
  { std::ofstream(dir_ / "ruffle" / "mine.txt") << "the user's"; }

  KPublishResult again = KPublishCommands::Publish(dir_ / "other", {}, Movie(), player_);
  ASSERT_TRUE(again.movieWritten) << again.failure.Text();
  EXPECT_EQ(again.playerFilesCopied, 0);
  for (const char* name : {"ruffle.js", "core.ruffle.1.js", "1.wasm"}) EXPECT_EQ(time(name), old);

  WritePlayerFile("core.ruffle.1.js", "// the core of a newer version");
  { std::ofstream(dir_ / "ruffle" / "1.wasm", std::ios::binary) << std::string(3000, 'x'); }
  again = KPublishCommands::Publish(dir_ / "scene", {}, Movie(), player_);
  ASSERT_TRUE(again.movieWritten) << again.failure.Text();
  EXPECT_EQ(again.playerFilesCopied, 2);
  EXPECT_EQ(time("ruffle.js"), old);
  EXPECT_EQ(ReadFileText(dir_ / "ruffle" / "core.ruffle.1.js"), "// the core of a newer version");
  EXPECT_EQ(ReadFileText(dir_ / "ruffle" / "1.wasm"), std::string(3000, 'w'));
  EXPECT_EQ(ReadFileText(dir_ / "ruffle" / "mine.txt"), "the user's");
}

// The publish tells, before it writes, whether its files replace any: none
// in an empty folder or beside the player's files alone (which are not
// copied again), some where the movie, the page, its script or a player's
// file that differs is there, or something else stands in a file's place.
TEST_F(KPublishCommandsTest, APublishTellsWhetherItsFilesReplaceAny) {
  struct Case {
    const char* what;
    std::function<void()> before;
    bool replacing;
  };
  const auto put = [this](const std::filesystem::path& name, const std::string& text) {
    std::filesystem::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << text;
  };
  const Case cases[] = {
      {"an empty folder", [] {}, false},
      {"the player's files alone",
       [&] {
         for (const char* name : {"ruffle.js", "core.ruffle.1.js", "1.wasm"})
           put(std::filesystem::path("ruffle") / name, ReadFileText(player_ / name));
       },
       false},
      {"files of other names", [&] { put("other.swf", "another movie"); }, false},
      {"the movie", [&] { put("scene.swf", "an old movie"); }, true},
      {"the page", [&] { put("scene.html", "an old page"); }, true},
      {"the page's script", [&] { put("createflash.js", "an old script"); }, true},
      {"a player's file of another version", [&] { put("ruffle/1.wasm", "older"); }, true},
      {"a link that leads nowhere",
       [&] { std::filesystem::create_symlink(dir_ / "gone", dir_ / "scene.swf"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    c.before();
    std::vector<bool> told;
    const KPublishResult result =
        KPublishCommands::Publish(dir_ / "scene", {}, Movie(), player_,
                                  [&told](bool replacing) { told.push_back(replacing); });
    EXPECT_TRUE(result.movieWritten) << result.failure.Text();
    EXPECT_EQ(told, std::vector<bool>{c.replacing});
  }
  // Nothing is told of a publish that writes nothing.
  std::vector<bool> told;
  KPublishCommands::Publish(dir_ / "scene", {}, Movie(false), player_,
                            [&told](bool replacing) { told.push_back(replacing); });
  EXPECT_TRUE(told.empty());
}

// Without the page's player nothing is made or written: a program whose
// player folder lacks the list, a file the list names, or the script.
TEST_F(KPublishCommandsTest, APlayerFolderWithoutThePagesFilesWritesNothing) {
  struct Case {
    const char* what;
    const char* list;  // nullptr: no list
    const char* file;  // the file named, in the player's folder
    const char* reason;
  };
  const Case cases[] = {
      {"no list", nullptr, "page-files.txt",
       "The file cannot be opened: No such file or directory."},
      {"a missing file", "ruffle.js\ngone.wasm\n", "gone.wasm",
       "The file cannot be opened: No such file or directory."},
      {"a folder", "ruffle.js\nsub\n", "sub", "The file cannot be opened: it is a folder."},
      {"a path", "ruffle.js\n../1.wasm\n", "page-files.txt",
       "The file is damaged: \"../1.wasm\" is not the name of a file of the player."},
      {"no script", "core.ruffle.1.js\n1.wasm\n", "page-files.txt",
       "The file is damaged: it does not name the player's script ruffle.js."},
  };
  std::filesystem::create_directory(player_ / "sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(player_ / "page-files.txt");
    if (c.list != nullptr) WritePlayerFile("page-files.txt", c.list);
    bool made = false;
    const KPublishResult result = KPublishCommands::Publish(
        dir_ / "scene", {},
        [&made](std::vector<std::uint8_t>& bytes, KFileProblem&) {
          made = true;
          bytes = MovieBytes;
          return true;
        },
        player_);
    EXPECT_TRUE(result.named);
    EXPECT_FALSE(result.movieWritten);
    EXPECT_FALSE(made);
    EXPECT_EQ(result.failure.path, (player_ / c.file).string());
    EXPECT_EQ(result.failure.problem.Text(), c.reason);
    EXPECT_TRUE(FilesBelow(dir_).empty());
  }
}

// A movie that cannot be made writes nothing; the failure is the movie's,
// with the maker's reason.
TEST_F(KPublishCommandsTest, AMovieThatCannotBeMadeWritesNothing) {
  const KPublishResult result =
      KPublishCommands::Publish(dir_ / "scene", {}, Movie(false), player_);
  EXPECT_TRUE(result.named);
  EXPECT_FALSE(result.movieWritten);
  EXPECT_EQ(result.failure.Text(), "Cannot find method\n" + (dir_ / "scene.swf").string());
  EXPECT_TRUE(FilesBelow(dir_).empty());
}

// A publish that fails on the way (a full disk, here a file-size limit that
// the page or the movie passes) leaves the movie and the page of the last
// publish both as they were, and no stray file: the page never plays
// another movie than the one it was written with.
TEST_F(KPublishCommandsTest, AFailedPublishKeepsTheOldMovieAndPageTogether) {
  KPageValues first;
  first.width = 320;
  ASSERT_TRUE(KPublishCommands::Publish(dir_ / "scene", first, Movie(), player_).movieWritten);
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
    const KPublishBytes large = [size](std::vector<std::uint8_t>& bytes, KFileProblem&) {
      bytes.assign(size, 'x');
      return true;
    };
    rlimit cut = saved;
    cut.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
    const KPublishResult result = KPublishCommands::Publish(dir_ / "scene", second, large, player_);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(result.movieWritten);
    EXPECT_EQ(result.failure.problem.GetKind(), KFileProblem::Kind::CannotWrite);
    EXPECT_EQ(ReadFileBytes(dir_ / "scene.swf"), MovieBytes);
    EXPECT_EQ(ReadFileText(dir_ / "scene.html"), oldPage);
    EXPECT_EQ(FilesBelow(dir_), files);
  }
  std::signal(SIGXFSZ, SIG_DFL);

  // A page that cannot be replaced at all (a folder stands at its name).
  std::filesystem::remove(dir_ / "scene.html");
  std::filesystem::create_directories(dir_ / "scene.html" / "inside");
  const KPublishBytes other = [](std::vector<std::uint8_t>& bytes, KFileProblem&) {
    bytes.assign(16, 'y');
    return true;
  };
  EXPECT_FALSE(KPublishCommands::Publish(dir_ / "scene", first, other, player_).movieWritten);
  EXPECT_EQ(ReadFileBytes(dir_ / "scene.swf"), MovieBytes);
}

// The page's script is one of the files written together: where it cannot
// be written (a folder stands at its name), neither the movie nor the page
// is, the old ones stay, a folder made for the player goes again, and the
// reasons name the script. Test movie then shows nothing and leaves nothing.
TEST_F(KPublishCommandsTest, AScriptThatCannotBeWrittenFailsThePublishAsAWhole) {
  std::filesystem::create_directories(dir_ / "createflash.js" / "inside");
  KPublishResult result = KPublishCommands::Publish(dir_ / "scene", {}, Movie(), player_);
  EXPECT_TRUE(result.named);
  EXPECT_FALSE(result.movieWritten);
  EXPECT_EQ(result.failure.path, (dir_ / "createflash.js").string()) << result.failure.Text();
  EXPECT_EQ(FilesBelow(dir_), std::set<std::string>{}) << "only the folder in the script's way";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ruffle"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "createflash.js" / "inside"));

  // Over an earlier publish: its movie and page stay as they were.
  std::filesystem::remove_all(dir_ / "createflash.js");
  ASSERT_TRUE(KPublishCommands::Publish(dir_ / "scene", {}, Movie(), player_).movieWritten);
  const std::string oldPage = ReadFileText(dir_ / "scene.html");
  const std::set<std::string> files = FilesBelow(dir_);
  std::filesystem::remove(dir_ / "createflash.js");
  std::filesystem::create_directories(dir_ / "createflash.js" / "inside");
  KPageValues resizing;
  resizing.enableResizing = true;
  const KPublishBytes other = [](std::vector<std::uint8_t>& bytes, KFileProblem&) {
    bytes.assign(16, 'y');
    return true;
  };
  result = KPublishCommands::Publish(dir_ / "scene", resizing, other, player_);
  EXPECT_FALSE(result.movieWritten);
  EXPECT_EQ(result.failure.path, (dir_ / "createflash.js").string());
  EXPECT_EQ(ReadFileBytes(dir_ / "scene.swf"), MovieBytes);
  EXPECT_EQ(ReadFileText(dir_ / "scene.html"), oldPage);
  std::set<std::string> without = files;
  without.erase("createflash.js");
  EXPECT_EQ(FilesBelow(dir_), without);

  const std::filesystem::path temporary = dir_ / "temporary";
  std::filesystem::create_directories(temporary / "createflash.js" / "inside");
  bool previewed = false;
  KFileFailure failure;
  EXPECT_FALSE(KPublishCommands::TestMovie(
      temporary, {}, Movie(), [&](const KTestMoviePaths&) { previewed = true; }, &failure));
  EXPECT_FALSE(previewed);
  EXPECT_EQ(failure.path, (temporary / "createflash.js").string()) << failure.Text();
  EXPECT_EQ(FilesBelow(temporary), std::set<std::string>{});
}

// The player's folder is part of what a failed publish leaves as it was: a
// folder made for it goes again, a copy it replaced comes back, and a file
// where the folder belongs is refused with the reason and kept. A cancel
// while the files are written writes none of them either.
TEST_F(KPublishCommandsTest, AFailedPublishLeavesThePlayersFolderAsItWas) {
  std::filesystem::create_directory(dir_ / "scene.swf");  // a folder where the movie goes
  EXPECT_FALSE(KPublishCommands::Publish(dir_ / "scene", {}, Movie(), player_).movieWritten);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ruffle"));
  EXPECT_TRUE(FilesBelow(dir_).empty());
  std::filesystem::remove(dir_ / "scene.swf");

  RecordingProgress cancelling(0.97);
  {
    KProgress::Scope scope(&cancelling);
    EXPECT_FALSE(KPublishCommands::Publish(dir_ / "scene", {}, Movie(), player_).movieWritten);
  }
  EXPECT_GT(cancelling.shares.back(), 0.97);
  EXPECT_TRUE(FilesBelow(dir_).empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ruffle"));

  ASSERT_TRUE(KPublishCommands::Publish(dir_ / "scene", {}, Movie(), player_).movieWritten);
  WritePlayerFile("1.wasm", std::string(5000, 'n'));  // a newer player
  std::filesystem::remove(dir_ / "scene.html");
  std::filesystem::create_directories(dir_ / "scene.html" / "inside");  // a page that cannot go
  const KPublishResult failed = KPublishCommands::Publish(dir_ / "scene", {}, Movie(), player_);
  EXPECT_FALSE(failed.movieWritten);
  EXPECT_EQ(failed.playerFilesCopied, 1);
  EXPECT_EQ(ReadFileText(dir_ / "ruffle" / "1.wasm"), std::string(3000, 'w'));
  std::filesystem::remove_all(dir_ / "scene.html");

  std::filesystem::remove_all(dir_ / "ruffle");
  { std::ofstream(dir_ / "ruffle") << "a file of the user's"; }
  const KPublishBytes other = [](std::vector<std::uint8_t>& bytes, KFileProblem&) {
    bytes.assign(16, 'y');
    return true;
  };
  const KPublishResult refused = KPublishCommands::Publish(dir_ / "scene", {}, other, player_);
  EXPECT_FALSE(refused.movieWritten);
  EXPECT_EQ(refused.failure.Text(),
            "The folder cannot be made: " + std::make_error_code(std::errc::file_exists).message() +
                ".\n" + (dir_ / "ruffle").string());
  EXPECT_EQ(ReadFileText(dir_ / "ruffle"), "a file of the user's");
  EXPECT_EQ(ReadFileBytes(dir_ / "scene.swf"), MovieBytes);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "scene.html"));
}

// A publish cancelled while its movie is made writes nothing; one left to
// run tells its progress to the end.
TEST_F(KPublishCommandsTest, ACancelledPublishWritesNothing) {
  RecordingProgress progress;
  {
    KProgress::Scope scope(&progress);
    EXPECT_TRUE(KPublishCommands::Publish(dir_ / "scene", {}, Movie(), player_).movieWritten);
  }
  EXPECT_TRUE(progress.Rising());
  EXPECT_DOUBLE_EQ(progress.shares.back(), 1.0);
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);

  RecordingProgress cancelling(0.5);
  KProgress::Scope scope(&cancelling);
  const KPublishBytes slow = [](std::vector<std::uint8_t>& bytes, KFileProblem&) {
    KProgress::Step(0.7);
    bytes = MovieBytes;
    return true;
  };
  const KPublishResult result = KPublishCommands::Publish(dir_ / "scene", {}, slow, player_);
  EXPECT_FALSE(result.movieWritten);
  EXPECT_TRUE(FilesBelow(dir_).empty());
}

// Test movie tells its progress as a publish does; cancelled while the
// movie is made or at the files' commit, it writes nothing, opens no
// preview and names no failure.
TEST_F(KPublishCommandsTest, ACancelledTestMovieWritesNothingAndShowsNoPreview) {
  {
    RecordingProgress progress;
    KProgress::Scope scope(&progress);
    bool previewed = false;
    EXPECT_TRUE(KPublishCommands::TestMovie(dir_, {}, Movie(),
                                            [&](const KTestMoviePaths&) { previewed = true; }));
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(progress.Rising());
    EXPECT_DOUBLE_EQ(progress.shares.back(), 1.0);
    EXPECT_EQ(progress.commits, 1);
  }
  const KPublishBytes slow = [](std::vector<std::uint8_t>& bytes, KFileProblem&) {
    if (!KProgress::Step(0.5)) return false;
    bytes = MovieBytes;
    return true;
  };
  for (const bool atCommit : {false, true}) {
    SCOPED_TRACE(atCommit ? "at the commit" : "while the movie is made");
    RecordingProgress cancelling(atCommit ? 2.0 : 0.3);
    if (atCommit) cancelling.atCommit = [] { return false; };
    KProgress::Scope scope(&cancelling);
    bool previewed = false;
    KFileFailure failure;
    EXPECT_FALSE(KPublishCommands::TestMovie(
        dir_, {}, slow, [&](const KTestMoviePaths&) { previewed = true; }, &failure));
    EXPECT_FALSE(previewed);
    EXPECT_FALSE(failure.IsSet()) << failure.Text();
    EXPECT_TRUE(FilesBelow(dir_).empty());
  }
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
