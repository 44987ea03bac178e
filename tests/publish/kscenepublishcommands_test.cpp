#include "publish/kscenepublishcommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "publishtestsupport.h"
#include "scenetestsupport.h"

namespace {

// A scene with one object of every listed kind, two instances whose names
// clash with each other's sections, one of them hidden and one with an id
// above 20 bits.
struct ListedScene : PublishScene {
  ListedScene() {
    KSceneParameters p = scene.GetParameters();
    p.Width = 640, p.Height = 300, p.OffsetX = 10, p.OffsetY = 20, p.FramesPerSecond = 30;
    p.BackgroundColor = KColor(1, 0, 0);
    scene.SetParameters(p);
    AddMaterial(0xC00001)->Parameters.Name = "Floor";
    AddTexture(0x800001, {0x89, 'P', 'N', 'G'})->Parameters.Name = "wood";
    AddResource(0x200001, CreatorTypeBox, 0xC00001);
    KGeometryInstance* hidden = AddInstance(0x000001, 0x200001);
    hidden->Parameters.Name = "Box 1";
    hidden->Parameters.Visible = false;
    AddInstance(0x100002, 0x200001)->Parameters.Name = "Floor";
    AddGroup(0xA00001)->Parameters.Name = "Crate";
    AddCamera(0x600001, 0)->Parameters.Name = "Cam";
    AddLight(0x400001, 0)->Parameters.Name = "Sun";
  }
};

// The bytes another publisher makes of the same scene.
std::vector<std::uint8_t> Expected(const KScene& scene, bool asMovie) {
  KScenePublisher publisher;
  std::vector<std::uint8_t> bytes;
  const KSceneHeaderValues header = KSceneHeaderValues::Of(scene.GetParameters());
  const bool ok = asMovie ? publisher.MakeMovie(scene, CameraView(), header, bytes)
                          : publisher.MakeSceneData(scene, CameraView(), header, bytes);
  EXPECT_TRUE(ok) << publisher.GetProblem().Text();
  return bytes;
}

// The constants of an ids class, in the order written.
std::vector<std::string> Constants(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find("public static const") != std::string::npos) lines.push_back(line);
  return lines;
}

// Template bytes that are no movie.
const std::vector<std::uint8_t> NoMovie = {'F', 'W', 'S', 1};

class KScenePublishCommandsTest : public PublishFolderTest {
 protected:
  ListedScene s_;
};

TEST_F(KScenePublishCommandsTest, TheSceneSettingsMakeThePageValues) {
  KSceneParameters p;
  p.Width = 380, p.Height = 190, p.OffsetX = 20, p.OffsetY = 10;
  p.BackgroundColor = KColor(0x336699);
  p.EnableResizing = true;
  const KPageValues values = KScenePublishCommands::PageValues(p);
  EXPECT_EQ(values.width, 400);
  EXPECT_EQ(values.height, 200);
  EXPECT_EQ(values.background, 0x336699);
  EXPECT_TRUE(values.enableResizing);
}

TEST_F(KScenePublishCommandsTest, PublishWritesThePageAndTheScenesMovie) {
  KScenePublishCommands commands(s_.scene);
  const KPublishResult result = commands.Publish(dir_ / "scene.old", CameraView(), player_);
  ASSERT_TRUE(result.named);
  EXPECT_TRUE(result.movieWritten) << result.failure.Text();
  std::set<std::string> files = PlayerCopies();
  files.insert({"createflash.js", "scene.html", "scene.swf"});
  EXPECT_EQ(FilesBelow(dir_), files);
  EXPECT_EQ(ReadFileBytes(dir_ / "scene.swf"), Expected(s_.scene, true));
  const std::string page = ReadFileText(dir_ / "scene.html");
  EXPECT_NE(page.find("width=\"650\" height=\"320\""), std::string::npos);
  EXPECT_NE(page.find("background-color: #FF0000;"), std::string::npos);

  // Published again, by this object and by a new one, the movie is the same.
  std::filesystem::create_directory(dir_ / "again");
  ASSERT_TRUE(commands.Publish(dir_ / "again" / "scene", CameraView(), player_).movieWritten);
  std::filesystem::create_directory(dir_ / "fresh");
  ASSERT_TRUE(KScenePublishCommands(s_.scene)
                  .Publish(dir_ / "fresh" / "scene", CameraView(), player_)
                  .movieWritten);
  EXPECT_EQ(ReadFileBytes(dir_ / "again" / "scene.swf"), ReadFileBytes(dir_ / "scene.swf"));
  EXPECT_EQ(ReadFileBytes(dir_ / "fresh" / "scene.swf"), ReadFileBytes(dir_ / "scene.swf"));
}

