#pragma once

#include <string>

// The main window's working folders, each ending with '/' (all empty when
// the user has no folder the program may write in).
struct KWorkingFolders {
  std::string documents;
  std::string openSave;
  std::string publish;
  std::string temp;

  // The working folder "Quarnell/Ombrisk/" under the documents folder and
  // its "Temp/", created with their parents. Without a documents folder the
  // working folder is the fallback (the program's folder in the user's
  // data folder, since the program's own folder cannot be written), again
  // with its "Temp/"; without either, every folder is empty and nothing is
  // made.
  static KWorkingFolders Resolve(const std::string& documentsFolder,
                                 const std::string& fallbackFolder);
  // The user's documents folder (KUserFolders), empty when there is none;
  // and the fallback, "Quarnell/Ombrisk/" in the user's data folder, empty
  // without one.
  static std::string UserDocumentsFolder();
  static std::string ProgramDataFolder();
  // The folder with a trailing '/'.
  static std::string WithDelimiter(std::string folder);
};
