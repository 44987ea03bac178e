/*
 * Checks two kinds of picture button: the size they take from picture and caption, when a click
 * fires and turns them down, and what they paint in each state. KImageButton acts on a release
 * inside it, while KDownImageButton acts at the press already. On both a linked action runs in
 * place of OnClick. The painting tests switch on placeholder pictures, so that the colour of one
 * pixel tells which picture was drawn.
 */
#include "ui/controls/kimagebutton.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <vector>

#include "platform/kaction.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictures.h"

namespace {

// The auto key pictures (64 x 30), normal, hover, pressed, disabled, and
// the tool bar's (30 x 30) as down pictures.
constexpr int Normal = 20020;
constexpr int Hover = 20021;
constexpr int Pressed = 20023;
constexpr int Disabled = 20092;

// A tool bar down button whose OnClick counts in *clicks.
KDownImageButton* NewToolButton(QWidget* window, int* clicks) {
  auto* button = new KDownImageButton(window);
  button->LoadImages(20029, 20030, 20031, 20032, 0);
  // The lambda copies the pointer, not the count, so the caller's int has to exist as long as the
  // button can fire.
  button->OnClick = [clicks](KControl*) { ++*clicks; };
  return button;
}

// The press is always at (5, 5), inside the button. A release point outside it stands for a press
// dragged off, though no move event is sent in between.
void Click(QWidget* button, QPoint release = QPoint(5, 5)) {
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, release);
}

TEST(KImageButton, SizeFromThePicturesAndTheCaption) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  auto* button = new KImageButton(window.get());
  // The size before any picture is loaded.
  EXPECT_EQ(button->size(), QSize(20, 20));
  button->LoadImages(Normal, Hover, Pressed, 0);
  EXPECT_EQ(button->size(), QSize(64, 30));
  auto* captioned = new KImageButton(window.get());
  captioned->SetCaption("Auto key");
  captioned->LoadImages(Normal, Hover, Pressed, Disabled);
  const int text = TextHeightIn(captioned, "Auto key");
  // With a text height of 0 the size check below would hold without any room for the caption.
  EXPECT_GT(text, 0);
  // The caption adds its text height and 3 pixels below the picture: a text 15 high would give 30
  // + 15 + 3 = 48. The width stays that of the picture.
  EXPECT_EQ(captioned->size(), QSize(64, 30 + text + 3));
  EXPECT_EQ(captioned->toolTip(), "Auto key");
  // A new caption replaces the tool tip and the height counts from the
  // normal picture again.
  captioned->SetCaption("");
  // An empty caption takes neither a text line nor the 3 pixels.
  EXPECT_EQ(captioned->size(), QSize(64, 30));
  captioned->SetCaption("Key");
  // Had the height been added to the previous captioned one instead of the picture's 30, setting
  // captions repeatedly would make the button grow.
  EXPECT_EQ(captioned->Height(), 30 + TextHeightIn(captioned, "Key") + 3);
  EXPECT_EQ(captioned->Hint(), "Key");
  // A down button's pictures likewise.
  auto* toggle = new KDownImageButton(window.get());
  toggle->SetCaption("Snap");
  toggle->LoadImages(20029, 20030, 20031, 20032, 0);
  EXPECT_EQ(toggle->size(), QSize(30, 30 + TextHeightIn(toggle, "Snap") + 3));
  // Linked to an action it takes the action's hint for its tool tip.
  KAction action("Snap");
  action.SetHint("Snap to the grid");
  toggle->SetAction(&action);
  EXPECT_EQ(toggle->toolTip(), "Snap to the grid");
  EXPECT_EQ(toggle->Caption(), "Snap");
  // Unlinked while the action still exists: declared after the window, it is destroyed before the
  // button.
  toggle->SetAction(nullptr);
}

