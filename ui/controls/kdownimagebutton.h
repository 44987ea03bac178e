#pragma once

#include <QMenu>
#include <QPointer>

#include "ui/controls/kpicturebutton.h"

// The toggle picture button: the press itself turns Down over (with
// AutoDown, sets it) and fires OnClick; a release dragged off the button
// fires OnClick once more. A linked action instead runs once a press,
// wherever the button is released. The second press of a double click does
// nothing.
class KDownImageButton : public KPictureButton {
 public:
  explicit KDownImageButton(QObject* owner);

  // The pictures by id (disabled 0: none); the button takes each one's size
  // but the disabled one's.
  bool LoadImages(int normal, int hover, int down, int downHover, int disabled);

  // The button follows its action's enabled state (a picture button takes
  // only the hint otherwise) and, disabled, shows its normal picture (or,
  // down, its down one) faded into its ground, for pictures that come
  // without a disabled one: a button whose command is off looks off. Made
  // before the action is linked, or the next change of the action's state
  // applies it.
  void FollowActionEnabled();

  void ActionChanged(const KAction& action) override;

  // A left press on the button while it is disabled (its command off): it
  // changes nothing, and the owner may say why.
  KNotifyEvent OnDisabledPress;

  // The menu a right click on the button opens at the mouse (none: null);
  // the button does not own it.
  QMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

 protected:
  const KBitmap& Current() const override;
  const KBitmap& Normal() const override { return normal_; }
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  void DblClick() override;
  bool event(QEvent* event) override;

 private:
  KBitmap normal_;
  KBitmap hover_;
  KBitmap downNormal_;
  KBitmap downHover_;
  KBitmap disabled_;
  // Down and disabled (FollowActionEnabled); empty: the disabled picture.
  KBitmap disabledDown_;
  bool followEnabled_ = false;
  QPointer<QMenu> popupMenu_;
  bool doubleClicked_ = false;
  // A press that the release's click follows (not the second of a double
  // click).
  bool clicked_ = false;
};
