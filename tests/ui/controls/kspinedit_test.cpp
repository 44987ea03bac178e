#include "ui/controls/kspinedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <set>

#include "platform/kcanvas.h"
#include "platform/kshortcutsuspension.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"
#include "ui/controls/spinarrows.h"

namespace {

// A shown, active window with a spin edit at (10, 10) and a plain edit
// below it to take the focus away.
struct SpinWindow {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  KSpinEdit* spin = nullptr;
  QLineEdit* other = nullptr;
  int changes = 0;
  int enters = 0;

  SpinWindow() {
    window->resize(300, 120);
    spin = new KSpinEdit(window.get());
    spin->move(10, 10);
    spin->OnChange = [this](KControl*) { ++changes; };
    spin->OnEnterKeyPressed = [this](KControl*) { ++enters; };
    other = new QLineEdit(window.get());
    other->setGeometry(10, 80, 100, 20);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kEventMs));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), kEventMs));
    other->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }
  KInnerEdit* Edit() const { return spin->Edit(); }
  void Type(const QString& text) const {
    Edit()->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(Edit(), text);
  }
  void Leave() const { other->setFocus(Qt::TabFocusReason); }
  // The arrows of the default layout: up (168, 5), down (168, 16).
  void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) const {
    QTest::mousePress(spin, button, Qt::NoModifier, at);
  }
  void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) const {
    QTest::mouseRelease(spin, button, Qt::NoModifier, at);
  }
  void Move(QPoint at) const {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), spin->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(spin, &move);
  }
};

const QPoint SpinUpArrow(168, 5);
const QPoint SpinDownArrow(168, 16);

TEST(KSpinEdit, SizesAndLayoutWithTheCaptionBesideAndAbove) {
  OMBRISK_NEED_DISPLAY();
  SpinWindow w;
  EXPECT_EQ(w.spin->size(), QSize(184, 22));
  EXPECT_EQ(w.Edit()->geometry(), QRect(102, 4, 56, 16));
  EXPECT_EQ(w.Edit()->text(), "0");
  EXPECT_EQ(w.Edit()->MaxLength(), 9);
  EXPECT_FALSE(w.spin->TabStop());

  w.spin->SetTopCaption(true);
  EXPECT_EQ(w.spin->size(), QSize(100, 38));
  EXPECT_EQ(w.Edit()->geometry(), QRect(10, 20, 56, 16));
  w.spin->SetCaption("Frames");
  const QImage& picture = w.spin->PaintPicture(1);
  // The box from x 8 at y 16 and the arrows at x 64, y 16 and 27.
  EXPECT_EQ(PixelAt(picture, 30, 17), KPalette::EditBackground);
  EXPECT_EQ(PixelAt(picture, 7, 30), KPalette::Background);
  EXPECT_EQ(PixelAt(picture, 64 + 24, 16 + 5), ArrowFace(0));
  EXPECT_EQ(PixelAt(picture, 64 + 24, 27 + 5), ArrowFace(4));
  // The arrow zones moved with them.
  w.Press(QPoint(64 + 10, 16 + 3));
  w.Release(QPoint(64 + 10, 16 + 3));
  EXPECT_EQ(w.spin->Value(), 1);
  w.Press(QPoint(64 + 10, 27 + 3));
  w.Release(QPoint(64 + 10, 27 + 3));
  EXPECT_EQ(w.spin->Value(), 0);

  w.spin->SetTopCaption(false);
  w.spin->SetCaptionWith(40);
  w.spin->SetEditWith(80);
  EXPECT_EQ(w.spin->size(), QSize(144, 22));
  EXPECT_EQ(w.Edit()->geometry(), QRect(42, 4, 76, 16));
}

