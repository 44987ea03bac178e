// The main window on a screen of more pixels than points: the test run
// starts this program at the scales 1, 1.25, 1.5 and 2 (QT_SCALE_FACTOR),
// each on an X server of 1280x1024 points, and on a Wayland compositor
// whose output of 1280x1024 points has the scale 1 or 2, which Qt takes by
// itself (tests/ui/mainwindow/CMakeLists.txt). On X at scale 1 it keeps
// the window's picture; at the other scales and on Wayland the picture
// brought back to points must match it. At every scale a click selects a box and a drag on
// its move handle moves it as far as at scale 1, and the maximised window
// stays inside the screen's free area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <string>

#include "core/kprojectioninfo.h"
#include "mainwindowfixture.h"
#include "objects/kgeometryinstance.h"
#include "platform/kwindowplacement.h"
#include "primitives/kgeometryresourcebasecreator.h"

namespace {

QString ArtifactFolder() {
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  EXPECT_TRUE(QDir().mkpath(folder));
  return folder;
}

// The picture of the run at scale 1, which the runs at the other scales
// compare with.
QString ReferencePath() {
  return QString(OMBRISK_BINARY_DIR) + "/tests/ui/mainwindow/scaledscreens_scale_1.png";
}

bool OnWayland() { return QGuiApplication::platformName() == "wayland"; }

// The part of an artifact's name that tells the run: the scale, after the
// platform where it is not X.
QString ScaleName(double ratio) {
  return (OnWayland() ? "wayland_" : "") + QString::number(ratio).replace('.', '_');
}

// How far two pictures of one size lie apart: the mean difference of the
// channels (0 to 255) and the share of the pixels one of whose channels
// differs by more than a quarter of the range.
struct Difference {
  double mean = 0;
  double farShare = 0;
};

Difference Compare(const QImage& a, const QImage& b, const QRect& area, QImage* marks = nullptr) {
  Difference d;
  long long sum = 0;
  long far = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int dr = std::abs(qRed(p) - qRed(q));
      const int dg = std::abs(qGreen(p) - qGreen(q));
      const int db = std::abs(qBlue(p) - qBlue(q));
      sum += dr + dg + db;
      if (std::max({dr, dg, db}) > 64) {
        ++far;
        if (marks != nullptr) marks->setPixel(x, y, qRgb(255, 0, 0));
      }
    }
  }
  const double pixels = static_cast<double>(area.width()) * area.height();
  d.mean = static_cast<double>(sum) / (3.0 * pixels);
  d.farShare = static_cast<double>(far) / pixels;
  return d;
}

class ScaledScreen : public MainWindowTest {
 protected:
  double Ratio() const { return window->devicePixelRatioF(); }
  // The run that keeps the pictures the others compare with.
  bool KeepsReference() const { return Ratio() == 1.0 && !OnWayland(); }

  KGeometryInstance* Box() {
    KGeometryInstance* box = Scene().CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeBox, "Box", "", nullptr, nullptr);
    EXPECT_NE(box, nullptr);
    return box;
  }

  KGLWindow* FrontView() {
    for (KGLWindow* view : window->ViewsPanel().Windows()) {
      if (view != nullptr && view->isVisible() && view->GetViewMode() == ViewModeFront) return view;
    }
    return nullptr;
  }

  // Every view drawn again and the window's events handled.
  void Settle() {
    QApplication::processEvents();
    for (KGLWindow* view : window->ViewsPanel().Windows()) {
      if (view != nullptr && view->isVisible()) view->grabFramebuffer();
    }
    QTest::qWait(100);
    QApplication::processEvents();
  }

  // Where a point of the scene shows in the view, in the view's points.
  static QPointF OnScreen(KGLWindow& view, const KPoint& point) {
    KProjectionInfo info;
    view.GetProjectionInfo(info);
    const KPoint n = point.Transform(info.ProjectedViewMatrix);
    return QPointF((n.x + 1.0) / 2.0 * view.width(), (1.0 - n.y) / 2.0 * view.height());
  }

  static void Drag(KGLWindow& view, QPoint from, QPoint to) {
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    // The way there in steps, as a hand moves the mouse.
    for (int i = 1; i <= 4; ++i) {
      const QPointF at = QPointF(from) + (QPointF(to) - QPointF(from)) * (i / 4.0);
      QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(&view, &move);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
  }
};