TEST_F(KScenePublishCommandsTest, TestMovieShowsTheScenesMovieAndRemovesItsFiles) {
  KScenePublishCommands commands(s_.scene);
  std::vector<std::uint8_t> shown;
  std::set<std::string> during;
  ASSERT_TRUE(commands.TestMovie(dir_, CameraView(), [&](const KTestMoviePaths& paths) {
    shown = ReadFileBytes(paths.movie);
    during = FilesBelow(dir_);
  }));
  EXPECT_EQ(shown, Expected(s_.scene, true));
  EXPECT_EQ(during, (std::set<std::string>{"createflash.js", "empty.html", "ombrisk3d.html",
                                           "ombrisk3d.swf"}));
  EXPECT_EQ(FilesBelow(dir_), std::set<std::string>{});
}

TEST_F(KScenePublishCommandsTest, TheExportListsEveryObjectAndCarriesTheSceneData) {
  KScenePublishCommands commands(s_.scene);
  KAS3Identifiers identifiers;
  const KExportResult result =
      commands.ExportActionScript(dir_ / "MyScene.as", CameraView(), identifiers);
  ASSERT_TRUE(result.accepted) << result.message;
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(FilesBelow(dir_), (std::set<std::string>{"lib/MyScene.dat", "src/Ombrisk.as",
                                                     "src/com/quarnell/ombrisk3d/MyScene.as",
                                                     "src/com/quarnell/ombrisk3d/Ombrisk3D.swc"}));
  EXPECT_EQ(ReadFileBytes(dir_ / "lib" / "MyScene.dat"), Expected(s_.scene, false));
  // Sections in order, names made unique across them, the instance above
  // 20 bits under its masked id, the hidden instance listed too.
  EXPECT_EQ(Constants(ReadFileText(dir_ / "src/com/quarnell/ombrisk3d/MyScene.as")),
            (std::vector<std::string>{
                "\t\t\tpublic static const FLOOR:uint = 0xc00001;\r",
                "\t\t\tpublic static const WOOD:uint = 0x800001;\r",
                "\t\t\tpublic static const BOX_1:uint = 0x1;\r",
                "\t\t\tpublic static const FLOOR_1:uint = 0x2;\r",
                "\t\t\tpublic static const CRATE:uint = 0xa00001;\r",
                "\t\t\tpublic static const CAM:uint = 0x600001;\r",
                "\t\t\tpublic static const SUN:uint = 0x400001;\r",
            }));
  EXPECT_NE(ReadFileText(dir_ / "src" / "Ombrisk.as")
                .find("[SWF(width = \"650\", height = \"320\", backgroundColor = \"#FF0000\", "
                      "frameRate = \"30\")]"),
            std::string::npos);
}

// The publisher's report is the failure of the file it was to make: the
// movie of Publish and of Test movie, the scene data of the export.
TEST_F(KScenePublishCommandsTest, APublisherFailureReachesTheCaller) {
  KScenePublishCommands commands(s_.scene, NoMovie);
  const KPublishResult published = commands.Publish(dir_ / "scene", CameraView(), player_);
  EXPECT_FALSE(published.movieWritten);
  EXPECT_EQ(commands.GetProblem().Text(), "Cannot load SWF movie");
  EXPECT_EQ(published.failure.path, (dir_ / "scene.swf").string());
  EXPECT_EQ(published.failure.problem.GetKind(), KFileProblem::Kind::NotMade);
  EXPECT_EQ(published.failure.problem.Text(), "Cannot load SWF movie");
  EXPECT_TRUE(FilesBelow(dir_).empty()) << "no page without its movie";

  std::filesystem::path temporary = dir_ / "temporary";
  std::filesystem::create_directory(temporary);
  bool previewed = false;
  KFileFailure failure;
  EXPECT_FALSE(commands.TestMovie(
      temporary, CameraView(), [&](const KTestMoviePaths&) { previewed = true; }, &failure));
  EXPECT_FALSE(previewed);
  EXPECT_EQ(failure.path, (temporary / "ombrisk3d.swf").string());
  EXPECT_EQ(failure.problem.Text(), "Cannot load SWF movie");
  EXPECT_TRUE(std::filesystem::is_empty(temporary));

  std::filesystem::create_directory(dir_ / "api");
  KAS3Identifiers identifiers;
  const KExportResult exported =
      commands.ExportActionScript(dir_ / "api" / "Api.as", CameraView(), identifiers);
  EXPECT_TRUE(exported.accepted);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "api" / "lib" / "Api.dat"));
  ASSERT_EQ(exported.failures.size(), 1u);
  EXPECT_EQ(exported.failures[0].path, (dir_ / "api" / "lib" / "Api.dat").string());
  EXPECT_EQ(exported.failures[0].problem.Text(), "Cannot load SWF movie");
}

}  // namespace
