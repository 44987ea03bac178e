#include "platform/kglwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "core/koptions.h"
#include "platform/kcursor.h"
#include "platform/kglbitmapfont.h"
#include "platform/kglsharedcontext.h"
#include "support/glviews.h"

namespace {

// A unit square in the xy plane at height z, right of the origin.
void SquareXY(float z) {
  glBegin(GL_QUADS);
  glVertex3f(0.2f, -0.4f, z);
  glVertex3f(0.6f, -0.4f, z);
  glVertex3f(0.6f, 0.4f, z);
  glVertex3f(0.2f, 0.4f, z);
  glEnd();
}

// A square in the xz plane above the origin.
void SquareXZ() {
  glBegin(GL_QUADS);
  glVertex3f(-0.2f, 0.0f, 0.3f);
  glVertex3f(0.2f, 0.0f, 0.3f);
  glVertex3f(0.2f, 0.0f, 0.7f);
  glVertex3f(-0.2f, 0.0f, 0.7f);
  glEnd();
}

void DrawRed(KGLViewport*) {
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glColor4f(1, 0, 0, 1);
  SquareXY(0.0f);
  SquareXZ();
}

bool IsRed(const GLTestPixel& p) { return p.r > 200 && p.g < 60 && p.b < 60; }

KMatrix Rotation(float x, float y, float z) {
  KMatrix m;
  m.RotateX(x);
  m.RotateY(y);
  m.RotateZ(z);
  return m;
}

}  // namespace

TEST(KGLWindow, FourViewsEachDrawTheirProjection) {
  OMBRISK_NEED_VIEWS(views, 4, 200, 200);
  const int modes[4] = {ViewModeTop, ViewModeFront, ViewModeBottom, ViewModePerspective};
  int renders[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(views[i].InitializeContext());
    views[i].SetViewMode(modes[i]);
    views[i].OnRender = [&renders, i](KGLViewport* v) {
      ++renders[i];
      DrawRed(v);
    };
  }
  QImage top = views[0].grabFramebuffer();
  QImage front = views[1].grabFramebuffer();
  QImage bottom = views[2].grabFramebuffer();
  QImage perspective = views[3].grabFramebuffer();
  for (int count : renders) {
    EXPECT_GE(count, 1);
  }
  // Seen from above, the xy square lies right of the centre; the xz square
  // is edge-on.
  EXPECT_TRUE(IsRed(PixelOf(top, 140, 100))) << PixelOf(top, 140, 100);
  EXPECT_FALSE(IsRed(PixelOf(top, 60, 100)));
  EXPECT_FALSE(IsRed(PixelOf(top, 100, 50)));
  // From the front the xz square stands above the centre and the xy square
  // is edge-on.
  EXPECT_TRUE(IsRed(PixelOf(front, 100, 50))) << PixelOf(front, 100, 50);
  EXPECT_FALSE(IsRed(PixelOf(front, 140, 100)));
  // From below, x still runs to the right.
  EXPECT_TRUE(IsRed(PixelOf(bottom, 140, 100)));
  // The clear colour fills what nothing covers: 0.55 grey (the tripod
  // stands in the lower left corner).
  for (const QImage* image : {&top, &front, &bottom, &perspective}) {
    const GLTestPixel p = PixelOf(*image, 170, 170);
    EXPECT_NEAR(p.r, 140, 1) << p;
    EXPECT_NEAR(p.g, 140, 1) << p;
  }
}

TEST(KGLWindow, ClearsWithTheSceneColourOnlyWhenTheOptionAsks) {
  OMBRISK_NEED_VIEWS(views, 1, 120, 120);
  ASSERT_TRUE(views[0].InitializeContext());
  views[0].SetViewMode(ViewModeTop);
  views[0].SetBackgroundColor(KColor(0.0f, 0.0f, 1.0f));
  GetOptions().useBackgroundSceneColor = false;
  EXPECT_NEAR(PixelOf(views[0].grabFramebuffer(), 30, 90).b, 140, 1);
  GetOptions().useBackgroundSceneColor = true;
  EXPECT_EQ(PixelOf(views[0].grabFramebuffer(), 30, 90).b, 255);
  GetOptions().useBackgroundSceneColor = false;
}

