/*
 * Drives the push button, check box and radio button with mouse and key events and checks their
 * pressed, hover and checked state, the clicks they report and the pictures they paint. The tests
 * put the controls in a window from ShowControlWindow, which is active so that the focus can move
 * between them, and which owns and frees them. The fixture turns on placeholder pictures, so that
 * a single pixel from PaintPicture tells which picture was painted. In the tables of states a row
 * relies on the undo step of the row before it.
 */
#include "ui/controls/kbutton.h"

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <vector>

#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/kradiobutton.h"

namespace {

// The push button, check box and radio button take the mouse and Space the
// same way; what differs is what a click does.
TEST(KClickable, PressReleaseSpaceAndDisabledAcrossTheControls) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  auto* other = new KButton(window.get());
  other->SetBounds(200, 150, 50, 26);
  using Make = std::function<KControl*(QWidget*)>;
  const std::vector<std::pair<const char*, Make>> controls = {
      {"button", [](QWidget* w) { return new KButton(w); }},
      {"check box", [](QWidget* w) { return new KCheckBox(w); }},
      {"radio button", [](QWidget* w) { return new KRadioButton(w); }},
  };
  struct Step {
    const char* name;
    Qt::MouseButton button;
    QPoint release;
    bool enabled;
    int clicks;
  };
  // The control is 100 x 20 and the press is at (5, 5): a release at (99, 19) hits its last pixel
  // and clicks, one at (100, 5) is a column past the edge and does not.
  const std::vector<Step> steps = {
      {"left inside", Qt::LeftButton, QPoint(99, 19), true, 1},
      {"left released outside", Qt::LeftButton, QPoint(100, 5), true, 0},
      {"right", Qt::RightButton, QPoint(5, 5), true, 0},
      {"middle", Qt::MiddleButton, QPoint(5, 5), true, 0},
      {"disabled", Qt::LeftButton, QPoint(5, 5), false, 0},
  };
  // Controls of earlier rounds stay in the window at the same place; the events go straight to the
  // widget named, so one lying on top takes none of them.
  for (const auto& [kind, make] : controls) {
    KControl* control = make(window.get());
    control->SetBounds(10, 10, 100, 20);
    int clicks = 0;
    control->OnClick = [&](KControl*) { ++clicks; };
    if (auto* radio = dynamic_cast<KRadioButton*>(control)) {
      // A checked radio button does nothing on a click: keep it unchecked.
      control->OnClick = [&, radio](KControl*) {
        ++clicks;
        // Setting the state in code fires no OnClick, so the handler does not call itself.
        radio->SetChecked(false);
      };
    }
    for (const Step& step : steps) {
      clicks = 0;
      control->SetEnabled(step.enabled);
      QTest::mousePress(control, step.button, Qt::NoModifier, QPoint(5, 5));
      EXPECT_EQ(control->Pressed(), step.button == Qt::LeftButton && step.enabled)
          << kind << ", " << step.name;
      QTest::mouseRelease(control, step.button, Qt::NoModifier, step.release);
      EXPECT_FALSE(control->Pressed()) << kind << ", " << step.name;
      EXPECT_EQ(clicks, step.clicks) << kind << ", " << step.name;
    }
    // The last step left the control disabled, and a disabled one would not take the focus.
    control->SetEnabled(true);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }, kEventMs))
        << kind;  // a tab stop takes the focus on a press
    clicks = 0;
    QTest::keyPress(control, Qt::Key_Space);
    EXPECT_TRUE(control->Pressed()) << kind;
    QTest::keyRelease(control, Qt::Key_Space);
    EXPECT_FALSE(control->Pressed()) << kind;
    EXPECT_EQ(clicks, 1) << kind;
    QTest::keyClick(control, Qt::Key_Return);
    EXPECT_EQ(clicks, 1) << kind;
    // A press of Space pending when the control is disabled is gone.
    QTest::keyPress(control, Qt::Key_Space);
    control->SetEnabled(false);
    EXPECT_FALSE(control->Pressed()) << kind;
    control->SetEnabled(true);
    EXPECT_FALSE(control->Pressed()) << kind;
    // Hover only from entering and leaving, and only while enabled.
    MoveMouse(control, QPoint(3, 3));
    EXPECT_FALSE(control->Hover()) << kind;
    Enter(control);
    EXPECT_TRUE(control->Hover()) << kind;
    Leave(control);
    EXPECT_FALSE(control->Hover()) << kind;
    control->SetEnabled(false);
    Enter(control);
    EXPECT_FALSE(control->Hover()) << kind;
    control->SetEnabled(true);
    // Losing the focus ends a press.
    control->setFocus();
    QTest::keyPress(control, Qt::Key_Space);
    EXPECT_TRUE(control->Pressed()) << kind;
    // Losing the focus has to clear the press by itself, as the release of Space would now go to
    // the other control.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(control->Pressed()) << kind;
  }
}