TEST(KSpinEdit, ArrowStepsFollowTheMagnitudeOfTheValue) {
  OMBRISK_NEED_DISPLAY();
  SpinWindow w;
  struct Case {
    int value;
    int step;
  };
  const Case cases[] = {{0, 1},    {199, 1}, {-199, 1}, {200, 2},   {299, 2},  {300, 3},
                        {-350, 3}, {499, 4}, {500, 5},  {-1000, 5}, {99998, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    w.spin->SetValue(c.value);
    w.changes = 0;
    w.Press(SpinUpArrow);
    w.Release(SpinUpArrow);
    EXPECT_EQ(w.spin->Step(), c.step);
    EXPECT_EQ(w.spin->Value(), std::min(c.value + c.step, 99999));
    w.spin->SetValue(c.value);
    w.Press(SpinDownArrow);
    w.Release(SpinDownArrow);
    EXPECT_EQ(w.spin->Value(), c.value - c.step);
    EXPECT_EQ(w.changes, 2);
  }
}

TEST(KSpinEdit, OnlyACommitChangesTheValue) {
  OMBRISK_NEED_DISPLAY();
  SpinWindow w;
  // Typing changes nothing until the arrow press commits 250 (one event)
  // and then steps by 2 (a second).
  w.Type("250");
  EXPECT_EQ(w.spin->Value(), 0);
  EXPECT_EQ(w.changes, 0);
  w.Press(SpinUpArrow);
  w.Release(SpinUpArrow);
  EXPECT_EQ(w.spin->Value(), 252);
  EXPECT_EQ(w.changes, 2);
  EXPECT_EQ(w.Edit()->text(), "252");

  // Enter commits, rewrites and tells; letters are refused as they are
  // typed, the minus sign is kept.
  w.changes = 0;
  w.Edit()->selectAll();
  QTest::keyClicks(w.Edit(), "a-0x12");
  EXPECT_EQ(w.Edit()->text(), "-012");
  QTest::keyClick(w.Edit(), Qt::Key_Return);
  EXPECT_EQ(w.spin->Value(), -12);
  EXPECT_EQ(w.Edit()->text(), "-12");
  EXPECT_EQ(w.changes, 1);
  EXPECT_EQ(w.enters, 1);

  // Leaving the edit commits; committing the same value tells nothing.
  w.Edit()->selectAll();
  QTest::keyClicks(w.Edit(), "0099999999");
  EXPECT_EQ(w.Edit()->text(), "009999999");
  w.Leave();
  EXPECT_EQ(w.spin->Value(), 99999);
  EXPECT_EQ(w.Edit()->text(), "99999");
  EXPECT_EQ(w.changes, 2);
  w.Type("");
  w.Leave();
  EXPECT_EQ(w.changes, 2);
}

TEST(KSpinEdit, PastedTextThatIsNoIntegerIsPutBackSilently) {
  OMBRISK_NEED_DISPLAY();
  SpinWindow w;
  w.spin->SetValue(-40);
  for (const char* pasted : {"abc", "nan", "inf", "-inf", "1e3", "12a", "", "-", "0x10"}) {
    SCOPED_TRACE(pasted);
    w.changes = 0;
    w.Edit()->setFocus(Qt::MouseFocusReason);
    w.Edit()->selectAll();
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(w.Edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.Edit()->text(), QString(pasted));
    w.Leave();
    EXPECT_EQ(w.spin->Value(), -40);
    EXPECT_EQ(w.Edit()->text(), "-40");
    EXPECT_EQ(w.changes, 0);
  }
  // A pasted negative number is one.
  w.Edit()->setFocus(Qt::MouseFocusReason);
  w.Edit()->selectAll();
  QGuiApplication::clipboard()->setText("-77");
  QTest::keyClick(w.Edit(), Qt::Key_V, Qt::ControlModifier);
  w.Leave();
  EXPECT_EQ(w.spin->Value(), -77);
  EXPECT_EQ(w.changes, 1);
}

TEST(KSpinEdit, BoundsClampSilentlyFromCodeAndWithEventsFromTheUser) {
  OMBRISK_NEED_DISPLAY();
  SpinWindow w;
  w.spin->SetValue(123456);
  EXPECT_EQ(w.spin->Value(), 99999);
  EXPECT_EQ(w.Edit()->text(), "99999");
  w.spin->SetMaxValue(50);
  EXPECT_EQ(w.spin->Value(), 50);
  EXPECT_EQ(w.Edit()->text(), "50");
  w.spin->SetMinValue(60);  // the upper bound wins
  EXPECT_EQ(w.spin->Value(), 50);
  w.spin->SetMinValue(-10);
  w.spin->SetValue(-11);
  EXPECT_EQ(w.spin->Value(), -10);
  EXPECT_EQ(w.changes, 0);

  // At the upper bound the arrow and its repeat change nothing.
  w.spin->SetValue(50);
  w.Press(SpinUpArrow);
  EXPECT_TRUE(w.spin->Repeating());
  w.spin->RepeatTimer();
  w.spin->RepeatTimer();
  w.Release(SpinUpArrow);
  EXPECT_EQ(w.spin->Value(), 50);
  EXPECT_EQ(w.changes, 0);

  // A drag far past a bound stops at it, however large the step count.
  w.spin->SetMaxValue(2147483647);
  w.spin->SetMinValue(-2147483647 - 1);
  w.spin->SetValue(2147483000);
  w.Press(SpinUpArrow);
  w.Move(QPoint(168, 5));
  w.Move(QPoint(168, -30000));
  EXPECT_EQ(w.spin->Value(), 2147483647);
  w.Move(QPoint(168, 30000));
  EXPECT_EQ(w.spin->Value(), 2147483647 - 60000 * 5);
  w.Release(SpinUpArrow);
  w.spin->SetValue(-2147483647 - 1);
  w.Press(SpinDownArrow);  // the step of the least int is 5, its magnitude unrepresentable
  w.Release(SpinDownArrow);
  EXPECT_EQ(w.spin->Step(), 5);
  EXPECT_EQ(w.spin->Value(), -2147483647 - 1);
  // The text is shown whole though longer than the typing limit.
  EXPECT_EQ(w.Edit()->text(), "-2147483648");
}

TEST(KSpinEdit, HeldArrowRepeatsFasterAndDragStepsPerPixel) {
  OMBRISK_NEED_DISPLAY();
  SpinWindow w;
  w.Press(SpinDownArrow);
  EXPECT_TRUE(w.spin->PressedDown());
  EXPECT_EQ(w.spin->Value(), -1);
  EXPECT_EQ(w.spin->RepeatInterval(), 500);
  std::vector<int> waits;
  for (int i = 0; i < 6; ++i) {
    w.spin->RepeatTimer();
    waits.push_back(w.spin->RepeatInterval());
  }
  EXPECT_EQ(waits, (std::vector<int>{250, 125, 62, 50, 50, 50}));
  EXPECT_EQ(w.spin->Value(), -7);
  w.Release(SpinDownArrow);
  EXPECT_FALSE(w.spin->Repeating());
  EXPECT_FALSE(w.spin->PressedDown());

  // The real timer: the press steps once, and the repeats come from the
  // timer (their delays are the ones above).
  w.spin->SetValue(0);
  w.Press(SpinUpArrow);
  EXPECT_EQ(w.spin->Value(), 1);
  QTRY_VERIFY_WITH_TIMEOUT(w.spin->Value() >= 2, kEventMs);
  w.Release(SpinUpArrow);

  // Dragging: the first move only starts it; each pixel up then adds a
  // step and each pixel down takes one, whichever arrow was pressed.
  w.spin->SetValue(0);
  w.changes = 0;
  w.Press(SpinUpArrow);
  EXPECT_EQ(w.spin->Value(), 1);
  w.Move(QPoint(168, 8));
  EXPECT_TRUE(w.spin->Dragging());
  EXPECT_FALSE(w.spin->Repeating());
  EXPECT_EQ(w.spin->Value(), 1);
  w.Move(QPoint(190, -2));
  EXPECT_EQ(w.spin->Value(), 11);
  w.Move(QPoint(190, 1));
  EXPECT_EQ(w.spin->Value(), 8);
  w.Move(QPoint(0, 1));
  EXPECT_EQ(w.changes, 3);
  w.Release(QPoint(0, 1));
  EXPECT_FALSE(w.spin->Dragging());
  EXPECT_FALSE(w.spin->PressedUp());
  w.Move(QPoint(168, 0));
  EXPECT_EQ(w.spin->Value(), 8);
}

// A wheel turn of delta (120 a notch) over the spin edit's text (Qt hands
// the control a wheel its inner edit leaves).
void WheelOverText(KSpinEdit* spin, int delta) {
  const QPointF at = QPointF(spin->Edit()->geometry().center());
  QWheelEvent event(at, spin->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(spin, &event);
}

TEST(KSpinEdit, WheelAndKeysStepAsTheArrowsDo) {
  OMBRISK_NEED_DISPLAY();
  SpinWindow w;
  // Each input is one commit: the step is measured at the value it starts
  // from, the result clamped, and one event told when the value changes.
  constexpr int Notch = 120;
  struct Case {
    int value;
    int wheel;  // a wheel delta over the edit, or 0 for the key
    Qt::Key key;
    int expected;
  };
  const Case cases[] = {
      {0, Notch, Qt::Key_unknown, 1},
      {0, -2 * Notch, Qt::Key_unknown, -2},
      {250, 3 * Notch, Qt::Key_unknown, 256},
      {-350, -Notch, Qt::Key_unknown, -353},
      {7, Notch / 2, Qt::Key_unknown, 7},  // less than a notch
      {99998, 3 * Notch, Qt::Key_unknown, 99999},
      {199, 0, Qt::Key_Up, 200},
      {300, 0, Qt::Key_Down, 297},
      {0, 0, Qt::Key_PageUp, 10},
      {500, 0, Qt::Key_PageDown, 450},
      {99999, 0, Qt::Key_Up, 99999},
      {-99995, 0, Qt::Key_PageDown, -99999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " wheel " << c.wheel << " key " << c.key);
    w.spin->SetValue(c.value);
    w.changes = 0;
    if (c.wheel != 0) {
      WheelOverText(w.spin, c.wheel);
    } else {
      w.Edit()->setFocus(Qt::MouseFocusReason);
      QTest::keyClick(w.Edit(), c.key);
    }
    EXPECT_EQ(w.spin->Value(), c.expected);
    EXPECT_EQ(w.Edit()->text(), QString::number(c.expected));
    EXPECT_EQ(w.changes, c.expected != c.value ? 1 : 0);
    // A step has the focus in the edit, so that leaving it ends the entry.
    EXPECT_EQ(w.Edit()->hasFocus(), c.expected != c.value || c.wheel == 0);
    w.Leave();
    EXPECT_EQ(w.changes, c.expected != c.value ? 1 : 0) << "leaving commits nothing new";
  }

  // Typed text is committed first, as by an arrow: 250 then Up is two
  // events and 252; pasted bad text is put back silently, then stepped.
  w.spin->SetValue(0);
  w.changes = 0;
  w.Type("250");
  QTest::keyClick(w.Edit(), Qt::Key_Up);
  EXPECT_EQ(w.spin->Value(), 252);
  EXPECT_EQ(w.changes, 2);
  w.Edit()->selectAll();
  QTest::keyClicks(w.Edit(), "40");
  WheelOverText(w.spin, -Notch);
  EXPECT_EQ(w.spin->Value(), 39);
  EXPECT_EQ(w.changes, 4);
  w.changes = 0;
  w.Edit()->selectAll();
  QGuiApplication::clipboard()->setText("nan");
  QTest::keyClick(w.Edit(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(w.Edit(), Qt::Key_Down);
  EXPECT_EQ(w.spin->Value(), 38);
  EXPECT_EQ(w.changes, 1);
  // Other keys still move the caret; a disabled edit takes no wheel.
  QTest::keyClick(w.Edit(), Qt::Key_Home);
  EXPECT_EQ(w.Edit()->cursorPosition(), 0);
  w.spin->SetEnabled(false);
  WheelOverText(w.spin, Notch);
  EXPECT_EQ(w.spin->Value(), 38);

  // Many notches near the int limits stop at them.
  w.spin->SetEnabled(true);
  w.spin->SetMaxValue(2147483647);
  w.spin->SetValue(2147483640);
  WheelOverText(w.spin, 100 * Notch);
  EXPECT_EQ(w.spin->Value(), 2147483647);
}

TEST(KSpinEdit, OtherButtonsDisabledStateAndHover) {
  OMBRISK_NEED_DISPLAY();
  SpinWindow w;
  w.Press(SpinUpArrow, Qt::RightButton);
  w.Release(SpinUpArrow, Qt::RightButton);
  EXPECT_EQ(w.spin->Value(), 0);
  EXPECT_FALSE(w.spin->PressedUp());

  // Hover zones: the arrows begin right of their left column and end
  // before the box's right edge plus 20.
  struct Case {
    QPoint at;
    bool up;
    bool down;
  };
  const Case cases[] = {{QPoint(157, 0), true, false},  {QPoint(179, 10), true, false},
                        {QPoint(156, 5), false, false}, {QPoint(180, 5), false, false},
                        {QPoint(157, 11), false, true}, {QPoint(179, 21), false, true},
                        {QPoint(50, 5), false, false}};
  for (const Case& c : cases) {
    w.Move(c.at);
    EXPECT_EQ(w.spin->HoverUp(), c.up) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(w.spin->HoverDown(), c.down) << c.at.x() << "," << c.at.y();
  }

  // Disabling ends a press and ignores the mouse.
  w.Press(SpinUpArrow);
  EXPECT_TRUE(w.spin->Repeating());
  w.spin->SetEnabled(false);
  EXPECT_FALSE(w.spin->PressedUp());
  EXPECT_FALSE(w.spin->Repeating());
  EXPECT_EQ(w.Edit()->TextColor(), KPalette::DisabledText);
  EXPECT_EQ(w.Edit()->BackgroundColor(), KPalette::EditBackgroundDisabled);
  w.Press(SpinUpArrow);
  w.Release(SpinUpArrow);
  EXPECT_EQ(w.spin->Value(), 1);
  w.spin->SetEnabled(true);
  EXPECT_EQ(w.Edit()->BackgroundColor(), KPalette::EditBackground);
}

// Pixel probes of the states: the arrow pictures chosen, the box and the
// caption's colour.
TEST(KSpinEdit, PaintsEachState) {
  OMBRISK_NEED_DISPLAY();
  SpinWindow w;
  w.spin->SetCaption("Width");
  auto arrows = [&] {
    const QImage& picture = w.spin->PaintPicture(1);
    return std::make_pair(PixelAt(picture, 156 + 24, 5), PixelAt(picture, 156 + 24, 16));
  };
  using Pair = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(arrows(), Pair(ArrowFace(0), ArrowFace(4)));
  w.Move(SpinUpArrow);
  EXPECT_EQ(arrows(), Pair(ArrowFace(1), ArrowFace(4)));
  w.Move(SpinDownArrow);
  EXPECT_EQ(arrows(), Pair(ArrowFace(0), ArrowFace(5)));
  w.Press(SpinDownArrow);
  EXPECT_EQ(arrows(), Pair(ArrowFace(0), ArrowFace(6)));
  w.Move(SpinDownArrow);  // dragging shows both pressed
  EXPECT_EQ(arrows(), Pair(ArrowFace(2), ArrowFace(6)));
  w.Release(SpinDownArrow);
  w.spin->SetEnabled(false);
  EXPECT_EQ(arrows(), Pair(ArrowFace(3), ArrowFace(7)));

  // The box over the left of the arrows, its fill and the face colour.
  const QImage& disabled = w.spin->PaintPicture(1);
  EXPECT_EQ(PixelAt(disabled, 130, 2), KPalette::EditBackgroundDisabled);
  EXPECT_EQ(PixelAt(disabled, 100, 11), 0x575757u);
  EXPECT_EQ(PixelAt(disabled, 10, 20), KPalette::Background);
  w.spin->SetEnabled(true);
  w.spin->SetFgdColor(0x202020);
  const QImage& face = w.spin->PaintPicture(1);
  EXPECT_EQ(PixelAt(face, 10, 20), 0x202020u);
  EXPECT_EQ(PixelAt(face, 130, 2), KPalette::EditBackground);
  w.spin->SetFgdColor(KPalette::Background);

  // The caption ends two pixels left of the box, in the colour of the
  // edit's focus.
  auto captionInk = [&] {
    const QImage& picture = w.spin->PaintPicture(1);
    std::set<std::uint32_t> inks;
    for (int y = 4; y < 20; ++y) {
      for (int x = 0; x < 98; ++x) {
        inks.insert(PixelAt(picture, x, y));
      }
      EXPECT_EQ(PixelAt(picture, 98, y), KPalette::Background);
    }
    return inks;
  };
  EXPECT_TRUE(captionInk().count(KPalette::NormalText));
  w.Edit()->setFocus(Qt::MouseFocusReason);
  EXPECT_TRUE(captionInk().count(KPalette::FocusedText));
  EXPECT_EQ(w.Edit()->TextColor(), KPalette::FocusedText);
  w.Leave();
  EXPECT_TRUE(captionInk().count(KPalette::NormalText));
  EXPECT_EQ(w.Edit()->TextColor(), KPalette::NormalText);
}

// Typing must not fire the main window's single-key shortcuts: they are
// suspended while the edit has the focus, on every way it can leave.
TEST(KSpinEdit, ShortcutsAreSuspendedWhileTheEditHasTheFocus) {
  OMBRISK_NEED_DISPLAY();
  KShortcutSuspension& suspension = KShortcutSuspension::Instance();
  const int base = suspension.Depth();
  SpinWindow w;
  auto focusEdit = [&] {
    w.Edit()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(suspension.Depth(), base + 1);
  };
  // Tab.
  focusEdit();
  QTest::keyClick(w.Edit(), Qt::Key_Tab);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Edit()->hasFocus(); }, kEventMs));
  EXPECT_EQ(suspension.Depth(), base);
  // A click elsewhere.
  focusEdit();
  QTest::mouseClick(w.other, Qt::LeftButton);
  EXPECT_EQ(suspension.Depth(), base);
  // Arrow presses keep the focus in the edit, and one suspension.
  w.Press(SpinUpArrow);
  w.Release(SpinUpArrow);
  w.Press(SpinUpArrow);
  w.Release(SpinUpArrow);
  EXPECT_EQ(suspension.Depth(), base + 1);
  // The window losing the activation, and getting it back.
  QWidget elsewhere;
  elsewhere.resize(50, 50);
  elsewhere.move(400, 300);
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, kEventMs));
  EXPECT_EQ(suspension.Depth(), base);
  EXPECT_EQ(w.changes, 2);  // no commit: the focus stays in the edit
  w.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get(), kEventMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.Edit()->hasFocus(); }, kEventMs));
  EXPECT_EQ(suspension.Depth(), base + 1);
  // The control hidden, then deleted.
  w.spin->hide();
  EXPECT_EQ(suspension.Depth(), base);
  w.spin->show();
  focusEdit();
  delete w.spin;
  EXPECT_EQ(suspension.Depth(), base);
}

