#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <vector>

class KBitmap;

// A rectangle as the controls give it: left and top inside, right and
// bottom just outside (a rectangle from (0, 0) to (4, 4) covers 4 x 4
// pixels).
struct KRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

// The drawing surface of the own controls, over a QPainter on an off-screen
// picture. Coordinates are logical pixels; a picture made at a device pixel
// ratio of 2 gets every logical pixel as 2 x 2 device pixels and its text at
// the device's resolution. Colours are class-library colour values
// (0x00BBGGRR). Nothing is antialiased.
//
// The rules the controls are written against:
// - FillRect, FrameRect and Rectangle leave the right and bottom edges out;
// - LineTo draws from the pen position toward the point and leaves the
//   point itself out; the pixels are those of our own line walk from the
//   start, so a line and its reverse may differ, and a line to the pen
//   position draws nothing;
// - TextOut puts the top-left corner of the text's cell at the point;
//   with a solid brush the cell is filled with the brush colour first;
// - a picture is drawn with its transparency (KBitmap); an opaque picture
//   is combined with the copy mode (CopyAnd: destination AND source).
class KCanvas {
 public:
  enum class BrushStyle { Solid, Clear };
  enum class CopyMode { Source, And };
  // TextRect's formats.
  static constexpr int TextLeft = 0;
  static constexpr int TextRight = 1;
  static constexpr int TextVerticalCenter = 2;
  static constexpr int TextNoPrefix = 4;

  // Draws on the picture (which must outlive the canvas), at the picture's
  // device pixel ratio.
  explicit KCanvas(QImage* picture);
  ~KCanvas();
  KCanvas(const KCanvas&) = delete;
  KCanvas& operator=(const KCanvas&) = delete;

  // 0x00BBGGRR to Qt's 0xAARRGGBB (opaque) and back.
  static QRgb ToRgb(std::uint32_t color);
  static std::uint32_t FromRgb(QRgb rgb);

  void SetPenColor(std::uint32_t color) { penColor_ = color; }
  std::uint32_t PenColor() const { return penColor_; }
  void SetBrushColor(std::uint32_t color) { brushColor_ = color; }
  std::uint32_t BrushColor() const { return brushColor_; }
  void SetBrushStyle(BrushStyle style) { brushStyle_ = style; }
  BrushStyle GetBrushStyle() const { return brushStyle_; }
  void SetCopyMode(CopyMode mode) { copyMode_ = mode; }
  CopyMode GetCopyMode() const { return copyMode_; }

  // The font: its face and size, colour, weight and orientation in tenths
  // of a degree (900: turned a quarter counter-clockwise, reading upwards).
  void SetFont(const QFont& font);
  const QFont& Font() const { return font_; }
  void SetFontColor(std::uint32_t color) { fontColor_ = color; }
  std::uint32_t FontColor() const { return fontColor_; }
  void SetFontBold(bool bold);
  void SetFontOrientation(int tenths) { orientation_ = tenths; }
  int FontOrientation() const { return orientation_; }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  int PenX() const { return penX_; }
  int PenY() const { return penY_; }
  // The pixels LineTo sets from (x0, y0) toward (x1, y1), in order.
  static std::vector<QPoint> LinePixels(int x0, int y0, int x1, int y1);

  void FillRect(const KRect& rect);
  // A frame one pixel wide in the brush colour, inside the rectangle.
  void FrameRect(const KRect& rect);
  // Outline in the pen colour, inside filled with the brush unless clear.
  void Rectangle(const KRect& rect);
  // As Rectangle, with corners of an ellipse cornerWidth x cornerHeight.
  void RoundRect(const KRect& rect, int cornerWidth, int cornerHeight);
  void SetPixel(int x, int y, std::uint32_t color);
  // The colour of the logical pixel (its top-left device pixel).
  std::uint32_t Pixel(int x, int y) const;

  void TextOut(int x, int y, const QString& text);
  // The text at (x, y), cut to the rectangle; a solid brush fills the
  // rectangle first.
  void TextRect(const KRect& rect, int x, int y, const QString& text);
  // The text placed in the rectangle by the format (TextRight,
  // TextVerticalCenter) and cut to it. Without TextNoPrefix an '&' marks the
  // next character (drawn underlined) and "&&" stands for '&'.
  void TextRect(const KRect& rect, const QString& text, int format);
  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const;
  // The same for a canvas set to the font, without a canvas: what a layout
  // measures a control's text with.
  static int TextWidthIn(const QFont& font, const QString& text);
  static int TextHeightIn(const QFont& font);

  void Draw(int x, int y, const KBitmap& bitmap);
  void StretchDraw(const KRect& rect, const KBitmap& bitmap);

 private:
  void Fill(int left, int top, int width, int height, std::uint32_t color);
  void DrawImage(const QRect& target, const KBitmap& bitmap);
  void DrawTextAt(int x, int y, const QString& text, int underlined);

  QImage* picture_;
  QPainter painter_;
  QFont font_;
  std::uint32_t penColor_ = 0x000000;
  std::uint32_t brushColor_ = 0xFFFFFF;
  std::uint32_t fontColor_ = 0x000000;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  CopyMode copyMode_ = CopyMode::Source;
  int orientation_ = 0;
  int penX_ = 0;
  int penY_ = 0;
};
