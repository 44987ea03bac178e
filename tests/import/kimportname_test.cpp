#include "import/kimportname.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names written inside model files lose every folder part, whichever
// separator comes last, and a name that is no file ("", ".", "..") is not
// found; only a dot after the last separator starts an extension.
TEST(ImportNames, PathsKeepNoFolderAndExtensionsOnlyInTheLastPart) {
  struct Case {
    const char* path;
    const char* fileName;
    const char* withPng;
    const char* baseName;
  };
  const Case cases[] = {
      {"C:\\models\\bracket.stl", "bracket.stl", "C:\\models\\bracket.png", "bracket"},
      {"a\\b/../../x", "x", "a\\b/../../x.png", "x"},
      {"textures/wood.tga", "wood.tga", "textures/wood.png", "wood"},
      {"dir.v2/file", "file", "dir.v2/file.png", "file"},
      {"dir.v2\\file", "file", "dir.v2\\file.png", "file"},
      {"archive.tar.gz", "archive.tar.gz", "archive.tar.png", "archive.tar"},
      {"plain", "plain", "plain.png", "plain"},
      {"", "", ".png", ""},
      {"..", "", "..png", ""},
      {"a/..", "", "a/..png", ""},
      {"a\\.", "", "a\\.png", ""},
      {"folder/", "", "folder/.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ImportFileName(c.path), c.fileName);
    EXPECT_EQ(ImportReplaceExtension(c.path, ".png"), c.withPng);
    EXPECT_EQ(ImportBaseName(c.path), c.baseName);
  }
}

TEST(ImportNames, CleanNamesLoseControlBytesAndStopAtTheCap) {
  EXPECT_EQ(CleanImportName(std::string("a\x01%s\x7f\n%n", 8)), "a%s%n");
  const std::string longName(MaxImportNameLength + 10, 'n');
  EXPECT_EQ(CleanImportName("\t" + longName).size(), MaxImportNameLength);
  // Names become UTF-8: UTF-8 stays, the Western code page's bytes of an
  // older file become their letters, and the cut never splits a letter.
  EXPECT_EQ(CleanImportName("\xC5\x81\xD0\x96"), "\xC5\x81\xD0\x96");
  EXPECT_EQ(CleanImportName("M\xFCller \x80"), "M\xC3\xBCller \xE2\x82\xAC");
  std::string wide(MaxImportNameLength - 1, 'n');
  EXPECT_EQ(CleanImportName(wide + "\xD0\x96"), wide);
}

}  // namespace
