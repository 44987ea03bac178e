/*
 * Paints shapes, text and pictures on a QImage in logical coordinates. Lines, outlines and single
 * pixels all end in Fill as plain rectangles, so their exact pixels are decided here and not by
 * QPainter's pen. Text goes through DrawTextAt and pictures through DrawImage, and both restore
 * the painter's state after their own changes. Colours, styles, font and pen position are kept in
 * the canvas and read at each call, so they must be set before the drawing they are to affect.
 */
#include "platform/kcanvas.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdlib>

#include "platform/kbitmap.h"

namespace {

// The text as drawn and the position of the marked character (-1: none):
// a single '&' marks the next character, "&&" is one '&'.
QString StripPrefix(const QString& text, int* marked) {
  QString shown;
  *marked = -1;
  for (int i = 0; i < text.size(); ++i) {
    // A '&' at the very end has nothing to mark and stays in the text. Only the first mark is
    // kept. For example "a&&b&c" becomes "a&bc" with position 3, counted in the stripped text.
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
      ++i;
      if (text[i] != QLatin1Char('&') && *marked < 0) {
        *marked = static_cast<int>(shown.size());
      }
    }
    shown += text[i];
  }
  return shown;
}

// The font as the canvas draws with it: unsmoothed, fully hinted.
QFont DrawnFont(const QFont& font) {
  QFont drawn = font;
  drawn.setStyleStrategy(QFont::NoAntialias);
  drawn.setHintingPreference(QFont::PreferFullHinting);
  return drawn;
}

}  // namespace

KCanvas::KCanvas(QImage* picture) : picture_(picture), painter_(picture) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  SetFont(QFont());
}

KCanvas::~KCanvas() { painter_.end(); }

QRgb KCanvas::ToRgb(std::uint32_t color) {
  // The lowest byte is red here and the highest in Qt: 0x0000FF becomes 0xFFFF0000.
  return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
              static_cast<int>((color >> 16) & 0xFF));
}

std::uint32_t KCanvas::FromRgb(QRgb rgb) {
  return static_cast<std::uint32_t>(qRed(rgb)) | (static_cast<std::uint32_t>(qGreen(rgb)) << 8) |
         (static_cast<std::uint32_t>(qBlue(rgb)) << 16);
}

void KCanvas::SetFont(const QFont& font) { font_ = DrawnFont(font); }

// Changes the font in place, so the settings from DrawnFont remain; a later SetFont replaces the
// weight too.
void KCanvas::SetFontBold(bool bold) { font_.setBold(bold); }

void KCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

std::vector<QPoint> KCanvas::LinePixels(int x0, int y0, int x1, int y1) {
  std::vector<QPoint> pixels;
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  // One error term serves both axes because dy is kept negative. From (0, 0) to (3, 1) it starts
  // at 3 - 1 = 2, and the walk gives (0, 0), (1, 0), (2, 1) and stops on reaching (3, 1). Both
  // steps may happen in one round, which makes a diagonal move.
  int error = dx + dy;
  int x = x0;
  int y = y0;
  while (x != x1 || y != y1) {
    pixels.emplace_back(x, y);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
  return pixels;
}

void KCanvas::LineTo(int x, int y) {
  for (const QPoint& p : LinePixels(penX_, penY_, x, y)) {
    Fill(p.x(), p.y(), 1, 1, penColor_);
  }
  penX_ = x;
  penY_ = y;
}

void KCanvas::Fill(int left, int top, int width, int height, std::uint32_t color) {
  // Callers rely on this: Rectangle passes width - 2, which is -1 for a rectangle one pixel wide,
  // and RoundRect passes runs of width 0.
  if (width <= 0 || height <= 0) {
    return;
  }
  painter_.fillRect(QRect(left, top, width, height), QColor(ToRgb(color)));
}

void KCanvas::FillRect(const KRect& rect) {
  Fill(rect.Left, rect.Top, rect.Width(), rect.Height(), brushColor_);
}

void KCanvas::FrameRect(const KRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) {
    return;
  }
  Fill(rect.Left, rect.Top, rect.Width(), 1, brushColor_);
  Fill(rect.Left, rect.Bottom - 1, rect.Width(), 1, brushColor_);
  Fill(rect.Left, rect.Top, 1, rect.Height(), brushColor_);
  Fill(rect.Right - 1, rect.Top, 1, rect.Height(), brushColor_);
}

