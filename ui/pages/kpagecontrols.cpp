/*
 * Builds the child controls of pages and later finds them again by name to enable, show or write
 * them. The makers create a control on its owner, and all but the frame maker give it the object
 * name that the look-ups compare. Look-ups follow two paths: Descend walks the tree of owned
 * controls and hands each name match to a callback that may refuse it, while Owned looks at the
 * owner's direct components only. Nothing is cached between calls, so each look-up walks the
 * control tree as it stands at that moment.
 */
#include "ui/pages/kpagecontrols.h"

#include <cstdint>
#include <functional>

#include "objects/kmaterial.h"
#include "platform/kcontrol.h"
#include "platform/kunicodetext.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"
#include "ui/controls/ktextedit.h"

namespace {

// The captions' grey.
constexpr std::uint32_t CaptionColor = 0x999999;

// The fold joins one dynamic_cast per listed class with ||, so it stops at the first class that
// fits. A control of a class derived from a listed one matches too, and a null control matches
// nothing.
template <class... T>
bool IsOneOf(const KControl* control) {
  return ((dynamic_cast<const T*>(control) != nullptr) || ...);
}

// The descending search: the first control of the name that accepts takes
// the action. Group boxes are searched through before (or, with boxFirst,
// after) their own name is compared; any other control that owns controls
// (a page's row of groups) after its own name.
bool Descend(const QObject* owner, const QString& name, bool boxFirst,
             const std::function<bool(KControl*)>& act) {
  // The walk is depth first. With boxFirst false and a group box A that owns a control also named
  // A, the inner A is offered to act before the box; with boxFirst true the box comes first.
  for (KControl* control : KControl::Components(owner)) {
    const bool box = dynamic_cast<KGroupBox*>(control) != nullptr;
    if (box && !boxFirst) {
      if (Descend(control, name, boxFirst, act)) {
        return true;
      }
    }
    // The name is tested first, so act runs only on controls of the right name. When act returns
    // false the control counts as no match and the walk goes on, which lets a label and an edit
    // share a name without the label hiding the edit.
    if (control->objectName() == name && act(control)) {
      return true;
    }
    // This is the exact complement of the condition above, so every control's components are
    // searched once per visit, either before or after its own name.
    if ((!box || boxFirst) && Descend(control, name, boxFirst, act)) {
      return true;
    }
  }
  return false;
}

}  // namespace

KLabel* KPageControls::MakeLabel(QObject* owner, const QString& caption, const QString& name,
                                 int left, int top, int width) {
  auto* label = new KLabel(owner);
  label->setObjectName(name);
  label->SetCaption(caption);
  label->SetAlignment(KLabel::Alignment::Right);
  label->SetFontColor(CaptionColor);
  label->SetBounds(left, top, width, 16);
  return label;
}

KGroupBox* KPageControls::MakeGroup(QObject* owner, const QString& caption, const QString& name,
                                    int width, int height) {
  auto* group = new KGroupBox(owner);
  group->setObjectName(name);
  group->SetCaption(caption);
  group->SetBounds(0, 0, width, height);
  return group;
}

KGroupBox* KPageControls::MakeFrame(QObject* owner, const QString& caption, int left, int top,
                                    int width, int height) {
  auto* frame = new KGroupBox(owner);
  // An empty caption leaves the box with whatever caption its constructor gave it. The frame gets
  // no object name here, so a search for a non-empty name passes over the frame itself but still
  // looks through the controls inside it.
  if (!caption.isEmpty()) {
    frame->SetCaption(caption);
  }
  frame->SetCanExpand(false);
  frame->SetTabStop(false);
  frame->SetBounds(left, top, width, height);
  return frame;
}

namespace {

// The common part of the spin edits' makers.
template <class Edit>
Edit* MakeSpinEdit(Edit* edit, const QString& caption, const QString& name, int left, int top,
                   const KPageControls::Spin& spin) {
  using Value = decltype(edit->Value());
  edit->setObjectName(name);
  edit->SetCaption(caption);
  edit->SetCaptionWith(spin.captionWidth);
  // Zero, the default, or a negative width keeps the edit's own entry box width.
  if (spin.editWidth > 0) {
    edit->SetEditWith(spin.editWidth);
  }
  // The bounds are optionals, so 0 is a real bound: min = 0 sets a lower limit of 0, while an
  // unset min leaves the edit's own limit alone.
  if (spin.min) {
    // The limits arrive as double and are cast to the type Value() returns. For an integer type
    // the cast drops the fraction, so 2.7 becomes 2.
    edit->SetMinValue(static_cast<Value>(*spin.min));
  }
  if (spin.max) {
    edit->SetMaxValue(static_cast<Value>(*spin.max));
  }
  // The starting value follows both bounds, so the edit already has its final range when the value
  // arrives.
  if (spin.value) {
    edit->SetValue(static_cast<Value>(*spin.value));
  }
  // Width and height are read back only now, after the caption and the widths are set, so any size
  // those calls gave the edit is kept and only the position changes.
  edit->SetBounds(left, top, edit->width(), edit->height());
  return edit;
}

}  // namespace

