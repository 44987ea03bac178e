#include "ui/controls/kimagelistbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <vector>

#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kimagelist.h"
#include "ui/controls/kscrollbar.h"

namespace {

struct ListBoxFixture {
  std::unique_ptr<QWidget> window = ShowControlWindow();
  KImageListBox* list = new KImageListBox(window.get());
  int changes = 0;
  int clicks = 0;
  std::vector<int> imageClicks;
  explicit ListBoxFixture(int items) {
    list->SetBounds(10, 10, 100, 100);
    list->show();
    for (int i = 0; i < items; ++i) {
      list->AddItem(0, 1, 100 + i, QString("item %1").arg(i));
    }
    list->OnChange = [this](KControl*) { ++changes; };
    list->OnClick = [this](KControl*) { ++clicks; };
    list->OnImageClick = [this](KControl*, int id) { imageClicks.push_back(id); };
  }
  void Click(QPoint down, QPoint up) {
    QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, down);
    QTest::mouseRelease(list, Qt::LeftButton, Qt::NoModifier, up);
  }
  void Wheel(int delta) {
    QWheelEvent event(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &event);
  }
};

KBitmap Solid(std::uint32_t color, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(KCanvas::ToRgb(color));
  return KBitmap(image);
}

TEST(KImageListBox, ScrollRangeCountsTheItemsEndingBelowTheControl) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    int items;
    int max;  // 0: the bar is hidden
  };
  // Rows of 20 in 100 pixels: the fifth ends exactly at 100 and is not
  // counted.
  for (const Case& c : std::vector<Case>{{0, 0}, {5, 0}, {6, 1}, {7, 2}, {12, 7}}) {
    ListBoxFixture f(c.items);
    EXPECT_EQ(f.list->ScrollBar()->Max(), c.max) << c.items;
    EXPECT_EQ(f.list->ScrollBar()->isHidden(), c.max == 0) << c.items;
    EXPECT_EQ(f.list->GetTotalHeight(), 20 * c.items);
  }
  // One item per wheel notch, through the bar; the rows follow.
  ListBoxFixture f(7);
  f.Wheel(-240);
  EXPECT_EQ(f.list->ScrollBar()->Pos(), 2);
  f.Wheel(-120);
  EXPECT_EQ(f.list->ScrollBar()->Pos(), 2);
  f.Click(QPoint(30, 5), QPoint(30, 5));
  EXPECT_EQ(f.list->ItemIndex(), 2);
  // Growing the control shrinks the range.
  f.list->SetHeight(140);
  EXPECT_EQ(f.list->ScrollBar()->Max(), 0);
  EXPECT_TRUE(f.list->ScrollBar()->isHidden());
}

TEST(KImageListBox, DeletingWhileScrolledToTheEndKeepsTheWalkInsideTheList) {
  OMBRISK_NEED_DISPLAY();
  ListBoxFixture f(7);
  f.list->ScrollBar()->SetPos(2);
  // Delete from the end down to one item: the position (2) is then past the
  // count, and the range stays until the next resize or add.
  for (int last = 6; last >= 1; --last) {
    f.list->SetItemIndex(last);
    EXPECT_TRUE(f.list->DeleteSelected());
    EXPECT_EQ(f.list->ItemIndex(), -1);
    EXPECT_EQ(f.list->ScrollBar()->Max(), 2);
    f.list->PaintPicture(1);
  }
  EXPECT_EQ(f.list->GetCount(), 1);
  EXPECT_FALSE(f.list->DeleteSelected());
  // The remaining item is the first row painted and hit.
  const QImage& picture = f.list->PaintPicture(1);
  EXPECT_NE(TopRowOf(picture, 0xAFAFAF), -1);
  f.Click(QPoint(30, 5), QPoint(30, 5));
  EXPECT_EQ(f.list->ItemIndex(), 0);
  EXPECT_EQ(f.list->GetSelectedID(), 100);
  f.list->SetHeight(101);
  EXPECT_EQ(f.list->ScrollBar()->Max(), 0);
  EXPECT_EQ(f.list->ScrollBar()->Pos(), 0);
}

