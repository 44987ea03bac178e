#include "ui/controls/kspineditbase.h"

#include <QLocale>
#include <algorithm>

#include "platform/kcanvas.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"

namespace {

// The caption's width in pixels with the control's font, as its canvas
// measures it.
int MeasureText(const QWidget* control, const QString& text) {
  QImage picture(1, 1, QImage::Format_RGB32);
  KCanvas canvas(&picture);
  canvas.SetFont(control->font());
  return canvas.TextWidth(text);
}

}  // namespace

KPictureSet& KSpinEditBase::Arrows() {
  static KPictureSet arrows({10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007},
                            KPictureSet::Fixed, 0xBA00FF);
  return arrows;
}

KSpinEditBase::KSpinEditBase(QObject* owner, const QString& text) : KControl(owner) {
  resize(captionWidth_ + editWidth_ + 24, 22);
  SetTabStop(false);  // the edit takes the focus
  timer_.setInterval(500);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { RepeatTimer(); });
  Arrows().Load();
  edit_ = new KInnerEdit(this);
  edit_->SetColors(KPalette::NormalText, KPalette::EditBackground);
  edit_->SetTextQuietly(text);
  edit_->SetMaxLength(9);
  // Its filter drops Ctrl+Z: undo is the window's.
  edit_->SetUndoTyping(false);
  edit_->OnKeyPress = [this](QChar& c) { return EditKeyPress(c); };
  edit_->OnKeyDown = [this](int key) { return EditKeyDown(key); };
  edit_->OnEnter = [this] { EditEnter(); };
  edit_->OnExit = [this] { EditExit(); };
}

KSpinEditBase::~KSpinEditBase() { DeleteEdit(); }

void KSpinEditBase::DeleteEdit() {
  timer_.stop();
  delete edit_;
  edit_ = nullptr;
}

void KSpinEditBase::SetCaption(const QString& caption) {
  caption_ = caption;
  captionTextWidth_ = MeasureText(this, caption);
  update();
}

KControl::CaptionPlace KSpinEditBase::CaptionLayout() const {
  return LeftColumnCaption(caption_, captionWidth_, captionTextWidth_);
}

void KSpinEditBase::SetMaxLength(int length) { edit_->SetMaxLength(length); }

void KSpinEditBase::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  Resize();
}

void KSpinEditBase::RepeatTimer() {
  timer_.setInterval(std::max(timer_.interval() / 2, 50));
  if (repeatUp_) {
    StepUp(1);
  } else {
    StepDown(1);
  }
}

bool KSpinEditBase::AcceptsKey(QChar c) const {
  if (c == u'-') {
    return !TextBesideSelection().contains(c);
  }
  if (IsDecimalSeparator(c)) {
    return !HasDecimalSeparator(TextBesideSelection());
  }
  return IsDigitOrEditing(c);
}

bool KSpinEditBase::IsDigitOrEditing(QChar c) {
  const int code = c.unicode();
  return (c >= u'0' && c <= u'9') || code == 8 || code == 1 || code == 3 || code == 22 ||
         code == 24;
}

QString KSpinEditBase::TextBesideSelection() const {
  QString text = edit_->text();
  if (edit_->hasSelectedText()) {
    text.remove(edit_->selectionStart(), edit_->selectionLength());
  }
  return text;
}

bool KSpinEditBase::IsDecimalSeparator(QChar c) {
  if (c == u'.' || c == u',') {
    return true;
  }
  const QString mark = QLocale().decimalPoint();
  return mark.size() == 1 && c == mark[0];
}

bool KSpinEditBase::HasDecimalSeparator(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return IsDecimalSeparator(c); });
}

QString KSpinEditBase::WithPoint(QString text) {
  for (QChar& c : text) {
    if (IsDecimalSeparator(c)) {
      c = u'.';
    }
  }
  return text;
}

bool KSpinEditBase::EditKeyPress(QChar& c) {
  if (c.unicode() == 13) {
    CommitText();
    UpdateText();
    EnterPressed();
    return false;
  }
  return AcceptsKey(c);
}