TEST(KGLWindow, PickReturnsTheNearerOfTwoOverlappingObjects) {
  OMBRISK_NEED_VIEWS(views, 1, 200, 200);
  KGLWindow& view = views[0];
  ASSERT_TRUE(view.InitializeContext());
  view.SetViewMode(ViewModeTop);
  view.OnRender = [](KGLViewport*) {
    glDisable(GL_CULL_FACE);
    // The farther one is drawn last, so that neither the order nor the
    // last hit decides.
    glLoadName(7);
    SquareXY(1.0f);  // nearer to the eye at z = +10
    glLoadName(3);
    SquareXY(-1.0f);
  };
  view.grabFramebuffer();
  KProjectionInfo before;
  view.GetProjectionInfo(before);
  EXPECT_EQ(view.Pick(140, 100), 7u);
  EXPECT_EQ(view.Pick(30, 30), 0u);
  // The pick leaves the view's own projection for what follows.
  KProjectionInfo after;
  view.GetProjectionInfo(after);
  for (int i = 0; i < 16; ++i) {
    EXPECT_DOUBLE_EQ(after.ProjectedViewMatrix.e[i], before.ProjectedViewMatrix.e[i]);
  }
  // Unnamed drawing gives no name.
  view.OnRender = [](KGLViewport*) {
    glPushName(5);
    SquareXY(0.0f);
    glPopName();
  };
  EXPECT_EQ(view.Pick(140, 100), 0u);
}

TEST(KGLWindow, NavigatesWithSyntheticMouseAndWheelEvents) {
  OMBRISK_NEED_VIEWS(views, 1, 200, 200);
  KGLWindow& view = views[0];
  ASSERT_TRUE(view.InitializeContext());
  int ownerPresses = 0;
  int enters = 0;
  view.OnEnter = [&](KGLViewport*) { ++enters; };
  view.OnHandledMouseDown = [&](KGLViewport*, KMouseButton, unsigned, int, int, bool&) {
    ++ownerPresses;
  };
  view.grabFramebuffer();  // first paint: circle radius, initial rotation folded
  EXPECT_FLOAT_EQ(view.GetCircleRadius(), 75.0f);

  // The first press into an inactive view only focuses it.
  view.clearFocus();
  ASSERT_FALSE(view.hasFocus());
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }, kEventMs));
  EXPECT_EQ(enters, 1);  // the owner makes the view active from here
  EXPECT_EQ(ownerPresses, 0);
  view.SetActive(true);

  // Ten pixels to the right inside the circle turn the view ten degrees
  // about its y axis.
  const KMatrix start = view.GetViewRotation();
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_EQ(ownerPresses, 1);
  EXPECT_TRUE(view.IsDragging());
  QMouseEvent move(QEvent::MouseMove, QPointF(110, 100), view.mapToGlobal(QPointF(110, 100)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  EXPECT_FLOAT_EQ(view.GetPendingRotation().y, 10.0f);
  view.grabFramebuffer();
  KMatrix expected = Rotation(0, 10, 0);
  expected.Multiply(start);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(view.GetViewRotation().e[i], expected.e[i], 1e-5) << i;
  }
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(110, 100));
  EXPECT_FALSE(view.IsDragging());

  // The wheel: one notch out enlarges by a tenth.
  QWheelEvent wheel(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  EXPECT_TRUE(wheel.isAccepted());
  EXPECT_NEAR(view.GetZoom(), 1.1f, 1e-6);

  // A double click's press is swallowed.
  ownerPresses = 0;
  // The window system reports press, release, double click (in place of
  // the second press), release.
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(100, 100),
                  view.mapToGlobal(QPointF(100, 100)), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(&view, &dbl);
  EXPECT_FALSE(view.IsDragging());
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_EQ(ownerPresses, 1);  // the first press of the pair only
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_EQ(ownerPresses, 2);
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));

  // Losing the focus ends a drag.
  view.SetNavigationMode(NavigationScale);
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  ASSERT_TRUE(view.IsDragging());
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(&view, &out);
  EXPECT_FALSE(view.IsDragging());
}

TEST(KGLWindow, SpaceBarIsHeldUntilItsRealRelease) {
  OMBRISK_NEED_VIEWS(views, 1, 100, 100);
  KGLWindow& view = views[0];
  view.SetActive(true);
  view.setFocus();
  int downs = 0;
  std::string typed;
  view.OnKeyDown = [&](KGLViewport*, int& key, unsigned) { downs += key == 32; };
  view.OnKeyPress = [&](KGLViewport*, char& key) { typed.push_back(key); };
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(&view, &press);
  QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
  QApplication::sendEvent(&view, &repeatUp);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(typed, " ");
  // With the space bar held a press starts a pan with the cursor hidden.
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_TRUE(view.IsCursorHidden());
  EXPECT_EQ(view.cursor().shape(), Qt::BlankCursor);
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_FALSE(view.IsCursorHidden());
  EXPECT_NE(view.cursor().shape(), Qt::BlankCursor);
}

