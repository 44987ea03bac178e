#include "ui/pages/kpagecontrols.h"

#include <functional>

#include "objects/kmaterial.h"
#include "platform/kcontrol.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"
#include "ui/controls/ktextedit.h"

namespace {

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
  for (KControl* control : KControl::Components(owner)) {
    const bool box = dynamic_cast<KGroupBox*>(control) != nullptr;
    if (box && !boxFirst) {
      if (Descend(control, name, boxFirst, act)) {
        return true;
      }
    }
    if (control->objectName() == name && act(control)) {
      return true;
    }
    if ((!box || boxFirst) && Descend(control, name, boxFirst, act)) {
      return true;
    }
  }
  return false;
}

// The first directly owned control of the name and class.
template <class T>
T* Owned(const QObject* owner, const QString& name) {
  for (KControl* control : KControl::Components(owner)) {
    if (auto* match = dynamic_cast<T*>(control);
        match != nullptr && control->objectName() == name) {
      return match;
    }
  }
  return nullptr;
}

}  // namespace

KControl* KPageControls::FindControlByName(const QObject* owner, const QString& name) {
  KControl* found = nullptr;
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
    SetControlsEnabled(control, enabled);
  }
}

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
  KTextEdit* edit = Owned<KTextEdit>(owner, name);
  if (edit == nullptr) {
    return false;
  }
  edit->SetText(text);
  return true;
}

bool KPageControls::SetFloatValueByName(const QObject* owner, const QString& name, float value) {
  return Descend(owner, name, false, [value](KControl* control) {
    auto* edit = dynamic_cast<KFloatSpinEdit*>(control);
    if (edit != nullptr) {
      edit->SetValue(value);
    }
    return edit != nullptr;
  });
}

bool KPageControls::SetIntValueByName(const QObject* owner, const QString& name, int value) {
  return Descend(owner, name, false, [value](KControl* control) {
    auto* edit = dynamic_cast<KSpinEdit*>(control);
    if (edit != nullptr) {
      edit->SetValue(value);
    }
    return edit != nullptr;
  });
}

bool KPageControls::SetColorValueByName(const QObject* owner, const QString& name, int rgb) {
  return Descend(owner, name, false, [rgb](KControl* control) {
    auto* edit = dynamic_cast<KColorEdit*>(control);
    if (edit != nullptr) {
      edit->SetValue(rgb);
    }
    return edit != nullptr;
  });
}

bool KPageControls::SetCheckedByName(const QObject* owner, const QString& name, bool checked) {
  return Descend(owner, name, false, [checked](KControl* control) {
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
  combo->SetItemIndexID(id);
  return true;
}

int KPageControls::GetComboItemByName(const QObject* owner, const QString& name) {
  const KImageComboBox* combo = Owned<KImageComboBox>(owner, name);
  return combo != nullptr ? combo->ItemIndexID() : 0;
}

void KPageControls::FillMaterialsCombo(const KScene* scene, KImageComboBox* combo, int materialId) {
  if (combo == nullptr) {
    return;
  }
  combo->Clear();
  if (scene != nullptr) {
    for (const auto& [id, material] : scene->Objects().Materials()) {
      combo->AddItem(-1, -1, static_cast<int>(id),
                     QString::fromLatin1(material->Parameters.Name.c_str()));
    }
  }
  combo->SetItemIndexID(materialId);
}

void KPageControls::ApplyComboColors(KImageComboBox* combo) {
  combo->SetBgdColor(0x383838);
  combo->SetBgdOverColor(0x2E2E2E);
  combo->SetFontOverColor(0x00CCFF);
  combo->SetFontPickColor(0x00CCFF);
  combo->SetDrawOverFrame(true);
  combo->SetOverFrameColors(0x4A4A4A, 0x191919);
}