KFloatSpinEdit* KPageControls::MakeFloat(QObject* owner, const QString& caption,
                                         const QString& name, int left, int top, const Spin& spin) {
  return MakeSpinEdit(new KFloatSpinEdit(owner), caption, name, left, top, spin);
}

KSpinEdit* KPageControls::MakeInt(QObject* owner, const QString& caption, const QString& name,
                                  int left, int top, const Spin& spin) {
  return MakeSpinEdit(new KSpinEdit(owner), caption, name, left, top, spin);
}

KColorEdit* KPageControls::MakeColor(QObject* owner, const QString& caption, const QString& name,
                                     int left, int top, int captionWidth) {
  auto* edit = new KColorEdit(owner);
  edit->setObjectName(name);
  edit->SetCaption(caption);
  edit->SetCaptionWith(captionWidth);
  edit->SetBounds(left, top, edit->width(), edit->height());
  return edit;
}

KCheckBox* KPageControls::MakeCheck(QObject* owner, const QString& caption, const QString& name,
                                    int left, int top, int width, bool leftAligned) {
  auto* box = new KCheckBox(owner);
  box->setObjectName(name);
  box->SetCaption(caption);
  box->SetLeftAligment(leftAligned);
  box->SetBounds(left, top, width, box->height());
  return box;
}

KRadioButton* KPageControls::MakeRadio(QObject* owner, const QString& caption, const QString& name,
                                       int left, int top, int width) {
  auto* radio = new KRadioButton(owner);
  radio->setObjectName(name);
  radio->SetCaption(caption);
  radio->SetLeftAligment(true);
  radio->SetBounds(left, top, width, radio->height());
  return radio;
}

KButton* KPageControls::MakeButton(QObject* owner, const QString& caption, const QString& name,
                                   int left, int top, int width) {
  auto* button = new KButton(owner);
  button->setObjectName(name);
  button->SetCaption(caption);
  button->SetBounds(left, top, width, button->height());
  return button;
}

KImageButton* KPageControls::MakeImageButton(QObject* owner, const QString& name, int left, int top,
                                             int normal, int hover, int pressed, int disabled,
                                             KAction* action) {
  auto* button = new KImageButton(owner);
  button->setObjectName(name);
  button->LoadImages(normal, hover, pressed, disabled);
  // The size is read after LoadImages, so a size the button takes from its pictures is the one
  // that is kept.
  button->SetBounds(left, top, button->width(), button->height());
  if (action != nullptr) {
    button->SetAction(action);
  }
  return button;
}

KImageComboBox* KPageControls::MakeCombo(QObject* owner, const QString& name, int left, int top,
                                         int width) {
  auto* combo = new KImageComboBox(owner);
  combo->setObjectName(name);
  ApplyComboColors(combo);
  combo->SetBounds(left, top, width, combo->height());
  return combo;
}

KImageComboBox* KPageControls::MakeCombo(QObject* owner, const QString& name, int left, int top,
                                         int width,
                                         std::span<const KMouseEventChoices::Item> items) {
  KImageComboBox* combo = MakeCombo(owner, name, left, top, width);
  for (const KMouseEventChoices::Item& item : items) {
    combo->AddItem(-1, -1, item.id, item.caption);
  }
  // SetItemIndex takes a position, not an item id: with items of ids 5 and 7 the combo starts on
  // id 5. An empty list selects nothing.
  if (!items.empty()) {
    combo->SetItemIndex(0);
  }
  return combo;
}

KHintWindow* KPageControls::MakePopup(QWidget* window, const QString& name, int width, int height) {
  auto* popup = new KHintWindow(window);
  popup->setObjectName(name);
  popup->DisableAutoHide();
  popup->resize(width, height);
  return popup;
}

// The result is the first column past the control: x 10 and width 120 give 130, where
// QRect::right() would give 129. It is in the coordinates of the control's parent, so it suits
// placing a sibling beside it.
int KPageControls::Right(const QWidget* control) { return control->x() + control->width(); }

int KPageControls::Bottom(const QWidget* control) { return control->y() + control->height(); }

KControl* KPageControls::FindControlByName(const QObject* owner, const QString& name) {
  KControl* found = nullptr;
  // The callback accepts any kind of control, so the first name match ends the search.
  Descend(owner, name, false, [&found](KControl* control) {
    found = control;
    return true;
  });
  return found;
}

void KPageControls::SetControlsEnabled(const QObject* owner, bool enabled) {
  for (KControl* control : KControl::Components(owner)) {
    if (IsOneOf<KButton, KTextEdit, KFloatSpinEdit, KSpinEdit, KCheckBox, KImageComboBox,
                KRadioButton, KColorEdit>(control)) {
      control->SetEnabled(enabled);
    }
    // The recursion runs for every control, whether or not it was switched itself, so edits inside
    // group boxes and frames are reached although the boxes keep their own state.
    SetControlsEnabled(control, enabled);
  }
}