TEST(KGLWindow, ViewsOfTwoWindowsDrawInTheRunsOneContext) {
  OMBRISK_NEED_VIEWS(first, 1, 64, 64);
  OMBRISK_NEED_VIEWS(second, 1, 64, 64);
  QOpenGLContext* context = KGLSharedContext::MakeCurrent();
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(QOpenGLContext::areSharing(context, QOpenGLContext::globalShareContext()));
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glEndList();
  for (GLTestViews* views : {&first, &second}) {
    QOpenGLContext* drawn = nullptr;
    bool listSeen = false;
    (*views)[0].OnRender = [&](KGLViewport*) {
      drawn = QOpenGLContext::currentContext();
      listSeen = glIsList(list) == GL_TRUE;
    };
    EXPECT_FALSE((*views)[0].grabFramebuffer().isNull());
    EXPECT_EQ(drawn, context);
    EXPECT_TRUE(listSeen);
  }
  KGLSharedContext::MakeCurrent();
  glDeleteLists(list, 1);
}

// A paint of the window shows the view's last frame; a frame asked for is
// drawn at the next paint and then shown.
TEST(KGLWindow, APaintDrawsANewFrameOnlyWhenOneWasAskedFor) {
  OMBRISK_NEED_VIEWS(views, 1, 64, 64);
  KGLWindow& view = views[0];
  ASSERT_TRUE(view.InitializeContext());
  view.SetViewMode(ViewModeTop);
  int renders = 0;
  bool red = false;
  view.OnRender = [&](KGLViewport*) {
    ++renders;
    if (red) {
      glDisable(GL_LIGHTING);
      glDisable(GL_DEPTH_TEST);
      glColor4f(1, 0, 0, 1);
      glRectf(-100.0f, -100.0f, 100.0f, 100.0f);
      glEnable(GL_DEPTH_TEST);
    }
  };
  int painted = 0;
  QObject::connect(&view, &KGLWindow::frameSwapped, [&] { ++painted; });
  view.Redraw();
  ASSERT_TRUE(QTest::qWaitFor([&] { return painted > 0; }, kEventMs));
  const int before = renders;
  EXPECT_GE(before, 1);
  const QImage shown = view.grab().toImage();
  EXPECT_EQ(renders, before);
  EXPECT_FALSE(IsRed(PixelOf(shown, 40, 32)));
  red = true;
  view.Redraw();
  ASSERT_TRUE(QTest::qWaitFor([&] { return renders > before; }, kEventMs));
  EXPECT_EQ(renders, before + 1);
  EXPECT_TRUE(IsRed(PixelOf(view.grab().toImage(), 40, 32)));
  EXPECT_EQ(renders, before + 1);
}

TEST(KCursor, MovesAndReadsTheScreenCursor) {
  OMBRISK_NEED_DISPLAY();
  SetCursorPosition(123, 234);
  QApplication::processEvents();
  EXPECT_EQ(GetCursorPosition(), KPoint2(123, 234));
}

namespace {

// The white pixels of a part of the title bar.
int WhitePixels(const QImage& image, int x0, int x1) {
  int count = 0;
  for (int y = 2; y < 21; ++y) {
    for (int x = x0; x < x1; ++x) {
      const GLTestPixel p = PixelOf(image, x, y);
      count += p.r > 150 && p.g > 150 && p.b > 150;
    }
  }
  return count;
}

}  // namespace

TEST(KGLWindow, TitleBarShowsTheCaptionAndTheViewName) {
  OMBRISK_NEED_VIEWS(views, 1, 240, 120);
  KGLWindow& view = views[0];
  ASSERT_TRUE(view.InitializeContext());
  ASSERT_NE(view.GetFontListBase(), 0u);
  view.SetNavigationMode(NavigationMove);
  view.SetViewMode(ViewModeTop);
  view.SetCaption("Scene 1");
  QImage withCaption = view.grabFramebuffer();
  EXPECT_GT(WhitePixels(withCaption, 8, 70), 20);
  EXPECT_GT(WhitePixels(withCaption, 140, 200), 20);  // "TOP" at width - 100
  // Without a caption only the view name is written.
  view.SetCaption("");
  QImage withoutCaption = view.grabFramebuffer();
  EXPECT_EQ(WhitePixels(withoutCaption, 8, 70), 0);
  EXPECT_GT(WhitePixels(withoutCaption, 140, 200), 20);
  // The bar darkens the clear colour under it.
  EXPECT_LT(PixelOf(withoutCaption, 100, 10).r, 110);
  EXPECT_NEAR(PixelOf(withoutCaption, 100, 40).r, 140, 1);
}

