#include "ui/controls/keasingpreview.h"

#include <cmath>

#include "core/keasing.h"
#include "platform/kcanvas.h"

KEasingPreview::KEasingPreview(QObject* owner) : KControl(owner) { SetBounds(0, 0, 150, 80); }

void KEasingPreview::SetCurve(int type, float p1, float p2, float p3) {
  type_ = type;
  p1_ = p1;
  p2_ = p2;
  p3_ = p3;
  update();
}

void KEasingPreview::Paint(KCanvas& canvas) {
  const int w = Width();
  const int h = Height();
  const KRect client{0, 0, w, h};
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  canvas.SetBrushColor(0x000000);
  canvas.FillRect(client);
  // Two samples a pixel column, so that steep parts stay joined.
  canvas.SetPenColor(0x0000FF);
  canvas.MoveTo(0, h - 1);
  for (int i = 0; i < 2 * w; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(2 * w);
    const float v = EaseValue(type_, t, p1_, p2_, p3_);
    const double y = std::trunc((1.0 - static_cast<double>(v)) * (h - 2)) + 1;
    // Far-off values of the bounces are kept where the line walk stays
    // short; they lie outside the picture either way.
    const int yi = static_cast<int>(std::fmax(-4.0 * h, std::fmin(5.0 * h, y)));
    canvas.LineTo(i / 2, yi);
  }
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  canvas.SetPenColor(0x2D2D2D);
  canvas.Rectangle(client);
}
