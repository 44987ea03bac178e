#include "publish/kactionscriptexport.h"

#include <gtest/gtest.h>

#include "publishtestsupport.h"
#include "runtime/kruntimepackage.h"

namespace {

// The scene of the golden ids class, out of order: each section must come
// out by ascending id, the sections in their fixed order.
std::vector<KAS3Object> GoldenObjects() {
  return {
      {KAS3Section::Geometry, "BOX_1", 70000},
      {KAS3Section::Camera, "", 7},
      {KAS3Section::Geometry, "box-1", 65537},
      {KAS3Section::Group, "3D text", 0xFFFFFFFFu},
      {KAS3Section::Geometry, "Floor", 12},
      {KAS3Section::Surface, "Floor", 2},
      {KAS3Section::Geometry, "Box 1", 10},
      {KAS3Section::Texture, "W\xFCrfel", 5},
      {KAS3Section::Camera, "", 1},
  };
}

KActionScriptProject GoldenProject() {
  KActionScriptProject project;
  project.width = 660;
  project.height = 310;
  project.background = 0x1A2B3C;
  project.framesPerSecond = 30;
  project.objects = GoldenObjects();
  project.sceneData = [](std::vector<std::uint8_t>& data, KFileProblem&) {
    data = {0x78, 0x9C, 0x00, 0xFF, 0x0D, 0x0A, 0x1A};
    return true;
  };
  return project;
}

TEST(KActionScriptExport, InstancesGoByTheIdTheMovieKnows) {
  // The movie's stream carries an instance id's low 20 bits; other kinds
  // keep their whole ids.
  KAS3Identifiers identifiers;
  const std::string text = KActionScriptExport::IdsClassText(
      "Ids", {{KAS3Section::Geometry, "Door", 0x1000005}, {KAS3Section::Group, "Wing", 0xA00001}},
      identifiers);
  EXPECT_NE(text.find("DOOR:uint = 0x5;"), std::string::npos) << text;
  EXPECT_NE(text.find(":uint = 0xa00001;"), std::string::npos) << text;
}

TEST(KActionScriptExport, ClassTextsEqualTheGoldenFiles) {
  KAS3Identifiers identifiers;
  const std::string ids =
      KActionScriptExport::IdsClassText("MyScene", GoldenObjects(), identifiers);
  EXPECT_EQ(ids, Golden("MyScene.as"));
  EXPECT_TRUE(EndsEveryLineInCrLf(ids));
  const std::string main = KActionScriptExport::MainClassText("MyScene", GoldenProject());
  EXPECT_EQ(main, Golden("Ombrisk.as"));
  EXPECT_TRUE(EndsEveryLineInCrLf(main));
}

TEST(KActionScriptExport, AnEmptySceneStillHasEverySection) {
  KAS3Identifiers identifiers;
  const std::string ids = KActionScriptExport::IdsClassText("S", {}, identifiers);
  const std::string tail =
      "\t\t\t\r\n\t\t\t//\r\n\t\t\t// LIGHT\r\n\t\t\t//\r\n\t\t\t\r\n\t}\r\n}\r\n";
  ASSERT_GE(ids.size(), tail.size());
  EXPECT_EQ(ids.substr(ids.size() - tail.size()), tail);
  for (const char* title : {"SURFACE", "TEXTURE", "GEOMETRY", "GROUP", "CAMERA"})
    EXPECT_NE(ids.find(std::string("\t\t\t// ") + title + "\r\n"), std::string::npos) << title;
}

class KActionScriptExportDisk : public PublishFolderTest {};

TEST_F(KActionScriptExportDisk, LaysTheProjectOut) {
  KAS3Identifiers identifiers;
  identifiers.MakeAS3Identifier("Floor");  // left from an earlier export
  const KExportResult result =
      KActionScriptExport::Export(dir_ / "MyScene.as", GoldenProject(), identifiers);
  ASSERT_TRUE(result.accepted) << result.message;
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(result.paths.folder, dir_);
  // The chosen file itself is not written.
  EXPECT_EQ(FilesBelow(dir_), (std::set<std::string>{"lib/MyScene.dat", "src/Ombrisk.as",
                                                     "src/com/quarnell/ombrisk3d/MyScene.as",
                                                     "src/com/quarnell/ombrisk3d/Ombrisk3D.swc"}));
  const auto package = GetRuntimePackage();
  EXPECT_EQ(ReadFileBytes(dir_ / "src/com/quarnell/ombrisk3d/Ombrisk3D.swc"),
            std::vector<std::uint8_t>(package.begin(), package.end()));
  EXPECT_EQ(ReadFileBytes(dir_ / "lib/MyScene.dat"),
            (std::vector<std::uint8_t>{0x78, 0x9C, 0x00, 0xFF, 0x0D, 0x0A, 0x1A}));
  // The set was emptied first: the golden identifiers, FLOOR included.
  EXPECT_EQ(ReadFileText(dir_ / "src/com/quarnell/ombrisk3d/MyScene.as"), Golden("MyScene.as"));
  EXPECT_EQ(ReadFileText(dir_ / "src/Ombrisk.as"), Golden("Ombrisk.as"));

  // A second export of the scene gives the same files.
  ASSERT_TRUE(
      KActionScriptExport::Export(dir_ / "MyScene.as", GoldenProject(), identifiers).accepted);
  EXPECT_EQ(ReadFileText(dir_ / "src/com/quarnell/ombrisk3d/MyScene.as"), Golden("MyScene.as"));
}

TEST_F(KActionScriptExportDisk, RefusesANameThatIsNoIdentifierAndWritesNothing) {
  for (const char* chosen : {"my scene.as", "3D.as", "a-b.as", "class.as", "My.Scene.as",
                             "W\xC3\xBCrfel.as", "x\";y.as", ".as"}) {
    KAS3Identifiers identifiers;
    const KExportResult result =
        KActionScriptExport::Export(dir_ / chosen, GoldenProject(), identifiers);
    EXPECT_FALSE(result.accepted) << chosen;
    EXPECT_NE(result.message.find("cannot name the ActionScript class"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir_)) << chosen;
  }
}

TEST_F(KActionScriptExportDisk, WritesTheOtherFilesWhenTheSceneDataFails) {
  KActionScriptProject project = GoldenProject();
  project.sceneData = [](std::vector<std::uint8_t>& data, KFileProblem& problem) {
    data = {1, 2, 3};
    problem = KFileProblem::NotMade("Cannot find method");
    return false;
  };
  KAS3Identifiers identifiers;
  const KExportResult result = KActionScriptExport::Export(dir_ / "S.as", project, identifiers);
  ASSERT_TRUE(result.accepted);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].Text(), "Cannot find method\n" + (dir_ / "lib" / "S.dat").string());
  EXPECT_EQ(FilesBelow(dir_),
            (std::set<std::string>{"src/Ombrisk.as", "src/com/quarnell/ombrisk3d/S.as",
                                   "src/com/quarnell/ombrisk3d/Ombrisk3D.swc"}));
}

TEST_F(KActionScriptExportDisk, AFolderInTheWayIsReportedAndTheRestWritten) {
  // A file where the folder "lib" belongs.
  { std::ofstream(dir_ / "lib") << "x"; }
  KAS3Identifiers identifiers;
  const KExportResult result =
      KActionScriptExport::Export(dir_ / "S.as", GoldenProject(), identifiers);
  ASSERT_TRUE(result.accepted);
  EXPECT_FALSE(result.failures.empty());
  EXPECT_EQ(ReadFileText(dir_ / "lib"), "x");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "src/com/quarnell/ombrisk3d/Ombrisk3D.swc"));
}

}  // namespace
