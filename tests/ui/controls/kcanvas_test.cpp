/*
 * Paints into small pictures with KCanvas and checks the outcome pixel by pixel. Picture makes the
 * ground, a canvas draws on it, and PixelRows turns the result into rows of characters to compare
 * with those typed in the test; rounded rectangles are compared with a picture worked out by
 * ReferenceRoundRect. Text depends on the font, so its test compares the box of changed pixels,
 * found by Inked, or two ways of drawing the same text. The canvas takes logical pixels and
 * PixelRows reads device pixels, which differ only in the last test.
 */
#include "platform/kcanvas.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/kbitmap.h"
#include "support/glharness.h"

namespace {

// Colour values keep red in the low byte, the other way round from a QImage pixel, so they go
// through KCanvas::ToRgb and FromRgb on the way in and out.
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t Ink = 0xFFFFFF;    // '#'
constexpr std::uint32_t Brush = 0x0000FF;  // 'o' (red)

QImage Picture(int width, int height, std::uint32_t fill = Black, qreal ratio = 1) {
  QImage image(static_cast<int>(width * ratio), static_cast<int>(height * ratio),
               QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(KCanvas::ToRgb(fill));
  return image;
}

// The picture as rows of '.', '#' (Ink), 'o' (Brush) and '?' (anything else).
std::vector<std::string> PixelRows(const QImage& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t c = KCanvas::FromRgb(image.pixel(x, y));
      row += c == Black ? '.' : c == Ink ? '#' : c == Brush ? 'o' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

struct PixelCase {
  const char* name;
  std::function<void(KCanvas&)> draw;
  std::vector<std::string> expected;  // 8 x 5
};

TEST(KCanvas, PrimitivesSetExactlyTheirPixels) {
  OMBRISK_NEED_DISPLAY();
  const std::vector<PixelCase> cases = {
      {"FillRect leaves right and bottom out",
       [](KCanvas& c) {
         c.FillRect(KRect{1, 1, 4, 3});
       },
       {"........", ".ooo....", ".ooo....", "........", "........"}},
      {"FrameRect inside the rectangle",
       [](KCanvas& c) {
         // The frame is one pixel wide and in the brush's colour, not the pen's, and leaves the
         // inside alone.
         c.FrameRect(KRect{1, 0, 6, 4});
       },
       {".ooooo..", ".o...o..", ".o...o..", ".ooooo..", "........"}},
      {"Rectangle: pen outline, brush inside",
       [](KCanvas& c) {
         c.Rectangle(KRect{0, 0, 5, 4});
       },
       {"#####...", "#ooo#...", "#ooo#...", "#####...", "........"}},
      {"Rectangle with a clear brush",
       [](KCanvas& c) {
         c.SetBrushStyle(KCanvas::BrushStyle::Clear);
         c.Rectangle(KRect{2, 1, 5, 4});
       },
       {"........", "..###...", "..#.#...", "..###...", "........"}},
      {"LineTo leaves its end point out",
       [](KCanvas& c) {
         c.MoveTo(1, 1);
         c.LineTo(5, 1);
       },
       {"........", ".####...", "........", "........", "........"}},
      {"LineTo backwards starts at the pen",
       [](KCanvas& c) {
         c.MoveTo(5, 1);
         c.LineTo(1, 1);
       },
       {"........", "..####..", "........", "........", "........"}},
      {"LineTo vertical",
       [](KCanvas& c) {
         c.MoveTo(2, 0);
         c.LineTo(2, 4);
       },
       {"..#.....", "..#.....", "..#.....", "..#.....", "........"}},
      {"LineTo diagonal",
       [](KCanvas& c) {
         c.MoveTo(0, 0);
         c.LineTo(4, 4);
       },
       {"#.......", ".#......", "..#.....", "...#....", "........"}},
      {"shallow line forwards",
       [](KCanvas& c) {
         // At column 2 the line passes half way between the two rows. Such a tie goes to the end
         // point's row, so column 2 is in row 1 here and in row 0 when the same line is drawn
         // backwards below.
         c.MoveTo(0, 0);
         c.LineTo(4, 1);
       },
       {"##......", "..##....", "........", "........", "........"}},
      {"the same line backwards keeps its own walk",
       [](KCanvas& c) {
         c.MoveTo(4, 1);
         c.LineTo(0, 0);
       },
       {".##.....", "...##...", "........", "........", "........"}},
      {"a line to the pen position draws nothing",
       [](KCanvas& c) {
         c.MoveTo(3, 3);
         c.LineTo(3, 3);
       },
       {"........", "........", "........", "........", "........"}},
      {"LineTo goes on from where it ended",
       [](KCanvas& c) {
         c.MoveTo(1, 1);
         c.LineTo(4, 1);
         c.LineTo(4, 4);
       },
       {"........", ".####...", "....#...", "....#...", "........"}},
      {"RoundRect cuts its corners",
       [](KCanvas& c) {
         // Corners of 4 x 4 have radii of 2. The centre of pixel (0, 0) is 1.5 from the arc's
         // centre both ways, and 0.75 * 0.75 * 2 = 1.125 is over 1, so it is cut; pixel (1, 0)
         // gives 0.0625 + 0.5625 = 0.625 and stays.
         c.RoundRect(KRect{0, 0, 8, 5}, 4, 4);
       },
       {".######.", "#oooooo#", "#oooooo#", "#oooooo#", ".######."}},
  };
  for (const PixelCase& pc : cases) {
    QImage image = Picture(8, 5);
    {
      KCanvas canvas(&image);
      canvas.SetPenColor(Ink);
      canvas.SetBrushColor(Brush);
      pc.draw(canvas);
    }
    EXPECT_EQ(PixelRows(image), pc.expected) << pc.name;
  }
}

// The rounded rectangle pixel by pixel, as its rule reads: a pixel is
// inside when its centre lies in the rectangle with its corners cut by the
// quarter ellipses, and on the outline when a neighbour across a side is not.
QImage ReferenceRoundRect(int width, int height, const KRect& r, int cw, int ch, bool solid) {
  QImage image = Picture(width, height);
  const int w = r.Width();
  const int h = r.Height();
  // A corner wider than the rectangle is cut to its width. That also keeps the bounds of
  // std::clamp below in order, since rx is at most w / 2 and so no more than w - rx.
  const double rx = std::min(cw, w) / 2.0;
  const double ry = std::min(ch, h) / 2.0;
  auto inside = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const double px = x + 0.5;
    const double py = y + 0.5;
    // This is the point nearest to the pixel's centre in the box spanned by the centres of the
    // four arcs. Where it has the same x or y, the pixel lies outside the corners and needs no
    // ellipse test; the check for zero radii keeps the divisions below from dividing by zero.
    const double cx = std::clamp(px, rx, w - rx);
    const double cy = std::clamp(py, ry, h - ry);
    if (cx == px || cy == py || rx <= 0 || ry <= 0) return true;
    const double ex = (px - cx) / rx;
    const double ey = (py - cy) / ry;
    return ex * ex + ey * ey <= 1.0;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!inside(x, y)) continue;
      // Neighbours are looked up in the rectangle's own coordinates, so those past its sides count
      // as outside, while the picture's border makes no outline where the rectangle is cut off.
      const bool edge =
          !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      const int px = r.Left + x;
      const int py = r.Top + y;
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      if (edge) {
        image.setPixel(px, py, KCanvas::ToRgb(Ink));
      } else if (solid) {
        image.setPixel(px, py, KCanvas::ToRgb(Brush));
      }
    }
  }
  return image;
}

