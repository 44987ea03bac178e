#include "ui/controls/kgroupbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "platform/kcanvas.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kpictureset.h"
#include "ui/controls/probecontrol.h"

namespace {

// True when the picture shows the glyph with its top-left corner at (x, y).
bool Shows(const QImage& picture, int x, int y, const KBitmap& glyph) {
  if (glyph.IsEmpty()) {
    return false;
  }
  for (int gy = 0; gy < glyph.Height(); ++gy) {
    for (int gx = 0; gx < glyph.Width(); ++gx) {
      if (picture.pixel(x + gx, y + gy) != glyph.Image().pixel(gx, gy)) {
        return false;
      }
    }
  }
  return true;
}

// Which of the six glyphs the picture shows at (x, y): its index, or -1.
int GlyphAt(const QImage& picture, int x, int y) {
  int found = -1;
  for (int i = 0; i < KGroupBox::Parts().Count(); ++i) {
    if (Shows(picture, x, y, KGroupBox::Parts()[i])) {
      EXPECT_EQ(found, -1) << "two glyphs alike";
      found = i;
    }
  }
  return found;
}

TEST(KGroupBox, CollapsingKeepsTheWidthAndHidesOnlyTheOwnControls) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowWindow(400, 300);
  auto* box = new KGroupBox(window.get());
  EXPECT_EQ(box->Width(), 240);
  EXPECT_EQ(box->Height(), 200);
  box->SetBounds(0, 0, 300, 200);
  auto* label = new ProbeControl(box);  // owned by the group and inside it
  label->SetBounds(30, 40, 50, 20);
  auto* edit = new QLineEdit(box);  // a widget of another kind
  edit->setGeometry(30, 80, 60, 20);
  edit->show();
  int changes = 0;
  box->OnChange = [&](KControl* sender) {
    EXPECT_EQ(sender, box);
    ++changes;
  };
  QApplication::processEvents();
  // The collapse glyph's spot: 11 wide, ending 10 short of the right edge.
  const QPoint glyph(300 - 11 - 10 + 5, 5);
  ClickFromTo(box, QPoint(100, 100), glyph);  // the release alone decides
  EXPECT_FALSE(box->Expanded());
  EXPECT_EQ(box->Width(), 20);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(label->isVisibleTo(box));
  EXPECT_TRUE(edit->isVisibleTo(box));
  EXPECT_FALSE(box->Pressed());
  EXPECT_FALSE(box->Hover());
  // Changed while collapsed, the width still comes back as it was.
  box->SetWidth(50);
  ClickFromTo(box, QPoint(5, 15), QPoint(5, 15));  // the expand glyph at (0, 10)
  EXPECT_TRUE(box->Expanded());
  EXPECT_EQ(box->Width(), 300);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(label->isVisibleTo(box));
  EXPECT_EQ(label->Left(), 30);
  EXPECT_EQ(label->Top(), 40);
  // A release off the handle does nothing but clear the look.
  ClickFromTo(box, glyph, QPoint(100, 100));
  EXPECT_TRUE(box->Expanded());
  EXPECT_FALSE(box->Pressed());
  // The property collapses and expands without OnChange; the same state
  // changes nothing.
  box->SetExpanded(false);
  EXPECT_EQ(box->Width(), 20);
  EXPECT_FALSE(label->isVisibleTo(box));
  box->SetExpanded(false);
  EXPECT_EQ(box->SavedWidth(), 300);
  box->SetExpanded(true);
  EXPECT_EQ(box->Width(), 300);
  EXPECT_TRUE(label->isVisibleTo(box));
  EXPECT_EQ(changes, 2);
  // Without CanExpand no click has any effect.
  box->SetCanExpand(false);
  ClickFromTo(box, glyph, glyph);
  EXPECT_TRUE(box->Expanded());
  EXPECT_EQ(changes, 2);
}

