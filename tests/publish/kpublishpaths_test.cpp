/*
 * Checks how one chosen path turns into the full set of output paths for a publish, a test movie
 * and an export. The expected values are spelled out as whole paths, so a change to a fixed name
 * or folder shows up here.
 */
#include "publish/kpublishpaths.h"

#include <gtest/gtest.h>

namespace {

TEST(KPublishNames, DerivesMovieAndPageNames) {
  struct Case {
    const char* chosen;
    const char* movie;
    const char* page;
  };
  // Only the last extension of the file name is replaced: a.b.swf keeps a.b, the dot in the folder
  // v1.0 is left alone, and the bare dot of "x." is dropped.
  const Case cases[] = {
      {"/pub/scene", "/pub/scene.swf", "/pub/scene.html"},
      {"/pub/scene.old", "/pub/scene.swf", "/pub/scene.html"},
      {"/pub/a.b.swf", "/pub/a.b.swf", "/pub/a.b.html"},
      {"/pub/v1.0/demo", "/pub/v1.0/demo.swf", "/pub/v1.0/demo.html"},
      {"/pub/a\"b<c&\xC3\xA9.swf", "/pub/a\"b<c&\xC3\xA9.swf", "/pub/a\"b<c&\xC3\xA9.html"},
      {"rel/x.", "rel/x.swf", "rel/x.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    KPublishPaths paths;
    ASSERT_TRUE(KPublishNames::DerivePublishPaths(c.chosen, paths));
    EXPECT_EQ(paths.movie, c.movie);
    EXPECT_EQ(paths.page, c.page);
    EXPECT_EQ(paths.folder, std::filesystem::path(c.chosen).parent_path());
  }
  KPublishPaths paths;
  // A path that ends in a slash has no file name to derive from, so it is refused like an empty
  // one.
  EXPECT_FALSE(KPublishNames::DerivePublishPaths("/pub/", paths));
  EXPECT_FALSE(KPublishNames::DerivePublishPaths("", paths));
}

TEST(KPublishNames, TestMovieUsesFixedNamesInTheTemporaryFolder) {
  const KTestMoviePaths paths = KPublishNames::TestMoviePaths("/u/om");
  EXPECT_EQ(paths.movie, "/u/om/ombrisk3d.swf");
  EXPECT_EQ(paths.page, "/u/om/ombrisk3d.html");
  EXPECT_EQ(paths.emptyPage, "/u/om/empty.html");
}

TEST(KPublishNames, LaysTheExportOutBelowTheChosenFolder) {
  KExportPaths paths;
  ASSERT_TRUE(KPublishNames::DeriveExportPaths("/f/MyScene.as", paths));
  EXPECT_EQ(paths.name, "MyScene");
  EXPECT_EQ(paths.folder, "/f");
  // The chosen name reaches only the ids class and the scene data; the main class and the package
  // keep fixed names.
  EXPECT_EQ(paths.idsClass, "/f/src/com/quarnell/ombrisk3d/MyScene.as");
  EXPECT_EQ(paths.mainClass, "/f/src/Ombrisk.as");
  EXPECT_EQ(paths.package, "/f/src/com/quarnell/ombrisk3d/Ombrisk3D.swc");
  EXPECT_EQ(paths.sceneData, "/f/lib/MyScene.dat");
  ASSERT_TRUE(KPublishNames::DeriveExportPaths("/f/My.Scene.as", paths));
  EXPECT_EQ(paths.name, "My.Scene");
  ASSERT_TRUE(KPublishNames::DeriveExportPaths("/f/Plain", paths));
  EXPECT_EQ(paths.name, "Plain");
}

}  // namespace