void KCanvas::Rectangle(const KRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) {
    return;
  }
  if (brushStyle_ == BrushStyle::Solid) {
    // The outline takes one pixel on each side: a rectangle from (0, 0) to (4, 4) gets a 2 x 2
    // inside starting at (1, 1).
    Fill(rect.Left + 1, rect.Top + 1, rect.Width() - 2, rect.Height() - 2, brushColor_);
  }
  Fill(rect.Left, rect.Top, rect.Width(), 1, penColor_);
  Fill(rect.Left, rect.Bottom - 1, rect.Width(), 1, penColor_);
  Fill(rect.Left, rect.Top, 1, rect.Height(), penColor_);
  Fill(rect.Right - 1, rect.Top, 1, rect.Height(), penColor_);
}

void KCanvas::RoundRect(const KRect& rect, int cornerWidth, int cornerHeight) {
  const int width = rect.Width();
  const int height = rect.Height();
  if (width <= 0 || height <= 0) {
    return;
  }
  // The shape row by row: a pixel is inside when its centre lies in the
  // rectangle with its corners cut by the quarter ellipses.
  const double rx = std::min(cornerWidth, width) / 2.0;
  // The corner sizes are whole ellipse axes, halved here to radii. Limiting them to the side lets
  // opposite corners meet in the middle but not overlap.
  const double ry = std::min(cornerHeight, height) / 2.0;
  auto inside = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      return false;
    }
    const double px = x + 0.5;
    const double py = y + 0.5;
    double cx = px;
    double cy = py;
    if (px < rx) {
      cx = rx;
    } else if (px > width - rx) {
      cx = width - rx;
    }
    if (py < ry) {
      cy = ry;
    } else if (py > height - ry) {
      cy = height - ry;
    }
    // The centre lies beside the corner zones in at least one direction, so no ellipse cuts it.
    // The radius tests also keep the divisions below from dividing by zero.
    if (cx == px || cy == py || rx <= 0 || ry <= 0) {
      return true;
    }
    const double ex = (px - cx) / rx;
    const double ey = (py - cy) / ry;
    return ex * ex + ey * ey <= 1.0;
  };
  // Each row of the shape is one run of pixels; a pixel is on the outline
  // when a neighbour across a side lies outside. The rows are filled run by
  // run: a page container's body is hundreds of thousands of pixels.
  struct Run {
    int begin = 0;
    int end = 0;
  };
  auto runOf = [&](int y) {
    Run run;
    // Rows beyond the shape give the empty run 0 to 0, which makes the first and last rows all
    // outline.
    if (y < 0 || y >= height) {
      return run;
    }
    int begin = 0;
    while (begin < width && !inside(begin, y)) {
      ++begin;
    }
    int end = width;
    while (end > begin && !inside(end - 1, y)) {
      --end;
    }
    run.begin = begin;
    run.end = end;
    return run;
  };
  Run above;
  Run row = runOf(0);
  for (int y = 0; y < height; ++y) {
    const Run below = runOf(y + 1);
    if (row.begin < row.end) {
      // Inner pixels have all four neighbours inside: within the run short
      // of its ends, and within the runs above and below.
      int innerBegin = std::max({row.begin + 1, above.begin, below.begin});
      // For an 8 x 8 rectangle with 8 x 8 corners, row 1 runs from 1 to 7 between runs 2 to 6
      // above and 0 to 8 below. The inner part is then 2 to 6, leaving x = 1 and x = 6 to the pen.
      int innerEnd = std::min({row.end - 1, above.end, below.end});
      // With no inner pixels both bounds move to the run's end, so the first Fill draws the whole
      // run in the pen colour and the other two get width 0.
      if (innerBegin >= innerEnd) {
        innerBegin = innerEnd = row.end;
      }
      Fill(rect.Left + row.begin, rect.Top + y, innerBegin - row.begin, 1, penColor_);
      if (brushStyle_ == BrushStyle::Solid) {
        Fill(rect.Left + innerBegin, rect.Top + y, innerEnd - innerBegin, 1, brushColor_);
      }
      Fill(rect.Left + innerEnd, rect.Top + y, row.end - innerEnd, 1, penColor_);
    }
    // The runs move up by one, so each row is scanned once though it is used as row, above and
    // below.
    above = row;
    row = below;
  }
}

void KCanvas::SetPixel(int x, int y, std::uint32_t color) { Fill(x, y, 1, 1, color); }

std::uint32_t KCanvas::Pixel(int x, int y) const {
  const qreal ratio = picture_->devicePixelRatio();
  const int px = static_cast<int>(x * ratio);
  const int py = static_cast<int>(y * ratio);
  // A point outside the picture reads as 0, the same value as a black pixel. At a ratio of 1.5
  // logical x = 3 reads device column 4.
  if (px < 0 || py < 0 || px >= picture_->width() || py >= picture_->height()) {
    return 0;
  }
  return FromRgb(picture_->pixel(px, py));
}