TEST(KClickable, ButtonClicksOnEverySpaceReleaseCheckControlsOnlyAfterAPress) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  auto* button = new KButton(window.get());
  auto* box = new KCheckBox(window.get());
  box->SetTop(40);
  int buttonClicks = 0;
  int boxClicks = 0;
  button->OnClick = [&](KControl*) { ++buttonClicks; };
  box->OnClick = [&](KControl*) { ++boxClicks; };
  // No press goes before these releases. The button clicks on the release alone; the check box
  // wants a press first, so it stays unchecked.
  QTest::keyRelease(button, Qt::Key_Space);
  QTest::keyRelease(box, Qt::Key_Space);
  EXPECT_EQ(buttonClicks, 1);
  EXPECT_EQ(boxClicks, 0);
  EXPECT_FALSE(box->Checked());
}

TEST(KCheckBox, TogglesByUserOnlyAndRadioGroupsArePerParent) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  auto* box = new KCheckBox(window.get());
  int clicks = 0;
  box->OnClick = [&](KControl*) { ++clicks; };
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(box->Checked());
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 2);
  box->SetChecked(true);
  EXPECT_EQ(clicks, 2);  // code fires nothing

  // The panel is a second parent and so a second radio group: a and b share the window, c is alone
  // in here. Made after its window was shown, the panel needs its own show().
  auto* panel = new QWidget(window.get());
  panel->setGeometry(0, 100, 300, 100);
  panel->show();
  KRadioButton* a = new KRadioButton(window.get());
  KRadioButton* b = new KRadioButton(window.get());
  KRadioButton* c = new KRadioButton(panel);
  a->SetTop(30);
  b->SetTop(60);
  std::vector<const char*> fired;
  a->OnClick = [&](KControl*) { fired.push_back("a"); };
  b->OnClick = [&](KControl*) { fired.push_back("b"); };
  c->OnClick = [&](KControl*) { fired.push_back("c"); };
  c->SetChecked(true);
  QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(a->Checked());
  EXPECT_TRUE(c->Checked());  // another parent's group
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(c->Checked());
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // checked: nothing
  EXPECT_EQ(fired, (std::vector<const char*>{"a", "b"}));
  a->SetChecked(true);  // in code too, without events
  EXPECT_FALSE(b->Checked());
  EXPECT_EQ(fired.size(), 2u);
  // The caption makes the control as high as its marks.
  box->SetCaption("Visible");
  a->SetCaption("Local");
  EXPECT_EQ(box->Height(), 20);
  EXPECT_EQ(a->Height(), 19);
}

// Turns the placeholders on before a test makes its controls, and gives through Id the colour that
// stands for a picture number, to compare with a sampled pixel.
class KControlPictures : public testing::Test {
 protected:
  void SetUp() override { KPictures::SetPlaceholders(true); }
  std::uint32_t Id(int id) { return KPictures::PlaceholderColor(id); }
};

TEST_F(KControlPictures, ButtonFrameAndTextByState) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  auto* other = new KButton(window.get());
  other->SetTop(100);
  auto* button = new KButton(window.get());
  button->SetCaption("Apply");
  struct State {
    const char* name;
    std::function<void()> make;
    std::function<void()> undo;
    int left, middle, right;
    std::uint32_t text;
    int textTop;  // relative to the normal one
  };
  // The pictures come in three runs of four: hover adds 1 to the normal number, pressed 2 and
  // disabled 3, while focus changes the text colour only. A press leaves the focus on the button,
  // so that row stands behind those expecting the plain text colour. Its release at x = 500 is
  // outside and makes no click.
  const std::vector<State> states = {
      {"normal", [] {}, [] {}, 10090, 10094, 10098, KPalette::ButtonText, 0},
      {"focused", [&] { button->setFocus(); }, [&] { other->setFocus(); }, 10090, 10094, 10098,
       KPalette::FocusedText, 0},
      {"hover", [&] { Enter(button); }, [&] { Leave(button); }, 10091, 10095, 10099,
       KPalette::ButtonText, 0},
      {"pressed", [&] { QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); },
       [&] { QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(500, 5)); }, 10092,
       10096, 10100, KPalette::ButtonTextPressed, 2},
      {"disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }, 10093,
       10097, 10101, KPalette::ButtonTextDisabled, 0},
  };
  const int normalTop = TopRowOf(button->PaintPicture(1), KPalette::ButtonText);
  // The frame is sampled in row 2 below; a text starting at row 5 or further down keeps clear of
  // it.
  ASSERT_GE(normalTop, 5);
  for (const State& state : states) {
    state.make();
    QApplication::processEvents();
    const QImage picture = button->PaintPicture(1);
    EXPECT_EQ(PixelAt(picture, 3, 2), Id(state.left)) << state.name;
    EXPECT_EQ(PixelAt(picture, 8, 2), Id(state.middle)) << state.name;
    EXPECT_EQ(PixelAt(picture, 92, 2), Id(state.middle)) << state.name;
    EXPECT_EQ(PixelAt(picture, 93, 2), Id(state.right)) << state.name;
    // A text in another colour gives -1 here, so this checks the colour as well as the place.
    EXPECT_EQ(TopRowOf(picture, state.text), normalTop + state.textTop) << state.name;
    state.undo();
    QApplication::processEvents();
  }
  // Narrower than both caps: both are drawn, the right one over the left.
  button->SetWidth(10);
  // The right cap takes the last 7 columns, so at a width of 10 it starts at column 3, over what
  // the left cap drew there; in a button 100 wide it starts at 93.
  const QImage narrow = button->PaintPicture(1);
  EXPECT_EQ(PixelAt(narrow, 2, 2), Id(10090));
  EXPECT_EQ(PixelAt(narrow, 3, 2), Id(10098));
}

