#include "ui/mainwindow/kworkingfolders.h"

#include <filesystem>
#include <system_error>

#include "core/klog.h"
#include "ui/kuserfolders.h"

namespace {

namespace fs = std::filesystem;

// The folder as the user is shown it: without its trailing '/'.
std::string Shown(const std::string& folder) {
  return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

// Makes the folder with its parents; why it is not a folder then, empty
// when it is: what stands in its place or in a parent's, else the system's
// reason.
std::string MakeFolder(const std::string& folder) {
  const fs::path path(Shown(folder));
  std::error_code error;
  fs::create_directories(path, error);
  std::error_code ignored;
  if (fs::is_directory(path, ignored)) return {};
  // The nearest part of the path that is there: no folder, or the system's
  // reason stands.
  std::string why;
  for (fs::path step = path; step.has_relative_path(); step = step.parent_path()) {
    const fs::file_status status = fs::status(step, ignored);
    if (!fs::exists(status)) continue;
    if (!fs::is_directory(status))
      why = (step == path ? std::string("it") : step.string()) +
            (fs::is_regular_file(status) ? " is a file, not a folder" : " is not a folder");
    break;
  }
  if (why.empty()) why = error ? error.message() : "it cannot be made";
  WriteErrorLog("KWorkingFolders::Resolve Can not create the folder '%s': %s", folder.c_str(),
                why.c_str());
  return why;
}

}  // namespace

std::string KWorkingFolders::WithDelimiter(std::string folder) {
  if (folder.empty() || folder.back() != '/') {
    folder += '/';
  }
  return folder;
}

KWorkingFolders KWorkingFolders::Resolve(const std::string& documentsFolder,
                                         const std::string& fallbackFolder) {
  KWorkingFolders folders;
  if (!documentsFolder.empty()) {
    folders.documents = WithDelimiter(documentsFolder) + "Quarnell/Ombrisk/";
    const std::string why = MakeFolder(folders.documents);
    if (!why.empty()) {
      folders.note = "The folder for your documents, " + Shown(folders.documents) +
                     ", cannot be used: " + why + ".";
      const std::string fallback = fallbackFolder.empty() ? "" : WithDelimiter(fallbackFolder);
      if (!fallback.empty() && MakeFolder(fallback).empty()) {
        folders.documents = fallback;
        folders.note += " Documents, settings and the movie preview's files go to " +
                        Shown(fallback) + " instead.";
      }
      WriteErrorLog("KWorkingFolders::Resolve %s", folders.note.c_str());
    }
  } else if (!fallbackFolder.empty()) {
    folders.documents = WithDelimiter(fallbackFolder);
    MakeFolder(folders.documents);
  } else {
    // No folder of the user's: nothing is made anywhere else.
    WriteErrorLog("KWorkingFolders::Resolve The user has no home folder: nothing is kept");
    return folders;
  }
  folders.temp = folders.documents + "Temp/";
  MakeFolder(folders.temp);
  folders.openSave = folders.documents;
  folders.publish = folders.documents;
  return folders;
}

std::string KWorkingFolders::UserDocumentsFolder() {
  // A file where the documents folder should be is said as one in the
  // working folder's way is.
  const KUserFolders folders = KUserFolders::Current();
  return (folders.documents.empty() ? folders.documentsInTheWay : folders.documents).string();
}

std::string KWorkingFolders::ProgramDataFolder() {
  const std::filesystem::path data = KUserFolders::Current().data;
  return data.empty() ? std::string() : (data / "Quarnell/Ombrisk/").string();
}
