#pragma once

#include <QString>

class KControl;
class KImageComboBox;
class KScene;
class QObject;

// The by-name helpers through which the refreshers write into the pages'
// controls. A control's name (its objectName) is unique only inside its
// group box, so every look-up starts from a particular group box or page
// (the owner) and compares names exactly.
//
// A descending search walks the owner's components in creation order; an
// owned group box is searched through before its own name is compared (for
// SetControlVisibleByName after it), and a hit inside it ends the search;
// other controls that own controls (the row of a page's groups) are searched
// through after their own name, so a page finds the controls of its groups.
// Each helper matches only the control kinds it names, and tells whether it
// found one. None raises a control event, except that a changed text of a
// text edit raises its OnChange, and a colour edit's changed value (which
// it shows as text) raises its OnChange too: the window refreshes the pages
// under its updating counter, so those handlers return at once.
class KPageControls {
 public:
  // Descending; any control; null when none.
  static KControl* FindControlByName(const QObject* owner, const QString& name);
  // Every button, text edit, spin, float spin and colour edit, check box,
  // radio button and combo box at any depth.
  static void SetControlsEnabled(const QObject* owner, bool enabled);
  // Descending: button, text edit, float spin edit, check box, combo box,
  // radio button, colour edit.
  static bool SetControlEnabledByName(const QObject* owner, const QString& name, bool enabled);
  // Descending: group box, button, label, combo box, float spin, spin and
  // colour edit.
  static bool SetControlVisibleByName(const QObject* owner, const QString& name, bool visible);
  // Directly owned text edits only; writes the text only when it differs.
  static bool SetEditTextByName(const QObject* owner, const QString& name, const QString& text);
  // Descending, the control's Value.
  static bool SetFloatValueByName(const QObject* owner, const QString& name, float value);
  static bool SetIntValueByName(const QObject* owner, const QString& name, int value);
  // 0xRRGGBB.
  static bool SetColorValueByName(const QObject* owner, const QString& name, int rgb);
  // Descending: a check box, else a radio button.
  static bool SetCheckedByName(const QObject* owner, const QString& name, bool checked);
  // Directly owned combo boxes only: selects the item of the id (none when
  // no item has it); the selected item's id, 0 when there is no such combo.
  static bool SetComboItemByName(const QObject* owner, const QString& name, int id);
  static int GetComboItemByName(const QObject* owner, const QString& name);

  // Refills the combo with the scene's surfaces in ascending id order (no
  // pictures, the id as item id, the name as caption) and selects the one of
  // the id, or none. Nothing for a null combo; emptied without a scene.
  static void FillMaterialsCombo(const KScene* scene, KImageComboBox* combo, int materialId);
  // The drop-down colours every combo box of the pages gets when built.
  static void ApplyComboColors(KImageComboBox* combo);
};