TEST(KImageButton, DownAfterClicksByAutoDownAndDownPictures) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  struct Case {
    const char* name;
    bool downPictures;
    bool autoDown;
    std::vector<bool> downs;  // after each of three clicks
  };
  // A click turns Down over, or with auto down leaves it on. Without down pictures Down stays
  // false in both modes, yet the clicks still count.
  const std::vector<Case> cases = {
      {"toggle", true, false, {true, false, true}},
      {"auto down", true, true, {true, true, true}},
      {"no down pictures", false, false, {false, false, false}},
      {"no down pictures, auto down", false, true, {false, false, false}},
  };
  for (const Case& c : cases) {
    auto* button = new KImageButton(window.get());
    button->LoadImages(Normal, Hover, Pressed, 0);
    if (c.downPictures) {
      button->LoadDownImages(20029, 20030, 20031);
    }
    button->SetAutoDown(c.autoDown);
    int clicks = 0;
    button->OnClick = [&](KControl*) { ++clicks; };
    std::vector<bool> downs;
    for (int i = 0; i < 3; ++i) {
      Click(button);
      downs.push_back(button->Down());
    }
    EXPECT_EQ(downs, c.downs) << c.name;
    EXPECT_EQ(clicks, 3) << c.name;
    // Released outside, right button, disabled: no click, Down unchanged.
    const bool down = button->Down();
    // One pixel left of the button is already outside.
    Click(button, QPoint(-1, 5));
    QTest::mouseClick(button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // Space clicks an ordinary Qt button, but not this one.
    QTest::keyClick(button, Qt::Key_Space);
    // Disabled last, so that the attempts above meet an enabled button and are turned away for
    // their own reasons.
    button->SetEnabled(false);
    Click(button);
    EXPECT_EQ(clicks, 3) << c.name;
    EXPECT_EQ(button->Down(), down) << c.name;
    // The window outlives the loop, while OnClick refers to this pass's clicks; the button goes
    // with them.
    delete button;
  }
  // With an action the action runs instead of OnClick.
  auto* button = new KImageButton(window.get());
  button->LoadImages(Normal, Hover, Pressed, 0);
  KAction action("Play");
  int runs = 0;
  int clicks = 0;
  action.OnExecute = [&](KAction&) { ++runs; };
  button->OnClick = [&](KControl*) { ++clicks; };
  button->SetAction(&action);
  Click(button);
  // 100 is beyond the 64 pixel width, so this release runs nothing and runs stays 1.
  Click(button, QPoint(100, 5));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(clicks, 0);
}

// Down turns over only at the press. A release inside adds nothing, and a release outside calls
// OnClick once more without touching Down.
TEST(KDownImageButton, PressTogglesReleaseOffFiresAgainDoubleClickOnce) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  int clicks = 0;
  auto* button = NewToolButton(window.get(), &clicks);
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(button->Down());  // at the press already
  EXPECT_EQ(clicks, 1);
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  // Dragged off before the release: OnClick at the press and the release.
  clicks = 0;
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 5));
  EXPECT_EQ(clicks, 2);
  // Down was true before this press, which turned it off. Had the release outside turned it over
  // as well, it would be true again.
  EXPECT_FALSE(button->Down());
  // Dragged off and back: the release inside adds nothing to the press.
  clicks = 0;
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  MoveMouse(button, QPoint(60, 5));
  MoveMouse(button, QPoint(6, 6));
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(button->Down());
  // Turns Down off, so that the double click below starts from false.
  Click(button);
  // A double click turns Down over once.
  clicks = 0;
  // Lets the double click interval run out, so that the clicks above cannot be taken for the first
  // half of the next one.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  // Sent to the window at the button's mapped position, so that it reaches the button through Qt's
  // own delivery. If both presses counted, Down would be back at false and clicks would be 2.
  QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                     button->mapTo(window.get(), QPoint(5, 5)));
  QApplication::processEvents();
  EXPECT_TRUE(button->Down());
  EXPECT_EQ(clicks, 1);
  button->SetAutoDown(true);
  Click(button);
  Click(button);
  EXPECT_TRUE(button->Down());
  // A linked action runs once a press, released inside or outside, and
  // OnClick stays quiet.
  KAction action("Select");
  int runs = 0;
  action.OnExecute = [&](KAction&) { ++runs; };
  button->SetAction(&action);
  clicks = 0;
  Click(button);
  // Without an action a press released outside calls OnClick twice; the action runs just once for
  // it.
  Click(button, QPoint(40, 40));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(clicks, 0);
  button->SetAction(nullptr);
}

TEST(KDownImageButton, RightClickOpensItsMenuOnly) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  int clicks = 0;
  auto* button = NewToolButton(window.get(), &clicks);
  // Without a menu a right click does nothing.
  QTest::mouseClick(button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->Down());
  QMenu menu;
  menu.addAction("Item");
  button->SetPopupMenu(&menu);
  QTest::mouseClick(button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  // Polled for up to kEventMs, as the menu need not be showing when mouseClick returns.
  EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, kEventMs));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->Down());
  // Closed again, so that the disabled case starts without a visible menu.
  menu.hide();
  // Disabled, the menu stays closed.
  button->SetEnabled(false);
  QTest::mouseClick(button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }, kEventMs));
}