TEST(KCanvas, RoundRectMatchesItsShapePixelForPixel) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    KRect rect;
    int cornerWidth;
    int cornerHeight;
    bool solid;
  };
  // The cases cover a single pixel, corners larger than the rectangle, corners of zero size in one
  // or both directions, a clear inside, a start off the picture and a full circle. Rectangles are
  // given as left, top, right, bottom, so {1, 1, 30, 12} is 29 x 11 and its corner height of 24
  // counts as 11.
  const Case cases[] = {
      {{0, 0, 8, 5}, 4, 4, true},      {{0, 0, 1, 1}, 4, 4, true},
      {{0, 0, 2, 3}, 24, 24, true},    {{1, 1, 30, 12}, 24, 24, true},
      {{0, 0, 40, 9}, 0, 0, true},     {{0, 0, 40, 9}, 10, 0, true},
      {{3, 2, 20, 19}, 10, 8, true},   {{6, 6, 57, 33}, 10, 10, false},
      {{0, 0, 320, 60}, 24, 24, true}, {{0, 0, 9, 60}, 24, 24, true},
      {{-5, -3, 25, 14}, 13, 7, true}, {{0, 0, 31, 31}, 31, 31, true},
  };
  for (const Case& c : cases) {
    QImage image = Picture(330, 64);
    {
      KCanvas canvas(&image);
      canvas.SetPenColor(Ink);
      canvas.SetBrushColor(Brush);
      if (!c.solid) canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
      canvas.RoundRect(c.rect, c.cornerWidth, c.cornerHeight);
    }
    EXPECT_EQ(PixelRows(image), PixelRows(ReferenceRoundRect(330, 64, c.rect, c.cornerWidth,
                                                             c.cornerHeight, c.solid)))
        << c.rect.Left << "," << c.rect.Top << " " << c.rect.Width() << "x" << c.rect.Height()
        << " corners " << c.cornerWidth << "x" << c.cornerHeight;
  }
}

