/*
 * Runs the regular file readers against real files in a temporary folder and checks both the
 * result and what a refused call leaves behind. The fixture makes the folder before a test and
 * removes it afterwards, and Write fills it with files of exact bytes. The tests then read those
 * files whole into a string or a KFileBytes, read a head into a plain array, or open a
 * KRegularFile directly. Output variables start with marker values, so an untouched output can be
 * told from a cleared one.
 */
#include "core/kregularfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("ombrisk_regularfile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = (folder_ / name).string();
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(RegularFileTest, ReadsAWholeFileAndItsHead) {
  // The explicit length 5 keeps the zero byte and what follows; built from the literal alone the
  // string would end after "ab".
  const std::string path = Write("model.bin", std::string("ab\0cd", 5));
  std::string bytes = "old";
  ASSERT_TRUE(ReadRegularFile(path, bytes, "memory"));
  EXPECT_EQ(bytes, std::string("ab\0cd", 5));

  char head[8] = {};
  std::size_t count = 0;
  std::int64_t size = -1;
  // With room for 3 of the 5 bytes, count tells what was copied and size the length of the whole
  // file.
  ASSERT_TRUE(ReadRegularFileHead(path, head, 3, count, &size));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(size, 5);
  ASSERT_TRUE(ReadRegularFileHead(path, head, 8, count));
  EXPECT_EQ(count, 5u) << "a short file gives what it holds";

  EXPECT_FALSE(ReadRegularFile(path, bytes, "memory", 4)) << "larger than allowed";
  EXPECT_EQ(bytes, std::string("ab\0cd", 5)) << "kept on failure";

  // The same into file bytes.
  KFileBytes buffer;
  ASSERT_TRUE(ReadRegularFile(path, buffer, "memory"));
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string("ab\0cd", 5));
  // The same pointer after the refused read shows that the old block was neither freed nor
  // replaced.
  const char* kept = buffer.data();
  EXPECT_FALSE(ReadRegularFile(path, buffer, "memory", 4));
  EXPECT_EQ(buffer.data(), kept);
  EXPECT_EQ(buffer.size(), 5u);
  ASSERT_TRUE(ReadRegularFile(Write("empty.bin", ""), buffer, "memory"));
  EXPECT_EQ(buffer.size(), 0u);
}

// A file larger than a few large pages reads whole; moved bytes keep it, the
// moved from are empty.
TEST_F(RegularFileTest, ReadsALargeFileWhole) {
  std::string large(9u << 20, '\0');
  // The first term repeats every 256 bytes, so i / 4096 is added to make neighbouring pages
  // differ: byte 0 is 0, byte 4096 is 28673 cut to 1. A page read to the wrong place nearby would
  // show.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  const std::string path = Write("large.bin", large);
  KFileBytes bytes;
  ASSERT_TRUE(ReadRegularFile(path, bytes, "memory"));
  ASSERT_EQ(bytes.size(), large.size());
  EXPECT_EQ(std::string(bytes.data(), bytes.size()), large);
  KFileBytes moved = std::move(bytes);
  EXPECT_EQ(bytes.data(), nullptr);
  EXPECT_EQ(bytes.size(), 0u);
  EXPECT_EQ(std::string(moved.data(), moved.size()), large);
  // The target still holds 9 MiB here, so its size must shrink to 3.
  ASSERT_TRUE(ReadRegularFile(Write("small.bin", "xyz"), moved, "memory"));
  EXPECT_EQ(std::string(moved.data(), moved.size()), "xyz");
}

// What is no regular file is refused without a read: a folder, a pipe that
// nobody writes (which would block a plain open), a device, a missing name.
TEST_F(RegularFileTest, RefusesWhatIsNoRegularFile) {
  const std::string pipe = (folder_ / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path :
       {folder_.string(), pipe, std::string("/dev/zero"), (folder_ / "missing").string()}) {
    std::string bytes = "kept";
    char head[4];
    // Starts at 7 so that the 0 checked below must come from the refused call.
    std::size_t count = 7;
    EXPECT_FALSE(ReadRegularFile(path, bytes, "memory")) << path;
    EXPECT_EQ(bytes, "kept");
    KFileBytes buffer;
    EXPECT_FALSE(ReadRegularFile(path, buffer, "memory")) << path;
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_FALSE(ReadRegularFileHead(path, head, sizeof head, count)) << path;
    EXPECT_EQ(count, 0u);
  }
}

// A link to a regular file is read through unless links are refused, as a
// file of the program's own is read.
TEST_F(RegularFileTest, ALinkIsFollowedUnlessLinksAreRefused) {
  const std::string path = Write("notes.txt", "the user's");
  const std::string link = (folder_ / "link").string();
  // The target is relative, so it is resolved from the folder the link lies in, not from the
  // working directory.
  std::filesystem::create_symlink("notes.txt", link);
  EXPECT_TRUE(KRegularFile(link).IsOpen());
  EXPECT_FALSE(KRegularFile(link, KRegularFile::Links::Refused).IsOpen());
  KRegularFile file(path, KRegularFile::Links::Refused);
  ASSERT_TRUE(file.IsOpen());
  char bytes[16];
  std::size_t count = 0;
  ASSERT_TRUE(file.Read(bytes, sizeof bytes, count));
  EXPECT_EQ(std::string(bytes, count), "the user's");
}

}  // namespace