TEST_F(KControlPictures, CheckAndRadioMarksByStateAndPlace) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  auto* other = new KButton(window.get());
  other->SetTop(150);
  auto* box = new KCheckBox(window.get());
  auto* radio = new KRadioButton(window.get());
  radio->SetTop(40);
  box->SetCaption("Cast shadows");
  radio->SetCaption("World");
  struct State {
    const char* name;
    std::function<void(KControl*)> make;
    std::function<void(KControl*)> undo;
    bool checked;
    int boxMark, radioMark;
    std::uint32_t text;
  };
  auto nothing = [](KControl*) {};
  auto press = [](KControl* c) {
    QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  };
  // The release far outside ends the press without a click, so the checked state set for the row
  // is not toggled.
  auto release = [](KControl* c) {
    QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, QPoint(500, 5));
  };
  auto disable = [](KControl* c) { c->SetEnabled(false); };
  auto enable = [](KControl* c) { c->SetEnabled(true); };
  // A pressed control has taken the focus with the press, hence the focused text colour. The check
  // box has a picture of its own for each of the eight rows; a checked radio button shows the same
  // one for normal, hover and pressed.
  const std::vector<State> states = {
      {"normal", nothing, nothing, false, 10014, 21081, KPalette::NormalText},
      {"hover", Enter, Leave, false, 10015, 21082, KPalette::NormalText},
      {"pressed", press, release, false, 10016, 21083, KPalette::FocusedText},
      {"disabled", disable, enable, false, 10017, 21084, KPalette::DisabledText},
      {"checked", nothing, nothing, true, 10010, 21077, KPalette::NormalText},
      {"checked hover", Enter, Leave, true, 10011, 21077, KPalette::NormalText},
      {"checked pressed", press, release, true, 10012, 21077, KPalette::FocusedText},
      {"checked disabled", disable, enable, true, 10013, 21080, KPalette::DisabledText},
  };
  for (const State& state : states) {
    for (KCheckControl* control :
         {static_cast<KCheckControl*>(box), static_cast<KCheckControl*>(radio)}) {
      const bool isBox = control == box;
      control->SetChecked(state.checked);
      state.make(control);
      QApplication::processEvents();
      const QImage picture = control->PaintPicture(1);
      EXPECT_EQ(PixelAt(picture, 10, 10), Id(isBox ? state.boxMark : state.radioMark))
          << state.name;
      // The text from 4 past the mark (its first letter's bearing aside).
      const int textLeft = LeftColumnOf(picture, state.text);
      // The marks are 20 and 19 wide, so the text starts at 24 or 25 in the check box and at 23 or
      // 24 in the radio button; the -1 for a missing colour fails too.
      EXPECT_GE(textLeft, (isBox ? 20 : 19) + 4) << state.name;
      EXPECT_LE(textLeft, (isBox ? 20 : 19) + 5) << state.name;
      state.undo(control);
      // The press left the focus on the control; moving it away gives the next row its normal text
      // colour back.
      other->setFocus();
      QApplication::processEvents();
    }
  }
  // Aligned right: the mark ends 4 pixels before the edge, the text ends
  // where it begins.
  box->SetChecked(false);
  box->SetLeftAligment(false);
  const QImage right = box->PaintPicture(1);
  // The mark is 20 wide and ends before column 96, so it covers 76 to 95 in a control 100 wide:
  // the four samples stand just inside and just outside its two edges.
  EXPECT_EQ(PixelAt(right, 75, 10), KPalette::Background);
  EXPECT_EQ(PixelAt(right, 76, 10), Id(10014));
  EXPECT_EQ(PixelAt(right, 95, 10), Id(10014));
  EXPECT_EQ(PixelAt(right, 96, 10), KPalette::Background);
  EXPECT_LT(LeftColumnOf(right, KPalette::NormalText), 76);
}

}  // namespace
