/*
 * Checks the picture store that the controls draw from: which ids exist, their sizes and depths,
 * their transparent colours, the placeholders, the cursors and the sets that load several pictures
 * at once. Expected() is a second, hand-kept list that the first test compares with
 * KPictures::Table() in both directions, so adding or removing a picture means changing both.
 * Placeholder mode is a global switch, and the test that turns it on turns it off again. The last
 * test checks little but writes the pictures out as sheets.
 */
#include "ui/controls/kpictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QPainter>
#include <map>
#include <string>

#include "platform/kcanvas.h"
#include "support/glharness.h"
#include "ui/controls/kpictureset.h"

namespace {

// The depth is the nominal one of the picture: 24 is held by QImage in 32 bits without alpha,
// while 32 stands for a real alpha channel.
struct Size {
  int width;
  int height;
  int depth;
};

// The pictures the controls, tool bars and pages load, with the sizes and
// depths they are laid out for.
std::map<int, Size> Expected() {
  std::map<int, Size> expected;
  // Both ends are included, so 10000 to 10007 makes eight entries. Writing an id twice would
  // silently keep the later size, so the ranges must not overlap.
  auto range = [&](int first, int last, Size size) {
    for (int id = first; id <= last; ++id) {
      expected[id] = size;
    }
  };
  range(10000, 10007, {28, 11, 24});  // spin arrows
  range(10010, 10017, {20, 20, 24});  // check boxes
  range(10020, 10025, {11, 11, 24});  // group box glyphs
  // Scroll bars: the horizontal bar's track, arrows, thumb body, caps,
  // grip, then the vertical bar's.
  expected[10030] = {1, 16, 24};
  // Ids skipped between ranges are meant to be absent: 10049, for one, is asked for below as a
  // missing picture.
  range(10031, 10036, {15, 16, 24});
  range(10037, 10045, {1, 16, 24});
  range(10046, 10048, {14, 16, 24});
  expected[10050] = {16, 1, 24};
  range(10051, 10056, {16, 15, 24});
  range(10057, 10065, {16, 1, 24});
  range(10066, 10068, {16, 14, 24});
  range(10070, 10072, {6, 1, 24});  // splitter strips
  range(10073, 10075, {1, 6, 24});
  expected[10080] = {15, 15, 8};     // colour picker marker
  range(10090, 10093, {8, 26, 24});  // push button
  range(10094, 10097, {1, 26, 24});
  range(10098, 10101, {7, 26, 24});
  range(10110, 10113, {28, 22, 24});  // colour edit button
  expected[10120] = {16, 16, 24};     // menu check mark
  expected[10130] = {12, 28, 24};     // object list caption and footer
  expected[10131] = {1, 28, 24};
  expected[10132] = {17, 28, 24};
  expected[10133] = {12, 42, 24};
  expected[10134] = {1, 42, 24};
  expected[10135] = {12, 42, 24};
  range(10140, 10143, {8, 24, 24});  // combo box
  range(10144, 10147, {1, 24, 24});
  range(10148, 10151, {57, 24, 24});
  expected[10152] = {6, 14, 24};      // page container marker
  range(20000, 20015, {28, 28, 24});  // profile point tools
  for (int id : {20020, 20021, 20023, 20024, 20092}) {
    expected[id] = {64, 30, 24};  // auto key
  }
  for (int id : {20026, 20027, 20028, 20093}) {
    expected[id] = {30, 30, 24};  // set key
  }
  range(20029, 20063, {30, 30, 24});  // tool bar
  // Groups of three with a gap after each: 20065 gives 20065 to 20067, and 20068 is not expected.
  for (int first : {20065, 20069, 20073, 20077, 20081, 20085}) {
    range(first, first + 2, {30, 30, 24});
  }
  range(20089, 20091, {8, 30, 24});
  range(20094, 20101, {30, 30, 24});
  range(21110, 21113, {30, 30, 24});
  for (int first : {21000, 21003, 21006, 21012, 21015, 21018, 21021, 21065, 21068, 21071, 21074,
                    21086, 21089, 21092, 21095, 21098, 21101, 21126, 21130}) {
    range(first, first + 2, {40, 40, 24});  // creation buttons
  }
  expected[21024] = {12, 22, 24};  // timeline key marks
  expected[21025] = {12, 22, 24};
  expected[21109] = {12, 22, 8};
  expected[21026] = {1, 23, 24};  // tree view
  expected[21027] = {3, 23, 24};
  expected[21028] = {12, 23, 24};
  range(21029, 21032, {17, 23, 24});
  expected[21129] = {2, 23, 24};
  range(21033, 21035, {24, 22, 24});  // playback
  range(21037, 21047, {24, 22, 24});
  range(21049, 21059, {24, 22, 24});
  // These groups have four pictures each, so 21061 runs to 21064.
  for (int first : {21061, 21105, 21114, 21118, 21122}) {
    range(first, first + 3, {24, 24, 24});  // object list buttons
  }
  expected[21077] = {19, 19, 24};  // radio marks
  range(21080, 21084, {19, 19, 24});
  expected[21085] = {273, 29, 24};    // logical sums
  range(21342, 21353, {24, 24, 24});  // surface buttons
  range(22000, 22004, {26, 23, 24});  // timeline object kinds
  range(22010, 22013, {44, 44, 24});  // extrude types
  // The only entries with an alpha channel.
  range(30000, 30010, {32, 32, 32});  // cursors
  return expected;
}

TEST(KPictures, EveryIdAtItsSizeAndDepthAndNoOther) {
  OMBRISK_NEED_DISPLAY();
  const std::map<int, Size> expected = Expected();
  for (const auto& [id, size] : expected) {
    const QImage image = KPictures::Image(id);
    // Ends the test at once, as the size and depth of a null image would only add misleading
    // failures.
    ASSERT_FALSE(image.isNull()) << id;
    EXPECT_EQ(image.width(), size.width) << id;
    EXPECT_EQ(image.height(), size.height) << id;
    EXPECT_EQ(image.depth(), size.depth == 24 ? 32 : size.depth) << id;
    EXPECT_EQ(image.hasAlphaChannel(), size.depth == 32) << id;
  }
  // The loop above finds ids the table lacks; the equal count and the loop below find extra ones.
  // The map's keys are unique, so an id listed twice in the table makes the counts differ.
  EXPECT_EQ(KPictures::Table().size(), expected.size());
  for (const KPictures::Info& info : KPictures::Table()) {
    EXPECT_EQ(expected.count(info.id), 1u) << info.id << " is no picture of the program";
  }
  // A missing id gives nothing, and a bitmap loaded from it stays empty.
  for (int id : {0, 10008, 10049, 20016, 20022, 21009, 21078, 29999, 30011}) {
    EXPECT_TRUE(KPictures::Image(id).isNull()) << id;
    // The bitmap starts with a picture in it, so being empty afterwards proves that a failed load
    // drops the old content.
    KBitmap bitmap(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_FALSE(KPictures::Load(&bitmap, id)) << id;
    EXPECT_TRUE(bitmap.IsEmpty()) << id;
  }
}

TEST(KPictures, PicturesAreDrawnForTheirTransparency) {
  OMBRISK_NEED_DISPLAY();
  // Pictures drawn on a fixed transparent colour have it in their corner,
  // and a picture made transparent by its bottom-left pixel is not solid.
  const std::map<int, std::uint32_t> keyed = {
      {10000, 0xBA00FF}, {10090, 0x6E00FF}, {10140, 0xFF0C00}, {10152, 0xFF00F0}};
  for (const auto& [id, key] : keyed) {
    EXPECT_EQ(KCanvas::FromRgb(KPictures::Image(id).pixel(0, 0)), key) << id;
  }
  for (int id : {10010, 10014, 10080, 10120, 21077, 21081}) {
    KBitmap bitmap;
    ASSERT_TRUE(KPictures::Load(&bitmap, id));
    bitmap.SetTransparent(true);
    const QImage drawn = bitmap.DrawnImage();
    // Counts the pixels that transparency removes. None would mean the key colour does not occur
    // in the picture; all of them would mean nothing is left to see.
    int clear = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        clear += qAlpha(drawn.pixel(x, y)) == 0 ? 1 : 0;
      }
    }
    EXPECT_GT(clear, 0) << id;
    EXPECT_LT(clear, drawn.width() * drawn.height()) << id;
  }
}

