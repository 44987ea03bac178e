#pragma once

#include <string>

// The main window's working folders, each ending with '/'.
struct KWorkingFolders {
  std::string documents;
  std::string openSave;
  std::string publish;
  std::string temp;

  // The per-user folders under the documents folder ("Quarnell/Ombrisk/"
  // and its "Temp/"), created with their parents. Without a documents
  // folder every folder is the fallback (the program's data folder, also
  // created, since the program's own folder cannot be written).
  static KWorkingFolders Resolve(const std::string& documentsFolder,
                                 const std::string& fallbackFolder);
  // The user's documents folder (XDG), empty when there is none; and the
  // fallback, the program's writable data folder.
  static std::string UserDocumentsFolder();
  static std::string ProgramDataFolder();
  // The folder with a trailing '/'.
  static std::string WithDelimiter(std::string folder);
};
