/*
 * Drives the colour panel and the hexadecimal colour edit through synthetic mouse and key events
 * and checks the values, events and painted pixels that come back. The panel tests pin down its
 * HSV conversion and its coordinates, which are whole numbers from 0 to 399, so a colour can
 * return as a close neighbour. The colour edit tests follow a value from the text to the panel in
 * its pop-up and back again. The tests with widgets build a fresh window whose children are freed
 * with it. Counters are reset after the set-up calls, because setting a value from code can raise
 * events too.
 */
#include "ui/controls/kcoloredit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <memory>

#include "platform/kcanvas.h"
#include "platform/kshortcutsuspension.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcolorpicker.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/kpictureset.h"
#include "ui/controls/kspinedit.h"

namespace {

using Rgb = KColorPicker::Rgb;

// The event names no button as its cause but reports the left one as held, so the same call serves
// for dragging and for plain hovering. sendEvent delivers it before returning, and the real
// pointer stays where it is.
void SendMove(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// A press and release at the exact point (QTest takes (0, 0) for the
// widget's centre).
void SendButton(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at) {
  // The held buttons describe the state after the event, as Qt does: the button is among them on a
  // press and gone on a release.
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button,
                    type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// A shown, active window holding the control under test and a plain edit
// to take the focus away.
struct ColorWindow {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QLineEdit* other = nullptr;

  ColorWindow() {
    window->resize(360, 300);
    other = new QLineEdit(window.get());
    other->setGeometry(10, 260, 100, 20);
  }
  // Ends with the focus on the plain edit, so that a test starts with its control unfocused and
  // the first focus it gives counts as an entry.
  void Show() {
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kEventMs));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), kEventMs));
    other->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }
  // Takes the focus from the control under test, which makes it finish its text as if the user had
  // tabbed away.
  void Leave() const { other->setFocus(Qt::TabFocusReason); }
};

TEST(KColorPicker, ConvertsBetweenItsHsvAndRgb) {
  struct Case {
    Rgb rgb;
    double h, s, v;
  };
  // Red 0, blue 120, green 240: the circle of the panel.
  const Case cases[] = {
      {{255, 0, 0}, 0, 1, 1},
      {{0, 0, 255}, 120, 1, 1},
      {{0, 255, 0}, 240, 1, 1},
      {{255, 0, 255}, 60, 1, 1},
      {{0, 255, 255}, 180, 1, 1},
      {{255, 255, 0}, 300, 1, 1},
      {{128, 128, 128}, -1, 0, 128 / 255.0},
      {{0, 0, 0}, -1, 0, 0},
      {{255, 255, 255}, -1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b);
    // Hue is -1 when all three channels are equal, and saturation is then 0. Value is the largest
    // channel over 255, so grey 128 gives 128 / 255.
    const KColorPicker::Hsv hsv = KColorPicker::RGBToHSV(c.rgb.r, c.rgb.g, c.rgb.b);
    EXPECT_DOUBLE_EQ(hsv.h, c.h);
    EXPECT_DOUBLE_EQ(hsv.s, c.s);
    EXPECT_DOUBLE_EQ(hsv.v, c.v);
    // Greys have no hue to convert back from, so only coloured rows make the round trip.
    if (c.h >= 0) {
      EXPECT_EQ(KColorPicker::HSVToRGB(c.h, c.s, c.v), c.rgb);
    }
  }
  // Ties go to red, then blue; products are truncated.
  EXPECT_NEAR(KColorPicker::RGBToHSV(255, 128, 0).h, 360 - 60 * 128 / 255.0, 1e-9);
  // Without saturation the hue 77 has no effect, and 0.5 x 255 = 127.5 is cut to 127, not rounded
  // to 128.
  EXPECT_EQ(KColorPicker::HSVToRGB(77, 0, 0.5), (Rgb{127, 127, 127}));
  // Hue 30 is halfway from red to magenta. Green is 255 x 0.5 = 127.5, cut to 127, and blue is 255
  // x 0.75 = 191.25, cut to 191.
  EXPECT_EQ(KColorPicker::HSVToRGB(30, 0.5, 1), (Rgb{255, 127, 191}));
  // An undefined hue falls in the last sector, about red.
  EXPECT_EQ(KColorPicker::HSVToRGB(-359.0 / 399.0, 1, 1), (Rgb{255, 3, 0}));
}

