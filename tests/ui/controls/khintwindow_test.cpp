#include "ui/controls/khintwindow.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpalette.h"

namespace {

// The X server's word that the window took the keyboard focus, as it
// comes when the server gave it the focus the program asked for.
void TellFocusIn(const QWidget* window) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr);
  xcb_connection_t* connection = x11->connection();
  std::array<char, 32> bytes{};
  auto* event = reinterpret_cast<xcb_focus_in_event_t*>(bytes.data());
  event->response_type = XCB_FOCUS_IN;
  event->detail = XCB_NOTIFY_DETAIL_NONLINEAR;
  event->event = static_cast<xcb_window_t>(window->winId());
  event->mode = XCB_NOTIFY_MODE_NORMAL;
  xcb_send_event(connection, 0, event->event, XCB_EVENT_MASK_FOCUS_CHANGE, bytes.data());
  xcb_flush(connection);
}

TEST(KHintWindow, PlacementBesideThePointAndBelowTheParent) {
  OMBRISK_NEED_DISPLAY();
  const QRect desktop(0, 0, 1280, 1024);
  const QSize size(200, 200);
  struct Case {
    const char* name;
    QPoint point;
    QPoint at;  // ShowAt
  };
  const std::vector<Case> at = {
      {"room right and below", QPoint(100, 100), QPoint(100, 100)},
      {"100 from the right edge", QPoint(1180, 100), QPoint(980, 100)},
      {"exactly room at the right", QPoint(1070, 100), QPoint(1070, 100)},
      {"one pixel short at the right", QPoint(1071, 100), QPoint(871, 100)},
      {"no room below", QPoint(100, 900), QPoint(100, 700)},
      {"exactly room below", QPoint(100, 814), QPoint(100, 814)},
      {"the corner", QPoint(1200, 1000), QPoint(1000, 800)},
  };
  for (const Case& c : at) {
    EXPECT_EQ(KHintWindow::PlaceAt(c.point, size, desktop), c.at) << c.name;
  }
  // Below a parent 30 high whose client origin is the point.
  const std::vector<Case> below = {
      {"room below", QPoint(100, 100), QPoint(100, 130)},
      {"no room below: above the parent", QPoint(100, 800), QPoint(100, 600)},
      {"near the right edge: ends 10 inside", QPoint(1180, 100), QPoint(1070, 130)},
      {"the corner", QPoint(1180, 800), QPoint(1070, 600)},
  };
  for (const Case& c : below) {
    EXPECT_EQ(KHintWindow::PlaceBelow(c.point, 30, size, desktop), c.at) << c.name;
  }
  // The desktop need not start at 0.
  EXPECT_EQ(KHintWindow::PlaceAt(QPoint(1300, 10), size, QRect(1280, 0, 400, 300)),
            QPoint(1300, 10));
  EXPECT_EQ(KHintWindow::PlaceAt(QPoint(1500, 10), size, QRect(1280, 0, 400, 300)),
            QPoint(1300, 10));
}

TEST(KHintWindow, OpensWithTheKeyboardAndHidesOnce) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow(400, 300);
  auto* anchor = new KButton(window.get());
  anchor->SetBounds(20, 20, 100, 26);
  auto* popup = new KHintWindow(anchor);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(popup->size(), QSize(200, 200));
  EXPECT_EQ(popup->pos(), QPoint(120, 46));  // beside the owner until shown
  auto* first = new KButton(popup);
  auto* second = new KButton(popup);
  second->SetTop(30);
  first->SetTabStop(false);
  int hides = 0;
  popup->OnHide = [&](KControl*) { ++hides; };
  popup->ShowBelowParent();
  QApplication::processEvents();
  EXPECT_TRUE(popup->isVisible());
  EXPECT_TRUE(popup->isWindow());
  EXPECT_EQ(popup->pos(), anchor->mapToGlobal(QPoint(0, 26)));
  // It takes the keyboard, at its first tab stop.
  EXPECT_TRUE(HasTheKeyboard(popup));
  EXPECT_EQ(QApplication::focusWidget(), second);
  // A click elsewhere in the program hides it, once.
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
  QApplication::processEvents();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, kEventMs));
  EXPECT_EQ(hides, 1);
  popup->HideWindow();
  EXPECT_EQ(hides, 1);
  // The window it belongs to has the keyboard again.
  EXPECT_TRUE(HasTheKeyboard(window.get()));
  // A click inside it keeps it open.
  popup->ShowAt(5, 5);
  QApplication::processEvents();
  EXPECT_EQ(popup->pos(), anchor->mapToGlobal(QPoint(5, 5)));
  ASSERT_TRUE(HasTheKeyboard(popup));
  QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, kEventMs));
  // Nor does a click in a pop-up opened from its content.
  auto* inner = new KHintWindow(second);
  inner->setGeometry(0, 0, 50, 50);
  auto* innerButton = new KButton(inner);
  inner->ShowAt(0, 30);
  QApplication::processEvents();
  ASSERT_TRUE(HasTheKeyboard(inner));
  QTest::mouseClick(innerButton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, kEventMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return inner->isVisible(); }, kEventMs));
  inner->HideWindow();
  // Without auto-hide only HideWindow closes it.
  popup->DisableAutoHide();
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, kEventMs));
  popup->HideWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, kEventMs));
  EXPECT_EQ(hides, 2);
}

