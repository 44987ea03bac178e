#pragma once

#include <cstdint>

#include "platform/kbitmap.h"
#include "platform/kcontrol.h"

class KButton;
class KSpinEdit;

// The colour panel of the colour edit, 300 x 200: a saturation/value
// square (200 x 200), a hue bar (x 210 to 229), a swatch of the colour and
// three channel edits R, G and B.
//
// The colour lives in three coordinates, each 0 to 399 (twice the pixel):
// hue H = hue x 359 / 399 degrees, saturation S = saturation / 399, value
// V = 1 - value / 399. The hue circle runs red (0), blue (120), green (240).
// A press of any button in the square or the bar picks; a drag goes on
// outside them, held at their edges. OnChange fires after every change of
// the colour, OnExit when the focus leaves the panel.
class KColorPicker : public KControl {
 public:
  struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
  };
  struct Hsv {
    double h = 0;  // degrees, -1 when undefined (a grey)
    double s = 0;
    double v = 0;
  };
  // The conversions of the panel's colour model; products truncated toward
  // zero.
  static Rgb HSVToRGB(double h, double s, double v);
  static Hsv RGBToHSV(int r, int g, int b);

  explicit KColorPicker(QObject* owner);
  ~KColorPicker() override;

  // 0xRRGGBB from the channel edits.
  int GetColor() const;
  // Places the coordinates on the colour (truncated) and shows what they
  // give back; OnChange fires.
  void SetColor(int color);

  int SaturationCoordinate() const { return saturation_; }
  int ValueCoordinate() const { return value_; }
  int HueCoordinate() const { return hue_; }
  int HueBarX() const { return hueBarX_; }
  KSpinEdit* RedEdit() const { return red_; }
  KSpinEdit* GreenEdit() const { return green_; }
  KSpinEdit* BlueEdit() const { return blue_; }
  // The "OK" button, made only when the panel sits in a pop-up.
  KButton* OKButton() const { return ok_; }

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseMove(int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;

 private:
  Hsv Current() const;
  void PlaceOn(int r, int g, int b);
  void ApplyHSV();
  void ChannelChange();

  KBitmap marker_;
  KBitmap hueBar_;
  bool draggingSquare_ = false;
  bool draggingHue_ = false;
  int saturation_ = 0;
  int value_ = 0;
  int hueBarX_ = 210;
  int hue_ = 0;
  KSpinEdit* red_ = nullptr;
  KButton* ok_ = nullptr;
  KSpinEdit* green_ = nullptr;
  KSpinEdit* blue_ = nullptr;
  bool updating_ = false;
};
