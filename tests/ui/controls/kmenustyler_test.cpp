/*
 * Checks how KMenuStyler measures, draws and styles menu items. The first test compares Measure
 * with text extents read from the same canvas, so it holds for any installed font. The second
 * draws items on a white Sheet and probes single pixels against KPalette colours. The last builds
 * a real menu bar and compares style pointers before, during and after the life of a styler.
 */
#include "ui/controls/kmenustyler.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "platform/kuifont.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictures.h"

namespace {

// The canvas paints on the picture through a pointer, so the picture is declared first: members
// are destroyed in reverse order and the canvas goes before it. The 300 pixels of width leave
// white space beside a 200 wide item, where painting outside its rectangle would show.
struct Sheet {
  QImage picture{300, 40, QImage::Format_RGB32};
  std::unique_ptr<KCanvas> canvas;
  Sheet() {
    picture.fill(Qt::white);
    canvas = std::make_unique<KCanvas>(&picture);
    canvas->SetFont(UiFont());
  }
};

TEST(KMenuStyler, MeasureOfItemsSeparatorsAndShortcuts) {
  OMBRISK_NEED_DISPLAY();
  Sheet sheet;
  const KCanvas& c = *sheet.canvas;
  struct Case {
    KMenuStyler::Item item;
    QString measured;  // the text the size is made of
    int extra;         // added to its width
  };
  // In each measured text just the first '&' is gone, so "&&" becomes a single '&' and a later '&'
  // stays. A shortcut adds two blanks before it and one after it.
  const std::vector<Case> cases = {
      {{"&Open...", "Ctrl+O", false}, "Open...  Ctrl+O ", 30},
      {{"&Open...", "", false}, "Open...", 30},
      {{"&File", "Ctrl+F", true}, "File", 10},  // a menu bar's item shows no shortcut
      {{"Save && &close", "", false}, "Save & &close", 30},
      {{"Plain", "", false}, "Plain", 30},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(KMenuStyler::Measure(c, k.item),
              QSize(c.TextWidth(k.measured) + k.extra, c.TextHeight(k.measured) + 4))
        << k.item.caption.toStdString();
  }
  // A leading '-' makes a separator of fixed size, whatever caption or shortcut comes with it.
  EXPECT_EQ(KMenuStyler::Measure(c, {"-", "", false}), QSize(10, 5));
  EXPECT_EQ(KMenuStyler::Measure(c, {"-Group", "Ctrl+G", false}), QSize(10, 5));
  EXPECT_EQ(KMenuStyler::WithoutAccel("A&&B&C"), "A&B&C");
}

TEST(KMenuStyler, DrawOfTheStates) {
  OMBRISK_NEED_DISPLAY();
  // Placeholders go on before the check mark is loaded, so that the mark is a block of one known
  // colour to probe for.
  KPictures::SetPlaceholders(true);
  KBitmap check;
  KPictures::Load(&check, 10120);
  check.SetTransparent(true);
  const KRect r{0, 0, 200, 20};
  struct Case {
    const char* name;
    int state;
    std::uint32_t corner, inside, text;
  };
  // Disabled wins over selected: the last case expects the same colours as the plain disabled one,
  // with neither frame nor highlight.
  const std::vector<Case> cases = {
      {"normal", 0, KPalette::MenuBackground, KPalette::MenuBackground, KPalette::MenuText},
      {"selected", KMenuStyler::Selected, KPalette::MenuSelectedFrame, KPalette::MenuSelected,
       KPalette::MenuText},
      {"disabled", KMenuStyler::Disabled, KPalette::MenuBackground, KPalette::MenuBackground,
       KPalette::MenuTextDisabled},
      {"disabled, selected", KMenuStyler::Disabled | KMenuStyler::Selected,
       KPalette::MenuBackground, KPalette::MenuBackground, KPalette::MenuTextDisabled},
  };
  for (const Case& k : cases) {
    // A new sheet for each case, since text left from the state before would upset the column
    // searches.
    Sheet sheet;
    KMenuStyler::Draw(*sheet.canvas, {"&Render", "F9", false}, r, k.state, check);
    const QImage& p = sheet.picture;
    EXPECT_EQ(PixelAt(p, 0, 0), k.corner) << k.name;
    EXPECT_EQ(PixelAt(p, 199, 19), k.corner) << k.name;
    EXPECT_EQ(PixelAt(p, 5, 10), k.inside) << k.name;
    EXPECT_EQ(PixelAt(p, 200, 10), 0xFFFFFFu) << k.name;  // nothing past the item
    // The caption from 20 on, the shortcut ending a blank before 198.
    const int left = LeftColumnOf(p, k.text);
    EXPECT_GE(left, 20) << k.name;
    EXPECT_LE(left, 22) << k.name;
    // Finds the rightmost column holding a pixel of the text colour; -1 fails the lower bound
    // below. With a blank 4 wide the accepted columns are 191 to 194.
    int right = -1;
    for (int x = 199; x >= 0 && right < 0; --x) {
      for (int y = 0; y < 20; ++y) {
        if (PixelAt(p, x, y) == k.text) {
          right = x;
        }
      }
    }
    const int blank = sheet.canvas->TextWidth(" ");
    EXPECT_LT(right, 198 - blank + 1) << k.name;
    EXPECT_GE(right, 198 - blank - 3) << k.name;
    // An unchecked item must leave the place of the mark free.
    EXPECT_NE(PixelAt(p, 8, 10), KPictures::PlaceholderColor(10120)) << k.name;
  }
  // Checked: the mark at the left, centred in the height; a menu bar's item
  // from 10 without the shortcut.
  Sheet checked;
  // The mark is 16 high in an item of 24, so it starts at (24 - 16) / 2 = 4 and fills rows 4 to
  // 19.
  KMenuStyler::Draw(*checked.canvas, {"Grid", "", false}, KRect{0, 0, 200, 24},
                    KMenuStyler::Checked, check);
  EXPECT_EQ(PixelAt(checked.picture, 8, 4), KPictures::PlaceholderColor(10120));
  EXPECT_EQ(PixelAt(checked.picture, 8, 3), KPalette::MenuBackground);
  EXPECT_EQ(PixelAt(checked.picture, 8, 19), KPictures::PlaceholderColor(10120));
  Sheet bar;
  KMenuStyler::Draw(*bar.canvas, {"&File", "Ctrl+F", true}, KRect{0, 0, 60, 20}, 0, check);
  const int barLeft = LeftColumnOf(bar.picture, KPalette::MenuText);
  EXPECT_GE(barLeft, 10);
  EXPECT_LE(barLeft, 12);
  // The right half holds no text pixel, which shows that the shortcut is left out.
  EXPECT_EQ(LeftColumnOf(bar.picture.copy(30, 0, 30, 20), KPalette::MenuText), -1);
  // A separator: one line across the middle.
  Sheet separator;
  // In a height of 5 the line is on row 2. Row 1 shows that a selected separator still gets the
  // selected background.
  KMenuStyler::Draw(*separator.canvas, {"-", "", false}, KRect{0, 0, 100, 5}, KMenuStyler::Selected,
                    check);
  for (int x : {0, 50, 99}) {
    EXPECT_EQ(PixelAt(separator.picture, x, 2), KPalette::MenuText) << x;
  }
  EXPECT_EQ(PixelAt(separator.picture, 50, 1), KPalette::MenuSelected);
}

TEST(KMenuStyler, StylesTheMenuAndItsSubMenusUntilItGoes) {
  OMBRISK_NEED_DISPLAY();
  QMenuBar bar;
  QMenu* file = bar.addMenu("File");
  file->addAction("Open...");
  QMenu* recent = file->addMenu("Recent");
  // Taken before a styler exists, as the reference for the checks inside the block and after it.
  QStyle* plain = file->style();
  {
    // The block bounds the styler's life: its constructor styles the bar and the nested menus, and
    // its destruction must give the earlier style back.
    KMenuStyler styler(&bar);
    EXPECT_NE(bar.style(), plain);
    EXPECT_EQ(file->style(), bar.style());
    EXPECT_EQ(recent->style(), bar.style());
    QMenu* later = file->addMenu("Later");
    EXPECT_EQ(later->style(), plain);  // until the items are styled again
    styler.StyleItems();
    EXPECT_EQ(later->style(), bar.style());
    // The drop-down as the user sees it: dark, the items by the styler.
    file->popup(QPoint(100, 100));
    // Lets the popup be laid out and painted before it is grabbed.
    QApplication::processEvents();
    const QImage shot = file->grab().toImage();
    EXPECT_EQ(PixelAt(shot, shot.width() / 2, shot.height() - 1), KPalette::MenuBackground);
    EXPECT_GE(TopRowOf(shot, KPalette::MenuText), 0);
    file->hide();
  }
  EXPECT_EQ(bar.style(), plain);
  EXPECT_EQ(recent->style(), plain);
}

}  // namespace
