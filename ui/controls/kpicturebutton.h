#pragma once

#include <QString>

#include "platform/kactionlink.h"
#include "platform/kbitmap.h"
#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// What the two image buttons share: pictures of their own, loaded from the
// ids their creator gives, the optional caption under the picture (also the
// tool tip), Down and AutoDown, and the link to an action, of which only
// the hint is taken. Space and mouse moves do nothing.
class KPictureButton : public KControl, public KActionLink {
 public:
  const QString& Caption() const { return caption_; }
  // Also the tool tip; the height becomes the normal picture's, plus the
  // caption's when there is one.
  void SetCaption(const QString& caption);
  // The caption centred under the picture, across the button's width.
  CaptionPlace CaptionLayout() const override;
  // The narrowest width that shows the picture and the whole caption,
  // with 2 pixels to spare on either side of it.
  int WholeWidth() const;
  // Where a button wider than its picture draws it: centred over the
  // caption, or (off, as made) at its top-left corner.
  bool PictureCentred() const { return pictureCentred_; }
  void SetPictureCentred(bool centred);
  bool Down() const { return down_; }
  void SetDown(bool down);
  bool AutoDown() const { return autoDown_; }
  void SetAutoDown(bool autoDown) { autoDown_ = autoDown; }

  const QString& Hint() const { return hint_; }
  bool ShowHint() const { return showHint_; }

  void ActionChanged(const KAction& action) override;

 protected:
  explicit KPictureButton(QObject* owner);

  // The picture of the present state.
  virtual const KBitmap& Current() const = 0;
  virtual const KBitmap& Normal() const = 0;
  void Paint(KCanvas& canvas) override;

  // Loads the picture; when it loaded and resize is on, the button takes
  // its size.
  void LoadPicture(KBitmap* bitmap, int id, bool resize);
  // The caption's height and gap added to the height, when there is one.
  void AddCaptionHeight();
  // The click a linked action gets from a release: the action runs.
  void RunAction();
  void FireClick();

 private:
  void SetHint(const QString& hint, bool show);
  int CaptionHeight() const;

  bool down_ = false;
  bool autoDown_ = false;
  bool pictureCentred_ = false;
  QString caption_;
  QString hint_;
  bool showHint_ = false;
};
