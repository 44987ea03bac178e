#include "ui/kprogramdata.h"

#include <QCoreApplication>
#include <system_error>

#include "core/klog.h"
#include "ui/kmodulefolder.h"
#include "ui/kuserfolders.h"

const char* const KProgramData::kInstalledModuleFolder = OMBRISK_INSTALLED_MODULE_FOLDER;

namespace {

std::filesystem::path& PlayerFolderSetting() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

std::filesystem::path KProgramData::PlayerFolder() {
  if (!PlayerFolderSetting().empty()) return PlayerFolderSetting();
  return Find("ruffle");
}

void KProgramData::SetPlayerFolder(const std::filesystem::path& folder) {
  PlayerFolderSetting() = folder;
}

std::filesystem::path KProgramData::StateFolder() {
  const std::filesystem::path state = KUserFolders::Current().state;
  return state.empty() ? state : state / "ombrisk3d";
}

void KProgramData::UseStateFolderForTheLog() {
  const std::filesystem::path folder = StateFolder();
  if (folder.empty()) {
    SetNoLogFolder("the user has no home folder");
    return;
  }
  // A folder that cannot be made is said with the system's reason when the
  // first line is lost.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  SetLogFolder(folder.string(), error ? error.value() : 0);
}

std::filesystem::path KProgramData::Find(const std::string& entry) {
  return FindFrom(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()),
                  entry);
}

std::filesystem::path KProgramData::FindModule(const std::string& name) {
  return FindFrom(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()), name,
                  kInstalledModuleFolder);
}

std::filesystem::path KProgramData::FindFrom(const std::filesystem::path& programFolder,
                                             const std::string& entry,
                                             const char* installedFolder) {
  const std::filesystem::path beside = programFolder / entry;
  const std::filesystem::path installed =
      (programFolder / installedFolder).lexically_normal() / entry;
  std::error_code error;
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error)) {
    return installed;
  }
  return beside;
}
