#include "ui/controls/kfloatspinedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>

#include "platform/kcanvas.h"
#include "platform/kshortcutsuspension.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"
#include "ui/controls/kspinedit.h"
#include "ui/controls/spinarrows.h"

namespace {

// A shown, active window with a float spin edit at (10, 10) and a plain
// edit below it to take the focus away.
struct FloatWindow {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  KFloatSpinEdit* spin = nullptr;
  KSpinEdit* integer = nullptr;  // under it when asked for
  QLineEdit* other = nullptr;
  int changes = 0;

  explicit FloatWindow(bool withInteger = false) {
    window->resize(300, 120);
    spin = new KFloatSpinEdit(window.get());
    spin->move(10, 10);
    if (withInteger) {
      integer = new KSpinEdit(window.get());
      integer->move(10, 40);
    }
    spin->OnChange = [this](KControl*) { ++changes; };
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
  void Retype(const QString& text) const {
    Edit()->setFocus(Qt::MouseFocusReason);
    Edit()->selectAll();
    QTest::keyClicks(Edit(), text);
  }
  void Paste(const QString& text) const {
    Edit()->setFocus(Qt::MouseFocusReason);
    Edit()->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(Edit(), Qt::Key_V, Qt::ControlModifier);
  }
  void Leave() const { other->setFocus(Qt::TabFocusReason); }
  void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) const {
    QTest::mousePress(spin, button, Qt::NoModifier, at);
    QTest::mouseRelease(spin, button, Qt::NoModifier, at);
  }
  void Move(QPoint at) const {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), spin->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(spin, &move);
  }
};

const QPoint FloatSpinUpArrow(182, 5);
const QPoint FloatSpinDownArrow(182, 16);

TEST(KFloatSpinEdit, ShowsThreeDecimalsWithAPointInAnyLocale) {
  OMBRISK_NEED_DISPLAY();
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  FloatWindow w;
  EXPECT_EQ(w.Edit()->text(), "0.000");
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{1234.5678f, "1234.568"}, {2.5f, "2.500"},        {-0.25f, "-0.250"},
                        {0.0004f, "0.000"},       {-99999, "-99999.000"}, {99999, "99999.000"}};
  for (const Case& c : cases) {
    w.spin->SetValue(c.value);
    EXPECT_EQ(w.Edit()->text(), QString(c.text)) << c.value;
  }
  // A change below 1e-7 is none: value and text stay.
  w.spin->SetValue(0);
  w.spin->SetValue(0.00000005f);
  EXPECT_EQ(w.spin->Value(), 0.0f);
  EXPECT_EQ(w.Edit()->text(), "0.000");
  EXPECT_EQ(w.changes, 0);

  // A comma, pasted, and a point, typed, commit the same under a comma
  // locale.
  w.Paste("1,5");
  w.Leave();
  EXPECT_FLOAT_EQ(w.spin->Value(), 1.5f);
  EXPECT_EQ(w.Edit()->text(), "1.500");
  w.Retype("2.25");
  QTest::keyClick(w.Edit(), Qt::Key_Return);
  EXPECT_FLOAT_EQ(w.spin->Value(), 2.25f);
  EXPECT_EQ(w.changes, 2);
  QLocale::setDefault(before);
}