TEST(KImageListBox, SelectionByMouseImageClicksAndFromCode) {
  OMBRISK_NEED_DISPLAY();
  KImageList images(16, 20);
  images.Add(Solid(0x0000FF, 16, 20));
  images.Add(Solid(0x00FF00, 16, 20));
  ListBoxFixture f(4);
  f.list->SetImages(&images);
  // Pressed on one row, released on another: nothing.
  f.Click(QPoint(30, 5), QPoint(30, 25));
  EXPECT_EQ(f.list->ItemIndex(), -1);
  EXPECT_EQ(f.changes, 0);
  EXPECT_EQ(f.list->PressedIndex(), -1);
  // A click on the caption selects, once.
  f.Click(QPoint(30, 25), QPoint(30, 25));
  EXPECT_EQ(f.list->ItemIndex(), 1);
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.clicks, 1);
  // On the picture: the id, and the selection stays.
  f.Click(QPoint(5, 45), QPoint(5, 45));
  EXPECT_EQ(f.imageClicks, std::vector<int>{102});
  EXPECT_EQ(f.list->ItemIndex(), 1);
  EXPECT_EQ(f.changes, 1);
  // Without image clicks the picture selects like the caption.
  f.list->SetImageClick(false);
  f.Click(QPoint(5, 45), QPoint(5, 45));
  EXPECT_EQ(f.list->ItemIndex(), 2);
  EXPECT_EQ(f.changes, 2);
  EXPECT_EQ(f.imageClicks.size(), 1u);
  // Past the rows nothing is hit.
  f.Click(QPoint(30, 95), QPoint(30, 95));
  EXPECT_EQ(f.changes, 2);
  // From code: no events; -1 and out of range change nothing; Clear clears.
  f.list->SetItemIndex(-1);
  f.list->SetItemIndex(4);
  EXPECT_EQ(f.list->ItemIndex(), 2);
  f.list->SelectByID(103);
  EXPECT_EQ(f.list->GetSelectedCaption(), "item 3");
  f.list->SelectByCaption("item 0");
  EXPECT_EQ(f.list->GetSelectedID(), 100);
  f.list->SelectByCaption("none");
  EXPECT_EQ(f.list->ItemIndex(), -1);
  EXPECT_EQ(f.list->GetSelectedCaption(), "");
  EXPECT_EQ(f.list->GetItemID(4), -1);
  f.list->SetItemIndex(3);
  f.list->Clear();
  EXPECT_EQ(f.list->ItemIndex(), -1);
  EXPECT_EQ(f.list->GetCount(), 0);
  EXPECT_EQ(f.changes, 2);
  // While disabled the mouse selects nothing.
  f.list->AddItem(0, 1, 7, "x");
  f.list->SetEnabled(false);
  f.Click(QPoint(30, 5), QPoint(30, 5));
  EXPECT_EQ(f.list->ItemIndex(), -1);
}

TEST(KImageListBox, SortsByteByByte) {
  OMBRISK_NEED_DISPLAY();
  ListBoxFixture f(0);
  for (const char* caption : {"b", "B", "a", "ab", "A"}) {
    f.list->AddItem(-1, -1, 0, caption);
  }
  f.list->SortByCaption();
  std::vector<QString> order;
  for (int i = 0; i < f.list->GetCount(); ++i) {
    order.push_back(f.list->Item(i).caption);
  }
  EXPECT_EQ(order, (std::vector<QString>{"A", "B", "a", "ab", "b"}));
}

TEST(KImageListBox, CaptionColoursAndBoldByRowState) {
  OMBRISK_NEED_DISPLAY();
  // Four rows of one caption, each in another state; each state's colour
  // shows in its row only, and the selected row is bold.
  ListBoxFixture f(0);
  for (int i = 0; i < 4; ++i) {
    f.list->AddItem(-1, -1, i, "Wellenreiter");
  }
  constexpr std::uint32_t Normal = 0x0000C0, Over = 0x00C000, Pick = 0xC00000, Selected = 0xC0C0C0;
  f.list->SetFontColor(Normal);
  f.list->SetFontOverColor(Over);
  f.list->SetFontPickColor(Pick);
  f.list->SetFontSelectedColor(Selected);
  f.list->SetItemIndex(3);
  MoveMouse(f.list, QPoint(40, 25));
  QTest::mousePress(f.list, Qt::LeftButton, Qt::NoModifier, QPoint(40, 45));
  const QImage& picture = f.list->PaintPicture(1);
  QTest::mouseRelease(f.list, Qt::LeftButton, Qt::NoModifier, QPoint(99, 99));
  auto count = [&](int row, std::uint32_t color) {
    int n = 0;
    for (int y = row * 20; y < row * 20 + 19; ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        n += PixelAt(picture, x, y) == color ? 1 : 0;
      }
    }
    return n;
  };
  const std::uint32_t colours[] = {Normal, Over, Pick, Selected};
  for (int row = 0; row < 4; ++row) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(count(row, colours[c]) > 0, row == c) << "row " << row << ", colour " << c;
    }
  }
  // Bold: thicker stems, many more pixels of the full colour.
  EXPECT_GT(count(3, Selected), count(0, Normal) * 5 / 4);
}

