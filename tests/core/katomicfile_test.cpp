// The atomic file keeps what the user's file was: links, permissions, a
// file the user may not write; temporary names fit the folder's limit and
// a killed save's temporary file goes with the next save.

#include "core/katomicfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/logcapture.h"

namespace {

namespace fs = std::filesystem;

class KAtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("katomicfile_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static bool Save(const fs::path& path, const std::string& text) {
    KAtomicFile file(path.string());
    return file.IsOpen() && file.Write(text.data(), text.size()) && file.Commit();
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.insert(entry.path().filename().string());
    return names;
  }
  static unsigned Mode(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
  }
  static bool Logged(const LogCapture& log, const std::string& text) {
    for (const std::string& line : log.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  fs::path dir_;
};

TEST_F(KAtomicFileTest, ALinkIsFollowedAndStaysALink) {
  fs::create_directories(dir_ / "real");
  Put(dir_ / "real" / "doc.omb", "old");
  // A relative link to a relative link.
  fs::create_symlink("real/doc.omb", dir_ / "inner.omb");
  fs::create_symlink("inner.omb", dir_ / "doc.omb");
  ASSERT_TRUE(Save(dir_ / "doc.omb", "new"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "doc.omb"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "inner.omb"));
  EXPECT_EQ(Read(dir_ / "real" / "doc.omb"), "new");
  EXPECT_EQ(Names(), (std::set<std::string>{"doc.omb", "inner.omb", "real"}));
  EXPECT_EQ(fs::directory_iterator(dir_ / "real")->path().filename(), "doc.omb");

  // A link to a file not there yet makes the file it names.
  fs::create_symlink("real/fresh.omb", dir_ / "fresh.omb");
  ASSERT_TRUE(Save(dir_ / "fresh.omb", "made"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "fresh.omb"));
  EXPECT_EQ(Read(dir_ / "real" / "fresh.omb"), "made");

  // A loop of links is refused with its reason.
  fs::create_symlink("b.omb", dir_ / "a.omb");
  fs::create_symlink("a.omb", dir_ / "b.omb");
  LogCapture log;
  KAtomicFile loop((dir_ / "a.omb").string());
  EXPECT_FALSE(loop.IsOpen());
  EXPECT_NE(loop.Error().find("symbolic links"), std::string::npos) << loop.Error();
  EXPECT_TRUE(Logged(log, "KAtomicFile::Open following the link"));
}

// A file of the program's own written with its links replaced: a link in
// its place, to a file, to nothing or to itself, becomes the file, and what
// it pointed to stays as it was; a folder is still refused.
TEST_F(KAtomicFileTest, ALinkIsReplacedWhereTheNameItselfIsWritten) {
  Put(dir_ / "other.txt", "the user's");
  ::chmod((dir_ / "other.txt").c_str(), 0600);
  fs::create_symlink("other.txt", dir_ / "to a file");
  fs::create_symlink("missing.txt", dir_ / "to nothing");
  fs::create_symlink("to itself", dir_ / "to itself");
  const mode_t mask = ::umask(022);
  for (const char* name : {"to a file", "to nothing", "to itself"}) {
    SCOPED_TRACE(name);
    KAtomicFile file((dir_ / name).string(), KAtomicFile::Links::Replaced);
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(file.Target(), (dir_ / name).string());
    EXPECT_FALSE(fs::is_symlink(dir_ / name));
    EXPECT_EQ(Read(dir_ / name), "new");
    EXPECT_EQ(Mode(dir_ / name), 0644u);
  }
  ::umask(mask);
  EXPECT_EQ(Read(dir_ / "other.txt"), "the user's");
  EXPECT_EQ(Names(), (std::set<std::string>{"other.txt", "to a file", "to nothing", "to itself"}));

  fs::create_directories(dir_ / "folder");
  KAtomicFile folder((dir_ / "folder").string(), KAtomicFile::Links::Replaced);
  EXPECT_FALSE(folder.IsOpen());
  EXPECT_NE(folder.Error().find("not a regular file"), std::string::npos);
}

TEST_F(KAtomicFileTest, PermissionsAreKeptAndAReadOnlyFileIsRefused) {
  for (const unsigned mode : {0600u, 0640u, 0755u, 0604u}) {
    SCOPED_TRACE(mode);
    const fs::path path = dir_ / ("doc" + std::to_string(mode) + ".omb");
    Put(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(Save(path, "new"));
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Mode(path), mode);
  }
  // A new file has the permissions of any new file.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(Save(dir_ / "new.omb", "x"));
  ::umask(mask);
  EXPECT_EQ(Mode(dir_ / "new.omb"), 0644u);

  // No write permission: refused before anything is written, also for the
  // superuser, with the reason in the error and the log.
  for (const unsigned mode : {0444u, 0400u, 0555u}) {
    SCOPED_TRACE(mode);
    const fs::path path = dir_ / "locked.omb";
    Put(path, "kept");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    LogCapture log;
    KAtomicFile file(path.string());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write("new", 3));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), path.string() + ": the file is read-only; it is not replaced");
    EXPECT_TRUE(Logged(log, "KAtomicFile::Refuse '" + path.string() +
                                "': the file is read-only; it is not replaced"));
    EXPECT_EQ(Read(path), "kept");
    EXPECT_EQ(Mode(path), mode);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    fs::remove(path);
  }
  // A folder is no file to replace.
  fs::create_directories(dir_ / "folder.omb");
  KAtomicFile folder((dir_ / "folder.omb").string());
  EXPECT_FALSE(folder.IsOpen());
  EXPECT_NE(folder.Error().find("not a regular file"), std::string::npos);
}