TEST(KGroupBox, CaptionAreaFollowsTheLastPaint) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowWindow(400, 300);
  auto* box = new KGroupBox(window.get());
  box->SetBounds(0, 0, 240, 200);
  box->SetCaption("Position");
  const int w = TextWidthIn(box, " Position ");
  // Before the first paint only the glyph reacts.
  EXPECT_EQ(box->CaptionArea().Right, 0);
  box->PaintPicture(1);
  EXPECT_EQ(box->CaptionArea().Left, 20);
  EXPECT_EQ(box->CaptionArea().Top, 0);
  EXPECT_EQ(box->CaptionArea().Right, 20 + w);
  EXPECT_EQ(box->CaptionArea().Bottom, 16);
  // A click on the caption collapses; collapsed, the text stands upright,
  // centred, its lower end at 200 - ((200 - w) >> 1).
  ClickFromTo(box, QPoint(25, 5), QPoint(25, 5));
  ASSERT_FALSE(box->Expanded());
  box->PaintPicture(1);
  const int y = 200 - ((200 - w) >> 1);
  EXPECT_EQ(box->CaptionArea().Left, -2);
  EXPECT_EQ(box->CaptionArea().Top, y - w);
  EXPECT_EQ(box->CaptionArea().Right, 14);
  EXPECT_EQ(box->CaptionArea().Bottom, y);
  ClickFromTo(box, QPoint(5, y - 1), QPoint(5, y - 1));
  EXPECT_TRUE(box->Expanded());
}

TEST(KGroupBox, PaintsFrameGlyphsAndCaptionColours) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowWindow(400, 300);
  auto* box = new KGroupBox(window.get());
  box->SetBounds(0, 0, 240, 200);
  box->SetBgdColor(0x102030);
  box->SetColor(0x405060);
  box->SetFrameColor(0x0000FF);
  box->SetCaption("Light");
  QImage picture = box->PaintPicture(1).copy();
  EXPECT_EQ(PixelAt(picture, 2, 100), 0x102030u);    // outside the frame
  EXPECT_EQ(PixelAt(picture, 6, 100), 0x0000FFu);    // the frame's left edge
  EXPECT_EQ(PixelAt(picture, 100, 100), 0x405060u);  // inside
  EXPECT_EQ(PixelAt(picture, 239, 100), 0x0000FFu);  // it runs to the right edge
  EXPECT_EQ(GlyphAt(picture, 240 - 21, 1), 3);
  // Hovered: the highlighted glyph; pressed: the pressed one.
  QTest::mouseMove(box, QPoint(240 - 21 + 5, 6));
  // The pointer's enter reaches the box when the X server sends it.
  ASSERT_TRUE(QTest::qWaitFor([box] { return box->Hover(); }, kEventMs));
  picture = box->PaintPicture(1).copy();
  EXPECT_EQ(GlyphAt(picture, 240 - 21, 1), 4);
  QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, QPoint(240 - 21 + 5, 6));
  picture = box->PaintPicture(1).copy();
  EXPECT_EQ(GlyphAt(picture, 240 - 21, 1), 5);
  QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(240 - 21 + 5, 6));
  QApplication::processEvents();
  ASSERT_FALSE(box->Expanded());
  picture = box->PaintPicture(1).copy();
  EXPECT_EQ(picture.width(), 20);
  EXPECT_EQ(GlyphAt(picture, 0, 10), 0);
  // Without CanExpand: no glyph; an empty caption draws no text.
  box->SetExpanded(true);
  box->SetCanExpand(false);
  box->SetCaption("");
  picture = box->PaintPicture(1).copy();
  EXPECT_EQ(GlyphAt(picture, 240 - 21, 1), -1);
  for (int x = 20; x < 60; ++x) {
    EXPECT_NE(PixelAt(picture, x, 3), 0x999999u) << x;
  }
}

TEST(KGroupBox, LoadsItsGlyphsOnce) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowWindow(100, 100);
  for (int i = 0; i < 5; ++i) {
    new KGroupBox(window.get());
  }
  EXPECT_EQ(KGroupBox::Parts().Loads(), 1);
}

}  // namespace
