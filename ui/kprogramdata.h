#pragma once

#include <filesystem>
#include <string>

// Where the program's data lies: the Flash player's files ("ruffle"), which
// the movie preview plays from and Publish copies beside a page, and the
// manual ("manual"); and its modules (the preview's player). In the build
// tree they lie beside the program; an installed program
// (<prefix>/bin/ombrisk3d) has its data under <prefix>/share/ombrisk3d and
// its modules under <prefix>/<libdir>/ombrisk3d.
class KProgramData {
 public:
  // The data's folder under the install prefix, relative to the program's.
  static constexpr const char* kInstalledFolder = "../share/ombrisk3d";
  // The modules' folder under the install prefix, relative to the
  // program's (the build's library folder, ui/CMakeLists.txt).
  static const char* const kInstalledModuleFolder;

  // The entry (a file or folder name, or a relative path) for the running
  // program: see FindFrom.
  static std::filesystem::path Find(const std::string& entry);

  // The first of <programFolder>/<entry> and
  // <programFolder>/<installedFolder>/<entry> that exists, the folder
  // normalised; the first when neither does, so that what is then missing
  // is reported under the build tree's name.
  static std::filesystem::path FindFrom(const std::filesystem::path& programFolder,
                                        const std::string& entry,
                                        const char* installedFolder = kInstalledFolder);
  // A module as Find finds an entry, with the modules' installed folder.
  static std::filesystem::path FindModule(const std::string& name);

  // The Flash player's folder: "ruffle" as Find finds it, unless set (an
  // empty folder sets it back).
  static std::filesystem::path PlayerFolder();
  static void SetPlayerFolder(const std::filesystem::path& folder);

  // The program's state folder, where its daily log and the copies of
  // scenes kept when the program was ended go: "ombrisk3d" in the user's
  // state folder (KUserFolders: $XDG_STATE_HOME, or ~/.local/state); empty
  // when the user has none.
  static std::filesystem::path StateFolder();

  // Sends the log to the state folder, made when missing. A folder that
  // cannot be made is said when the log first fails to write; without a
  // state folder the log writes nowhere, which is said the same way.
  static void UseStateFolderForTheLog();
};
