#pragma once

#include <array>
#include <string>

#include "core/ksettingsfile.h"
#include "platform/kshortcutsuspension.h"

class KActionList;

// The main window's side of the settings file: the shortcuts of its action
// list, its four recent-file names, the options and its two folders, read
// from and written to the file with the platform's shortcut text codec.
class KSettingsStore {
 public:
  struct Window {
    KActionList* actions = nullptr;
    std::array<std::string, 4>* recent = nullptr;  // Reopen0 .. Reopen3
    KOptions* options = nullptr;                   // its snap switch is left alone
    std::string* publishDirectory = nullptr;
    std::string* openSaveDirectory = nullptr;
    // Asked for each action's own shortcut, so that saving while the
    // shortcuts are suspended (the user typing in a field) writes the real
    // ones.
    const KShortcutSuspension* shortcuts = &KShortcutSuspension::Instance();
    // The recent list as the window last read or wrote the file; when
    // given, Save merges the list another window has written since into
    // the window's (see KSettingsFile::MergeRecent) before writing it.
    std::array<std::string, 4>* recentAsRead = nullptr;
  };

  // Reads the file into the window's state (see KSettingsFile::Load); false
  // when the file was missing or could not be read, with nothing changed
  // but the recent list as read, which is then the window's.
  static bool Load(const std::string& path, const Window& window);
  // Writes the whole file from the window's state, its recent list merged
  // first; the old file stays as it was when that fails (false, logged,
  // nothing shown). An empty path names no file: both return false and
  // touch nothing.
  static bool Save(const std::string& path, const Window& window);
};
