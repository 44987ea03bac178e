#include "platform/ksettingsstore.h"

#include "platform/kactionlist.h"
#include "platform/kshortcuttext.h"

namespace {

KSettings Collect(const KSettingsStore::Window& window) {
  KSettings settings;
  for (int i = 0; i < window.actions->Count(); ++i) {
    const KAction* action = window.actions->At(i);
    settings.actions.push_back({action->Name(), action->ShortCut(), action->Tag()});
  }
  settings.recent = *window.recent;
  settings.options = *window.options;
  settings.publishDirectory = *window.publishDirectory;
  settings.openSaveDirectory = *window.openSaveDirectory;
  return settings;
}

}  // namespace

bool KSettingsStore::Load(const std::string& path, const Window& window) {
  KSettings settings = Collect(window);
  if (!KSettingsFile(TextToShortCut, ShortCutToText).Load(path, settings)) return false;
  for (int i = 0; i < window.actions->Count(); ++i) {
    window.actions->At(i)->SetShortCut(settings.actions[static_cast<std::size_t>(i)].shortCut);
  }
  *window.recent = settings.recent;
  *window.options = settings.options;
  *window.publishDirectory = settings.publishDirectory;
  *window.openSaveDirectory = settings.openSaveDirectory;
  return true;
}

bool KSettingsStore::Save(const std::string& path, const Window& window) {
  return KSettingsFile(TextToShortCut, ShortCutToText).Save(path, Collect(window));
}
