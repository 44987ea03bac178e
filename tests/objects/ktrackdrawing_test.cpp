// Grabbing and dragging the keys and tangent handles of a motion path in
// the axis views, computed from the view's projection alone.

#include "objects/ktrackdrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/kmouseinfo.h"
#include "core/koptions.h"
#include "core/kprojectioninfo.h"
#include "history/khistory.h"
#include "manipulatorfixtures.h"
#include "objects/kbezierspline.h"
#include "objects/ksplinecontainer.h"

namespace {

// The owner of the track: places its values by a matrix and records what
// the track tells it.
class PlacingOwner : public KSplineContainer {
 public:
  void Notify(KObject*, int flags) override { received.push_back(flags); }
  bool CommitChanges(KHistoryAction*) override { return false; }
  KMatrix GetMatrix(int) override { return placement; }

  KMatrix placement;
  std::vector<int> received;
};

KBezierControlPoint KeyWithTangents(int frame, KPoint value, KVector in, KVector out,
                                    int interpolation = 0) {
  KBezierControlPoint key;
  key.Frame = frame;
  key.Value = value;
  key.InTangent = in;
  key.OutTangent = out;
  key.Interpolation = interpolation;
  key.ManualTangents = true;
  return key;
}

void ExpectTangentNear(const KVector& actual, const KVector& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class TrackDragging : public ::testing::Test {
 protected:
  TrackDragging() : track(&owner, &history, 0) {
    top.ProjectionKind = KProjectionInfo::KindTop;  // the scene's x and y on screen
  }

  // Keys at 1, 10 and 20; the middle one at the origin with the given
  // tangents.
  void ThreeKeys(KVector in, KVector out) {
    track.SetControlPoint(KeyWithTangents(1, {-0.8f, -0.8f, 0}, {}, {}), nullptr);
    track.SetControlPoint(KeyWithTangents(10, {0, 0, 0}, in, out), nullptr);
    track.SetControlPoint(KeyWithTangents(20, {0.8f, 0.8f, 0}, {}, {}), nullptr);
    history.Clear();
    owner.received.clear();
  }

  PlacingOwner owner;
  KHistory history;
  KBezierSpline track;
  KProjectionInfo top;
};

TEST(TrackDrawing, FrameWindowIsHalfTheMotionLengthEachSide) {
  const KTrackDrawing::Window window = KTrackDrawing::FrameWindow(50, 100);
  EXPECT_EQ(window.First, 0);
  EXPECT_EQ(window.Last, 100);
  EXPECT_EQ(KTrackDrawing::FrameWindow(50, 7).First, 47);  // integer half
  EXPECT_EQ(KTrackDrawing::FrameWindow(50, 7).Last, 53);
}

TEST(TrackDrawing, HandlesShapeBezierSegmentsOnly) {
  const KBezierControlPoint linear = KeyWithTangents(2, {}, {}, {}, KBezierControlPoint::Linear);
  const std::vector<KBezierControlPoint> keys = {KeyWithTangents(1, {}, {}, {}), linear,
                                                 KeyWithTangents(3, {}, {}, {}),
                                                 KeyWithTangents(4, {}, {}, {})};
  const bool in[] = {false, true, false, true};
  const bool out[] = {true, false, true, false};
  for (std::size_t k = 0; k < keys.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(KTrackDrawing::ShowsInTangent(keys, k), in[k]);
    EXPECT_EQ(KTrackDrawing::ShowsOutTangent(keys, k), out[k]);
  }
  for (int kind = 0; kind <= 8; ++kind) EXPECT_EQ(KTrackDrawing::IsHandleView(kind), kind >= 3);
}

TEST_F(TrackDragging, InTangentWinsOverOutTangentOverValue) {
  ThreeKeys({0.01f, 0, 0}, {-0.01f, 0, 0});
  struct Case {
    float x, y;
    int handle;  // -1: nothing
  };
  const Case cases[] = {
      {0.005f, 0.0f, KTrackDrawing::HandleIn},  // all three within reach
      {-0.012f, 0.0f, KTrackDrawing::HandleOut},
      {0.0f, 0.019f, KTrackDrawing::HandleValue},
      {0.0f, 0.05f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(track.MouseMove(10, HoverAt(c.x, c.y), top), c.handle >= 0);
    EXPECT_EQ(track.MouseDown(10, HoverAt(c.x, c.y), top), c.handle >= 0);
    EXPECT_EQ(track.DragKeyIndex, c.handle >= 0 ? 1 : -1);
    if (c.handle >= 0) EXPECT_EQ(track.DragHandle, c.handle);
    track.MouseUp(10, HoverAt(c.x, c.y), top);
  }
  // A key outside the frames shown, and any view but the axis views, grab
  // nothing.
  GetOptions().motionLength = 10;
  EXPECT_FALSE(track.MouseDown(100, HoverAt(0.0f, 0.0f), top));
  GetOptions().motionLength = 100;
  for (int kind :
       {KProjectionInfo::KindPerspective, KProjectionInfo::KindCamera, KProjectionInfo::KindUser}) {
    KProjectionInfo view = top;
    view.ProjectionKind = kind;
    EXPECT_FALSE(track.MouseDown(10, HoverAt(0.0f, 0.0f), view));
    EXPECT_FALSE(track.MouseMove(10, HoverAt(0.0f, 0.0f), view));
  }
}

TEST_F(TrackDragging, TangentDragKeepsTheLengthRatioAsOneUndoStep) {
  ThreeKeys({-0.2f, 0, 0}, {0.1f, 0, 0});
  ASSERT_TRUE(track.MouseDown(10, HoverAt(-0.2f, 0.0f), top));
  EXPECT_FLOAT_EQ(track.DragTangentRatio, -0.5f);
  EXPECT_FALSE(track.MouseMove(10, HoverAt(-0.2f, 0.1f), top));
  EXPECT_FALSE(track.MouseMove(10, HoverAt(-0.2f, 0.2f), top));
  EXPECT_TRUE(track.MouseUp(10, HoverAt(-0.2f, 0.2f), top));
  const KBezierControlPoint& key = track.GetKeys()[1];
  ExpectTangentNear(key.InTangent, {-0.2f, 0.2f, 0});
  ExpectTangentNear(key.OutTangent, {0.1f, -0.1f, 0});
  EXPECT_EQ(history.GetUndoCount(), 1u);
  ASSERT_TRUE(history.Undo());
  ExpectTangentNear(track.GetKeys()[1].InTangent, {-0.2f, 0, 0});
  ExpectTangentNear(track.GetKeys()[1].OutTangent, {0.1f, 0, 0});
}

TEST_F(TrackDragging, DegenerateTangentDragGivesEqualOppositeTangents) {
  ThreeKeys({-0.2f, 0, 0}, {0, 0, 0});
  ASSERT_TRUE(track.MouseDown(10, HoverAt(-0.2f, 0.0f), top));
  EXPECT_EQ(track.DragTangentRatio, -1.0f);
  track.MouseMove(10, HoverAt(-0.2f, 0.1f), top);
  track.MouseUp(10, HoverAt(-0.2f, 0.1f), top);
  ExpectTangentNear(track.GetKeys()[1].OutTangent, {0.2f, -0.1f, 0});
}

TEST_F(TrackDragging, PressAndReleaseOnAHandleMarksItManualWithoutAStep) {
  track.SetKey(1, KPoint(-0.5f, 0, 0), nullptr);
  track.SetKey(10, KPoint(0, 0, 0), nullptr);
  track.SetKey(20, KPoint(0.5f, 0.3f, 0), nullptr);
  history.Clear();
  const KBezierControlPoint before = track.GetKeys()[1];
  ASSERT_FALSE(before.ManualTangents);
  const KPoint handle = before.Value + before.OutTangent;
  ASSERT_TRUE(track.MouseDown(10, HoverAt(handle.x, handle.y), top));
  EXPECT_TRUE(track.MouseUp(10, HoverAt(handle.x, handle.y), top));
  EXPECT_TRUE(track.GetKeys()[1].ManualTangents);
  EXPECT_EQ(history.GetUndoCount(), 0u);
}

TEST_F(TrackDragging, ReleaseWithoutAGrabOnlyRedraws) {
  ThreeKeys({}, {});
  EXPECT_FALSE(track.MouseDown(10, HoverAt(0.5f, -0.5f), top));
  EXPECT_TRUE(track.MouseUp(10, HoverAt(0.5f, -0.5f), top));
  EXPECT_EQ(owner.received, std::vector<int>{NotifyRedraw});
  EXPECT_EQ(history.GetUndoCount(), 0u);
}

TEST_F(TrackDragging, ValueDragIsUnprojectedThroughTheOwnersPlacement) {
  ThreeKeys({-0.2f, 0, 0}, {0.2f, 0, 0});
  owner.placement.Translate(0.5f, 0.0f, 0.0f);
  owner.placement.Scale(2.0f, 2.0f, 2.0f);
  ASSERT_TRUE(track.MouseDown(10, HoverAt(0.5f, 0.0f), top));
  EXPECT_EQ(track.DragHandle, KTrackDrawing::HandleValue);
  track.MouseMove(10, HoverAt(0.6f, 0.1f), top);
  track.MouseUp(10, HoverAt(0.6f, 0.1f), top);
  const KPoint value = track.GetKeys()[1].Value;
  EXPECT_NEAR(value.x, 0.05f, 1e-5f);
  EXPECT_NEAR(value.y, 0.05f, 1e-5f);
  EXPECT_EQ(history.GetUndoCount(), 1u);

  // A placement that cannot be inverted moves nothing.
  owner.placement.Scale(0.0f, 0.0f, 0.0f);
  ASSERT_TRUE(track.MouseDown(10, HoverAt(0.5f, 0.0f), top));
  track.MouseMove(10, HoverAt(0.8f, 0.3f), top);
  EXPECT_EQ(track.GetKeys()[0].Value, KPoint(-0.8f, -0.8f, 0.0f));
  EXPECT_EQ(track.GetKeys()[1].Value, value);
}

}  // namespace
