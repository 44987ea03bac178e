/*
 * Sets up a borderless plain-text box that wraps to its own width, and turns the read-only switch
 * and the 0x00BBGGRR colours into Qt interaction flags and palette entries.
 */
#include "platform/kmemo.h"

#include <QColor>
#include <QPalette>

#include "platform/kuifont.h"

namespace {

// Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor FromClassColor(std::uint32_t color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

}  // namespace

KMemo::KMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setFrameShape(QFrame::NoFrame);
  setFont(UiFont());
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // A word wider than the box is broken inside, since there is no horizontal bar to reach its end
  // with.
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void KMemo::SetReadOnly(bool on) {
  // This call sets interaction flags of its own, so it has to come before the ones below.
  setReadOnly(on);
  // A read-only memo still takes the focus, so its text can be scrolled
  // and selected with the keys, but shows no typing cursor.
  setTextInteractionFlags(on ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                             : Qt::TextEditorInteraction);
}

void KMemo::SetColors(std::uint32_t background, std::uint32_t font) {
  QPalette palette = this->palette();
  // All three groups, so the colours hold when the window is inactive or the memo disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, FromClassColor(background));
    palette.setColor(group, QPalette::Window, FromClassColor(background));
    palette.setColor(group, QPalette::Text, FromClassColor(font));
  }
  setPalette(palette);
  viewport()->setAutoFillBackground(true);
}