TEST(KPictures, PlaceholdersEncodeTheirId) {
  OMBRISK_NEED_DISPLAY();
  KPictures::SetPlaceholders(true);
  // A placeholder carries its colour up to the edges, so tests of controls can probe the first and
  // last column or row of a part.
  for (int id : {10000, 10093, 20029, 21085, 21109}) {
    const QImage image = KPictures::Image(id);
    EXPECT_EQ(KCanvas::FromRgb(image.pixel(image.width() - 1, 0)), KPictures::PlaceholderColor(id))
        << id;
    EXPECT_EQ(KCanvas::FromRgb(image.pixel(0, image.height() - 1)), KPictures::PlaceholderColor(id))
        << id;
  }
  // A mark made transparent by its bottom-left pixel keeps that pixel out.
  const QImage mark = KPictures::Image(10010);
  EXPECT_EQ(KCanvas::FromRgb(mark.pixel(0, 19)), KPictures::PlaceholderTransparentColor);
  EXPECT_EQ(KCanvas::FromRgb(mark.pixel(10, 10)), KPictures::PlaceholderColor(10010));
  KPictures::SetPlaceholders(false);
  // With the switch off the real picture must come back, though this id was asked for as a
  // placeholder just before.
  EXPECT_NE(KCanvas::FromRgb(KPictures::Image(10093).pixel(7, 13)),
            KPictures::PlaceholderColor(10093));
  // Every id has its own colour.
  std::map<std::uint32_t, int> seen;
  for (const KPictures::Info& info : KPictures::Table()) {
    const std::uint32_t color = KPictures::PlaceholderColor(info.id);
    EXPECT_NE(color, KPictures::PlaceholderTransparentColor);
    // emplace reports false when the colour is already taken, and the message then names the id
    // that had it first. Two ids with one colour would make the pixel checks of the controls
    // ambiguous.
    EXPECT_TRUE(seen.emplace(color, info.id).second) << info.id << " and " << seen[color];
  }
}

