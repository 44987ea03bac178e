#include "ui/kwebplayermodule.h"

#include <dlfcn.h>

#include "core/klog.h"
#include "ui/kprogramdata.h"

namespace {

std::filesystem::path& PathSetting() {
  static std::filesystem::path path;
  return path;
}

void Log(const char* line) { WriteErrorLog("%s", line); }

// The entry of the module, loaded once; null while it cannot be.
KWebPlayerModule::Entry LoadedEntry() {
  static KWebPlayerModule::Entry entry = nullptr;
  if (entry != nullptr) return entry;
  const std::filesystem::path path = KWebPlayerModule::Path();
  // Its own symbols stay its own; it is never unloaded (the web engine's
  // threads outlive its last player).
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    WriteErrorLog("KWebPlayerModule::CreatePlayer cannot load %s: %s", path.c_str(),
                  why != nullptr ? why : "unknown");
    return nullptr;
  }
  entry = reinterpret_cast<KWebPlayerModule::Entry>(::dlsym(module, KWebPlayerModule::kEntryName));
  if (entry == nullptr) {
    WriteErrorLog("KWebPlayerModule::CreatePlayer %s has no %s", path.c_str(),
                  KWebPlayerModule::kEntryName);
  }
  return entry;
}

}  // namespace

std::filesystem::path KWebPlayerModule::Path() {
  if (!PathSetting().empty()) return PathSetting();
  return KProgramData::FindModule(kFileName);
}

void KWebPlayerModule::SetPath(const std::filesystem::path& path) { PathSetting() = path; }

std::unique_ptr<KMoviePlayer> KWebPlayerModule::CreatePlayer(QWidget* parent) {
  const Entry entry = LoadedEntry();
  if (entry == nullptr) return nullptr;
  return std::unique_ptr<KMoviePlayer>(entry(parent, KProgramData::PlayerFolder().c_str(), &Log));
}
