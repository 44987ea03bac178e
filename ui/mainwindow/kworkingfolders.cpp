#include "ui/mainwindow/kworkingfolders.h"

#include <QDir>
#include <QStandardPaths>

#include "core/klog.h"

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
  if (documentsFolder.empty()) {
    folders.documents = WithDelimiter(fallbackFolder);
    folders.temp = folders.documents;
    MakeFolder(folders.documents);
  } else {
    const std::string base = WithDelimiter(documentsFolder);
    folders.documents = base + "Quarnell/Ombrisk/";
    MakeFolder(folders.documents);
    folders.temp = base + "Quarnell/Ombrisk/Temp/";
    MakeFolder(folders.temp);
  }
  folders.openSave = folders.documents;
  folders.publish = folders.documents;
  return folders;
}

std::string KWorkingFolders::UserDocumentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

std::string KWorkingFolders::ProgramDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
         "/Quarnell/Ombrisk/";
}
