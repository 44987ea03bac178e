#include "publish/kpublishcommands.h"

#include <gtest/gtest.h>

#include "publishtestsupport.h"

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

TEST_F(KPublishCommandsTest, AFailedMovieLeavesThePage) {
  const KPublishResult result = KPublishCommands::Publish(dir_ / "scene", {}, Movie(false));
  EXPECT_TRUE(result.named);
  EXPECT_TRUE(result.pageWritten);
  EXPECT_FALSE(result.movieWritten);
  EXPECT_EQ(FilesBelow(dir_), (std::set<std::string>{"createflash.js", "scene.html"}));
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