TEST(KPictures, ClassWidePicturesLoadOnceAndMissingOnesDrawNothing) {
  OMBRISK_NEED_DISPLAY();
  // The middle id does not exist, to see how a set treats a gap.
  KPictureSet parts({10090, 99999, 10010}, KPictureSet::Fixed, 0x6E00FF);
  EXPECT_FALSE(parts.IsLoaded());
  parts.Load();
  // A second Load must do nothing, so the count stays 1.
  parts.Load();
  EXPECT_EQ(parts.Loads(), 1);
  EXPECT_EQ(parts[0].Width(), 8);
  EXPECT_TRUE(parts[0].Transparent());
  EXPECT_EQ(parts[0].TransparentColor(), 0x6E00FFu);
  EXPECT_TRUE(parts[1].IsEmpty());
  // The set has three entries; an index past them gives an empty bitmap just as a missing picture
  // does.
  EXPECT_TRUE(parts[7].IsEmpty());
  // The fallback is used only where the picture is missing: entry 1 gives the 10 passed in, while
  // entry 0 gives its own height of 26.
  EXPECT_EQ(parts.WidthOr(1, 10), 10);
  EXPECT_EQ(parts.HeightOr(0, 10), 26);
  // Here no key colour is passed: it is read from the bottom-left pixel, (0, 19) in a picture 20
  // high.
  KPictureSet marks({10010}, KPictureSet::BottomLeft);
  marks.Load();
  EXPECT_TRUE(marks[0].AutomaticTransparency());
  EXPECT_EQ(marks[0].TransparentColor(), KCanvas::FromRgb(KPictures::Image(10010).pixel(0, 19)));
}

