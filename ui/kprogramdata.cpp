#include "ui/kprogramdata.h"

#include <QCoreApplication>
#include <system_error>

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

std::filesystem::path KProgramData::Find(const std::string& entry) {
  return FindFrom(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()),
                  entry);
}

std::filesystem::path KProgramData::FindFrom(const std::filesystem::path& programFolder,
                                             const std::string& entry) {
  const std::filesystem::path beside = programFolder / entry;
  const std::filesystem::path installed =
      (programFolder / kInstalledFolder).lexically_normal() / entry;
  std::error_code error;
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error)) {
    return installed;
  }
  return beside;
}
