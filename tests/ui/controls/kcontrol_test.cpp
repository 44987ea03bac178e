/*
 * Checks what the base control makes of Qt's events: mouse, wheel, hover, focus, ownership and
 * painting. Probe controls record what reaches them, in a log or in counters, and the tests
 * compare those records with the expected order. Some events go through the window's handle, so
 * that Qt chooses the receiver itself, while others are sent straight to a control to test its own
 * reaction. Logs and counters are cleared after the set-up, since giving the focus or moving the
 * pointer leaves entries of its own.
 */
#include "platform/kcontrol.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <memory>

#include "platform/kcanvas.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/probecontrol.h"

namespace {

// A shown top-level window on the test display, active and focused.
std::unique_ptr<QWidget> ShowActiveWindow(int width = 200, int height = 150) {
  // The caller owns the window, and controls created in it go with it. Waiting for exposure and
  // activation matters because a window that is not active gives its children no focus.
  auto window = std::make_unique<QWidget>();
  window->resize(width, height);
  window->show();
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kEventMs));
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), kEventMs));
  QApplication::processEvents();
  return window;
}

TEST(KControl, DoubleClickComesAsDownUpDoubleClickAndMarkedDown) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowActiveWindow();
  std::vector<std::string> log;
  auto* probe = new ProbeControl(window.get(), &log);
  probe->setGeometry(10, 10, 50, 30);
  QApplication::processEvents();
  // Sent through the window's handle, so Qt itself recognises the double click. Point (20, 20) of
  // the window is (10, 10) in the probe.
  QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QApplication::processEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"down left", "up left", "dblclick", "down left double",
                                           "up left"}));
  // The release of a press goes to the pressed control, wherever it is.
  log.clear();
  QTest::mousePress(window->windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
  // The release lies well outside the probe, but Qt keeps the mouse with the widget that was
  // pressed until the button is up.
  QTest::mouseRelease(window->windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(150, 120));
  QApplication::processEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"down right", "up right"}));
}

TEST(KControl, ClickablePressAndRelease) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowActiveWindow();
  auto* other = new ProbeControl(window.get());
  other->setGeometry(150, 100, 20, 20);
  auto* probe = new ClickProbe(window.get());
  probe->setGeometry(10, 10, 50, 30);
  probe->SetTabStop(true);
  other->setFocus();
  QApplication::processEvents();
  struct Step {
    const char* name;
    Qt::MouseButton button;
    QPoint release;  // in the control
    bool enabled;
    int clicks;
  };
  // The probe is 50 x 30, so (49, 29) is its last pixel and (50, 10) the first column outside. A
  // click needs the left button, an enabled control and a release inside.
  const std::vector<Step> steps = {
      {"left, released inside", Qt::LeftButton, QPoint(49, 29), true, 1},
      {"left, released outside", Qt::LeftButton, QPoint(50, 10), true, 0},
      {"right", Qt::RightButton, QPoint(5, 5), true, 0},
      {"middle", Qt::MiddleButton, QPoint(5, 5), true, 0},
      {"disabled", Qt::LeftButton, QPoint(5, 5), false, 0},
  };
  for (const Step& step : steps) {
    probe->clicks = 0;
    // Set before the press in each round, because the last step disables the control.
    probe->SetEnabled(step.enabled);
    QTest::mousePress(probe, step.button, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(probe->Pressed(), step.button == Qt::LeftButton && step.enabled) << step.name;
    QTest::mouseRelease(probe, step.button, Qt::NoModifier, step.release);
    // The pressed state ends with the release wherever that falls, even when no click comes of it.
    EXPECT_FALSE(probe->Pressed()) << step.name;
    EXPECT_EQ(probe->clicks, step.clicks) << step.name;
  }
  probe->SetEnabled(true);
  QTest::mousePress(probe, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(probe, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return probe->hasFocus(); }, kEventMs));  // a tab stop takes the focus
  // Space: a release acts only after a press; losing the focus ends a press.
  probe->clicks = 0;
  QTest::keyClick(probe, Qt::Key_Space);
  EXPECT_EQ(probe->clicks, 1);
  // A release without a press before it, as happens when the key went down while another control
  // had the focus.
  QTest::keyRelease(probe, Qt::Key_Space);
  EXPECT_EQ(probe->clicks, 1);
  QTest::keyPress(probe, Qt::Key_Space);
  EXPECT_TRUE(probe->Pressed());
  // The focus leaves while the key is still down. The count stays at 1 to the end, so the broken
  // press does not click, and neither does another key.
  other->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(probe->Pressed());
  QTest::keyClick(probe, Qt::Key_A);
  EXPECT_EQ(probe->clicks, 1);
}

