#include "platform/ksettingsstore.h"

#include "platform/kactionlist.h"
#include "platform/kshortcuttext.h"

namespace {

// The window's state; with ownShortCuts the shortcuts are the actions' own
// (those a suspension holds), else the ones they have now.
KSettings Collect(const KSettingsStore::Window& window, bool ownShortCuts) {
  KSettings settings;
  for (int i = 0; i < window.actions->Count(); ++i) {
    const KAction* action = window.actions->At(i);
    const std::uint16_t shortCut = ownShortCuts && window.shortcuts != nullptr
                                       ? window.shortcuts->ShortCutOf(*action)
                                       : action->ShortCut();
    settings.actions.push_back({action->Name(), shortCut, action->Tag()});
  }
  settings.recent = *window.recent;
  settings.options = *window.options;
  settings.publishDirectory = *window.publishDirectory;
  settings.openSaveDirectory = *window.openSaveDirectory;
  return settings;
}

}  // namespace

bool KSettingsStore::Load(const std::string& path, const Window& window) {
  KSettings settings = Collect(window, false);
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
  return KSettingsFile(TextToShortCut, ShortCutToText).Save(path, Collect(window, true));
}
