#pragma once

#include <string>

// The main window's working folders, each ending with '/' (all empty when
// the user has no folder the program may write in).
struct KWorkingFolders {
  std::string documents;
  std::string openSave;
  std::string publish;
  std::string temp;
  // What the user is told at start: why the working folder under the
  // documents folder cannot be used and where documents go instead; empty
  // when it can.
  std::string note;

  // The working folder "Quarnell/Ombrisk/" under the documents folder and
  // its "Temp/", created with their parents. Without a documents folder the
  // working folder is the fallback (the program's folder in the user's
  // data folder, since the program's own folder cannot be written), again
  // with its "Temp/"; without either, every folder is empty and nothing is
  // made. A working folder that cannot be made under the documents folder
  // (a file in its place or in the place of a parent, a folder the user may
  // not write in) gives way to the fallback, and the note says so.
  static KWorkingFolders Resolve(const std::string& documentsFolder,
                                 const std::string& fallbackFolder);
  // The user's documents folder (KUserFolders), empty when there is none,
  // the file's path when a file is in its place (Resolve then says so);
  // and the fallback, "Quarnell/Ombrisk/" in the user's data folder, empty
  // without one.
  static std::string UserDocumentsFolder();
  static std::string ProgramDataFolder();
  // The folder with a trailing '/'.
  static std::string WithDelimiter(std::string folder);
};
