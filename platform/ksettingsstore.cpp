/*
 * Carries settings between the main window and the settings file. Load and Save both start from
 * Collect, a copy of the window's state: Load lets the file change the copy and hands it back,
 * Save writes it out. Both keep recentAsRead in step with the file, as the base for the next
 * merge.
 */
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
    // One entry for each action, in list order; Load depends on that order.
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
  // No path, no file (never one in the current directory).
  if (path.empty() || !KSettingsFile(TextToShortCut, ShortCutToText).Load(path, settings)) {
    if (window.recentAsRead != nullptr) *window.recentAsRead = *window.recent;
    return false;
  }
  for (int i = 0; i < window.actions->Count(); ++i) {
    // Matched by position, not by name: entry i must still belong to action i.
    window.actions->At(i)->SetShortCut(settings.actions[static_cast<std::size_t>(i)].shortCut);
  }
  *window.recent = settings.recent;
  if (window.recentAsRead != nullptr) *window.recentAsRead = settings.recent;
  *window.options = settings.options;
  *window.publishDirectory = settings.publishDirectory;
  *window.openSaveDirectory = settings.openSaveDirectory;
  return true;
}

bool KSettingsStore::Save(const std::string& path, const Window& window) {
  if (path.empty()) return false;
  const KSettingsFile file(TextToShortCut, ShortCutToText);
  KSettings settings = Collect(window, true);
  if (window.recentAsRead != nullptr) {
    // Another window may have written its recent documents since.
    KSettings inFile;
    // A file that cannot be read leaves nothing to merge, and the window's own list is written.
    if (file.Load(path, inFile)) {
      settings.recent =
          KSettingsFile::MergeRecent(settings.recent, *window.recentAsRead, inFile.recent);
      *window.recent = settings.recent;
    }
  }
  if (!file.Save(path, settings)) return false;
  // Moved on only after a successful write, so a failed save keeps the old base for the next
  // merge.
  if (window.recentAsRead != nullptr) *window.recentAsRead = settings.recent;
  return true;
}