TEST(KCanvas, LinePixelsKeepTheDirection) {
  const std::vector<QPoint> forward = KCanvas::LinePixels(0, 0, 4, 1);
  const std::vector<QPoint> backward = KCanvas::LinePixels(4, 1, 0, 0);
  EXPECT_EQ(forward, (std::vector<QPoint>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
  EXPECT_EQ(backward, (std::vector<QPoint>{{4, 1}, {3, 1}, {2, 0}, {1, 0}}));
  EXPECT_TRUE(KCanvas::LinePixels(2, 2, 2, 2).empty());
}

// The width is taken from the first row, so there must be one, and no row may be shorter.
KBitmap MakeBitmap(const std::vector<std::vector<std::uint32_t>>& rows) {
  QImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
               QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, KCanvas::ToRgb(rows[y][x]));
    }
  }
  return KBitmap(image);
}

TEST(KCanvas, TransparencyModesCopyModeAndStretch) {
  OMBRISK_NEED_DISPLAY();
  constexpr std::uint32_t K = 0xFF00FF;  // a key colour
  constexpr std::uint32_t G = 0x00FF00;
  // Bottom-left pixel G: the automatic mode leaves G out, the fixed key K.
  const std::vector<std::vector<std::uint32_t>> rows = {{Ink, K, Brush}, {G, Ink, K}};
  struct Case {
    const char* name;
    std::function<void(KBitmap&)> setUp;
    std::vector<std::string> expected;  // 5 x 3, ground black, drawn at (1, 0)
  };
  // Drawn at (1, 0), the picture covers columns 1 to 3 of rows 0 and 1. Setting a transparent
  // colour is enough to leave that colour out; SetTransparent alone goes by the bottom-left pixel,
  // G, so K is drawn then. K and G both read as '?'.
  const std::vector<Case> cases = {
      {"opaque", [](KBitmap&) {}, {".#?o.", ".?#?.", "....."}},
      {"fixed transparent colour",
       [](KBitmap& b) { b.SetTransparentColor(K); },
       {".#.o.", ".?#..", "....."}},
      {"bottom-left pixel",
       [](KBitmap& b) { b.SetTransparent(true); },
       {".#?o.", "..#?.", "....."}},
  };
  for (const Case& c : cases) {
    KBitmap bitmap = MakeBitmap(rows);
    c.setUp(bitmap);
    QImage image = Picture(5, 3);
    {
      KCanvas canvas(&image);
      canvas.Draw(1, 0, bitmap);
    }
    EXPECT_EQ(PixelRows(image), c.expected) << c.name;
  }

  // AND copy mode: destination AND source.
  {
    // Byte by byte, 0x3366CC and 0xF0F0F0 give 0x3060C0. Column 2 is outside the 2 x 2 target and
    // keeps the ground.
    QImage image = Picture(4, 2, 0x3366CC);
    KBitmap grey = MakeBitmap({{0xF0F0F0}});
    {
      KCanvas canvas(&image);
      canvas.SetCopyMode(KCanvas::CopyMode::And);
      canvas.StretchDraw(KRect{0, 0, 2, 2}, grey);
    }
    EXPECT_EQ(KCanvas::FromRgb(image.pixel(0, 0)), 0x3060C0u);
    EXPECT_EQ(KCanvas::FromRgb(image.pixel(1, 1)), 0x3060C0u);
    EXPECT_EQ(KCanvas::FromRgb(image.pixel(2, 0)), 0x3366CCu);
  }

  // StretchDraw: each picture pixel becomes a block.
  {
    QImage image = Picture(5, 3);
    {
      KCanvas canvas(&image);
      // Two pixels over 4 x 2 make blocks of 2 x 2; any blending between them would show as '?'.
      canvas.StretchDraw(KRect{0, 0, 4, 2}, MakeBitmap({{Ink, Brush}}));
    }
    EXPECT_EQ(PixelRows(image), (std::vector<std::string>{"##oo.", "##oo.", "....."}));
  }

  // An empty picture draws nothing.
  {
    QImage image = Picture(4, 2);
    {
      KCanvas canvas(&image);
      canvas.Draw(0, 0, KBitmap());
      canvas.StretchDraw(KRect{0, 0, 4, 2}, KBitmap());
    }
    EXPECT_EQ(PixelRows(image), (std::vector<std::string>{"....", "...."}));
  }
}