int KCanvas::TextWidth(const QString& text) const {
  return QFontMetrics(font_).horizontalAdvance(text);
}

int KCanvas::TextHeight(const QString&) const { return QFontMetrics(font_).height(); }

int KCanvas::TextWidthIn(const QFont& font, const QString& text) {
  // The font passes through DrawnFont as in SetFont; measuring the raw font could give other
  // widths than the drawn text has.
  return QFontMetrics(DrawnFont(font)).horizontalAdvance(text);
}

int KCanvas::TextHeightIn(const QFont& font) { return QFontMetrics(DrawnFont(font)).height(); }

void KCanvas::DrawTextAt(int x, int y, const QString& text, int underlined) {
  const QFontMetrics metrics(font_);
  painter_.save();
  // Moving the origin first makes the text turn about (x, y), its cell's top-left corner. Qt turns
  // clockwise for positive angles, hence the minus: 900 becomes -90 degrees.
  painter_.translate(x, y);
  if (orientation_ != 0) {
    painter_.rotate(-orientation_ / 10.0);
  }
  if (brushStyle_ == BrushStyle::Solid) {
    painter_.fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()),
                      QColor(ToRgb(brushColor_)));
  }
  painter_.setFont(font_);
  painter_.setPen(QColor(ToRgb(fontColor_)));
  // drawText takes the baseline, so the ascent brings the top of the cell to 0.
  painter_.drawText(0, metrics.ascent(), text);
  // The underline is a filled row one pixel below the baseline position, placed by measuring the
  // text before the marked character. It is drawn in the moved and turned coordinates, so it
  // follows the text; -1 draws none.
  if (underlined >= 0 && underlined < text.size()) {
    const int left = metrics.horizontalAdvance(text.left(underlined));
    const int width = metrics.horizontalAdvance(text.mid(underlined, 1));
    painter_.fillRect(QRect(left, metrics.ascent() + 1, width, 1), QColor(ToRgb(fontColor_)));
  }
  painter_.restore();
}

void KCanvas::TextOut(int x, int y, const QString& text) {
  DrawTextAt(x, y, text, -1);
  penX_ = x + TextWidth(text);
  penY_ = y;
}

void KCanvas::TextRect(const KRect& rect, int x, int y, const QString& text) {
  if (rect.Width() <= 0 || rect.Height() <= 0) {
    return;
  }
  painter_.save();
  // The clip lasts until the restore below; the save and restore inside DrawTextAt nest within it
  // and leave it in place.
  painter_.setClipRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
  if (brushStyle_ == BrushStyle::Solid) {
    FillRect(rect);
  }
  DrawTextAt(x, y, text, -1);
  painter_.restore();
}

void KCanvas::TextRect(const KRect& rect, const QString& text, int format) {
  if (rect.Width() <= 0 || rect.Height() <= 0) {
    return;
  }
  int marked = -1;
  const QString shown = (format & TextNoPrefix) != 0 ? text : StripPrefix(text, &marked);
  int x = rect.Left;
  int y = rect.Top;
  if ((format & TextRight) != 0) {
    // Measured on the stripped text, since a removed '&' would otherwise push the text too far
    // left.
    x = rect.Right - TextWidth(shown);
  }
  if ((format & TextVerticalCenter) != 0) {
    // Text higher than the rectangle starts above it and is cut at both ends: 13 in a height of 10
    // gives an offset of -1.
    y = rect.Top + (rect.Height() - TextHeight(shown)) / 2;
  }
  painter_.save();
  painter_.setClipRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
  DrawTextAt(x, y, shown, marked);
  painter_.restore();
}

void KCanvas::DrawImage(const QRect& target, const KBitmap& bitmap) {
  if (bitmap.IsEmpty() || target.width() <= 0 || target.height() <= 0) {
    return;
  }
  painter_.save();
  // Only an opaque picture is combined: the cleared pixels of a masked copy are 0, and AND with 0
  // would blacken the destination instead of leaving it. White source pixels keep the destination
  // as it is.
  if (!bitmap.Transparent() && copyMode_ == CopyMode::And) {
    painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  }
  painter_.drawImage(target, bitmap.DrawnImage());
  painter_.restore();
}

void KCanvas::Draw(int x, int y, const KBitmap& bitmap) {
  DrawImage(QRect(x, y, bitmap.Width(), bitmap.Height()), bitmap);
}

void KCanvas::StretchDraw(const KRect& rect, const KBitmap& bitmap) {
  DrawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), bitmap);
}