// The window with a selected box under the move tool: its views with their
// title bars, handles and frames, and the controls around them. Brought
// back to points (a smooth reduction by the scale), the picture is the one
// of scale 1 up to the letters, which each scale's font draws with its own
// pixels, and the thin lines, which the reduction greys: the mean
// difference of the channels stays below 4 of 255 over the whole window
// and below 6 over each view (the perspective view's far grid, the
// densest of lines, is at about 4 at 1.25 and 1.5, the others below 2),
// and less than 2 % of the window's pixels (3 % of a view's) differ by
// more than a quarter of the range (at most 1.5 % now). Views drawn into
// the lower-left quarters of their cells differ by 15 to 20 on the mean,
// on 7 to 14 % of their pixels.
TEST_F(ScaledScreen, TheWindowShowsThePictureOfScaleOneInTheScreensPixels) {
  KGeometryInstance* box = Box();
  ASSERT_NE(box, nullptr);
  Scene().SelectObject(box->Id, nullptr);
  Action(KCommand::MoveObject).Execute();
  Settle();
  const double ratio = Ratio();
  const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(picture.width(), qRound(window->width() * ratio));
  ASSERT_EQ(picture.height(), qRound(window->height() * ratio));
  picture.save(ArtifactFolder() + "/scaledscreens_window_" + ScaleName(ratio) + ".png");
  if (KGLWindow* front = FrontView()) {
    const QPoint at = front->mapTo(window.get(), QPoint(0, 0));
    picture
        .copy(QRect(qRound(at.x() * ratio), qRound(at.y() * ratio), qRound(front->width() * ratio),
                    qRound(front->height() * ratio)))
        .save(ArtifactFolder() + "/scaledscreens_front_" + ScaleName(ratio) + ".png");
  }
  if (KeepsReference()) {
    ASSERT_TRUE(picture.save(ReferencePath()));
    return;
  }
  const QImage reference(ReferencePath());
  ASSERT_FALSE(reference.isNull()) << "the run at scale 1 writes " << ReferencePath().toStdString();
  ASSERT_EQ(reference.size(), window->size());
  QImage reduced = picture.scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
  reduced.setDevicePixelRatio(1.0);
  reduced.save(ArtifactFolder() + "/scaledscreens_reduced_" + ScaleName(ratio) + ".png");

  QImage marks = reference.convertToFormat(QImage::Format_RGB32);
  const Difference whole = Compare(reduced, reference, reference.rect(), &marks);
  marks.save(ArtifactFolder() + "/scaledscreens_differences_" + ScaleName(ratio) + ".png");
  std::printf("at scale %g the window differs by %.2f on the mean, %.2f %% far\n", ratio,
              whole.mean, 100 * whole.farShare);
  EXPECT_LT(whole.mean, 4.0);
  EXPECT_LT(whole.farShare, 0.02);
  for (KGLWindow* view : window->ViewsPanel().Windows()) {
    if (view == nullptr || !view->isVisible()) continue;
    SCOPED_TRACE(view->GetViewName());
    const QRect area(view->mapTo(window.get(), QPoint(0, 0)), view->size());
    const Difference inView = Compare(reduced, reference, area);
    std::printf("  the view %s by %.2f, %.2f %% far\n", view->GetViewName().c_str(), inView.mean,
                100 * inView.farShare);
    EXPECT_LT(inView.mean, 6.0);
    EXPECT_LT(inView.farShare, 0.03);
  }
}