TEST(KImageListBox, PaintsRowsHoverPicturesSeparatorsAndTheUpdateState) {
  OMBRISK_NEED_DISPLAY();
  KImageList images(16, 20);
  images.Add(Solid(0x0000FF, 16, 20));
  images.Add(Solid(0x00FF00, 16, 20));
  ListBoxFixture f(7);
  f.list->SetImages(&images);
  f.list->SetBgdOverColor(0x2E2E2E);
  f.list->SetDrawOverFrame(true);
  f.list->SetOverFrameColors(0x4A4A4A, 0x191919);
  MoveMouse(f.list, QPoint(40, 25));
  EXPECT_EQ(f.list->HoverIndex(), 1);
  QImage picture = f.list->PaintPicture(1);
  const int usable = 100 - f.list->ScrollBar()->Width();
  EXPECT_EQ(PixelAt(picture, 5, 5), 0x0000FFu);            // first image
  EXPECT_EQ(PixelAt(picture, 5, 30), 0x00FF00u);           // second image under the mouse
  EXPECT_EQ(PixelAt(picture, 40, 19), 0x5C5C5Cu);          // separator
  EXPECT_EQ(PixelAt(picture, 40, 20), 0x4A4A4Au);          // over frame, top
  EXPECT_EQ(PixelAt(picture, 40, 39), 0x5C5C5Cu);          // the separator covers its bottom line
  EXPECT_EQ(PixelAt(picture, usable - 1, 30), 0x2E2E2Eu);  // hovered background
  EXPECT_EQ(PixelAt(picture, usable - 1, 50), 0x454545u);
  f.list->SetDrawSeparator(false);
  picture = f.list->PaintPicture(1);
  EXPECT_EQ(PixelAt(picture, 40, 19), 0x454545u);
  EXPECT_EQ(PixelAt(picture, 40, 39), 0x191919u);  // over frame, bottom
  f.list->SetDrawSeparator(true);
  // Pressed with the pick frame: the outline in the pick colour.
  f.list->SetDrawPickFrame(true);
  QTest::mousePress(f.list, Qt::LeftButton, Qt::NoModifier, QPoint(40, 45));
  picture = f.list->PaintPicture(1);
  EXPECT_EQ(PixelAt(picture, usable - 1, 50), 0xFFFFFFu);
  QTest::mouseRelease(f.list, Qt::LeftButton, Qt::NoModifier, QPoint(40, 45));
  EXPECT_EQ(f.list->ItemIndex(), 2);
  // The last row has no separator.
  f.list->ScrollBar()->SetPos(2);
  picture = f.list->PaintPicture(1);
  EXPECT_NE(PixelAt(picture, 40, 99), 0x5C5C5Cu);
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(f.list->grab().toImage().save(folder + "/ui_imagelistbox.png", "PNG"));
  // Updating: the background only, and the mouse is ignored.
  f.list->BeginUpdate();
  picture = f.list->PaintPicture(1);
  EXPECT_EQ(TopRowOf(picture, 0x0000FF), -1);
  EXPECT_EQ(TopRowOf(picture, 0x5C5C5C), -1);
  f.Click(QPoint(40, 5), QPoint(40, 5));
  EXPECT_EQ(f.list->ItemIndex(), 2);
  f.list->EndUpdate();
  picture = f.list->PaintPicture(1);
  EXPECT_NE(TopRowOf(picture, 0x5C5C5C), -1);
}

}  // namespace
