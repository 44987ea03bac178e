#include "ui/mainwindow/kworkingfolders.h"

#include <QDir>
#include <filesystem>

#include "core/klog.h"
#include "ui/kuserfolders.h"

namespace {

void MakeFolder(const std::string& folder) {
  if (!QDir().mkpath(QString::fromStdString(folder))) {
    WriteErrorLog("KWorkingFolders::Resolve Can not create the folder '%s'", folder.c_str());
  }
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
  } else if (!fallbackFolder.empty()) {
    folders.documents = WithDelimiter(fallbackFolder);
  } else {
    // No folder of the user's: nothing is made anywhere else.
    WriteErrorLog("KWorkingFolders::Resolve The user has no home folder: nothing is kept");
    return folders;
  }
  MakeFolder(folders.documents);
  folders.temp = folders.documents + "Temp/";
  MakeFolder(folders.temp);
  folders.openSave = folders.documents;
  folders.publish = folders.documents;
  return folders;
}

std::string KWorkingFolders::UserDocumentsFolder() {
  return KUserFolders::Current().documents.string();
}

std::string KWorkingFolders::ProgramDataFolder() {
  const std::filesystem::path data = KUserFolders::Current().data;
  return data.empty() ? std::string() : (data / "Quarnell/Ombrisk/").string();
}