// The front view's own frame, in the screen's pixels: the letters of its
// name in the title bar have the height of scale 1's times the scale (the
// font is made at the screen's size, not drawn at 11 of its pixels), and
// its rotation circle's line, measured where it crosses the view's middle
// column above the box, is as many pixels wide as the scale.
TEST_F(ScaledScreen, TheTitleBarsLettersAndTheViewsLinesHaveTheScreensSize) {
  KGLWindow* front = FrontView();
  ASSERT_NE(front, nullptr);
  Settle();
  const double ratio = Ratio();
  const QImage frame = front->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(frame.width(), qRound(front->width() * ratio));
  const int bar = qRound(22 * ratio);
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < bar; ++y) {
    for (int x = qRound((front->width() - KGLViewport::CaptionNameWidth) * ratio);
         x < frame.width(); ++x) {
      const QRgb p = frame.pixel(x, y);
      if (qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
  }
  ASSERT_GE(top, 0) << "no letters in the title bar";
  const int letters = bottom - top + 1;
  const int column = qRound(front->width() / 2 * ratio);
  int line = 0;
  for (int y = bar + 1; y < frame.height() / 2; ++y) {
    const QRgb p = frame.pixel(column, y);
    const bool grey = qRed(p) > 170 && qRed(p) < 215 && std::abs(qRed(p) - qGreen(p)) < 8 &&
                      std::abs(qRed(p) - qBlue(p)) < 8;
    if (grey) {
      ++line;
    } else if (line > 0) {
      break;
    }
  }
  std::printf("at scale %g the name's letters are %d rows high, the circle's line %d\n", ratio,
              letters, line);
  // One client pixel of line is as many of the screen's as the scale
  // rounds to (GL rounds a line's width).
  EXPECT_EQ(line, std::max(1L, std::lround(ratio)));
  // The letters' height at scale 1, which the run at scale 1 keeps, times
  // the scale, give or take the rounding of the font's size and its hints.
  QFile kept(ReferencePath() + ".letters");
  if (KeepsReference()) {
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write(QByteArray::number(letters));
    return;
  }
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the run at scale 1 writes it";
  const int atOne = kept.readAll().toInt();
  ASSERT_GT(atOne, 0);
  EXPECT_NEAR(letters, atOne * ratio, 1.5);
}

// The tool buttons take their clicks; in the front view a click on the box
// selects it, and a drag on its move handle's X arrow moves it along X
// alone, as far as the mouse went in the view's points.
TEST_F(ScaledScreen, AClickSelectsTheBoxAndADragOnItsXArrowMovesItAlongX) {
  KGeometryInstance* box = Box();
  ASSERT_NE(box, nullptr);
  // The select tool, by its button (which takes clicks with a selection),
  // then nothing selected.
  Scene().SelectObject(box->Id, nullptr);
  ClickCentre(FindControl<KDownImageButton>(*window, "btnSelect"));
  EXPECT_EQ(Scene().GetEditMode(), KEditMode::Select);
  Scene().SelectObject(0, nullptr);
  KGLWindow* front = FrontView();
  ASSERT_NE(front, nullptr);
  front->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(front->IsActive());
  Settle();

  const QPointF centre = OnScreen(*front, KPoint(0, 0, 0));
  // Inside the box, away from its handles.
  const QPointF inside = OnScreen(*front, KPoint(-0.3f, 0, -0.3f));
  QTest::mouseClick(front, Qt::LeftButton, {}, inside.toPoint());
  QApplication::processEvents();
  EXPECT_EQ(Scene().Selection().GetId(), box->Id);

  ClickCentre(FindControl<KDownImageButton>(*window, "btnMove"));
  EXPECT_EQ(Scene().GetEditMode(), KEditMode::Move);
  Settle();
  const double perUnit = OnScreen(*front, KPoint(1, 0, 0)).x() - centre.x();
  ASSERT_GT(perUnit, 10.0);
  // Up and to the right: along the arrow only the rightward part counts;
  // the box itself, dragged, would follow the mouse upwards too.
  const QPoint way(40, -40);
  int at = -1;
  for (int d = 24; d < 240 && at < 0; d += 3) {
    Scene().SelectObject(box->Id, nullptr);
    Settle();
    const KPoint before = box->Parameters.BasePosition;
    const QPoint from = (centre + QPointF(d, 0)).toPoint();
    Drag(*front, from, from + way);
    const KPoint after = box->Parameters.BasePosition;
    if (after.x != before.x || after.y != before.y || after.z != before.z) {
      at = d;
      const double expected = way.x() / perUnit;
      EXPECT_NEAR(after.x - before.x, expected, 0.15 * expected) << "the arrow at " << d;
      EXPECT_EQ(after.y, before.y);
      EXPECT_EQ(after.z, before.z);
    }
  }
  EXPECT_GE(at, 0) << "no drag right of the box moved it";
  std::printf("the X arrow caught %d points right of the box's centre at scale %g\n", at, Ratio());
  window->grab().save(ArtifactFolder() + "/scaledscreens_dragged_" + ScaleName(Ratio()) + ".png");
}

// Maximised as the program shows it, a new window never shown before, the
// window and its frame lie inside the screen's free area, however few
// points the scale leaves it.
TEST_F(ScaledScreen, TheMaximisedWindowFitsTheScreensFreeArea) {
  window->Host().Scene()->ClearModified();
  window.reset();
  window = KProgram::CreateMainWindow();
  ASSERT_NE(window, nullptr);
  KWindowPlacement::ShowMaximized(*window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
  QTest::qWait(300);
  QApplication::processEvents();
  const QRect available = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  if (OnWayland()) {
    // The compositor places the window and does not tell it where: its
    // geometry keeps the place the program asked for. The window is
    // maximised and its frame as large as the free area at most.
    EXPECT_TRUE(window->isMaximized());
    EXPECT_LE(frame.width(), available.width());
    EXPECT_LE(frame.height(), available.height());
  } else {
    EXPECT_TRUE(available.contains(frame));
  }
  if (::testing::Test::HasFailure()) {
    std::printf("the window %d,%d %dx%d on the free area %dx%d\n", frame.x(), frame.y(),
                frame.width(), frame.height(), available.width(), available.height());
  }
  EXPECT_TRUE(window->ViewsPanel().CheckViews());
  Settle();
  window->grab().save(ArtifactFolder() + "/scaledscreens_maximised_" + ScaleName(Ratio()) + "_" +
                      QString::number(window->screen()->geometry().width() * Ratio()) + ".png");
}

}  // namespace

// The application at the scale the test run set (QT_SCALE_FACTOR), not at
// the ratio of 1 the other user-interface tests pin.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