bool KSpinEditBase::EditKeyDown(int key) {
  std::int64_t steps = 0;
  switch (key) {
    case Qt::Key_Up:
      steps = 1;
      break;
    case Qt::Key_Down:
      steps = -1;
      break;
    case Qt::Key_PageUp:
      steps = 10;
      break;
    case Qt::Key_PageDown:
      steps = -10;
      break;
    default:
      return false;
  }
  StepByUser(steps);
  return true;
}

void KSpinEditBase::StepByUser(std::int64_t steps) {
  OpenEntry();
  CommitText();
  UpdateText();
  ComputeStep();
  if (steps > 0) {
    StepUp(steps);
  } else {
    StepDown(-steps);
  }
}

bool KSpinEditBase::MouseWheel(int delta, int, int, int) {
  if (!isEnabled()) {
    return false;
  }
  const int notches = WheelNotches(delta);
  if (notches != 0) {
    // The edit takes the focus as at an arrow press, so that the step is an
    // entry that the focus ends when it leaves.
    edit_->setFocus(Qt::MouseFocusReason);
    StepByUser(notches);
  }
  return true;
}

void KSpinEditBase::OpenEntry() {
  if (!entryOpen_) {
    entryOpen_ = true;
    EntryBegins();
  }
}

void KSpinEditBase::EditEnter() {
  OpenEntry();
  editFocused_ = true;
  edit_->SetColors(KPalette::FocusedText, edit_->BackgroundColor());
  Refresh();
}

void KSpinEditBase::EditExit() {
  editFocused_ = false;
  edit_->SetColors(KPalette::NormalText, edit_->BackgroundColor());
  CommitText();
  UpdateText();
  entryOpen_ = false;
  Refresh();
}

void KSpinEditBase::MouseDown(KMouseButton button, int, int x, int y) {
  if (button != KMouseButton::Left || !isEnabled()) {
    return;
  }
  edit_->setFocus(Qt::MouseFocusReason);
  const bool up = InUp(x, y);
  if (up || InDown(x, y)) {
    OpenEntry();
    CommitText();
    UpdateText();
    ComputeStep();
    if (up) {
      StepUp(1);
      pressedUp_ = true;
    } else {
      StepDown(1);
      pressedDown_ = true;
    }
    update();
    repeatUp_ = up;
    timer_.setInterval(500);
    timer_.start();
  } else if (pressedUp_ || pressedDown_) {
    pressedUp_ = false;
    pressedDown_ = false;
    Refresh();
  }
}

void KSpinEditBase::MouseMove(int, int x, int y) {
  if (!isEnabled()) {
    return;
  }
  if (pressedUp_ || pressedDown_) {
    if (!dragging_) {
      timer_.stop();
      dragging_ = true;
    } else {
      StepUp(lastDragY_ - y);
    }
    lastDragY_ = y;
    update();
    return;
  }
  const bool up = InUp(x, y);
  const bool down = !up && InDown(x, y);
  if (up != hoverUp_ || down != hoverDown_) {
    hoverUp_ = up;
    hoverDown_ = down;
    Refresh();
  }
}

void KSpinEditBase::MouseUp(KMouseButton button, int, int, int) {
  if (button != KMouseButton::Left || !isEnabled()) {
    return;
  }
  timer_.stop();
  if (pressedUp_ || pressedDown_ || dragging_) {
    pressedUp_ = false;
    pressedDown_ = false;
    dragging_ = false;
    Refresh();
  }
}

void KSpinEditBase::MouseEnter() {
  if (isEnabled()) {
    update();
  }
}

void KSpinEditBase::MouseLeave() {
  if (isEnabled()) {
    hoverUp_ = false;
    hoverDown_ = false;
    update();
  }
}

void KSpinEditBase::EnabledChanged() {
  timer_.stop();
  pressedUp_ = false;
  pressedDown_ = false;
  dragging_ = false;
  if (edit_ != nullptr) {
    edit_->SetStateColors(isEnabled(), editFocused_);
  }
  update();
}
