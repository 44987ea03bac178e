#pragma once

#include <QString>
#include <optional>
#include <span>

#include "platform/kcontrol.h"
#include "ui/pages/kmouseeventchoices.h"

class KAction;
class KButton;
class KCheckBox;
class KColorEdit;
class KFloatSpinEdit;
class KGroupBox;
class KHintWindow;
class KImageButton;
class KImageComboBox;
class KLabel;
class KRadioButton;
class KScene;
class KSpinEdit;
class QObject;
class QWidget;

// The makers of the controls that pages place themselves, and the by-name
// helpers that find, enable, show and write the pages' controls (a page's
// refresh writes its bound controls through their bindings, KPropertyPage::RefreshBindings). A
// control's name (its objectName) is unique only inside its group box, so every look-up starts from
// a particular group box or page (the owner) and compares names exactly.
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
  // The makers: each control named, captioned and placed at (left, top) on
  // its owner, in its own height unless one is given.
  //
  // A caption label: right-aligned, 16 pixels high, in the captions' grey.
  static KLabel* MakeLabel(QObject* owner, const QString& caption, const QString& name, int left,
                           int top, int width);
  // A group box of the page's row of groups.
  static KGroupBox* MakeGroup(QObject* owner, const QString& caption, const QString& name,
                              int width, int height);
  // A frame inside a group: a group box that neither folds nor takes the
  // focus (no caption when it is empty).
  static KGroupBox* MakeFrame(QObject* owner, const QString& caption, int left, int top, int width,
                              int height);
  // A spin or float spin edit: its caption's width, its entry box's width
  // (0: its own), its range and starting value (each its own when not given).
  struct Spin {
    int captionWidth = 70;
    int editWidth = 0;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> value;
  };
  static KFloatSpinEdit* MakeFloat(QObject* owner, const QString& caption, const QString& name,
                                   int left, int top, const Spin& spin);
  static KSpinEdit* MakeInt(QObject* owner, const QString& caption, const QString& name, int left,
                            int top, const Spin& spin);
  static KColorEdit* MakeColor(QObject* owner, const QString& caption, const QString& name,
                               int left, int top, int captionWidth);
  // A check box with the mark at its left (leftAligned) or its right edge.
  static KCheckBox* MakeCheck(QObject* owner, const QString& caption, const QString& name, int left,
                              int top, int width, bool leftAligned);
  // A radio button with the mark at its left.
  static KRadioButton* MakeRadio(QObject* owner, const QString& caption, const QString& name,
                                 int left, int top, int width = 120);
  static KButton* MakeButton(QObject* owner, const QString& caption, const QString& name, int left,
                             int top, int width);
  // A picture button: its pictures normal, under the mouse, pressed and
  // disabled (0: none), and the action it runs (null: none).
  static KImageButton* MakeImageButton(QObject* owner, const QString& name, int left, int top,
                                       int normal, int hover, int pressed, int disabled,
                                       KAction* action);
  // An empty combo box in the pages' drop-down colours (ApplyComboColors),
  // and one with the items (no pictures), the first selected.
  static KImageComboBox* MakeCombo(QObject* owner, const QString& name, int left, int top,
                                   int width);
  static KImageComboBox* MakeCombo(QObject* owner, const QString& name, int left, int top,
                                   int width, std::span<const KMouseEventChoices::Item> items);
  // A pop-up window of the window (it stays until it is closed), its size
  // given.
  static KHintWindow* MakePopup(QWidget* window, const QString& name, int width, int height);
  // The pixel column right of a control and the row below it.
  static int Right(const QWidget* control);
  static int Bottom(const QWidget* control);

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
  // The directly owned control of the class and name, or null.
  template <class T>
  static T* Owned(const QObject* owner, const QString& name);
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

template <class T>
T* KPageControls::Owned(const QObject* owner, const QString& name) {
  for (KControl* control : KControl::Components(owner)) {
    if (auto* match = dynamic_cast<T*>(control);
        match != nullptr && control->objectName() == name) {
      return match;
    }
  }
  return nullptr;
}