TEST(KFloatSpinEdit, TypingRulesAndTextThatIsNoFiniteNumber) {
  OMBRISK_NEED_DISPLAY();
  FloatWindow w;
  // One separator and one minus sign, wherever the caret is; letters are
  // refused, and so is a comma after a point.
  w.Retype("-1.2.3-,a4");
  EXPECT_EQ(w.Edit()->text(), "-1.234");
  QTest::keyClick(w.Edit(), Qt::Key_Return);
  EXPECT_FLOAT_EQ(w.spin->Value(), -1.234f);
  EXPECT_EQ(w.changes, 1);
  // A minus after the digits is typed but makes no number.
  w.Retype("5-");
  EXPECT_EQ(w.Edit()->text(), "5-");
  w.Leave();
  EXPECT_FLOAT_EQ(w.spin->Value(), -1.234f);
  EXPECT_EQ(w.Edit()->text(), "-1.234");

  for (const char* pasted : {"nan", "NaN", "inf", "-inf", "infinity", "1e999", "abc", "", "1,5,"}) {
    SCOPED_TRACE(pasted);
    w.changes = 0;
    w.Paste(pasted);
    EXPECT_EQ(w.Edit()->text(), QString(pasted));
    w.Leave();
    EXPECT_FLOAT_EQ(w.spin->Value(), -1.234f);
    EXPECT_EQ(w.Edit()->text(), "-1.234");
    EXPECT_EQ(w.changes, 0);
  }
  // A number out of range is one, clamped.
  w.Paste("1e9");
  QTest::keyClick(w.Edit(), Qt::Key_Return);
  EXPECT_EQ(w.spin->Value(), 99999.0f);
}

// Both number edits keep what is typed, the sign, the digits and the
// separator, and only then clamp: typed over the whole text selected with
// Ctrl+A or with Home and Shift+End, or into an emptied field, and
// committed with Enter or by leaving the edit. The integer edit takes a
// number with decimals at its nearest whole value.
TEST(KFloatSpinEdit, TypedTextKeepsItsSignAndSeparatorThenClampsInBothEdits) {
  OMBRISK_NEED_DISPLAY();
  FloatWindow w(true);
  KSpinEdit* integer = w.integer;
  w.spin->SetMinValue(-360);
  w.spin->SetMaxValue(360);
  integer->SetMinValue(-360);
  integer->SetMaxValue(360);
  struct Case {
    const char* typed;
    float real;
    int whole;
  };
  const Case cases[] = {{"-8", -8, -8},      {"-2", -2, -2},       {"-0.5", -0.5f, -1},
                        {"-45", -45, -45},   {"-400", -360, -360}, {"400", 360, 360},
                        {"2.5", 2.5f, 3},    {"2,5", 2.5f, 3},     {"-12,25", -12.25f, -12},
                        {"0.125", 0.125f, 0}};
  enum class Selection { CtrlA, HomeShiftEnd, Emptied };
  const auto type = [&](KInnerEdit* edit, Selection selection, const char* text, bool enter) {
    edit->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(edit->hasFocus());
    switch (selection) {
      case Selection::CtrlA:
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        break;
      case Selection::HomeShiftEnd:
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
        break;
      case Selection::Emptied:
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), "");
        break;
    }
    QTest::keyClicks(edit, text);
    EXPECT_EQ(edit->text(), QString(text)) << "the field does not show what was typed";
    if (enter) {
      QTest::keyClick(edit, Qt::Key_Return);
    } else {
      w.Leave();
    }
  };
  for (const Selection selection :
       {Selection::CtrlA, Selection::HomeShiftEnd, Selection::Emptied}) {
    for (const bool enter : {true, false}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " selection " << static_cast<int>(selection)
                                        << (enter ? " Enter" : " leaving"));
        w.spin->SetValue(-8);
        integer->SetValue(-8);
        type(w.Edit(), selection, c.typed, enter);
        EXPECT_FLOAT_EQ(w.spin->Value(), c.real);
        type(integer->Edit(), selection, c.typed, enter);
        EXPECT_EQ(integer->Value(), c.whole);
      }
    }
  }
  // The keypad's decimal key, a point or, on a German keypad, a comma.
  for (const char mark : {'.', ','}) {
    w.Retype("2");
    QTest::sendKeyEvent(QTest::Click, w.Edit(), mark == '.' ? Qt::Key_Period : Qt::Key_Comma, mark,
                        Qt::KeypadModifier);
    QTest::keyClicks(w.Edit(), "5");
    QTest::keyClick(w.Edit(), Qt::Key_Return);
    EXPECT_FLOAT_EQ(w.spin->Value(), 2.5f) << mark;
  }
  // The decimal mark of the user's locale is one as well.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
  const QString mark = QLocale().decimalPoint();
  ASSERT_EQ(mark.size(), 1);
  ASSERT_NE(mark, ".");
  ASSERT_NE(mark, ",");
  w.Retype("-3");
  QTest::sendKeyEvent(QTest::Click, w.Edit(), Qt::Key_unknown, mark, Qt::NoModifier);
  QTest::keyClicks(w.Edit(), "5");
  EXPECT_EQ(w.Edit()->text(), "-3" + mark + "5");
  QTest::keyClick(w.Edit(), Qt::Key_Return);
  EXPECT_FLOAT_EQ(w.spin->Value(), -3.5f);
  EXPECT_EQ(w.Edit()->text(), "-3.500");
  QLocale::setDefault(before);
}

