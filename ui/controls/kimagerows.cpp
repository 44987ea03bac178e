/*
 * Sets up the scroll bar and the shared row settings for the picture lists. A derived list counts
 * the rows that end below its edge and passes the number to SetBarRange, which shows or hides the
 * bar; wheel turns over the rows are handed on to it.
 */
#include "ui/controls/kimagerows.h"

#include <QApplication>
#include <QWheelEvent>

#include "ui/controls/kscrollbar.h"

KImageRows::KImageRows(QObject* owner, std::uint32_t fontColor, std::uint32_t fontOverColor,
                       std::uint32_t fontPickColor)
    : KControl(owner),
      fontColor_(fontColor),
      fontOverColor_(fontOverColor),
      fontPickColor_(fontPickColor) {
  SetBounds(Left(), Top(), 100, 100);
  SetTabStop(true);
  bar_ = new KScrollBar(this);
  bar_->SetKind(KScrollBarKind::Vertical);
  bar_->SetAlign(KAlign::Right);
  SetBarRange(0);
}

void KImageRows::SetDrawSeparator(bool on) {
  if (on != drawSeparator_) {
    drawSeparator_ = on;
    Invalidate();
  }
}

void KImageRows::SetDrawPickFrame(bool on) {
  if (on != drawPickFrame_) {
    drawPickFrame_ = on;
    Invalidate();
  }
}

void KImageRows::SetColor(std::uint32_t* field, std::uint32_t color) {
  *field = color;
  Invalidate();
}

std::uint32_t KImageRows::CaptionColor(bool selected, std::uint32_t selectedColor, bool pressed,
                                       bool hovered) const {
  // The order decides when several states hold: a selected row keeps its colour even while pressed
  // or hovered.
  return selected  ? selectedColor
         : pressed ? fontPickColor_
         : hovered ? fontOverColor_
                   : fontColor_;
}

void KImageRows::SetBarRange(int below) {
  if (below > 0) {
    bar_->show();
    bar_->SetMin(0);
    bar_->SetMax(below);
  } else {
    bar_->SetMin(0);
    // The lists read the position even while the bar is hidden; a leftover one would skip rows at
    // the top that now fit.
    bar_->SetPos(0);
    bar_->SetMax(0);
    bar_->hide();
  }
}

bool KImageRows::MouseWheel(int delta, int, int, int) {
  if (Enabled() && !updating_ && !bar_->isHidden()) {
    // The turn goes on as a vertical wheel event at a point inside the bar, so the bar alone
    // decides how far to scroll.
    QWheelEvent event(QPointF(1, 1), bar_->mapToGlobal(QPointF(1, 1)), QPoint(), QPoint(0, delta),
                      QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers(),
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar_, &event);
  }
  // The wheel is reported as handled even when nothing scrolls.
  return true;
}

void KImageRows::EnabledChanged() {
  bar_->SetEnabled(Enabled());
  Invalidate();
}
