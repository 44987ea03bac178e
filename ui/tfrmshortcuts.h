#pragma once

#include <QtGlobal>
#include <string>
#include <vector>

#include "platform/ksettingsstore.h"
#include "ui/kmodalform.h"

class KAction;
class KButton;
class KImageListBox;
class KInnerEdit;
class KLabel;

// The "Keyboard shortcuts" dialog: the main window's actions in a list, a
// field that captures the key combination pressed in it and tells which
// action holds it already, "Assign shortcut" and "Reset all shortcuts". It
// changes the actions' shortcuts at once; there is no Cancel.
class TfrmShortcuts : public KModalForm {
 public:
  // A row of the default table: the action's name and its shortcut text.
  struct DefaultShortcut {
    const char* name;
    const char* text;
  };
  // The shortcuts "Reset all shortcuts" gives, from the command table, in
  // the order of the commands; every other command is left without one.
  static const std::vector<DefaultShortcut>& DefaultShortcuts();

  explicit TfrmShortcuts(QWidget* owner = nullptr);

  // The command once the main window has moved the focus to its view: the
  // actions of the settings' list whose tag is 0 listed, the dialog shown
  // modally, then the whole settings file written however it closed. The
  // modal result.
  int Execute(const std::string& settingsPath, const KSettingsStore::Window& settings);

  // Lists the actions (a copy of the list; a row's id is the action's
  // index in it), rows sorted by their text, the first selected.
  void SetActions(const std::vector<KAction*>& actions);
  // The selected action's shortcut into the field; "Assign shortcut"
  // disabled and the notices emptied.
  void ShowSelectedShortcut();
  // A key pressed in the field (a virtual key, 0 for one without a name,
  // and the modifiers held).
  void ShortcutKeyDown(int virtualKey, Qt::KeyboardModifiers modifiers);
  void AssignShortcutClick();
  void ResetAllShortcutsClick();
  void SetShortcutByName(const std::string& name, const std::string& text);

  const std::vector<KAction*>& Actions() const { return actions_; }
  // An action's row text: its category, " - " and its caption.
  static std::string RowText(const KAction& action);

  KImageListBox* lstActions;
  KLabel* lblShortcut;
  KInnerEdit* edtShortcut;
  KButton* btnAssignShortcut;
  KLabel* lblAssignedTo;
  KLabel* lblAssignedAction;
  KButton* btnResetAllShortcuts;

 protected:
  // Keys in the field are captured, Esc too; Tab still moves the focus.
  // Esc elsewhere closes the dialog.
  bool FormKeyPress(QKeyEvent& event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Places the field and what stands under it a third down the window.
  void PlaceControls();

  std::vector<KAction*> actions_;
};
