/*
 * Lets a colour be picked in a saturation and brightness square, on a hue bar or as three channel
 * numbers. The position is kept in hue_, saturation_ and value_, on a scale of two steps per pixel
 * up to 399. The mouse writes these and ApplyHSV carries the result into the channel edits; a
 * typed channel goes the other way through PlaceOn. GetColor reads the edits, so they hold the
 * colour that is reported, and both ways end in OnChange.
 */
#include "ui/controls/kcolorpicker.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include "platform/kcanvas.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/kspinedit.h"

namespace {

constexpr int SquareSize = 200;
constexpr int HueLeft = 210;
constexpr int HueRight = 229;

int Trunc(double x) { return static_cast<int>(x); }

QRgb ToQRgb(const KColorPicker::Rgb& c) { return qRgb(c.r, c.g, c.b); }

// The square, in 100 x 100 cells of 2 x 2 pixels, written row by row.
QImage SquareImage(double hue) {
  QImage image(SquareSize, SquareSize, QImage::Format_RGB32);
  if (image.isNull()) {
    return image;
  }
  QRgb row[SquareSize];
  for (int i = 0; i < 100; ++i) {
    for (int j = 0; j < 100; ++j) {
      // Saturation grows from left to right and brightness falls from top to bottom; dividing by
      // 99 makes the last cell reach the full 1 or 0.
      const QRgb c = ToQRgb(KColorPicker::HSVToRGB(hue, j / 99.0, 1.0 - i / 99.0));
      row[2 * j] = c;
      row[2 * j + 1] = c;
    }
    for (int k = 0; k < 2; ++k) {
      std::copy(row, row + SquareSize, reinterpret_cast<QRgb*>(image.scanLine(2 * i + k)));
    }
  }
  return image;
}

QImage HueImage() {
  const int width = HueRight - HueLeft + 1;
  QImage image(width, SquareSize, QImage::Format_RGB32);
  if (image.isNull()) {
    return image;
  }
  for (int k = 0; k < SquareSize; ++k) {
    // The bar starts at red and ends at 199 * 1.795, about 357 degrees, just short of red again.
    const QRgb c = ToQRgb(KColorPicker::HSVToRGB(k * 1.795, 1, 1));
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(k));
    std::fill(line, line + width, c);
  }
  return image;
}

}  // namespace

// The hue circle runs from red at 0 through blue at 120 to green at 240, and RGBToHSV must keep
// the same direction. For example, hue 30 at full saturation and brightness is sector 0 with f =
// 0.5, which gives 255, 0, 127.
KColorPicker::Rgb KColorPicker::HSVToRGB(double h, double s, double v) {
  if (s == 0) {
    const int grey = Trunc(255 * v);
    return {grey, grey, grey};
  }
  const double sector = h / 60;
  const double i = std::floor(sector);
  const double f = sector - i;
  const int vv = Trunc(255 * v);
  const int p = Trunc(255 * v * (1 - s));
  const int q = Trunc(255 * v * (1 - s * f));
  const int t = Trunc(255 * v * (1 - s * (1 - f)));
  switch (static_cast<int>(i)) {
    case 0:
      return {vv, p, t};
    case 1:
      return {q, p, vv};
    case 2:
      return {p, t, vv};
    case 3:
      return {p, vv, q};
    case 4:
      return {t, vv, p};
    default:
      return {vv, q, p};  // 5, and a hue outside the circle
  }
}

KColorPicker::Hsv KColorPicker::RGBToHSV(int r, int g, int b) {
  const int max = std::max({r, g, b});
  const int min = std::min({r, g, b});
  Hsv hsv;
  hsv.v = max / 255.0;
  const double delta = max - min;
  // Both tests guard the divisions below, by max for the saturation and by delta for the hue.
  if (max == 0 || delta == 0) {
    hsv.s = 0;  // a grey has no hue
    hsv.h = -1;
    return hsv;
  }
  hsv.s = delta / max;
  if (r == max) {
    hsv.h = (b - g) / delta;
  } else if (b == max) {
    hsv.h = 2 + (g - r) / delta;
  } else {
    hsv.h = 4 + (r - b) / delta;
  }
  hsv.h *= 60;
  // A red with more green than blue comes out negative: 255, 128, 0 gives about -30.1, which
  // becomes 329.9.
  if (hsv.h < 0) {
    hsv.h += 360;
  }
  return hsv;
}

KColorPicker::KColorPicker(QObject* owner) : KControl(owner) {
  SetTabStop(false);
  resize(300, 200);
  KPictures::Load(&marker_, 10080);
  marker_.SetTransparent(true);
  // The bar does not depend on the chosen colour, so it is built once, while Paint rebuilds the
  // square for the current hue.
  hueBar_ = KBitmap(HueImage());
  const char* captions[] = {"R", "G", "B"};
  KSpinEdit** edits[] = {&red_, &green_, &blue_};
  for (int k = 0; k < 3; ++k) {
    KSpinEdit* edit = new KSpinEdit(this);
    // Boxes wide enough for "255" in the program's font, as far left as the
    // hue bar's marker leaves room for.
    edit->move(236, 70 + 25 * k);
    edit->SetCaption(captions[k]);
    edit->SetCaptionWith(10);
    edit->SetEditWith(30);
    edit->SetMinValue(0);
    edit->SetMaxValue(255);
    edit->SetMaxLength(3);
    // Attached after the limits and widths are set, because ChannelChange reads all three edits
    // and the later ones do not exist yet.
    edit->OnChange = [this](KControl*) { ChannelChange(); };
    *edits[k] = edit;
  }
  ApplyHSV();
  // Inside a pop-up the panel closes it with its own button.
  if (auto* popup = dynamic_cast<KHintWindow*>(parentWidget())) {
    ok_ = new KButton(this);
    ok_->SetBounds(240, 176, 60, ok_->Height());
    ok_->SetCaption("OK");
    ok_->OnClick = [popup](KControl*) { popup->HideWindow(); };
  }
}

