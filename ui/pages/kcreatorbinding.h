#pragma once

#include <functional>

#include "ui/controls/kcheckbox.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"

// Binds a page's controls to the setters of the selected creator of one kind
// with the change and commit protocol: a spin edit calls its setter with
// commit false on every change and with commit true when it is left (then
// the shortcuts suspended on entering it are restored), a check box on its
// click and when it is left, a radio button commits at once when a click
// checks it.
template <class TCreator>
class KCreatorBinding {
 public:
  struct Access {
    // The creator an edit goes to: null without a scene, while the main
    // window updates or without a selected creator of the kind.
    std::function<TCreator*()> editable;
    // The creator the randomiser works on: null without a scene or selected
    // creator (buttons are not silenced by the updating flag).
    std::function<TCreator*()> selected;
    std::function<void(KControl*)> editEnter;
    std::function<void()> restoreShortcuts;
  };

  void SetAccess(Access access) { access_ = std::move(access); }
  const Access& GetAccess() const { return access_; }

  TCreator* Editable() const { return access_.editable ? access_.editable() : nullptr; }
  TCreator* Selected() const { return access_.selected ? access_.selected() : nullptr; }

  // A float or int edit: the setter with commit false on each change and
  // true on leaving.
  template <class Edit, class T>
  void BindValue(Edit* edit, void (TCreator::*set)(T, bool)) {
    edit->OnChange = [this, edit, set](KControl*) {
      if (TCreator* c = Editable()) (c->*set)(edit->Value(), false);
    };
    edit->OnExit = [this, edit, set](KControl*) {
      if (TCreator* c = Editable()) (c->*set)(edit->Value(), true);
      Restore();
    };
    edit->OnEnter = [this](KControl* sender) { Enter(sender); };
  }

  void BindCheck(KCheckBox* box, void (TCreator::*set)(bool, bool)) {
    box->OnClick = [this, box, set](KControl*) {
      if (TCreator* c = Editable()) (c->*set)(box->Checked(), false);
    };
    box->OnExit = [this, box, set](KControl*) {
      if (TCreator* c = Editable()) (c->*set)(box->Checked(), true);
    };
  }

  void BindRadio(KRadioButton* radio, void (TCreator::*set)(int, bool), int value) {
    radio->OnClick = [this, radio, set, value](KControl*) {
      if (!radio->Checked()) return;
      if (TCreator* c = Editable()) (c->*set)(value, true);
    };
  }

  void Enter(KControl* sender) const {
    if (access_.editEnter) access_.editEnter(sender);
  }
  void Restore() const {
    if (access_.restoreShortcuts) access_.restoreShortcuts();
  }

 private:
  Access access_;
};