TEST_F(KAtomicFileTest, TemporaryNamesFitTheNameLimit) {
  const long limit = ::pathconf(dir_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(limit, 16);
  for (const std::size_t length : {std::size_t{8}, std::size_t(limit - 8), std::size_t(limit - 7),
                                   std::size_t(limit - 1), std::size_t(limit)}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".omb";
    KAtomicFile file((dir_ / name).string());
    ASSERT_TRUE(file.IsOpen()) << file.Error();
    EXPECT_LE(fs::path(file.TemporaryName()).filename().string().size(), std::size_t(limit));
    ASSERT_TRUE(file.Write("long", 4));
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(Read(dir_ / name), "long");
    fs::remove(dir_ / name);
  }
  EXPECT_TRUE(Names().empty());

  // Short names keep their stem; long ones that share their start get
  // stems of their own, never cut inside a character.
  EXPECT_EQ(KAtomicFile::TemporaryStem("doc.omb", 255), "doc.omb");
  // 255 - 17 bytes are kept, which would end inside the third letter.
  const std::string start(233, 'a');
  const std::string one =
      KAtomicFile::TemporaryStem(start + "\xc3\xa9\xc3\xa9\xc3\xa9one, and more.omb", 255);
  const std::string two =
      KAtomicFile::TemporaryStem(start + "\xc3\xa9\xc3\xa9\xc3\xa9two, and more.omb", 255);
  EXPECT_NE(one, two);
  EXPECT_LE(one.size() + 8, 255u);
  EXPECT_EQ(one.substr(0, 233), start);
  EXPECT_EQ(one.size(), 237u + 9u);
  EXPECT_EQ(one.substr(one.size() - 9, 1), "~");
  EXPECT_NE(static_cast<unsigned char>(one[one.size() - 10]), 0xc3) << "cut inside a character";
}

TEST_F(KAtomicFileTest, TheNextSaveRemovesATemporaryFileNobodyHolds) {
  const fs::path path = dir_ / "doc.omb";
  Put(path, "old");
  // What killed saves left, what another save still writes, and files that
  // only look alike.
  Put(dir_ / "doc.omb.~a1B2c3", "stale");
  Put(dir_ / "doc.omb.~zzzzzz", "stale");
  Put(dir_ / "doc.omb.~held00", "being written");
  Put(dir_ / "doc.omb.backup", "the user's");
  Put(dir_ / "doc.omb.~abc", "the user's");
  Put(dir_ / "other.omb.~a1B2c3", "another document's");
  const int held = ::open((dir_ / "doc.omb.~held00").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  LogCapture log;
  {
    KAtomicFile file(path.string());
    ASSERT_TRUE(file.IsOpen());
    // While it writes, another writer of the same file leaves its
    // temporary file alone.
    KAtomicFile second(path.string());
    ASSERT_TRUE(second.IsOpen());
    EXPECT_TRUE(fs::exists(file.TemporaryName()));
    ASSERT_TRUE(second.Write("second", 6) && second.Commit());
    ASSERT_TRUE(file.Write("new", 3) && file.Commit());
  }
  ::close(held);
  EXPECT_EQ(Read(path), "new");
  EXPECT_EQ(Names(), (std::set<std::string>{"doc.omb", "doc.omb.~held00", "doc.omb.backup",
                                            "doc.omb.~abc", "other.omb.~a1B2c3"}));
  EXPECT_TRUE(Logged(log, "removed the temporary file '" + (dir_ / "doc.omb.~a1B2c3").string()));
}

TEST_F(KAtomicFileTest, EveryFailureLogsItsReason) {
  LogCapture log;
  KAtomicFile missing((dir_ / "missing" / "doc.omb").string());
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.Error(),
            (dir_ / "missing" / "doc.omb").string() + ": No such file or directory");
  EXPECT_TRUE(Logged(log, "KAtomicFile::Open making the temporary file '" +
                              (dir_ / "missing" / "doc.omb").string() +
                              "': No such file or directory"));

  // The rename fails: a folder took the file's place after the writer
  // began. The temporary file goes.
  log.Clear();
  const fs::path path = dir_ / "doc.omb";
  KAtomicFile file(path.string());
  ASSERT_TRUE(file.IsOpen());
  fs::create_directories(path / "inside");
  ASSERT_TRUE(file.Write("x", 1));
  EXPECT_FALSE(file.Commit());
  EXPECT_FALSE(file.Error().empty());
  EXPECT_TRUE(Logged(log, "KAtomicFile::Commit replacing the file '" + path.string() + "'"));
  EXPECT_EQ(Names(), std::set<std::string>{"doc.omb"});
}

}  // namespace
