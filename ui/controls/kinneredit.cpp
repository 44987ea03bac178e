#include "ui/controls/kinneredit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QValidator>

#include "platform/kcanvas.h"
#include "ui/controls/kpalette.h"

namespace {

// The character code of a key press, -1 for a key without one.
int CharCode(const QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    return 13;
  }
  if (key == Qt::Key_Backspace) {
    return 8;
  }
  if (key == Qt::Key_Escape) {
    return 27;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  if ((mods & Qt::ControlModifier) != 0 && (mods & Qt::AltModifier) == 0 && key >= Qt::Key_A &&
      key <= Qt::Key_Z) {
    return key - Qt::Key_A + 1;
  }
  if ((mods & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
    return -1;
  }
  const QString text = event->text();
  if (text.size() != 1 || text[0].unicode() < 32 || text[0].unicode() == 127) {
    return -1;
  }
  return text[0].unicode();
}

// Refuses a user's edit that makes the text longer than the limit, unless
// it shortens it.
class LengthLimit : public QValidator {
 public:
  LengthLimit(QObject* parent, const int* limit, const int* before)
      : QValidator(parent), limit_(limit), before_(before) {}
  State validate(QString& input, int&) const override {
    const int length = static_cast<int>(input.size());
    return length > *limit_ && length > *before_ ? Invalid : Acceptable;
  }

 private:
  const int* limit_;
  const int* before_;
};

}  // namespace

KInnerEdit::KInnerEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setValidator(new LengthLimit(this, &maxLength_, &lengthBefore_));
  QObject::connect(this, &QLineEdit::textChanged, this, [this] {
    lengthBefore_ = static_cast<int>(text().size());
    if (!quiet_ && OnChange) {
      OnChange();
    }
  });
}

KInnerEdit::~KInnerEdit() {
  // The callbacks belong to the control being taken down.
  OnKeyPress = nullptr;
  OnKeyDown = nullptr;
  OnEnter = nullptr;
  OnExit = nullptr;
  OnChange = nullptr;
  suspension_.reset();
}

void KInnerEdit::SetColors(std::uint32_t text, std::uint32_t background) {
  text_ = text;
  background_ = background;
  QPalette p = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Text, QColor(KCanvas::ToRgb(text)));
    p.setColor(group, QPalette::Base, QColor(KCanvas::ToRgb(background)));
  }
  setPalette(p);
}

void KInnerEdit::SetTextQuietly(const QString& text) {
  quiet_ = true;
  setText(text);
  quiet_ = false;
}

bool KInnerEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Undo and redo are the edit's only while it has something of its own
    // to take back or bring again.
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->matches(QKeySequence::Undo) && (!undoTyping_ || !isUndoAvailable())) ||
        (key->matches(QKeySequence::Redo) && (!undoTyping_ || !isRedoAvailable()))) {
      event->ignore();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void KInnerEdit::keyPressEvent(QKeyEvent* event) {
  if (CharCode(event) != 13) {
    PressKey(event);
    return;
  }
  QPointer<KInnerEdit> alive(this);
  PressKey(event);
  if (alive != nullptr) {
    Applied();
  }
}

void KInnerEdit::Applied() {
  // Ctrl+Z now takes back the applied value, not the typing before it.
  const int cursor = cursorPosition();
  SetTextQuietly(text());
  setCursorPosition(cursor);
}

void KInnerEdit::PressKey(QKeyEvent* event) {
  const int code = CharCode(event);
  if (code < 0 && OnKeyDown && OnKeyDown(event->key())) {
    event->accept();
    return;
  }
  if (code < 0 || !OnKeyPress) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  QChar c(code);
  if (!OnKeyPress(c)) {
    event->accept();
    return;
  }
  if (c.unicode() != code) {
    insert(QString(c));  // the filter changed the character
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void KInnerEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (suspendWhileFocused_ && !suspension_.has_value()) {
    suspension_.emplace();
  }
  if (!entered_) {
    entered_ = true;
    if (OnEnter) {
      OnEnter();
    }
  }
}

void KInnerEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  suspension_.reset();
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
    return;  // the focus stays here for when the window comes back
  }
  if (entered_) {
    entered_ = false;
    if (OnExit) {
      OnExit();
    }
  }
}

void KInnerEdit::SetSuspendWhileFocused(bool on) {
  suspendWhileFocused_ = on;
  if (!on) {
    suspension_.reset();
  } else if (hasFocus() && !suspension_.has_value()) {
    suspension_.emplace();
  }
}

void KInnerEdit::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  // Hidden with the focus (its panel went and came back), it has it still.
  if (suspendWhileFocused_ && hasFocus() && !suspension_.has_value()) {
    suspension_.emplace();
  }
}

void KInnerEdit::hideEvent(QHideEvent* event) {
  QLineEdit::hideEvent(event);
  suspension_.reset();
}

void KInnerEdit::SetStateColors(bool enabled, bool focused) {
  if (enabled) {
    SetColors(focused ? KPalette::FocusedText : KPalette::NormalText, KPalette::EditBackground);
  } else {
    SetColors(KPalette::DisabledText, KPalette::EditBackgroundDisabled);
  }
}
