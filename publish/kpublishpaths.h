#pragma once

#include <filesystem>
#include <string>

// Where the publish commands put their files.
//
// Publish: from the file name F the user chose, the movie and the page go
// into F's folder under F's name with its extension (the text from the last
// period of the name) replaced by ".swf" and ".html", or with them appended
// when the name has no period: "scene" and "scene.old" both give scene.swf
// and scene.html, "a.b.swf" gives a.b.swf and a.b.html.
//
// Test movie: fixed names in the program's temporary folder.
//
// Publish SWC: into the chosen file's folder R, for the name N (the chosen
// name without its extension), the project tree
//   R/lib/N.dat                                 the scene data
//   R/src/Ombrisk.as                            the main class
//   R/src/com/quarnell/ombrisk3d/N.as           the ids class N
//   R/src/com/quarnell/ombrisk3d/Ombrisk3D.swc   the runtime package
// The chosen file R/N.as itself is not written.
struct KPublishPaths {
  std::filesystem::path folder;  // the new publish folder
  std::filesystem::path movie;
  std::filesystem::path page;
};

struct KTestMoviePaths {
  std::filesystem::path movie;      // <temporary>/ombrisk3d.swf
  std::filesystem::path page;       // <temporary>/ombrisk3d.html
  std::filesystem::path emptyPage;  // <temporary>/empty.html
};

struct KExportPaths {
  std::filesystem::path folder;  // R, the new publish folder
  std::string name;              // N
  std::filesystem::path libFolder;
  std::filesystem::path sourceFolder;
  std::filesystem::path packageFolder;  // src/com/quarnell/ombrisk3d
  std::filesystem::path idsClass;
  std::filesystem::path mainClass;
  std::filesystem::path package;
  std::filesystem::path sceneData;
};

class KPublishNames {
 public:
  // The name part of `fileName` with the text from its last period replaced
  // by `extension` (which starts with its period), or with `extension`
  // appended when it has none.
  static std::string ReplaceExtension(const std::string& fileName, const std::string& extension);
  // The name part without the text from its last period.
  static std::string RemoveExtension(const std::string& fileName);

  // False when `chosen` names no file (empty, or a folder ending in a
  // separator).
  static bool DerivePublishPaths(const std::filesystem::path& chosen, KPublishPaths& paths);
  static KTestMoviePaths TestMoviePaths(const std::filesystem::path& temporaryFolder);
  static bool DeriveExportPaths(const std::filesystem::path& chosen, KExportPaths& paths);
};