TEST(KControl, WheelDeltaInNotchesAndWhatIsNotTakenIsLeftToTheParent) {
  OMBRISK_NEED_DISPLAY();
  EXPECT_EQ(KControl::WheelNotches(-240), -2);
  EXPECT_EQ(KControl::WheelNotches(360), 3);
  // A notch is 120, and the division cuts towards zero, so -119 is no notch yet.
  EXPECT_EQ(KControl::WheelNotches(-119), 0);
  auto window = ShowActiveWindow();
  auto* outer = new ProbeControl(window.get());
  outer->setGeometry(0, 0, 100, 100);
  auto* inner = new ProbeControl(outer);
  inner->setGeometry(10, 10, 50, 50);
  // The wheel event is accepted when the control took it, and otherwise
  // left to Qt to hand to the parent.
  auto wheel = [&](int delta) {
    // The delta travels as the vertical angle, with no scroll phase, like a plain mouse wheel.
    QWheelEvent event(QPointF(20, 20), inner->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(inner, &event);
    return event.isAccepted();
  };
  EXPECT_TRUE(wheel(-240));
  EXPECT_EQ(inner->wheelDelta, -240);
  // The inner control took the event, so nothing was passed on.
  EXPECT_EQ(outer->wheelDelta, 0);
  inner->takeWheel = false;
  EXPECT_FALSE(wheel(120));
  // The probe adds up its deltas: -240 + 120 = -120. It saw the second event even though it
  // declined it.
  EXPECT_EQ(inner->wheelDelta, -120);
}

TEST(KControl, HoverFromEnterAndLeaveOnlyWhileEnabledAndClearedByEnabling) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowActiveWindow();
  auto* probe = new ProbeControl(window.get());
  probe->setGeometry(20, 20, 60, 40);
  // Parks the pointer outside the probe first, so that the later move into it is a real entry.
  QTest::mouseMove(window->windowHandle(), QPoint(5, 5));
  QApplication::processEvents();
  // A move alone sets no hover.
  QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), probe->mapToGlobal(QPointF(10, 10)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // Delivered straight to the probe without an enter event, which is what the hover state depends
  // on.
  QApplication::sendEvent(probe, &move);
  EXPECT_FALSE(probe->Hover());
  // Entering and leaving.
  QTest::mouseMove(window->windowHandle(), QPoint(40, 30));
  QApplication::processEvents();
  EXPECT_TRUE(probe->Hover());
  // The probe shows its hover state at pixel (0, 0), so this proves that the picture follows the
  // flag.
  EXPECT_EQ(PixelAt(probe->PaintPicture(1), 0, 0), 0x0000FFu);
  QTest::mouseMove(window->windowHandle(), QPoint(150, 120));
  QApplication::processEvents();
  EXPECT_FALSE(probe->Hover());
  // Disabling clears hover and pressed; a disabled control takes no hover.
  QTest::mouseMove(window->windowHandle(), QPoint(40, 30));
  QApplication::processEvents();
  // Set by hand so that disabling has both flags to clear.
  probe->SetPressed(true);
  probe->SetEnabled(false);
  EXPECT_FALSE(probe->Hover());
  EXPECT_FALSE(probe->Pressed());
  // Out and in again: a disabled control ignores even a fresh entry.
  QTest::mouseMove(window->windowHandle(), QPoint(150, 120));
  QTest::mouseMove(window->windowHandle(), QPoint(40, 30));
  QApplication::processEvents();
  EXPECT_FALSE(probe->Hover());
  // Both flags are forced on while the control is disabled, to show that enabling clears them as
  // well. The pointer is over the probe at this time, yet the hover does not return by itself.
  probe->SetHover(true);
  probe->SetPressed(true);
  probe->SetEnabled(true);
  EXPECT_FALSE(probe->Hover());
  EXPECT_FALSE(probe->Pressed());
}

TEST(KControl, OneEnterAndOneExitOnEveryControlAroundTheFocus) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowActiveWindow(300, 200);
  std::vector<std::string> log;
  auto* outer = new ProbeControl(window.get(), &log);
  outer->setObjectName("outer");
  outer->setGeometry(0, 0, 200, 150);
  auto* inner = new ProbeControl(outer, &log);
  // The names tell the two probes apart in the shared log.
  inner->setObjectName("inner");
  inner->setGeometry(10, 10, 150, 100);
  auto* edit = new QLineEdit(inner);
  edit->setGeometry(5, 5, 80, 20);
  auto* edit2 = new QLineEdit(inner);
  edit2->setGeometry(5, 40, 80, 20);
  auto* other = new QLineEdit(window.get());
  other->setGeometry(210, 10, 80, 20);
  // Children added to a window that is already visible stay hidden until shown, and a hidden
  // widget cannot take the focus.
  edit->show();
  edit2->show();
  other->show();
  int exits = 0;
  outer->OnExit = [&exits](KControl*) { ++exits; };
  other->setFocus();
  QApplication::processEvents();
  log.clear();

  edit->setFocus();
  QApplication::processEvents();
  // Entering runs from the outermost container inwards, and leaving runs the other way round, as
  // the next check shows.
  EXPECT_EQ(log, (std::vector<std::string>{"enter outer", "enter inner"}));
  log.clear();
  edit2->setFocus();  // within the same containers: nothing
  QApplication::processEvents();
  EXPECT_TRUE(log.empty());
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"exit inner", "exit outer"}));
  // The handler runs once for the whole departure, not once for each widget left behind.
  EXPECT_EQ(exits, 1);
  log.clear();
  // The control itself takes the focus: it enters only itself.
  inner->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"enter outer", "enter inner"}));
  log.clear();
  edit->setFocus();
  QApplication::processEvents();
  // The focus moved from the container to its own child, so it never left either control.
  EXPECT_TRUE(log.empty());
}