KColorPicker::~KColorPicker() = default;

int KColorPicker::GetColor() const {
  return (red_->Value() & 0xFF) * 65536 + (green_->Value() & 0xFF) * 256 + (blue_->Value() & 0xFF);
}

void KColorPicker::SetColor(int color) {
  // The edits are filled from the rounded position, so the colour can come back slightly
  // different: 0xFF8000 gives hue_ 366, which reads back as 0xFF8200.
  PlaceOn((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
  ApplyHSV();
  update();
}

void KColorPicker::PlaceOn(int r, int g, int b) {
  const Hsv hsv = RGBToHSV(r, g, b);
  // 359 degrees map to 399. The -1 of a grey stays -1, which Paint halves to 0, so the marker
  // stands at the top of the bar.
  hue_ = Trunc(hsv.h * 399 / 359);
  saturation_ = Trunc(hsv.s * 399);
  // Counts downwards like the square's rows: 0 is full brightness and 399 is black.
  value_ = Trunc((1 - hsv.v) * 399);
}

KColorPicker::Hsv KColorPicker::Current() const {
  return Hsv{hue_ * 359.0 / 399.0, saturation_ / 399.0, 1 - value_ / 399.0};
}

void KColorPicker::ApplyHSV() {
  const Hsv hsv = Current();
  const Rgb rgb = HSVToRGB(hsv.h, hsv.s, hsv.v);
  // Setting an edit can call ChannelChange, which would place the markers on a mix of new and old
  // channels. The flag holds that off, and OnChange fires once when all three are set.
  updating_ = true;
  red_->SetValue(rgb.r);
  green_->SetValue(rgb.g);
  blue_->SetValue(rgb.b);
  updating_ = false;
  if (OnChange) {
    OnChange(this);
  }
}

void KColorPicker::ChannelChange() {
  if (updating_) {
    return;
  }
  // Moves the markers without calling ApplyHSV, so the typed channels are not replaced by rounded
  // ones.
  PlaceOn(red_->Value() & 0xFF, green_->Value() & 0xFF, blue_->Value() & 0xFF);
  if (OnChange) {
    OnChange(this);
  }
  update();
}

void KColorPicker::Paint(KCanvas& canvas) {
  const Hsv hsv = Current();
  canvas.SetBrushColor(0x454545);
  canvas.FillRect(KRect{0, 0, width(), height()});
  canvas.Draw(0, 0, KBitmap(SquareImage(hsv.h)));
  canvas.SetPenColor(0x000000);
  canvas.MoveTo(0, 0);
  canvas.LineTo(199, 0);
  canvas.LineTo(199, 199);
  canvas.LineTo(0, 199);
  canvas.LineTo(0, 0);
  canvas.Draw(HueLeft, 0, hueBar_);
  canvas.MoveTo(HueLeft, 0);
  canvas.LineTo(HueRight, 0);
  canvas.LineTo(HueRight, 199);
  canvas.LineTo(HueLeft, 199);
  canvas.LineTo(HueLeft, 0);
  // Halving turns the scale back into pixels: a saturation_ of 300 is column 150, and the marker
  // picture starts 8 pixels before it.
  canvas.Draw(saturation_ / 2 - 8, value_ / 2 - 8, marker_);
  canvas.Draw(hueBarX_ - 8, hue_ / 2 - 8, marker_);
  const Rgb rgb = HSVToRGB(hsv.h, hsv.s, hsv.v);
  // The canvas takes red in the low byte, the reverse of GetColor's order.
  canvas.SetBrushColor(static_cast<std::uint32_t>(rgb.r | (rgb.g << 8) | (rgb.b << 16)));
  canvas.FillRect(KRect{240, 0, 299, 59});
  canvas.SetBrushColor(0x000000);
  canvas.FrameRect(KRect{240, 0, 299, 59});
}

void KColorPicker::MouseDown(KMouseButton, int, int x, int y) {
  if (x >= 0 && x < SquareSize && y >= 0 && y < SquareSize) {
    saturation_ = 2 * x;
    value_ = 2 * y;
    update();
    draggingSquare_ = true;
    ApplyHSV();
  } else if (x >= HueLeft && x <= HueRight && y >= 0 && y < SquareSize) {
    hueBarX_ = x;
    hue_ = 2 * y;
    update();
    draggingHue_ = true;
    ApplyHSV();
  }
}

void KColorPicker::MouseMove(int, int x, int y) {
  // Beyond the far edge a drag gives 399, which a point inside cannot, since pixel 199 gives 398;
  // this is how full saturation and black are reached.
  auto coordinate = [](int p) { return p < 0 ? 0 : p >= SquareSize ? 399 : 2 * p; };
  // The flags keep a drag with the part it began in, even when the mouse crosses into the other.
  if (draggingSquare_) {
    saturation_ = coordinate(x);
    value_ = coordinate(y);
  } else if (draggingHue_) {
    // The column only places the marker across the bar; the hue comes from y alone.
    hueBarX_ = std::clamp(x, HueLeft, HueRight);
    hue_ = coordinate(y);
  } else {
    return;
  }
  update();
  ApplyHSV();
}

void KColorPicker::MouseUp(KMouseButton, int, int, int) {
  draggingSquare_ = false;
  draggingHue_ = false;
}