TEST(KHintWindow, AnotherWindowTakingTheActivationHidesItAndEmptyContentFocusesItself) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow(400, 300);
  auto* popup = new KHintWindow(window.get());
  popup->setGeometry(0, 0, 120, 80);
  int hides = 0;
  popup->OnHide = [&](KControl*) { ++hides; };
  popup->ShowAt(10, 10);
  QApplication::processEvents();
  EXPECT_EQ(popup->focusWidget(), popup);
  const QImage picture = popup->PaintPicture(1);
  EXPECT_EQ(PixelAt(picture, 0, 0), KPalette::PopupFrame);
  EXPECT_EQ(PixelAt(picture, 119, 79), KPalette::PopupFrame);
  EXPECT_EQ(PixelAt(picture, 1, 1), KPalette::Background);
  auto other = ShowControlWindow(100, 100);
  QApplication::processEvents();
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(hides, 1);
}

// A list chosen from quickly and the next one opened at once, on a display
// that answers late: the X server's word that the first list had the focus
// it asked for when it appeared, and gave it back to the window, comes only
// after the second list appeared (here the words go through the server
// itself). The second list stays open and takes the keyboard, as the user
// who clicked it expects.
TEST(KHintWindow, ALateWordThatAClosedPopupHadTheFocusLeavesTheNextOneOpen) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow(400, 300);
  auto* firstAnchor = new KButton(window.get());
  auto* secondAnchor = new KButton(window.get());
  secondAnchor->SetLeft(150);
  auto* first = new KHintWindow(firstAnchor);
  auto* second = new KHintWindow(secondAnchor);
  first->ShowBelowParent();
  ASSERT_TRUE(HasTheKeyboard(first));
  first->HideWindow();
  ASSERT_TRUE(HasTheKeyboard(window.get()));
  std::vector<QWindow*> told;
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, second,
                   [&](QWindow* focus) { told.push_back(focus); });
  second->ShowBelowParent();
  TellFocusIn(first);
  TellFocusIn(window.get());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return std::find(told.begin(), told.end(), window->windowHandle()) != told.end(); },
      kEventMs));
  EXPECT_EQ(told.front(), first->windowHandle());
  ASSERT_TRUE(second->isVisible());
  EXPECT_TRUE(HasTheKeyboard(second));
  second->HideWindow();
}

// The pop-up's keys: its first text field takes the keyboard with its text
// selected, Esc closes it from any of its controls, and Enter runs its own
// command once the focused control has had the key; a pop-up opened from
// its content has its own Esc.
TEST(KHintWindow, TheFirstFieldHasTheKeyboardEscClosesAndEnterApplies) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow(400, 300);
  auto* popup = new KHintWindow(window.get());
  popup->setGeometry(0, 0, 300, 120);
  auto* button = new KButton(popup);  // a tab stop before the field
  auto* hidden = new KInnerEdit(popup);
  hidden->hide();
  auto* readOnly = new KInnerEdit(popup);
  readOnly->setReadOnly(true);
  auto* holder = new KControl(popup);  // the field inside another control
  holder->setGeometry(10, 40, 200, 30);
  auto* field = new KInnerEdit(holder);
  field->setGeometry(5, 5, 150, 18);
  field->SetTextQuietly("Box 1");
  std::vector<std::string> order;
  field->OnKeyPress = [&](QChar& c) {
    if (c.unicode() == 13) order.push_back("field");
    return true;
  };
  popup->OnApply = [&](KControl*) { order.push_back("apply " + field->text().toStdString()); };
  int hides = 0;
  popup->OnHide = [&](KControl*) { ++hides; };

  popup->ShowAt(10, 10);
  ASSERT_TRUE(HasTheKeyboard(popup));
  EXPECT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(field->selectedText().toStdString(), "Box 1");
  QTest::keyClicks(field, "Crate");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(order, (std::vector<std::string>{"field", "apply Crate"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); },
                              kEventMs));  // the command decides whether it closes

  // Esc on a button of it closes it, once, and the window it belongs to
  // has the keyboard again.
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, kEventMs));
  EXPECT_EQ(hides, 1);
  EXPECT_TRUE(HasTheKeyboard(window.get()));

  // Esc in a pop-up of its content closes that one only.
  popup->ShowAt(10, 10);
  ASSERT_TRUE(HasTheKeyboard(popup));
  auto* inner = new KHintWindow(holder);
  inner->setGeometry(0, 0, 60, 40);
  auto* innerButton = new KButton(inner);
  inner->ShowAt(0, 30);
  ASSERT_TRUE(HasTheKeyboard(inner));
  EXPECT_EQ(QApplication::focusWidget(), innerButton);
  QTest::keyClick(innerButton, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !inner->isVisible(); }, kEventMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, kEventMs));
  EXPECT_EQ(hides, 1);
  EXPECT_TRUE(HasTheKeyboard(popup));
  popup->HideWindow();
}

}  // namespace
