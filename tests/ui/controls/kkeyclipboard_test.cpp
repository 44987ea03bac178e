/*
 * Checks copying keys from one object's tracks at a frame and pasting them at another frame or
 * onto another object. A filter picks the tracks on both sides: Copy fills one slot for each
 * matching track that has a key at the frame, and Paste writes the held slots its own filter lets
 * through. Each test builds its own scene with the Keyed fixture, then compares track values, the
 * number of undo steps and, after an undo, the scene's bytes.
 */
#include "ui/controls/kkeyclipboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/controls/ktimelinerows.h"
#include "ui/controls/timelinescene.h"

namespace {

using Filter = KKeyClipboard::Filter;
using Rows = KTimelineRows;

// The order here must match the columns of the filled lists in the copy test, since the two
// vectors are compared element by element.
std::vector<bool> Slots(const KKeyClipboard& clipboard) {
  return {clipboard.Valid(Rows::SlotRotation), clipboard.Valid(Rows::SlotPosition),
          clipboard.Valid(Rows::SlotTarget), clipboard.Valid(Rows::SlotScale)};
}

// An instance and a target camera with a key on every track at frame 10.
struct Keyed : TimelineScene {
  KGeometryInstance* box = Box("Box");
  KCamera* camera = Camera(KCamera::TypeTarget);
  // The ids are read from the pointers above, so these members must stay declared after box and
  // camera: members are initialized in declaration order.
  int boxId = static_cast<int>(box->Id);
  int cameraId = static_cast<int>(camera->Id);
  Keyed() {
    Key(box->PositionSpline.get(), 10, KPoint(1, 2, 3));
    Key(box->RotationSpline.get(), 10, KPoint(90, 0, 45));
    Key(box->ScaleSpline.get(), 10, KPoint(2, 2, 2));
    Key(camera->PositionSpline.get(), 10, KPoint(4, 5, 6));
    Key(camera->GetTargetSpline(), 10, KPoint(7, 8, 9));
    Key(camera->RotationSpline.get(), 10, KPoint(1, 1, 1));
    // The undo counts in the tests start from zero after this call, so the keys set up here are
    // not counted as steps.
    Done();
  }
};

TEST(KKeyClipboard, CopyTakesTheTracksTheFilterNames) {
  Keyed s;
  struct Case {
    int object;
    Filter filter;
    std::vector<bool> filled;  // the slots filled: rotation, position, target, scale
  };
  // Edit mode 2 takes position, and target as well where there is such a key; 4 takes rotation, 3
  // scale, and 1 and 5 take nothing. AllTracks on the camera leaves scale empty, and on the box
  // leaves target empty, because the fixture sets no such keys. No object has the id 0x1234, so
  // that copy fails.
  const std::vector<Case> cases = {
      {s.boxId, Filter::ByEditMode(2), {false, true, false, false}},
      {s.boxId, Filter::ByEditMode(4), {true, false, false, false}},
      {s.boxId, Filter::ByEditMode(3), {false, false, false, true}},
      {s.boxId, Filter::ByEditMode(1), {false, false, false, false}},
      {s.boxId, Filter::ByEditMode(5), {false, false, false, false}},
      {s.cameraId, Filter::ByEditMode(2), {false, true, true, false}},
      {s.cameraId, Filter::ByRow(Rows::TrackRowTarget), {false, false, true, false}},
      {s.boxId, Filter::ByRow(Rows::TrackRowScale), {false, false, false, true}},
      {s.cameraId, Filter::AllTracks(), {true, true, true, false}},
      {s.boxId, Filter::AllTracks(), {true, true, false, true}},
      {0x1234, Filter::AllTracks(), {false, false, false, false}},
  };
  const std::vector<bool> none(4, false);
  for (const Case& c : cases) {
    KKeyClipboard clipboard;
    clipboard.Copy(s.scene.get(), 0x777, 10, Filter::AllTracks());  // nothing
    // Copy's result, the slots and CanPaste must agree: true exactly when at least one slot was
    // filled.
    EXPECT_EQ(clipboard.Copy(s.scene.get(), c.object, 10, c.filter), c.filled != none);
    EXPECT_EQ(Slots(clipboard), c.filled) << c.object << " " << c.filter.value;
    EXPECT_EQ(clipboard.CanPaste(), c.filled != none);
  }
  // A copy where there is no key empties what an earlier copy held.
  KKeyClipboard clipboard;
  ASSERT_TRUE(clipboard.Copy(s.scene.get(), s.boxId, 10, Filter::AllTracks()));
  EXPECT_FALSE(clipboard.Copy(s.scene.get(), s.boxId, 11, Filter::AllTracks()));
  EXPECT_FALSE(clipboard.CanPaste());
  EXPECT_EQ(s.history->GetUndoCount(), 0u);
}

TEST(KKeyClipboard, PasteIsOneUndoStepOfWholeKeys) {
  Keyed s;
  KBezierSpline* position = s.box->PositionSpline.get();
  // Easing and interpolation are changed from a plain key so that the paste below can show it
  // carries them and not just the value. The first parameter of 5.0 expected there is never set by
  // hand; it comes with easing type 5.
  position->SetKeyEasing(0, 5, true);
  position->SetKeyInterpolation(0, 1, true);
  s.Done();
  KKeyClipboard clipboard;
  ASSERT_TRUE(clipboard.Copy(s.scene.get(), s.boxId, 10, Filter::ByEditMode(2)));
  const KBezierControlPoint copied = clipboard.Point(Rows::SlotPosition);
  // Taken after the copy and before the paste, so that the undo has to bring back exactly this
  // state.
  const std::string before = s.Bytes();

  ASSERT_TRUE(clipboard.Paste(s.scene.get(), s.boxId, 30, Filter::ByEditMode(2)));
  EXPECT_EQ(s.history->GetUndoCount(), 1u);
  ASSERT_TRUE(position->HasKeyAtFrame(30));
  KBezierControlPoint pasted = position->GetControlPointAtFrame(30);
  EXPECT_EQ(pasted.Frame, 30);
  EXPECT_EQ(pasted.Value, copied.Value);
  EXPECT_EQ(pasted.EasingType, 5);
  EXPECT_EQ(pasted.EasingParam1, 5.0f);
  EXPECT_EQ(pasted.Interpolation, 1);
  EXPECT_FALSE(s.box->RotationSpline->HasKeyAtFrame(30));  // not the filter's

  ASSERT_TRUE(s.history->Undo());
  EXPECT_EQ(s.Bytes(), before);

  // Onto another kind of object, replacing its key at the frame.
  ASSERT_TRUE(clipboard.Copy(s.scene.get(), s.boxId, 10, Filter::ByEditMode(4)));
  // The camera already has a rotation key of (1, 1, 1) at frame 10. The key count staying at 1
  // while the value becomes (90, 0, 45) shows a replacement, and the position key keeps its own
  // value.
  ASSERT_TRUE(clipboard.Paste(s.scene.get(), s.cameraId, 10, Filter::ByEditMode(4)));
  EXPECT_EQ(s.camera->RotationSpline->GetKeyCount(), 1);
  EXPECT_EQ(s.camera->RotationSpline->GetValueAtFrame(10), KPoint(90, 0, 45));
  EXPECT_EQ(s.camera->PositionSpline->GetValueAtFrame(10), KPoint(4, 5, 6));

  // Nothing held for the filter: no step.
  const std::size_t steps = s.history->GetUndoCount();
  // The last copy took rotation only and dropped the position held before it, so a position filter
  // finds nothing to paste.
  EXPECT_FALSE(clipboard.Paste(s.scene.get(), s.cameraId, 20, Filter::ByEditMode(2)));
  EXPECT_EQ(s.history->GetUndoCount(), steps);
}

TEST(KKeyClipboard, FixedCamerasTakeKeysAtFrameOne) {
  Keyed s;
  KCamera* presentation = s.Camera(KCamera::TypePresentation);
  // With a position key already at frame 1, the paste has to replace it on that track.
  TimelineScene::Key(presentation->PositionSpline.get(), 1, KPoint());
  s.Done();
  KKeyClipboard group;
  ASSERT_TRUE(group.Copy(s.scene.get(), s.cameraId, 10, Filter::AllTracks()));
  // Frame 40 is asked for, yet the keys land at frame 1 on this camera. The three tracks written
  // still make a single undo step.
  ASSERT_TRUE(
      group.Paste(s.scene.get(), static_cast<int>(presentation->Id), 40, Filter::AllTracks()));
  EXPECT_EQ(s.history->GetUndoCount(), 1u);
  for (KBezierSpline* track : {presentation->PositionSpline.get(), presentation->GetTargetSpline(),
                               presentation->RotationSpline.get()}) {
    std::vector<int> frames;
    track->GetKeyFrames(frames);
    // Comparing the whole list also rules out a stray key at frame 40.
    EXPECT_EQ(frames, std::vector<int>{1});
  }
  EXPECT_EQ(presentation->GetTargetSpline()->GetValueAtFrame(1), KPoint(7, 8, 9));
}

}  // namespace