// The box of the pixels that differ from the ground.
QRect Inked(const QImage& image, std::uint32_t ground = Black) {
  // A null QRect united with another gives the other, so the box starts at the first pixel found
  // and stays null when there is none.
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (KCanvas::FromRgb(image.pixel(x, y)) != ground) {
        box = box.united(QRect(x, y, 1, 1));
      }
    }
  }
  return box;
}

QFont TestFont() {
  QFont font("DejaVu Sans");
  // A size in pixels, unlike one in points, does not depend on the display's resolution.
  font.setPixelSize(11);
  return font;
}

TEST(KCanvas, CellsClippingAlignmentPrefixAndTurnedText) {
  OMBRISK_NEED_DISPLAY();
  auto draw = [](int w, int h, const std::function<void(KCanvas&)>& steps) {
    QImage image = Picture(w, h);
    {
      KCanvas canvas(&image);
      canvas.SetFont(TestFont());
      canvas.SetFontColor(Ink);
      canvas.SetBrushColor(Brush);
      steps(canvas);
    }
    return image;
  };
  QImage probe = Picture(1, 1);
  KCanvas metrics(&probe);
  metrics.SetFont(TestFont());
  const int width = metrics.TextWidth("Hig");
  const int height = metrics.TextHeight("Hig");
  ASSERT_GT(width, 10);
  ASSERT_GE(height, 11);

  // TextOut: the cell's top-left corner at the point, filled by a solid
  // brush; nothing else is touched.
  QImage cell = draw(60, 30, [](KCanvas& c) { c.TextOut(5, 4, "Hig"); });
  EXPECT_EQ(Inked(cell), QRect(5, 4, width, height));
  // With a clear brush only the glyphs are drawn, inside the cell, and
  // without antialiasing: every pixel is the ground or the font colour.
  QImage glyphs = draw(60, 30, [](KCanvas& c) {
    c.SetBrushStyle(KCanvas::BrushStyle::Clear);
    c.TextOut(5, 4, "Hig");
  });
  EXPECT_TRUE(QRect(5, 4, width, height).contains(Inked(glyphs)));
  EXPECT_GT(Inked(glyphs).height(), 6);
  for (int y = 0; y < glyphs.height(); ++y) {
    for (int x = 0; x < glyphs.width(); ++x) {
      const std::uint32_t c = KCanvas::FromRgb(glyphs.pixel(x, y));
      ASSERT_TRUE(c == Black || c == Ink) << x << ", " << y;
    }
  }

  // TextRect at a point: cut to the rectangle, which the brush fills.
  QImage clipped = draw(60, 30, [](KCanvas& c) {
    // The text starts at x = 2, left of the rectangle. The fill makes the changed box the whole
    // rectangle, 20 - 8 = 12 wide and 14 - 6 = 8 high, with nothing outside it.
    c.TextRect(KRect{8, 6, 20, 14}, 2, 0, "Wide text");
  });
  EXPECT_EQ(Inked(clipped), QRect(8, 6, 12, 8));

  // Right alignment: the text ends at the right edge.
  QImage right = draw(60, 20, [](KCanvas& c) {
    // With a solid brush the box would be the filled rectangle and say nothing of where the text
    // ends.
    c.SetBrushStyle(KCanvas::BrushStyle::Clear);
    c.TextRect(KRect{0, 0, 50, 20}, "Hig", KCanvas::TextRight);
  });
  EXPECT_GE(Inked(right).left(), 50 - width);
  EXPECT_LT(Inked(right).right(), 50);
  EXPECT_GE(Inked(right).right(), 50 - 3);

  // '&' marks the next character unless TextNoPrefix; "&&" is one '&'.
  auto textRect = [&](const QString& text, int format) {
    return draw(80, 20, [&](KCanvas& c) {
      c.SetBrushStyle(KCanvas::BrushStyle::Clear);
      c.TextRect(KRect{0, 0, 80, 20}, text, format);
    });
  };
  auto textOut = [&](const QString& text) {
    return draw(80, 20, [&](KCanvas& c) {
      c.SetBrushStyle(KCanvas::BrushStyle::Clear);
      c.TextOut(0, 0, text);
    });
  };
  EXPECT_EQ(textRect("&File", KCanvas::TextNoPrefix), textOut("&File"));
  EXPECT_EQ(textRect("A&&B", 0), textOut("A&B"));
  // The marked text is the plain one with a line under the 'F'.
  const QImage marked = textRect("&File", 0);
  const QImage plain = textOut("File");
  // The text's top is row 0, so the baseline lies ascent() rows down and the line one below it.
  // The rows above must match the plain text, this one must not, and its ink must end under the
  // 'F'.
  const int underline = QFontMetrics(metrics.Font()).ascent() + 1;
  EXPECT_EQ(marked.copy(0, 0, 80, underline), plain.copy(0, 0, 80, underline));
  EXPECT_NE(marked.copy(0, underline, 80, 1), plain.copy(0, underline, 80, 1));
  EXPECT_LT(Inked(marked.copy(0, underline, 80, 1)).right(), metrics.TextWidth("F"));

  // Turned a quarter counter-clockwise: the text reads upwards from the
  // point, its cell to the right of it.
  QImage turned = draw(40, 60, [](KCanvas& c) {
    c.SetBrushStyle(KCanvas::BrushStyle::Clear);
    // The orientation is in tenths of a degree, so 900 is the quarter turn.
    c.SetFontOrientation(900);
    c.TextOut(10, 50, "Hig");
  });
  const QRect box = Inked(turned);
  // Width and height change places: the cell reaches from row 50 - width down to the point's own
  // row 50, one row more than the width, hence width + 1.
  EXPECT_TRUE(QRect(10, 50 - width, height, width + 1).contains(box))
      << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
  EXPECT_GT(box.height(), box.width());
}

TEST(KCanvas, LogicalPixelsAtRatioTwo) {
  OMBRISK_NEED_DISPLAY();
  QImage image = Picture(8, 5, Black, 2);
  {
    KCanvas canvas(&image);
    canvas.SetBrushColor(Brush);
    // Logical columns 1 and 2 of row 1 become device columns 2 to 5 of rows 2 and 3.
    canvas.FillRect(KRect{1, 1, 3, 2});
    canvas.SetPenColor(Ink);
    canvas.MoveTo(0, 4);
    canvas.LineTo(3, 4);
    EXPECT_EQ(canvas.Pixel(1, 1), Brush);
    EXPECT_EQ(canvas.Pixel(3, 1), Black);
  }
  ASSERT_EQ(image.width(), 16);
  const std::vector<std::string> rows = PixelRows(image);
  EXPECT_EQ(rows[1], "................");
  EXPECT_EQ(rows[2], "..oooo..........");
  EXPECT_EQ(rows[3], "..oooo..........");
  EXPECT_EQ(rows[4], "................");
  EXPECT_EQ(rows[8], "######..........");
  EXPECT_EQ(rows[9], "######..........");
}

}  // namespace