TEST(KColorPicker, PicksInTheSquareAndTheHueBar) {
  OMBRISK_NEED_DISPLAY();
  ColorWindow w;
  auto* picker = new KColorPicker(w.window.get());
  int changes = 0;
  // Counts notifications only; the tests below set it back to zero after each SetColor so that
  // they measure the user's action alone.
  picker->OnChange = [&](KControl*) { ++changes; };
  w.Show();
  EXPECT_EQ(picker->size(), QSize(300, 200));
  EXPECT_EQ(picker->RedEdit()->geometry(), QRect(236, 70, 64, 22));
  EXPECT_EQ(picker->BlueEdit()->geometry(), QRect(236, 120, 64, 22));
  EXPECT_EQ(picker->GetColor(), 0xFFFFFF);

  // A grey has no hue: saturation 0, the undefined hue, and itself back.
  picker->SetColor(0x808080);
  // Value runs downwards, with 0 as the brightest. For grey 128 it is (1 - 128 / 255) x 399 =
  // 198.7, cut to 198, and 201 / 399 x 255 = 128.5 gives 128 again.
  EXPECT_EQ(picker->SaturationCoordinate(), 0);
  EXPECT_EQ(picker->ValueCoordinate(), 198);
  EXPECT_EQ(picker->HueCoordinate(), -1);
  EXPECT_EQ(picker->GetColor(), 0x808080);
  picker->SetColor(0xFF0000);
  EXPECT_EQ(picker->GetColor(), 0xFF0000);
  picker->SetColor(0x123456);  // the truncated coordinates give a neighbour
  // Hue 150 becomes coordinate 166, saturation 315 and value 264. Read back, the hue is about
  // 149.4 degrees and green comes to 51.5, cut to 0x33, while red and blue survive.
  EXPECT_EQ(picker->GetColor(), 0x123356);

  // Corners of the square, with the left and the right button.
  struct Case {
    Qt::MouseButton button;
    QPoint at;
    int color;
  };
  const Case cases[] = {{Qt::LeftButton, QPoint(0, 0), 0xFFFFFF},
                        {Qt::RightButton, QPoint(0, 199), 0x000000},
                        {Qt::LeftButton, QPoint(199, 0), 0xFF0000}};
  for (const Case& c : cases) {
    // Each round starts from pure red, because a pick in the square keeps the hue: the top right
    // corner is red only while the hue is 0.
    picker->SetColor(0xFF0000);  // hue 0
    changes = 0;
    SendButton(picker, QEvent::MouseButtonPress, c.button, c.at);
    SendButton(picker, QEvent::MouseButtonRelease, c.button, c.at);
    EXPECT_EQ(picker->GetColor(), c.color) << c.at.x() << "," << c.at.y();
    // Press and release at one point make a single change between them.
    EXPECT_EQ(changes, 1);
  }

  // Dragging out of the square holds at its edges, full saturation 399.
  QTest::mousePress(picker, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  // A drag begun in the square goes on outside the widget. Each axis is held on its own: x 250
  // gives 399 and y -20 gives 0.
  SendMove(picker, QPoint(250, -20));
  EXPECT_EQ(picker->SaturationCoordinate(), 399);
  EXPECT_EQ(picker->ValueCoordinate(), 0);
  EXPECT_EQ(picker->GetColor(), 0xFF0000);
  SendMove(picker, QPoint(-5, 300));
  EXPECT_EQ(picker->SaturationCoordinate(), 0);
  EXPECT_EQ(picker->ValueCoordinate(), 399);
  QTest::mouseRelease(picker, Qt::LeftButton, Qt::NoModifier, QPoint(-5, 300));
  // The event still reports the left button as held, so it is the release that must have ended the
  // drag. Otherwise y 50 would move the value coordinate away from 399.
  SendMove(picker, QPoint(50, 50));
  EXPECT_EQ(picker->ValueCoordinate(), 399);

  // The hue bar: x held within 210 to 229, the hue from the row.
  picker->SetColor(0xFF0000);
  QTest::mousePress(picker, Qt::LeftButton, Qt::NoModifier, QPoint(215, 67));
  // One row is two steps of the coordinate: 67 x 2 = 134.
  EXPECT_EQ(picker->HueCoordinate(), 134);
  EXPECT_EQ(picker->HueBarX(), 215);
  EXPECT_EQ(picker->GetColor(), 0x0002FF);  // 134 x 359 / 399 is 120.6 degrees
  // The drag belongs to the bar it began in, even when the pointer passes over other parts. Row -1
  // is held at 0.
  SendMove(picker, QPoint(300, -1));
  EXPECT_EQ(picker->HueBarX(), 229);
  EXPECT_EQ(picker->HueCoordinate(), 0);
  // This point lies at the left edge of the square, yet the hue still follows it. Row 200 would
  // give 400 and is held at 399.
  SendMove(picker, QPoint(0, 200));
  EXPECT_EQ(picker->HueBarX(), 210);
  EXPECT_EQ(picker->HueCoordinate(), 399);
  QTest::mouseRelease(picker, Qt::LeftButton, Qt::NoModifier, QPoint(0, 200));
  // Between the square and the bar nothing is picked.
  changes = 0;
  // The square ends at x 199 and the bar begins at x 210, so 205 falls in the gap.
  QTest::mousePress(picker, Qt::LeftButton, Qt::NoModifier, QPoint(205, 50));
  QTest::mouseRelease(picker, Qt::LeftButton, Qt::NoModifier, QPoint(205, 50));
  EXPECT_EQ(changes, 0);

  // A channel typed in moves the coordinates and tells.
  picker->SetColor(0xFFFFFF);
  changes = 0;
  KInnerEdit* red = picker->RedEdit()->Edit();
  red->setFocus(Qt::MouseFocusReason);
  // Selecting first makes the typed digits replace the old 255 instead of joining it.
  red->selectAll();
  QTest::keyClicks(red, "128");
  QTest::keyClick(red, Qt::Key_Return);
  EXPECT_EQ(picker->GetColor(), 0x80FFFF);
  // The colour 0x80FFFF has hue 180, and 180 x 399 / 359 = 200.1 gives 200. Its saturation is 127
  // / 255, and that times 399 is 198.7, cut to 198.
  EXPECT_EQ(picker->HueCoordinate(), 200);
  EXPECT_EQ(picker->SaturationCoordinate(), 198);
  EXPECT_EQ(picker->ValueCoordinate(), 0);
  // Three digits and Enter raise one change in all, unlike the colour edit, which tells at every
  // keystroke.
  EXPECT_EQ(changes, 1);
}

TEST(KColorPicker, PaintsTheSquareBarMarkersAndSwatch) {
  OMBRISK_NEED_DISPLAY();
  ColorWindow w;
  auto* picker = new KColorPicker(w.window.get());
  w.Show();
  picker->SetColor(0x0000FF);  // hue 120, full saturation and value
  const QImage& picture = picker->PaintPicture(1);
  // The hue is taken from the coordinate, not from the 120 that was set: 120 becomes 133, which
  // stands for about 119.7 degrees, and that is what the square is painted with.
  const double hue = picker->HueCoordinate() * 359.0 / 399.0;
  // Packs red into the lowest byte, the order PixelAt is compared in here. GetColor has red in the
  // highest byte, which is why the swatch check below goes through RgbToColor.
  auto expect = [](const Rgb& c) { return static_cast<std::uint32_t>(c.r | c.g << 8 | c.b << 16); };
  // Cells of 2 x 2 pixels: pixels (100, 60) and (101, 61) are cell (50, 30).
  const std::uint32_t cell = expect(KColorPicker::HSVToRGB(hue, 50 / 99.0, 1 - 30 / 99.0));
  // Indices 0 to 99 are divided by 99, so the outermost cells reach exactly 0 and 1. Both pixels
  // are read to show that the whole cell has one colour.
  EXPECT_EQ(PixelAt(picture, 100, 60), cell);
  EXPECT_EQ(PixelAt(picture, 101, 61), cell);
  // Halfway down at full saturation the cell itself would be a medium blue, so black here can only
  // be an edge drawn over it.
  EXPECT_EQ(PixelAt(picture, 199, 100), 0x000000u);
  EXPECT_EQ(PixelAt(picture, 100, 199), 0x000000u);
  EXPECT_EQ(PixelAt(picture, 205, 100), 0x454545u);
  // A row is 359 / 200 = 1.795 degrees, so row 150 shows 269.25. The hue marker sits near row 66
  // and does not reach it.
  EXPECT_EQ(PixelAt(picture, 220, 150), expect(KColorPicker::HSVToRGB(150 * 1.795, 1, 1)));
  EXPECT_EQ(PixelAt(picture, 210, 150), 0x000000u);
  // The swatch and its frame.
  EXPECT_EQ(PixelAt(picture, 270, 30), KPalette::RgbToColor(picker->GetColor()));
  EXPECT_EQ(PixelAt(picture, 240, 30), 0x000000u);
  EXPECT_EQ(PixelAt(picture, 298, 58), 0x000000u);
  // The markers: the top of the ring above each point.
  const QImage marker = KPictures::Image(10080);
  // The picture is placed 8 pixels left of and above its point, so its pixel (7, 1) lands at (-1,
  // -7) from that point.
  const std::uint32_t ring = PixelAt(marker, 7, 1);
  picker->SetColor(0x3060C0);
  // The colour gives saturation 299, value 98 and hue 155. Halved, the square's marker is centred
  // on (149, 49) and the bar's on row 77, both clear of the panel's edges.
  const QImage& moved = picker->PaintPicture(1);
  EXPECT_EQ(
      PixelAt(moved, picker->SaturationCoordinate() / 2 - 1, picker->ValueCoordinate() / 2 - 7),
      ring);
  EXPECT_EQ(PixelAt(moved, picker->HueBarX() - 1, picker->HueCoordinate() / 2 - 7), ring);
}

TEST(KColorEdit, TheValueFollowsTheHexadecimalText) {
  OMBRISK_NEED_DISPLAY();
  ColorWindow w;
  auto* edit = new KColorEdit(w.window.get());
  edit->move(10, 10);
  std::vector<int> changes;
  // Stores the value as it reads during the event, so the list also proves that the value is up to
  // date before the handler runs.
  edit->OnChange = [&](KControl*) { changes.push_back(edit->Value()); };
  w.Show();
  EXPECT_EQ(edit->size(), QSize(184, 22));
  EXPECT_EQ(edit->Edit()->geometry(), QRect(102, 4, 56, 16));
  EXPECT_EQ(edit->Edit()->text(), "000000");
  KInnerEdit* text = edit->Edit();

  // Typed FF00: an event a keystroke; leaving rewrites it as six digits,
  // one event more.
  text->setFocus(Qt::MouseFocusReason);
  text->selectAll();
  QTest::keyClicks(text, "FF00");
  // The selected zeros go with the first key, and each later digit shifts the value by four bits.
  EXPECT_EQ(changes, (std::vector<int>{0xF, 0xFF, 0xFF0, 0xFF00}));
  w.Leave();
  EXPECT_EQ(text->text(), "00FF00");
  EXPECT_EQ(edit->Value(), 0x00FF00);
  // The fifth event comes from the text alone: the value was 0xFF00 before and after the rewrite.
  EXPECT_EQ(changes.size(), 5u);

  // Lower case turns upper case; other letters are refused; six digits at
  // most; Enter rewrites.
  text->setFocus(Qt::MouseFocusReason);
  text->selectAll();
  QTest::keyClicks(text, "aGz-b1c2d3e4");
  // From the keys only a, b, 1, c, 2 and d are kept. G, z and the minus sign are refused, and 3, e
  // and 4 find the field full.
  EXPECT_EQ(text->text(), "AB1C2D");
  text->selectAll();
  QTest::keyClicks(text, "7f");
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_EQ(text->text(), "00007F");
  EXPECT_EQ(edit->Value(), 0x7F);

  // Pasted text reads as its leading hexadecimal digits.
  text->selectAll();
  QGuiApplication::clipboard()->setText("12zz");
  QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
  // Pasting gets round the filter on typed keys, so the reading has to cope with other letters: it
  // stops at the first z and keeps 12.
  EXPECT_EQ(edit->Value(), 0x12);
  QGuiApplication::clipboard()->setText("xyz");
  text->selectAll();
  QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
  // With no leading digit the value is 0, not the one before the paste.
  EXPECT_EQ(edit->Value(), 0);
  w.Leave();
  EXPECT_EQ(text->text(), "000000");

  // From code: clamped, shown, and announced when the text changes.
  changes.clear();
  edit->SetValue(0x1A2B3C);
  EXPECT_EQ(text->text(), "1A2B3C");
  edit->SetValue(-5);
  EXPECT_EQ(edit->Value(), 0);
  edit->SetValue(0x7FFFFFFF);
  EXPECT_EQ(edit->Value(), 0xFFFFFF);
  // Lowering the limit clamps the present value at once and announces it, here from 0xFFFFFF to
  // 0x00FFFF.
  edit->SetMaxValue(0x00FFFF);
  EXPECT_EQ(text->text(), "00FFFF");
  EXPECT_EQ(changes, (std::vector<int>{0x1A2B3C, 0, 0xFFFFFF, 0x00FFFF}));
  edit->SetValue(0x00FFFF);
  // Setting the value already shown leaves the text alone and therefore raises nothing.
  EXPECT_EQ(changes.size(), 4u);
}

TEST(KColorEdit, ButtonPlacesThePanelOnTheValue) {
  OMBRISK_NEED_DISPLAY();
  ColorWindow w;
  auto* edit = new KColorEdit(w.window.get());
  edit->move(10, 10);
  int changes = 0;
  int enters = 0;
  edit->OnChange = [&](KControl*) { ++changes; };
  edit->OnEnter = [&](KControl*) { ++enters; };
  w.Show();
  // Tells which of the four button pictures is painted, by comparing pixels: 0 at rest, 1 under
  // the pointer, 2 pressed, 3 disabled, and -1 if none matches. Columns 4 to 27 of the picture
  // fall on columns 160 to 183 of the control, its right end.
  auto buttonShown = [&] {
    const QImage& picture = edit->PaintPicture(1);
    for (int i = 0; i < 4; ++i) {
      const QImage& part = KColorEdit::Buttons()[i].Image();
      bool same = true;
      for (int y = 0; y < 22 && same; ++y) {
        for (int x = 4; x < 28 && same; ++x) {
          same = picture.pixel(156 + x, y) == part.pixel(x, y);
        }
      }
      if (same) {
        return i;
      }
    }
    return -1;
  };
  EXPECT_EQ(buttonShown(), 0);
  SendMove(edit, QPoint(161, 10));
  EXPECT_TRUE(edit->ButtonHover());
  EXPECT_EQ(buttonShown(), 1);
  // The hover begins at x 161, although the button's picture is already compared from column 160.
  SendMove(edit, QPoint(160, 10));
  EXPECT_FALSE(edit->ButtonHover());

  edit->SetValue(0xFF0000);
  changes = 0;
  QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(170, 10));
  EXPECT_TRUE(edit->ButtonPressed());
  EXPECT_EQ(buttonShown(), 2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return edit->Edit()->hasFocus(); }, kEventMs));
  // Taken after the press has moved the focus into the edit, so that the one further OnEnter
  // counted below is due to the release on the button.
  const int entersBefore = enters;
  QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(170, 10));
  EXPECT_FALSE(edit->ButtonPressed());
  EXPECT_EQ(edit->Picker()->GetColor(), 0xFF0000);
  EXPECT_EQ(edit->Value(), 0xFF0000);
  // Pure red passes through the panel's coordinates unchanged, so handing it over announces
  // nothing.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(enters, entersBefore + 1);

  // An arbitrary colour comes back as the panel's neighbour, announced.
  edit->SetValue(0x123456);
  changes = 0;
  QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(170, 10));
  // The control is 184 wide, so x 184 is the first column outside it. The value still goes through
  // the panel and comes back as 0x123356, but OnEnter is not raised.
  QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(184, 10));  // outside
  EXPECT_EQ(edit->Value(), 0x123356);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(enters, entersBefore + 1);

  // A channel of the panel sets the value.
  KInnerEdit* red = edit->Picker()->RedEdit()->Edit();
  red->SetTextQuietly("128");
  red->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(red, Qt::Key_Return);
  // Only the red byte is compared, since the truncated coordinates can shift the other channels,
  // as 0x34 became 0x33 above.
  EXPECT_EQ(edit->Value() >> 16, 0x80);

  edit->SetEnabled(false);
  EXPECT_EQ(buttonShown(), 3);
  EXPECT_EQ(edit->Edit()->BackgroundColor(), KPalette::EditBackgroundDisabled);
  QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(170, 10));
  EXPECT_FALSE(edit->ButtonPressed());
  edit->SetEnabled(true);
}

