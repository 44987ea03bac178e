#include "publish/kfilewriter.h"

#include <gtest/gtest.h>

#include "publishtestsupport.h"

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
  std::string error;
  // A missing folder.
  EXPECT_FALSE(KFileWriter::Write(dir_ / "missing" / "a.swf", std::string_view("x"), &error));
  EXPECT_NE(error.find("missing/a.swf"), std::string::npos);
  // A folder where the file would go: the rename fails after the write.
  std::filesystem::create_directories(dir_ / "movie.swf");
  { std::ofstream(dir_ / "movie.swf" / "inside") << "kept"; }
  error.clear();
  EXPECT_FALSE(KFileWriter::Write(dir_ / "movie.swf", std::string_view("x"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(FilesBelow(dir_), std::set<std::string>{"movie.swf/inside"});
  EXPECT_EQ(ReadFileText(dir_ / "movie.swf" / "inside"), "kept");
  EXPECT_FALSE(KFileWriter::Write(dir_ / "", std::string_view("x"), &error));
}

}  // namespace