TEST(KControl, OwnerAndParentAreKeptApart) {
  OMBRISK_NEED_DISPLAY();
  auto owner = std::make_unique<QWidget>();
  auto parent = std::make_unique<QWidget>();
  auto* first = new ProbeControl(owner.get());
  auto* second = new ProbeControl(owner.get());
  auto* third = new ProbeControl(parent.get());
  EXPECT_EQ(first->parentWidget(), owner.get());  // the owner is the first parent
  // Only the Qt parent changes. The owner stays the widget given on construction.
  second->setParent(parent.get());
  EXPECT_EQ(second->Owner(), owner.get());
  // The list goes by owner, not by parent, and keeps the order of creation.
  EXPECT_EQ(KControl::Components(owner.get()), (std::vector<KControl*>{first, second}));
  EXPECT_EQ(KControl::Components(parent.get()), (std::vector<KControl*>{third}));
  QPointer<ProbeControl> secondAlive(second);
  owner.reset();  // frees what it owns, whoever the parent is by then
  // Qt alone would have kept this control alive, as it is by now a child of the other widget.
  EXPECT_TRUE(secondAlive.isNull());
  EXPECT_EQ(parent->children().size(), 1);
  delete third;
  // Deleting a control also takes it off its owner's list, so no dangling pointer stays there.
  EXPECT_TRUE(KControl::Components(parent.get()).empty());
}

TEST(KControl, PicturePaintedWholeAndCopiedAtTheScreensRatio) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowActiveWindow();
  auto* probe = new ProbeControl(window.get());
  probe->setGeometry(10, 10, 40, 20);
  probe->background = 0x123456;
  // With these two attributes Qt clears nothing behind the control, so its picture has to cover
  // every pixel.
  EXPECT_TRUE(probe->testAttribute(Qt::WA_OpaquePaintEvent));
  EXPECT_TRUE(probe->testAttribute(Qt::WA_NoSystemBackground));
  const QImage shown = probe->grab().toImage();
  // Asserted, since the pixel reads below need a picture of this size.
  ASSERT_EQ(shown.size(), QSize(40, 20));  // the tests run at ratio 1
  EXPECT_EQ(PixelAt(shown, 0, 0), 0x123456u);
  EXPECT_EQ(PixelAt(shown, 39, 19), 0x123456u);
  EXPECT_EQ(probe->Picture().size(), QSize(40, 20));
  // A control of no size paints nothing and keeps no picture.
  auto* empty = new ProbeControl(window.get());
  empty->setGeometry(0, 0, 0, 0);
  EXPECT_TRUE(empty->PaintPicture(1).isNull());
}

// At a device pixel ratio of 2 the control keeps its logical size, its
// shapes cover 2 x 2 device pixels each, and its text is drawn at the
// device's resolution, not scaled up.
TEST(KControl, RatioTwoKeepsLogicalSizesAndSharpText) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowActiveWindow();
  auto* probe = new ProbeControl(window.get());
  probe->setGeometry(0, 0, 60, 20);
  probe->text = "Sharp";
  // Being pressed makes the probe draw its mark, a shape exactly one logical pixel in size.
  probe->SetPressed(true);
  const QImage twice = probe->PaintPicture(2);
  EXPECT_EQ(twice.size(), QSize(120, 40));
  EXPECT_EQ(twice.devicePixelRatio(), 2.0);
  EXPECT_EQ(probe->Width(), 60);
  // The pressed mark at logical (1, 0): device pixels (2..3, 0..1).
  EXPECT_EQ(PixelAt(twice, 2, 0), 0x00FF00u);
  EXPECT_EQ(PixelAt(twice, 3, 1), 0x00FF00u);
  // The device pixels on either side keep the background, so the mark is neither shifted nor
  // widened.
  EXPECT_EQ(PixelAt(twice, 1, 0), 0x454545u);
  EXPECT_EQ(PixelAt(twice, 4, 0), 0x454545u);
  // A picture painted at ratio 1 and doubled would have only uniform blocks and a count of 0.
  // Letters drawn at the full resolution have edges that cut through blocks.
  int split = 0;  // 2 x 2 blocks of the text that are not one colour
  // Steps of 2 keep the blocks aligned with the logical pixels, and the + 1 keeps the lower
  // neighbour inside the image.
  for (int y = 0; y + 1 < twice.height(); y += 2) {
    for (int x = 0; x + 1 < twice.width(); x += 2) {
      const QRgb c = twice.pixel(x, y);
      if (twice.pixel(x + 1, y) != c || twice.pixel(x, y + 1) != c ||
          twice.pixel(x + 1, y + 1) != c) {
        ++split;
      }
    }
  }
  EXPECT_GT(split, 10);
  // Going back to ratio 1 must give a picture of the new size and not the one kept from before.
  const QImage once = probe->PaintPicture(1);
  EXPECT_EQ(once.size(), QSize(60, 20));
}

}  // namespace
