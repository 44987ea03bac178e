#include "publish/kfilewriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "publishtestsupport.h"
#include "support/recordingprogress.h"

namespace {

class KFileWriterTest : public PublishFolderTest {};

TEST_F(KFileWriterTest, ReplacesAFileWhole) {
  const auto path = dir_ / "page.html";
  { std::ofstream(path) << "an older and longer text"; }
  ASSERT_TRUE(KFileWriter::Write(path, std::string_view("new\r\n")));
  EXPECT_EQ(ReadFileText(path), "new\r\n");
  ASSERT_TRUE(KFileWriter::Write(path, std::string_view()));
  EXPECT_EQ(ReadFileText(path), "");
  EXPECT_EQ(FilesBelow(dir_), std::set<std::string>{"page.html"});
}

TEST_F(KFileWriterTest, AFailureLeavesWhatWasThereAndNoPartOfTheNewFile) {
  KFileFailure failure;
  // A missing folder: the file, and the system's reason.
  EXPECT_FALSE(KFileWriter::Write(dir_ / "missing" / "a.swf", std::string_view("x"), &failure));
  EXPECT_EQ(failure.path, (dir_ / "missing" / "a.swf").string());
  EXPECT_EQ(failure.problem.Text(),
            "The file cannot be written: " + std::string(std::strerror(ENOENT)) + ".");
  // A folder where the file would go: the rename fails after the write.
  std::filesystem::create_directories(dir_ / "movie.swf");
  { std::ofstream(dir_ / "movie.swf" / "inside") << "kept"; }
  failure = {};
  EXPECT_FALSE(KFileWriter::Write(dir_ / "movie.swf", std::string_view("x"), &failure));
  EXPECT_EQ(failure.problem.GetKind(), KFileProblem::Kind::CannotWrite);
  EXPECT_EQ(FilesBelow(dir_), std::set<std::string>{"movie.swf/inside"});
  EXPECT_EQ(ReadFileText(dir_ / "movie.swf" / "inside"), "kept");
  EXPECT_FALSE(KFileWriter::Write(dir_ / "", std::string_view("x"), &failure));
}

// Files written together: a part that copies a file that cannot be read
// writes nothing; a part that cannot replace its target puts back the
// targets replaced before it, an old file as it was, a new one gone.
TEST_F(KFileWriterTest, FilesWrittenTogetherAreAllNewOrAllAsTheyWere) {
  { std::ofstream(dir_ / "source.js") << "copied"; }
  { std::ofstream(dir_ / "old.swf") << "old"; }
  const std::string_view text = "new";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  std::vector<KFileWriter::Part> parts = {{dir_ / "old.swf", bytes, {}},
                                          {dir_ / "copy.js", {}, dir_ / "source.js"},
                                          {dir_ / "page.html", bytes, {}}};
  ASSERT_TRUE(KFileWriter::WriteTogether(parts));
  EXPECT_EQ(ReadFileText(dir_ / "old.swf"), "new");
  EXPECT_EQ(ReadFileText(dir_ / "copy.js"), "copied");
  const std::set<std::string> written = FilesBelow(dir_);

  KFileFailure failure;
  parts[1].copyOf = dir_ / "gone.js";
  EXPECT_FALSE(KFileWriter::WriteTogether(parts, &failure));
  EXPECT_EQ(failure.path, (dir_ / "gone.js").string());
  EXPECT_EQ(failure.problem.Text(), "The file cannot be opened: No such file or directory.");
  EXPECT_EQ(FilesBelow(dir_), written);

  std::filesystem::remove(dir_ / "copy.js");
  { std::ofstream(dir_ / "old.swf") << "old"; }
  std::filesystem::remove(dir_ / "page.html");
  std::filesystem::create_directories(dir_ / "page.html" / "inside");
  parts[1].copyOf = dir_ / "source.js";
  failure = {};
  EXPECT_FALSE(KFileWriter::WriteTogether(parts, &failure));
  EXPECT_EQ(failure.path, (dir_ / "page.html").string());
  EXPECT_EQ(failure.problem.GetKind(), KFileProblem::Kind::CannotWrite);
  EXPECT_EQ(ReadFileText(dir_ / "old.swf"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "copy.js"));
  EXPECT_EQ(FilesBelow(dir_), (std::set<std::string>{"old.swf", "source.js"}));
}

// The files' commit comes with every part written whole beside its target
// and no target replaced yet: a cancel there leaves the targets and the
// folder as they were, with no failure; a commit let through replaces them.
TEST_F(KFileWriterTest, FilesWrittenTogetherCommitOnceAllAreReady) {
  { std::ofstream(dir_ / "old.swf") << "old"; }
  const std::string_view text = "new";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  const std::vector<KFileWriter::Part> parts = {{dir_ / "old.swf", bytes, {}},
                                                {dir_ / "page.html", bytes, {}}};
  for (const bool goOn : {false, true}) {
    SCOPED_TRACE(goOn);
    RecordingProgress progress;
    progress.atCommit = [&] {
      EXPECT_DOUBLE_EQ(progress.shares.back(), 1.0);
      EXPECT_EQ(ReadFileText(dir_ / "old.swf"), "old");
      EXPECT_FALSE(std::filesystem::exists(dir_ / "page.html"));
      EXPECT_EQ(FilesBelow(dir_).size(), 3u) << "the two parts beside the old file";
      return goOn;
    };
    KProgress::Scope scope(&progress);
    KFileFailure failure;
    EXPECT_EQ(KFileWriter::WriteTogether(parts, &failure), goOn);
    EXPECT_EQ(progress.commits, 1);
    EXPECT_FALSE(failure.IsSet());
    if (goOn) {
      EXPECT_EQ(ReadFileText(dir_ / "old.swf"), "new");
      EXPECT_EQ(FilesBelow(dir_), (std::set<std::string>{"old.swf", "page.html"}));
    } else {
      EXPECT_EQ(ReadFileText(dir_ / "old.swf"), "old");
      EXPECT_EQ(FilesBelow(dir_), std::set<std::string>{"old.swf"});
    }
  }
}

// A published file reached by a link, or kept private, stays so; one the
// user may not write is refused with the reason.
TEST_F(KFileWriterTest, AReplacedFileKeepsItsLinkAndPermissions) {
  std::filesystem::create_directories(dir_ / "site");
  { std::ofstream(dir_ / "site" / "movie.swf") << "old"; }
  std::filesystem::permissions(
      dir_ / "site" / "movie.swf",
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink("site/movie.swf", dir_ / "movie.swf");
  ASSERT_TRUE(KFileWriter::Write(dir_ / "movie.swf", std::string_view("new")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "movie.swf"));
  EXPECT_EQ(ReadFileText(dir_ / "site" / "movie.swf"), "new");
  EXPECT_EQ(std::filesystem::status(dir_ / "site" / "movie.swf").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  std::filesystem::permissions(dir_ / "site" / "movie.swf", std::filesystem::perms::owner_read);
  KFileFailure failure;
  EXPECT_FALSE(KFileWriter::Write(dir_ / "movie.swf", std::string_view("newer"), &failure));
  EXPECT_EQ(failure.Text(),
            "The file cannot be written: the file is read-only; it is not replaced.\n" +
                (dir_ / "movie.swf").string());
  EXPECT_EQ(ReadFileText(dir_ / "site" / "movie.swf"), "new");
  EXPECT_EQ(FilesBelow(dir_ / "site"), std::set<std::string>{"movie.swf"});
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "movie.swf"));
}

}  // namespace