TEST(KImageButtonPictures, PictureAndCaptionOfEachState) {
  OMBRISK_NEED_DISPLAY();
  KPictures::SetPlaceholders(true);
  auto window = ShowControlWindow();
  auto id = KPictures::PlaceholderColor;
  auto* button = new KImageButton(window.get());
  button->SetCaption("Key");
  button->LoadImages(Normal, Hover, Pressed, 0);
  button->LoadDownImages(20029, 20030, 20031);
  button->SetBounds(0, 0, 64, button->Height());
  // Compares a pixel inside the picture with the expected placeholder, and expects the caption's
  // colour to start at row 30 or lower, under the 30 pixel picture.
  auto check = [&](KControl* control, std::uint32_t picture, std::uint32_t caption,
                   const char* name) {
    const QImage image = control->PaintPicture(1);
    EXPECT_EQ(PixelAt(image, 2, 2), picture) << name;
    EXPECT_GE(TopRowOf(image, caption), 30) << name;
  };
  check(button, id(Normal), KPalette::ImageButtonCaption, "normal");
  Enter(button);
  check(button, id(Hover), KPalette::ImageButtonCaptionHot, "hover");
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // Still the pressed picture, not a down one: this button turns down at the release.
  check(button, id(Pressed), KPalette::ImageButtonCaptionHot, "pressed");
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // The release inside turned Down on and the mouse is still over the button, hence the hover
  // picture of the down set.
  check(button, id(20030), KPalette::ImageButtonCaptionHot, "down, hover");
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  check(button, id(20031), KPalette::ImageButtonCaptionHot, "down, pressed");
  // Released outside on purpose: a release inside would be a click and turn Down off, and the
  // plain down picture could not be checked next.
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-5, 5));
  Leave(button);
  check(button, id(20029), KPalette::ImageButtonCaption, "down");
  // Disabled: the normal picture without a disabled one.
  button->SetDown(false);
  button->SetEnabled(false);
  // LoadImages got 0 for the disabled picture, so the normal one stands in.
  check(button, id(Normal), KPalette::ImageButtonCaption, "disabled, none");
  auto* withDisabled = new KImageButton(window.get());
  withDisabled->LoadImages(Normal, Hover, Pressed, Disabled);
  withDisabled->SetEnabled(false);
  EXPECT_EQ(PixelAt(withDisabled->PaintPicture(1), 2, 2), id(Disabled));

  auto* toggle = new KDownImageButton(window.get());
  // The numbers play other parts here than in LoadDownImages above: 20029 is normal, 20030 hover,
  // 20031 down, 20032 down and hovered, 20033 disabled.
  toggle->LoadImages(20029, 20030, 20031, 20032, 20033);
  EXPECT_EQ(PixelAt(toggle->PaintPicture(1), 2, 2), id(20029));
  Enter(toggle);
  EXPECT_EQ(PixelAt(toggle->PaintPicture(1), 2, 2), id(20030));
  QTest::mousePress(toggle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // The mouse button is still held: Down is on from the press, so the down picture shows before
  // the release.
  EXPECT_EQ(PixelAt(toggle->PaintPicture(1), 2, 2), id(20032));  // down, hovered
  QTest::mouseRelease(toggle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  Leave(toggle);
  EXPECT_EQ(PixelAt(toggle->PaintPicture(1), 2, 2), id(20031));
  toggle->SetEnabled(false);
  // The toggle is still down at this point, so being disabled goes before Down in the choice of
  // picture.
  EXPECT_EQ(PixelAt(toggle->PaintPicture(1), 2, 2), id(20033));
}

// A button made wider than its picture for a long caption (the creation
// pages') keeps the picture at its top-left corner, or centres it over the
// caption when told to; the caption shows whole either way.
TEST(KImageButtonPictures, WiderThanItsPictureForItsCaption) {
  OMBRISK_NEED_DISPLAY();
  KPictures::SetPlaceholders(true);
  auto window = ShowControlWindow();
  auto id = KPictures::PlaceholderColor;
  auto* button = new KImageButton(window.get());
  button->LoadImages(20029, 20030, 20031, 0);  // 30 x 30
  button->SetCaption("A caption far wider than the picture");
  // The caption does not widen the button by itself; the width remains the picture's until
  // SetWidth.
  ASSERT_EQ(button->Width(), 30);
  // The caption's cell sticks out of the room it has, so it is cut at this width.
  EXPECT_FALSE(button->CaptionLayout().room.contains(button->CaptionLayout().cell));
  // WholeWidth gives the width at which the caption's cell fits its room.
  button->SetWidth(button->WholeWidth());
  EXPECT_GT(button->Width(), 100);
  EXPECT_TRUE(button->CaptionLayout().room.contains(button->CaptionLayout().cell));
  EXPECT_EQ(PixelAt(button->PaintPicture(1), 2, 2), id(20029));
  button->SetPictureCentred(true);
  const QImage centred = button->PaintPicture(1);
  const int middle = button->Width() / 2;
  // The button is over 100 wide, so a centred picture of 30 leaves at least 35 pixels free at the
  // left.
  EXPECT_NE(PixelAt(centred, 2, 2), id(20029));
  // A centred picture of 30 reaches about 15 pixels to either side of the middle: 14 away still
  // hits it, 16 away misses.
  EXPECT_EQ(PixelAt(centred, middle - 14, 2), id(20029));
  EXPECT_EQ(PixelAt(centred, middle + 14, 2), id(20029));
  EXPECT_NE(PixelAt(centred, middle + 16, 2), id(20029));
}

}  // namespace