// The views share one set of title-bar font lists; one that goes leaves
// them to the others.
TEST(KGLWindow, AViewThatGoesLeavesTheOthersTheirTitleFont) {
  OMBRISK_NEED_VIEWS(kept, 1, 240, 120);
  ASSERT_TRUE(kept[0].InitializeContext());
  kept[0].SetViewMode(ViewModeTop);
  const int before = WhitePixels(kept[0].grabFramebuffer(), 140, 200);
  EXPECT_GT(before, 20);
  {
    OMBRISK_NEED_VIEWS(gone, 1, 240, 120);
    ASSERT_TRUE(gone[0].InitializeContext());
    EXPECT_EQ(gone[0].GetFontListBase(), kept[0].GetFontListBase());
  }
  EXPECT_EQ(WhitePixels(kept[0].grabFramebuffer(), 140, 200), before);
}

// The title bar's text is written with points; they light exactly the
// pixels the font's bitmaps light from the same raster position, and
// nothing where that position would be outside the view.
TEST(KGLWindow, TheTitleBarsPointsLightThePixelsOfTheFontsBitmaps) {
  OMBRISK_NEED_VIEWS(views, 1, 240, 200);
  KGLWindow& view = views[0];
  ASSERT_TRUE(view.InitializeContext());
  ASSERT_NE(KGLSharedContext::MakeCurrent(), nullptr);
  const GLuint bitmaps = KGLBitmapFont::Build("Arial", 11);
  ASSERT_NE(bitmaps, 0u);
  const std::string text = "Scene 1 [40] Wgjy";
  // The bitmaps, 50 pixels below the caption (above the tripod), in the
  // overlays' projection.
  view.OnRender = [&](KGLViewport*) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 240, 200, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.375f, 0.375f, 0.0f);
    glColor4f(1, 1, 1, 1);
    glRasterPos2i(10, 66);
    glListBase(bitmaps - 32);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
  };
  view.SetNavigationMode(NavigationMove);  // no rotation circle across the texts
  view.SetViewMode(ViewModeTop);
  view.SetCaption(text);
  const QImage frame = view.grabFramebuffer();
  int lit = 0;
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 130; ++x) {
      const bool point = PixelOf(frame, x, y).r > 250;
      const bool bitmap = PixelOf(frame, x, y + 50).r > 250;
      EXPECT_EQ(point, bitmap) << x << ", " << y;
      lit += point;
    }
  }
  EXPECT_GT(lit, 60);
  KGLSharedContext::MakeCurrent();
  glDeleteLists(bitmaps, 96);
}

TEST(KGLWindow, ANameThatWouldStartLeftOfTheViewIsNotWritten) {
  OMBRISK_NEED_VIEWS(views, 1, 90, 60);
  ASSERT_TRUE(views[0].InitializeContext());
  views[0].SetViewMode(ViewModeTop);
  EXPECT_EQ(WhitePixels(views[0].grabFramebuffer(), 0, 90), 0);
}

namespace {

void Drag(KGLWindow& view, QPoint from, QPoint to) {
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), view.mapToGlobal(QPointF(to)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to);
}

}  // namespace

TEST(KGLWindow, MoveAndScaleDragsPanAndZoomTheView) {
  OMBRISK_NEED_VIEWS(views, 1, 200, 200);
  KGLWindow& view = views[0];
  ASSERT_TRUE(view.InitializeContext());
  view.SetViewMode(ViewModeTop);
  view.grabFramebuffer();
  view.SetActive(true);
  view.setFocus();

  // Seen from above, a quarter of the view to the right moves the scene
  // half a unit along x in the plane of the origin.
  view.SetNavigationMode(NavigationMove);
  Drag(view, QPoint(100, 100), QPoint(150, 100));
  EXPECT_NEAR(view.GetPan().x, 0.5f, 1e-4);
  EXPECT_NEAR(view.GetPan().y, 0.0f, 1e-4);
  view.OnRender = [](KGLViewport*) {
    glDisable(GL_LIGHTING);
    glColor4f(1, 0, 0, 1);
    SquareXY(0.0f);
  };
  // The square right of the origin follows: its middle (x 0.4) is now at
  // x 0.9, pixel 190.
  const QImage moved = view.grabFramebuffer();
  EXPECT_TRUE(IsRed(PixelOf(moved, 185, 100))) << PixelOf(moved, 185, 100);
  EXPECT_FALSE(IsRed(PixelOf(moved, 130, 100)));

  // Dragging down a quarter of the view enlarges by a half.
  view.SetNavigationMode(NavigationScale);
  Drag(view, QPoint(100, 100), QPoint(100, 150));
  EXPECT_NEAR(view.GetZoom(), 1.5f, 1e-4);
}