// A value set from code is kept whole while its text is left as shown:
// focusing and leaving, Enter, or a step from the arrows start from the
// value itself, not from its three decimals.
TEST(KFloatSpinEdit, TheShownTextLeftAsItIsCommitsNothing) {
  OMBRISK_NEED_DISPLAY();
  FloatWindow w;
  const float value = -8.123456f;
  w.spin->SetValue(value);
  EXPECT_EQ(w.Edit()->text(), "-8.123");
  w.Edit()->setFocus(Qt::MouseFocusReason);
  w.Leave();
  EXPECT_EQ(w.spin->Value(), value);
  w.Edit()->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(w.Edit(), Qt::Key_Return);
  EXPECT_EQ(w.spin->Value(), value);
  EXPECT_EQ(w.changes, 0);
  // Typed and taken back to the shown text: still nothing.
  QTest::keyClick(w.Edit(), Qt::Key_End);
  QTest::keyClick(w.Edit(), Qt::Key_Backspace);
  QTest::keyClicks(w.Edit(), "3");
  w.Leave();
  EXPECT_EQ(w.spin->Value(), value);
  EXPECT_EQ(w.changes, 0);
  w.Click(FloatSpinUpArrow);
  EXPECT_FLOAT_EQ(w.spin->Value(), value + std::fabs(value) * 0.01f);
  EXPECT_EQ(w.changes, 1);
}