// A sheet of the states for a person to look at:
// build/artifacts/ui_spinedit.png.
TEST(KSpinEdit, WritesTheSheetOfItsStates) {
  OMBRISK_NEED_DISPLAY();
  SpinWindow w;
  w.spin->SetCaption("Frame rate");
  std::vector<QImage> shots;
  shots.push_back(w.spin->grab().toImage());
  w.Move(SpinUpArrow);
  shots.push_back(w.spin->grab().toImage());
  w.Type("250");
  w.Press(SpinDownArrow);
  shots.push_back(w.spin->grab().toImage());
  w.Release(SpinDownArrow);
  w.spin->SetEnabled(false);
  shots.push_back(w.spin->grab().toImage());
  w.spin->SetEnabled(true);
  w.spin->SetTopCaption(true);
  shots.push_back(w.spin->grab().toImage());
  QImage sheet(200, 5 * 46, QImage::Format_RGB32);
  sheet.fill(QColor(0x45, 0x45, 0x45));
  {
    QPainter p(&sheet);
    for (size_t i = 0; i < shots.size(); ++i) {
      p.drawImage(8, static_cast<int>(i) * 46 + 4, shots[i]);
    }
  }
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(sheet.save(folder + "/ui_spinedit.png", "PNG"));
}

}  // namespace
