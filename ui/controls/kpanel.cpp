/*
 * Fills a panel with its colour and reports size changes through OnResize, after the base class
 * has handled the resize event.
 */
#include "ui/controls/kpanel.h"

#include <QResizeEvent>

#include "platform/kcanvas.h"

KPanel::KPanel(QObject* owner) : KControl(owner) {}

void KPanel::SetColor(std::uint32_t color) {
  color_ = color;
  Invalidate();
}

void KPanel::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(color_);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
}

void KPanel::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  if (OnResize) {
    OnResize(this);
  }
}
