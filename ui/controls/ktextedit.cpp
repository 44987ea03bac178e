/*
 * Wraps a KInnerEdit that fills the whole control and does the actual editing. Text calls go
 * straight to it, and its change callback is passed on to this control's OnChange. The inner
 * edit's size follows each resize, and its colours follow the enabled state.
 */
#include "ui/controls/ktextedit.h"

#include "platform/kcanvas.h"
#include "platform/kuifont.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpalette.h"

KTextEdit::KTextEdit(QObject* owner) : KControl(owner) {
  resize(70, 16);
  SetTabStop(false);  // the edit takes the focus
  edit_ = new KInnerEdit(this);
  edit_->setFont(UiFont(true));
  edit_->SetColors(TextColor, KPalette::EditBackground);
  edit_->OnChange = [this] {
    // Tested at each change, so a handler may be set or cleared after construction.
    if (OnChange) {
      OnChange(this);
    }
  };
  edit_->setGeometry(0, 0, width(), height());
}

KTextEdit::~KTextEdit() {
  delete edit_;
  edit_ = nullptr;
}

QString KTextEdit::Text() const { return edit_->text(); }

void KTextEdit::SetText(const QString& text) {
  if (edit_->text() != text) {
    edit_->setText(text);
  }
}

void KTextEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  edit_->setReadOnly(readOnly);
}

void KTextEdit::SetMaxLength(int length) { edit_->SetMaxLength(length); }

void KTextEdit::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(KPalette::EditBackground);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
}

void KTextEdit::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  // Null until the constructor has made the edit, and a resize can come before that.
  if (edit_ != nullptr) {
    edit_->setGeometry(0, 0, width(), height());
  }
}

void KTextEdit::EnabledChanged() {
  edit_->SetColors(isEnabled() ? TextColor : KPalette::DisabledText,
                   isEnabled() ? KPalette::EditBackground : KPalette::EditBackgroundDisabled);
}
