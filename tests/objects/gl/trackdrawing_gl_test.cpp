// The motion path as OpenGL receives it: the frames shown, the key dots and
// their labels, the tangent handles.

#include <gtest/gtest.h>

#include "core/koptions.h"
#include "core/kprojectioninfo.h"
#include "feedback.h"
#include "objects/kbezierspline.h"
#include "platform/kglbitmapfont.h"
#include "support/glharness.h"

namespace {

class TrackPathDrawing : public ::testing::Test {
 protected:
  void TearDown() override {
    GetOptions() = KOptions();
    if (fontBase_ != 0) glDeleteLists(fontBase_, 96);
  }
  // The view's font under the list base, as the paint sets it.
  bool UseViewFont() {
    fontBase_ = KGLBitmapFont::Build("Arial", 11);
    glListBase(fontBase_ - 32);
    return fontBase_ != 0;
  }
  GLuint fontBase_ = 0;
};

TEST_F(TrackPathDrawing, WindowAroundTheFrameClampedToTheKeys) {
  OMBRISK_NEED_GL(gl, 64, 64);
  ASSERT_TRUE(UseViewFont());
  KBezierSpline track(nullptr, nullptr, 0);
  track.SetKey(10, KPoint(-3.0f, 0.0f, 0.0f), nullptr);
  track.SetKey(200, KPoint(3.0f, 1.0f, 0.0f), nullptr);
  GetOptions().motionLength = 100;
  KProjectionInfo top;
  top.ProjectionKind = KProjectionInfo::KindTop;
  KProjectionInfo perspective;
  struct Case {
    const KProjectionInfo* view;
    bool moveMode;
    bool dots;
    bool labels;
    int lines, points, bitmaps;
  };
  // Frames 10 to 100: 90 segments and 91 dots; the key at 10 has its frame
  // number (two characters) and, in move mode in an axis view, the handle of
  // its out-tangent (a point and a line); the key at 200 is out of the
  // window.
  const Case cases[] = {
      {&top, false, true, true, 90, 91, 2},        {&top, true, true, true, 91, 92, 2},
      {&perspective, true, true, true, 90, 91, 2}, {&top, false, false, true, 90, 1, 2},
      {&top, false, true, false, 90, 91, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view->ProjectionKind << " move " << c.moveMode << " dots "
                                    << c.dots << " labels " << c.labels);
    GetOptions().showFrameDots = c.dots;
    GetOptions().showKeyFrameLabels = c.labels;
    const GLStateAfterDrawing before = GLStateAfterDrawing::Now();
    const Feedback drawn = Feedback::Of([&] { track.Draw(50, *c.view, c.moveMode); });
    const GLStateAfterDrawing after = GLStateAfterDrawing::Now();
    EXPECT_EQ(after.modelviewDepth, before.modelviewDepth);
    EXPECT_TRUE(after.lighting);
    EXPECT_EQ(drawn.Count(FeedbackPrimitive::Line), c.lines);
    EXPECT_EQ(drawn.Count(FeedbackPrimitive::Point), c.points);
    EXPECT_EQ(drawn.Count(FeedbackPrimitive::Bitmap), c.bitmaps);
  }
  // The path's last sample is frame 100, drawn as a point only.
  GetOptions() = KOptions();
  const Feedback drawn = Feedback::Of([&] { track.Draw(50, perspective, false); });
  const KPoint last = track.Evaluate(100.0f);
  const auto points = drawn.Of(FeedbackPrimitive::Point);
  ASSERT_FALSE(points.empty());
  EXPECT_NEAR(points.back().vertices[0].p.x, last.x, 1e-3f);
  EXPECT_NEAR(points.back().vertices[0].p.y, last.y, 1e-3f);
  // The key's dot is red, the others yellow.
  EXPECT_EQ(points.front().vertices[0].g, 0.0f);
  EXPECT_FLOAT_EQ(points.back().vertices[0].g, 0.89f);
}

TEST_F(TrackPathDrawing, TrackWithoutKeysDrawsNothing) {
  OMBRISK_NEED_GL(gl, 64, 64);
  KBezierSpline track(nullptr, nullptr, 0);
  KProjectionInfo top;
  top.ProjectionKind = KProjectionInfo::KindTop;
  const Feedback drawn = Feedback::Of([&] { track.Draw(1, top, true); });
  EXPECT_TRUE(drawn.primitives.empty());
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

}  // namespace