// A control that has the name but is of another kind is refused, and the search goes on to the
// next one of that name. False means nothing was changed.
bool KPageControls::SetControlEnabledByName(const QObject* owner, const QString& name,
                                            bool enabled) {
  return Descend(owner, name, false, [enabled](KControl* control) {
    if (!IsOneOf<KButton, KTextEdit, KFloatSpinEdit, KCheckBox, KImageComboBox, KRadioButton,
                 KColorEdit>(control)) {
      return false;
    }
    control->SetEnabled(enabled);
    return true;
  });
}

bool KPageControls::SetControlVisibleByName(const QObject* owner, const QString& name,
                                            bool visible) {
  // Here boxFirst is true: when a group box and a control inside it share a name, the box is shown
  // or hidden as a whole and the inner control's own flag is not touched.
  return Descend(owner, name, true, [visible](KControl* control) {
    if (!IsOneOf<KGroupBox, KButton, KLabel, KImageComboBox, KFloatSpinEdit, KSpinEdit, KColorEdit>(
            control)) {
      return false;
    }
    control->setVisible(visible);
    return true;
  });
}

bool KPageControls::SetEditTextByName(const QObject* owner, const QString& name,
                                      const QString& text) {
  // Owned does not descend, so the caller has to pass the group box that directly holds the edit;
  // passing the page would miss an edit inside one of its groups.
  KTextEdit* edit = Owned<KTextEdit>(owner, name);
  if (edit == nullptr) {
    return false;
  }
  edit->SetText(text);
  return true;
}

namespace {

// Descending: the value of the first edit of the name and class.
template <class Edit, class Value>
bool SetValueByName(const QObject* owner, const QString& name, Value value) {
  // The class test decides the match: if a label and a later edit have the same name, the label
  // returns false and the edit gets the value.
  return Descend(owner, name, false, [value](KControl* control) {
    auto* edit = dynamic_cast<Edit*>(control);
    if (edit != nullptr) {
      edit->SetValue(value);
    }
    return edit != nullptr;
  });
}

}  // namespace

bool KPageControls::SetFloatValueByName(const QObject* owner, const QString& name, float value) {
  return SetValueByName<KFloatSpinEdit>(owner, name, value);
}

bool KPageControls::SetIntValueByName(const QObject* owner, const QString& name, int value) {
  return SetValueByName<KSpinEdit>(owner, name, value);
}

bool KPageControls::SetColorValueByName(const QObject* owner, const QString& name, int rgb) {
  return SetValueByName<KColorEdit>(owner, name, rgb);
}

bool KPageControls::SetCheckedByName(const QObject* owner, const QString& name, bool checked) {
  return Descend(owner, name, false, [checked](KControl* control) {
    // Both kinds are tested on each control in turn, so a radio button met earlier in the walk
    // wins over a check box of the same name further on.
    if (auto* box = dynamic_cast<KCheckBox*>(control)) {
      box->SetChecked(checked);
      return true;
    }
    if (auto* radio = dynamic_cast<KRadioButton*>(control)) {
      radio->SetChecked(checked);
      return true;
    }
    return false;
  });
}

bool KPageControls::SetComboItemByName(const QObject* owner, const QString& name, int id) {
  KImageComboBox* combo = Owned<KImageComboBox>(owner, name);
  if (combo == nullptr) {
    return false;
  }
  // The result tells only that the combo exists; it is true even when no item has the id.
  combo->SetItemIndexID(id);
  return true;
}

int KPageControls::GetComboItemByName(const QObject* owner, const QString& name) {
  const KImageComboBox* combo = Owned<KImageComboBox>(owner, name);
  // A 0 is ambiguous: it stands for a missing combo, but an item whose id is 0 gives it as well.
  return combo != nullptr ? combo->ItemIndexID() : 0;
}

void KPageControls::FillMaterialsCombo(const KScene* scene, KImageComboBox* combo, int materialId) {
  if (combo == nullptr) {
    return;
  }
  combo->Clear();
  if (scene != nullptr) {
    for (const auto& [id, material] : scene->Objects().Materials()) {
      // The surface's id becomes the item id, so GetComboItemByName on this combo gives back a
      // surface id rather than a list position.
      combo->AddItem(-1, -1, static_cast<int>(id),
                     KUnicodeText::ToQString(material->Parameters.Name));
    }
  }
  // Selecting comes last because the items must be there before one can be found by id. It also
  // runs without a scene, on the emptied list.
  combo->SetItemIndexID(materialId);
}

// The combo is used without a null test, so callers must pass an existing one.
void KPageControls::ApplyComboColors(KImageComboBox* combo) {
  combo->SetBgdColor(0x383838);
  combo->SetBgdOverColor(0x2E2E2E);
  combo->SetFontOverColor(0x00CCFF);
  combo->SetFontPickColor(0x00CCFF);
  combo->SetDrawOverFrame(true);
  combo->SetOverFrameColors(0x4A4A4A, 0x191919);
}