TEST(KColorEdit, TheButtonOpensThePickerBelowAndItsOKClosesIt) {
  OMBRISK_NEED_DISPLAY();
  ColorWindow w;
  auto* edit = new KColorEdit(w.window.get());
  edit->move(10, 10);
  int enters = 0;
  int exits = 0;
  int changes = 0;
  edit->OnEnter = [&](KControl*) { ++enters; };
  edit->OnExit = [&](KControl*) { ++exits; };
  edit->OnChange = [&](KControl*) { ++changes; };
  w.Show();
  edit->SetValue(0xFF0000);
  // Reset after SetValue, which raises OnChange itself.
  changes = enters = exits = 0;
  KHintWindow* popup = edit->Popup();
  // The panel's 300 x 200 with a margin of 10 on every side. The pop-up and its panel exist before
  // the button is first used.
  EXPECT_EQ(popup->size(), QSize(320, 220));
  EXPECT_EQ(edit->Picker()->parentWidget(), popup);
  EXPECT_EQ(edit->Picker()->pos(), QPoint(10, 10));
  // Stops the test here if there is no button, because the next lines dereference it.
  ASSERT_NE(edit->Picker()->OKButton(), nullptr);
  KButton* ok = edit->Picker()->OKButton();
  EXPECT_EQ(ok->geometry(), QRect(240, 176, 60, ok->Height()));
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_FALSE(popup->isVisible());
  // Released off the button: the panel takes the value, nothing opens.
  QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(170, 10));
  QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(184, 10));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, kEventMs));
  // On the button: OnEnter, then the pop-up below the control.
  QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(170, 10));
  // Cleared between press and release, so that only the OnEnter raised by the release is counted.
  enters = 0;  // the press gave the edit the focus
  QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(170, 10));
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, kEventMs));
  EXPECT_EQ(popup->pos(), edit->mapToGlobal(QPoint(0, edit->Height())));
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(changes, 0);  // red comes back as red
  ASSERT_TRUE(HasTheKeyboard(popup));
  // A pick in the panel sets the value live.
  SendButton(edit->Picker(), QEvent::MouseButtonPress, Qt::LeftButton, QPoint(0, 0));
  SendButton(edit->Picker(), QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(0, 0));
  EXPECT_EQ(edit->Value(), 0xFFFFFF);
  // At least one, as the number of events a single pick raises is left open.
  EXPECT_GE(changes, 1);
  // OK closes it: OnExit once.
  exits = 0;
  QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, kEventMs));
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(edit->Value(), 0xFFFFFF);
  // Opened again and closed by a click elsewhere: OnExit again.
  ASSERT_TRUE(HasTheKeyboard(w.window.get()));
  QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(170, 10));
  QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(170, 10));
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, kEventMs));
  ASSERT_TRUE(HasTheKeyboard(popup));
  exits = 0;
  // The point is clear of the colour edit and of the plain edit, so the click lands on the bare
  // window.
  QTest::mouseClick(w.window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 280));
  QApplication::processEvents();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, kEventMs));
  EXPECT_EQ(exits, 1);
  // A panel outside a pop-up has no OK button.
  auto* loose = new KColorPicker(w.window.get());
  // The button depends on the parent: this panel sits directly in the window.
  EXPECT_EQ(loose->OKButton(), nullptr);
}

