#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/ksettingsstore.h"

class KMainWindowHost;
class QAction;
class QMenu;

// The main window's document commands: open, save, save as, the recent
// documents and their "Reopen" menu, the question before a changed scene
// goes, help, and the two dialogs of the settings file (the keyboard
// shortcuts and the options), whose file the part loads and saves.
class KDocumentCommands {
 public:
  explicit KDocumentCommands(KMainWindowHost& host);

  // The widest a "Reopen" item's path is shown, in pixels; a longer one is
  // shortened in the middle.
  static constexpr int ReopenItemWidth = 480;

  // The "Reopen" items in the menu.
  void CreateReopenItems(QMenu* menu);
  // Binds the open, save, help and settings dialogs' actions.
  void Bind();
  // The settings file: the shortcuts, the recent documents, the options and
  // the publish and open/save folders.
  void LoadSettings();
  void SaveSettings();
  std::string SettingsPath() const;

  // Opens the document as the current scene; a document that cannot be
  // read is reported ("Error during file load...") and the current scene
  // stays. True when it was opened.
  bool OpenScene(const std::string& path);
  // The document named on the command line, opened without a question.
  void OpenCommandLineFile(const std::string& path);
  // When the scene is modified asks whether to save it; false when the user
  // cancelled or the save failed.
  bool AskSaveChanges();

  void OpenExecute();
  void SaveExecute();
  void SaveAsExecute();
  void HelpExecute();
  void ReopenExecute(int index);
  void KeyboardShortcutsExecute();
  void OptionsExecute();
  // Puts the document first in the recent list: the first entry stays, the
  // second swaps with it, the third moves up, anything else pushes the
  // oldest out.
  void AddRecentFile(const std::string& path);
  // The recent documents, newest first, "" for an empty slot; their items
  // in the "Reopen" menu, each visible when it names a document and showing
  // its path (shortened when long).
  std::array<std::string, 4>& RecentFiles() { return recentFiles_; }
  const std::array<QAction*, 4>& ReopenItems() const { return miReopen_; }
  QMenu* ReopenMenu() const { return mnuReopen_; }

 private:
  KSettingsStore::Window SettingsWindow();
  void UpdateRecentItems();
  // The open or save dialog from the open/save folder, which follows the
  // chosen file; false when cancelled.
  bool ChooseDocument(bool save, std::string& path);
  // Saves under the name (extension made ".omb"); reported on failure.
  bool SaveSceneAs(const std::string& path);
  // Every save goes through here: a save over the scene's own document that
  // another program changed since this window opened or saved it asks first
  // (No leaves that file as it is); at a memory limit the room kept back
  // for the boxes is lent to the save; a save that fails is reported. True
  // when the scene was saved.
  bool WriteScene(const std::string& path);
  // The document as it was on disk when this window last opened or saved
  // it: its time and size.
  struct DiskStamp {
    std::string path;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool known = false;
  };
  static DiskStamp StampOf(const std::string& path);
  // Whether the file at the scene's path is no longer the one stamped.
  bool ChangedElsewhere(const std::string& path) const;

  KMainWindowHost& host_;
  std::array<std::string, 4> recentFiles_;
  // The recent list as the settings file had it when last read or written.
  std::array<std::string, 4> recentAsRead_;
  std::array<QAction*, 4> miReopen_{};
  QMenu* mnuReopen_ = nullptr;
  DiskStamp stamp_;
};
