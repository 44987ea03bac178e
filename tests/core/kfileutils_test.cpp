/*
 * Checks path splitting on plain strings, and file length and version lookup on real files. The
 * path cases touch no disk; each file test works in a folder of its own under the temp directory,
 * filled through one helper and deleted afterwards. Version lookup is judged against the running
 * test executable, reached through /proc, so that test needs Linux.
 */
#include "core/kfileutils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <system_error>

#include "core/kversion.h"

namespace {

namespace fs = std::filesystem;

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kfileutils_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run with the same process id and test name could have left its folder behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a failed cleanup does not fail the test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Make(const std::string& name, const std::string& contents) {
    // The temporary stream closes at the end of this statement, so the contents are written out
    // before the caller gets the path.
    std::ofstream(dir_ / name, std::ios::binary) << contents;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

// A backslash wins over a later slash: "C:\\a/b.3ds" splits after "C:\\" and leaves "a/b.3ds" as
// the name.
TEST(PathTest, SplitsAtTheLastSeparator) {
  const struct {
    const char* path;
    const char* name;
    const char* directory;
    // Cut at the last dot of the whole path, folders included, so "C:\\my.dir\\file" becomes
    // "C:\\my"; a path ending in a separator gives an empty string.
    const char* withoutExtension;
  } cases[] = {
      {"C:\\a\\b.3ds", "b.3ds", "C:\\a\\", "C:\\a\\b"},
      {"models/b.3ds", "b.3ds", "models/", "models/b"},
      {"C:\\a/b.3ds", "a/b.3ds", "C:\\", "C:\\a/b"},
      {"b.3ds", "b.3ds", "", "b"},
      {"C:\\my.dir\\file", "file", "C:\\my.dir\\", "C:\\my"},
      {"C:\\a\\b", "b", "C:\\a\\", "C:\\a\\b"},
      {"C:\\a\\", "", "C:\\a\\", ""},
      {"/u/", "", "/u/", ""},
      {"/u/scene.tar.omb", "scene.tar.omb", "/u/", "/u/scene.tar"},
      {".hidden", ".hidden", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFileNameFromPath(c.path), c.name);
    EXPECT_EQ(GetDirectoryFromPath(c.path), c.directory);
    EXPECT_EQ(RemoveFileExtension(c.path), c.withoutExtension);
  }
}

TEST_F(FileUtilsTest, LengthOfFilesAndOfWhatIsNoFile) {
  EXPECT_EQ(GetFileLength(Make("seven.bin", std::string("ab\0cd\r\n", 7))), 7);
  EXPECT_EQ(GetFileLength(Make("empty.bin", "")), 0);
  EXPECT_EQ(GetFileLength((dir_ / "missing.bin").string()), 0);
  EXPECT_EQ(GetFileLength(dir_.string()), 0);
  EXPECT_EQ(GetFileLength(""), 0);
}

// A length that does not fit an int saturates instead of wrapping (4 GiB + 5
// would wrap to 5).
TEST_F(FileUtilsTest, LengthAbove2GiBSaturates) {
  const struct {
    std::uintmax_t size;
    int expected;
  } cases[] = {
      {INT32_MAX, INT32_MAX},
      {std::uintmax_t{1} << 31, INT32_MAX},
      {(std::uintmax_t{1} << 32) + 5, INT32_MAX},
  };
  const std::string path = Make("sparse.bin", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::error_code error;
    // Growing the file normally leaves a hole, so sizes past 4 GiB take almost no disk space;
    // where the file system refuses, the test is skipped.
    fs::resize_file(path, c.size, error);
    if (error) {
      GTEST_SKIP() << "no sparse file of " << c.size << " bytes here: " << error.message();
    }
    EXPECT_EQ(GetFileLength(path), c.expected);
  }
}

TEST_F(FileUtilsTest, OnlyTheProgramItselfHasAVersion) {
  const std::string version = GetFileVersionString("/proc/self/exe");
  EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+")))
      << version;
  EXPECT_EQ(version, OMBRISK_VERSION_STRING);

  // The executable under another name is still the program.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(GetFileVersionString(self.string()), version);
  fs::create_symlink(self, dir_ / "link");
  EXPECT_EQ(GetFileVersionString((dir_ / "link").string()), version);
  EXPECT_EQ(GetFileVersionString((self.parent_path() / "." / self.filename()).string()), version);

  // A copy of it is another file, and so is anything else.
  fs::copy_file(self, dir_ / "copy");
  // The bytes are the same, so it is the file's identity that decides, not its contents.
  EXPECT_EQ(GetFileVersionString((dir_ / "copy").string()), "");
  EXPECT_EQ(GetFileVersionString(Make("plain.txt", "text")), "");
  EXPECT_EQ(GetFileVersionString((dir_ / "missing").string()), "");
  EXPECT_EQ(GetFileVersionString(dir_.string()), "");
  EXPECT_EQ(GetFileVersionString(""), "");
}

}  // namespace