TEST(KFloatSpinEdit, StepsBoundsRepeatAndDrag) {
  OMBRISK_NEED_DISPLAY();
  FloatWindow w;
  struct Case {
    float value;
    float step;
  };
  const Case cases[] = {{0, 0.01f}, {0.3f, 0.01f}, {-0.99f, 0.01f}, {37, 0.37f},
                        {-750, 5},  {500, 5},      {499, 4.99f},    {99998, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    w.spin->SetValue(c.value);
    w.Click(FloatSpinUpArrow);
    EXPECT_FLOAT_EQ(w.spin->Step(), c.step);
    EXPECT_FLOAT_EQ(w.spin->Value(), std::min(c.value + c.step, 99999.0f));
    w.spin->SetValue(c.value);
    w.Click(FloatSpinDownArrow);
    EXPECT_FLOAT_EQ(w.spin->Value(), c.value - c.step);
  }

  // Bounds from code are silent and shown at once.
  w.changes = 0;
  w.spin->SetValue(20);
  w.spin->SetMaxValue(10.5f);
  EXPECT_EQ(w.spin->Value(), 10.5f);
  EXPECT_EQ(w.Edit()->text(), "10.500");
  w.spin->SetMinValue(-1);
  w.spin->SetValue(-3);
  EXPECT_EQ(w.spin->Value(), -1.0f);
  EXPECT_EQ(w.changes, 0);

  // Held: repeats with halving waits; moved: a step per pixel, clamped.
  w.spin->SetValue(10);
  QTest::mousePress(w.spin, Qt::LeftButton, Qt::NoModifier, FloatSpinUpArrow);
  EXPECT_FLOAT_EQ(w.spin->Value(), 10.1f);
  std::vector<int> waits;
  for (int i = 0; i < 5; ++i) {
    w.spin->RepeatTimer();
    waits.push_back(w.spin->RepeatInterval());
  }
  EXPECT_EQ(waits, (std::vector<int>{250, 125, 62, 50, 50}));
  EXPECT_FLOAT_EQ(w.spin->Value(), 10.5f);
  w.Move(QPoint(182, 5));
  EXPECT_TRUE(w.spin->Dragging());
  EXPECT_FALSE(w.spin->Repeating());
  w.Move(QPoint(182, 25));
  EXPECT_FLOAT_EQ(w.spin->Value(), 10.5f - 20 * 0.1f);
  w.Move(QPoint(182, 100000));
  EXPECT_EQ(w.spin->Value(), -1.0f);
  QTest::mouseRelease(w.spin, Qt::LeftButton, Qt::NoModifier, QPoint(182, 100000));
  EXPECT_FALSE(w.spin->Dragging());
}

TEST(KFloatSpinEdit, WheelAndKeysStepAsTheArrowsDo) {
  OMBRISK_NEED_DISPLAY();
  FloatWindow w;
  auto wheel = [&](int delta) {
    const QPointF at = QPointF(w.Edit()->geometry().center());
    QWheelEvent event(at, w.spin->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.spin, &event);
  };
  struct Case {
    float value;
    int wheel;  // a wheel delta, or 0 for the key
    Qt::Key key;
    float expected;
  };
  const Case cases[] = {
      {37, 120, Qt::Key_unknown, 37.37f}, {0.3f, -240, Qt::Key_unknown, 0.28f},
      {600, 360, Qt::Key_unknown, 615},   {99998, 120, Qt::Key_unknown, 99999},
      {0, 0, Qt::Key_Up, 0.01f},          {37, 0, Qt::Key_Down, 36.63f},
      {10, 0, Qt::Key_PageDown, 9},       {-99990, 0, Qt::Key_PageDown, -99999},
      {-750, 0, Qt::Key_PageUp, -700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " wheel " << c.wheel << " key " << c.key);
    w.spin->SetValue(c.value);
    w.changes = 0;
    if (c.wheel != 0) {
      wheel(c.wheel);
    } else {
      w.Edit()->setFocus(Qt::MouseFocusReason);
      QTest::keyClick(w.Edit(), c.key);
    }
    EXPECT_FLOAT_EQ(w.spin->Value(), c.expected);
    EXPECT_EQ(w.changes, 1);
    // Leaving reads the shown text ("36.630") back: a double a little off
    // the float, and no change.
    w.Leave();
    EXPECT_EQ(w.changes, 1);
  }
  // Typed text first: 1,5 pasted then Up commits 1.5 and steps by 0.015.
  w.spin->SetValue(0);
  w.changes = 0;
  w.Paste("1,5");
  QTest::keyClick(w.Edit(), Qt::Key_Up);
  EXPECT_FLOAT_EQ(w.spin->Value(), 1.515f);
  EXPECT_EQ(w.changes, 2);
}

TEST(KFloatSpinEdit, LayoutZonesStatesAndShortcuts) {
  OMBRISK_NEED_DISPLAY();
  FloatWindow w;
  EXPECT_EQ(w.spin->size(), QSize(196, 22));
  EXPECT_EQ(w.Edit()->geometry(), QRect(102, 4, 68, 16));
  w.spin->SetHeight(26);
  w.spin->SetEditWith(70);
  EXPECT_EQ(w.spin->size(), QSize(194, 26));
  EXPECT_EQ(w.Edit()->geometry(), QRect(102, 4, 66, 20));
  w.spin->SetHeight(22);
  w.spin->SetEditWith(72);

  // The arrows are every x right of the box's edge, to the control's end.
  struct Case {
    QPoint at;
    bool up;
    bool down;
  };
  const Case cases[] = {{QPoint(173, 0), true, false},  {QPoint(195, 10), true, false},
                        {QPoint(172, 5), false, false}, {QPoint(173, 11), false, true},
                        {QPoint(195, 21), false, true}, {QPoint(50, 5), false, false}};
  for (const Case& c : cases) {
    w.Move(c.at);
    EXPECT_EQ(w.spin->HoverUp(), c.up) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(w.spin->HoverDown(), c.down) << c.at.x() << "," << c.at.y();
  }
  w.Click(QPoint(172, 5));
  w.Click(FloatSpinUpArrow, Qt::RightButton);
  EXPECT_EQ(w.spin->Value(), 0.0f);

  auto arrows = [&] {
    const QImage& picture = w.spin->PaintPicture(1);
    return std::make_pair(PixelAt(picture, 168 + 24, 5), PixelAt(picture, 168 + 24, 16));
  };
  using Pair = std::pair<std::uint32_t, std::uint32_t>;
  w.Move(FloatSpinUpArrow);
  EXPECT_EQ(arrows(), Pair(ArrowFace(1), ArrowFace(4)));
  w.Move(FloatSpinDownArrow);
  QTest::mousePress(w.spin, Qt::LeftButton, Qt::NoModifier, FloatSpinDownArrow);
  EXPECT_EQ(arrows(), Pair(ArrowFace(0), ArrowFace(6)));
  QTest::mouseRelease(w.spin, Qt::LeftButton, Qt::NoModifier, FloatSpinDownArrow);
  w.spin->SetEnabled(false);
  EXPECT_EQ(arrows(), Pair(ArrowFace(3), ArrowFace(7)));
  EXPECT_EQ(PixelAt(w.spin->PaintPicture(1), 130, 2), KPalette::EditBackgroundDisabled);
  EXPECT_EQ(w.Edit()->BackgroundColor(), KPalette::EditBackgroundDisabled);
  w.spin->SetEnabled(true);

  // The shortcuts are away while the edit has the focus.
  KShortcutSuspension& suspension = KShortcutSuspension::Instance();
  const int base = suspension.Depth();
  w.Edit()->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(suspension.Depth(), base + 1);
  QTest::keyClick(w.Edit(), Qt::Key_Tab);
  EXPECT_EQ(suspension.Depth(), base);
}

// A sheet of the states for a person to look at:
// build/artifacts/ui_floatspinedit.png.
TEST(KFloatSpinEdit, WritesTheSheetOfItsStates) {
  OMBRISK_NEED_DISPLAY();
  FloatWindow w;
  w.spin->SetCaption("Position X");
  w.spin->SetValue(1234.5678f);
  std::vector<QImage> shots;
  shots.push_back(w.spin->grab().toImage());
  w.Move(FloatSpinUpArrow);
  shots.push_back(w.spin->grab().toImage());
  w.Retype("-0.5");
  QTest::mousePress(w.spin, Qt::LeftButton, Qt::NoModifier, FloatSpinDownArrow);
  shots.push_back(w.spin->grab().toImage());
  QTest::mouseRelease(w.spin, Qt::LeftButton, Qt::NoModifier, FloatSpinDownArrow);
  w.spin->SetEnabled(false);
  shots.push_back(w.spin->grab().toImage());
  QImage sheet(200, 4 * 30, QImage::Format_RGB32);
  sheet.fill(QColor(0x45, 0x45, 0x45));
  {
    QPainter p(&sheet);
    for (size_t i = 0; i < shots.size(); ++i) {
      p.drawImage(8, static_cast<int>(i) * 30 + 4, shots[i]);
    }
  }
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(sheet.save(folder + "/ui_floatspinedit.png", "PNG"));
}

}  // namespace
