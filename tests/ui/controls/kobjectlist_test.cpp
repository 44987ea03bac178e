/*
 * Checks the layout and painting of KObjectList: a tree set between a caption bar 28 high and a
 * footer 42 high. The first test resizes the control and compares the tree's geometry. The second
 * paints it with placeholder pictures, whose colour tells which picture id covers a pixel, and
 * then compares its caption with the same text drawn alone.
 */
#include "ui/controls/kobjectlist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <utility>

#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kpictures.h"

namespace {

TEST(KObjectList, TheTreeKeepsItsInsetsThroughResizes) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow(400, 400);
  auto* list = new KObjectList(window.get());
  KImageTreeView* tree = list->Tree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(list->Width(), 100);
  EXPECT_EQ(list->Height(), 100);
  EXPECT_FALSE(list->TabStop());
  EXPECT_EQ(tree->parentWidget(), list);
  EXPECT_TRUE(tree->EnableMultiSelect());
  EXPECT_FALSE(tree->DrawSeparator());
  EXPECT_TRUE(tree->AutoExpand());
  EXPECT_FALSE(tree->SelectOnlyRootItems());
  struct Size {
    int width;
    int height;
  };
  // The sizes grow and shrink in turn, so an inset that added up from one resize to the next would
  // show. At 180 x 300 the tree is 178 x 230: one border column off each side, and the caption and
  // footer off the height.
  for (const Size& s : {Size{100, 100}, Size{180, 300}, Size{240, 90}, Size{120, 400}}) {
    list->SetBounds(5, 5, s.width, s.height);
    QApplication::processEvents();
    EXPECT_EQ(tree->geometry(), QRect(1, 28, s.width - 2, s.height - 28 - 42))
        << s.width << " x " << s.height;
  }
}

// The placeholder switch is shared by all users of KPictures, so it is reset after each test, also
// when an assertion ends the test early.
class KObjectListPixels : public ::testing::Test {
 protected:
  void SetUp() override { KPictures::SetPlaceholders(true); }
  void TearDown() override { KPictures::SetPlaceholders(false); }
  static std::uint32_t Id(int id) { return KPictures::PlaceholderColor(id); }
};

TEST_F(KObjectListPixels, CaptionBarFooterBordersAndCaption) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow(400, 400);
  auto* list = new KObjectList(window.get());
  list->SetBounds(0, 0, 160, 200);
  QImage p = list->PaintPicture(1);
  EXPECT_EQ(PixelAt(p, 5, 5), Id(10130));
  EXPECT_EQ(PixelAt(p, 80, 5), Id(10131));
  // The left end is 12 wide and covers columns 0 to 11; the stretched middle runs from 12 to 142.
  EXPECT_EQ(PixelAt(p, 11, 27), Id(10130));
  EXPECT_EQ(PixelAt(p, 12, 27), Id(10131));
  EXPECT_EQ(PixelAt(p, 142, 5), Id(10131));
  EXPECT_EQ(PixelAt(p, 143, 5), Id(10132));  // 17 wide at the right end
  EXPECT_EQ(PixelAt(p, 5, 160), Id(10133));  // the footer is 42 high
  // The footer starts at 200 - 42 = 158, so row 157 is the last one with the side border. Its
  // right end, 12 wide, starts at 160 - 12 = 148.
  EXPECT_EQ(PixelAt(p, 0, 157), KObjectList::BorderColor);
  EXPECT_EQ(PixelAt(p, 80, 199), Id(10134));
  EXPECT_EQ(PixelAt(p, 148, 199), Id(10135));
  EXPECT_EQ(PixelAt(p, 147, 199), Id(10134));
  EXPECT_EQ(PixelAt(p, 0, 100), KObjectList::BorderColor);
  EXPECT_EQ(PixelAt(p, 159, 100), KObjectList::BorderColor);
  EXPECT_EQ(ColumnsOf(p, KObjectList::CaptionColor).first, -1);  // no caption yet

  // A caption that fits is centred on the bar; a wider one starts at the
  // bar's left end and is cut at its right end.
  const int barLeft = 12;
  const int barRight = 160 - 17;
  for (const QString& caption : {QString("Scene objects list"), QString(40, QChar('W'))}) {
    list->SetCaption(caption);
    p = list->PaintPicture(1);
    const int width = TextWidthIn(list, caption);
    // The bar has 143 - 12 = 131 columns. A caption 101 wide starts at 12 + 15 = 27; one wider
    // than 131 gives a negative rest, which becomes 0, and starts at 12.
    const int x = barLeft + std::max(0, (barRight - barLeft - width) / 2);
    // The same text drawn without the control, on a picture wider than the bar, gives the glyph
    // columns to expect before any cut.
    QImage alone(400, 28, QImage::Format_RGB32);
    alone.fill(0);
    KCanvas canvas(&alone);
    canvas.SetFont(list->font());
    canvas.SetFontColor(KObjectList::CaptionColor);
    canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
    canvas.TextOut(x, (28 - TextHeightIn(list, caption)) / 2, caption);
    const auto [left, right] = ColumnsOf(p, KObjectList::CaptionColor);
    const auto [aloneLeft, aloneRight] = ColumnsOf(alone, KObjectList::CaptionColor);
    EXPECT_EQ(left, aloneLeft) << caption.toStdString();
    // A caption that is too long must end at column 142, the last before the right end piece.
    EXPECT_EQ(right, std::min(aloneRight, barRight - 1)) << caption.toStdString();
    EXPECT_LT(TopRowOf(p, KObjectList::CaptionColor), 28);
  }
  EXPECT_EQ(PixelAt(p, 150, 5), Id(10132));
}

}  // namespace