TEST(KPictures, CursorsOfTheEditModes) {
  OMBRISK_NEED_DISPLAY();
  for (int id = 30000; id <= 30010; ++id) {
    const QCursor cursor = KPictures::Cursor(id);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << id;
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << id;
  }
  EXPECT_EQ(KPictures::Cursor(30000).hotSpot(), QPoint(1, 1));
  EXPECT_EQ(KPictures::Cursor(30001).hotSpot(), QPoint(15, 15));
  // An id that is a picture but no cursor and an id that does not exist both fall back to the
  // arrow.
  EXPECT_EQ(KPictures::Cursor(10000).shape(), Qt::ArrowCursor);
  EXPECT_EQ(KPictures::Cursor(30011).shape(), Qt::ArrowCursor);
}

// A sheet of every picture, four times its size where small, with its id,
// for a person to look at: build/artifacts/ui_pictures.png.
TEST(KPictures, WritesTheSheetOfAllPictures) {
  OMBRISK_NEED_DISPLAY();
  const int columns = 12;
  const int cellWidth = 104;
  const int cellHeight = 96;
  const auto& table = KPictures::Table();
  // Rounds up, so a last row that is only partly filled counts: 25 pictures need (25 + 11) / 12 =
  // 3 rows.
  const int rows = static_cast<int>((table.size() + columns - 1) / columns);
  QImage sheet(columns * cellWidth, rows * cellHeight, QImage::Format_RGB32);
  sheet.fill(QColor(0x45, 0x45, 0x45));
  {
    // The painter lives in its own block so that it has finished with the sheet before the sheet
    // is saved and copied.
    QPainter p(&sheet);
    QFont font("DejaVu Sans");
    font.setPixelSize(10);
    p.setFont(font);
    for (size_t i = 0; i < table.size(); ++i) {
      const KPictures::Info& info = table[i];
      const int x = static_cast<int>(i % columns) * cellWidth;
      const int y = static_cast<int>(i / columns) * cellHeight;
      QImage image = KPictures::Image(info.id);
      int scale = 1;
      // Takes the largest whole factor up to 4 that leaves room for the caption. A 28 x 11 picture
      // gets 3, as 84 fits into 96 and 112 does not; an 8 x 26 one gets 2, as 78 exceeds the 74
      // rows.
      while (scale < 4 && image.width() * (scale + 1) <= cellWidth - 8 &&
             image.height() * (scale + 1) <= cellHeight - 22) {
        ++scale;
      }
      // Cuts what is too large even at scale 1: of the 273 x 29 picture 100 columns are shown.
      const QSize shown(std::min(image.width() * scale, cellWidth - 4),
                        std::min(image.height() * scale, cellHeight - 18));
      if (info.depth == 32) {
        p.fillRect(QRect(x + 2, y + 2, shown.width(), shown.height()), QColor(0x2F, 0x2F, 0x2F));
      }
      // The source is the shown size divided by the scale, so a large picture is cropped and not
      // squeezed. Where the scale is above 1 nothing is cut, and the division has no remainder.
      p.drawImage(QRect(x + 2, y + 2, shown.width(), shown.height()), image,
                  QRect(0, 0, shown.width() / scale, shown.height() / scale));
      p.setPen(QColor(0xCC, 0xCC, 0xCC));
      p.drawText(QRect(x + 2, y + cellHeight - 16, cellWidth - 4, 14), Qt::AlignLeft,
                 QString("%1 %2x%3").arg(info.id).arg(info.width).arg(info.height));
    }
  }
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  // mkpath also succeeds when the folder is already there, so the test can run again.
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(sheet.save(folder + "/ui_pictures.png", "PNG"));
  // The same in pages of eight rows, to look at in full size.
  const int pageRows = 8;
  // The last page takes only the rows that are left: 20 rows make pages of 8, 8 and 4. Without the
  // minimum the copy would reach past the sheet and add blank rows.
  for (int page = 0; page * pageRows < rows; ++page) {
    const QImage part = sheet.copy(0, page * pageRows * cellHeight, sheet.width(),
                                   std::min(pageRows, rows - page * pageRows) * cellHeight);
    EXPECT_TRUE(part.save(folder + QString("/ui_pictures_%1.png").arg(page + 1), "PNG"));
  }
}

}  // namespace