TEST(KColorEdit, ShortcutsAreSuspendedWhileTheEditHasTheFocus) {
  OMBRISK_NEED_DISPLAY();
  KShortcutSuspension& suspension = KShortcutSuspension::Instance();
  // The counter is shared by the whole process, so the test compares with the depth it finds
  // instead of assuming 0.
  const int base = suspension.Depth();
  ColorWindow w;
  auto* edit = new KColorEdit(w.window.get());
  w.Show();
  KInnerEdit* text = edit->Edit();
  text->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(suspension.Depth(), base + 1);
  QTest::mouseClick(w.other, Qt::LeftButton);
  EXPECT_EQ(suspension.Depth(), base);
  text->setFocus(Qt::MouseFocusReason);
  // Hiding takes the focus away without a click elsewhere, and the suspension has to end all the
  // same.
  edit->hide();
  EXPECT_EQ(suspension.Depth(), base);
  edit->show();
  text->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(suspension.Depth(), base + 1);
  // Deleted while it has the focus. A suspension left behind here would outlive the control and
  // stay in the shared counter.
  delete edit;
  EXPECT_EQ(suspension.Depth(), base);
}

// A sheet of the colour edit's states and the panel for a person to look
// at: build/artifacts/ui_coloredit.png.
TEST(KColorEdit, WritesTheSheetOfItsStates) {
  // Compares no pixels: it fails only when the window does not come up or the folder or the
  // picture cannot be written.
  OMBRISK_NEED_DISPLAY();
  ColorWindow w;
  auto* edit = new KColorEdit(w.window.get());
  edit->SetCaption("Background");
  edit->SetValue(0x3060C0);
  auto* picker = new KColorPicker(w.window.get());
  picker->move(10, 40);
  picker->SetColor(0x3060C0);
  w.Show();
  std::vector<QImage> shots;
  shots.push_back(edit->grab().toImage());
  // The pictures follow the order rest, hover, pressed, disabled, which is the order of the rows
  // on the sheet.
  SendMove(edit, QPoint(170, 10));
  shots.push_back(edit->grab().toImage());
  QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(170, 10));
  shots.push_back(edit->grab().toImage());
  QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(170, 10));
  edit->SetEnabled(false);
  shots.push_back(edit->grab().toImage());
  // Four rows of 28 and 210 for the panel make 322. The panel is drawn from y 116 and ends at 316.
  QImage sheet(320, 4 * 28 + 210, QImage::Format_RGB32);
  sheet.fill(QColor(0x45, 0x45, 0x45));
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is saved.
    QPainter p(&sheet);
    for (size_t i = 0; i < shots.size(); ++i) {
      p.drawImage(8, static_cast<int>(i) * 28 + 4, shots[i]);
    }
    p.drawImage(8, 4 * 28 + 4, picker->grab().toImage());
  }
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(sheet.save(folder + "/ui_coloredit.png", "PNG"));
}

}  // namespace
