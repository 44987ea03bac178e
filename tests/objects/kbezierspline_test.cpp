/*
 * Exercises a keyframe track of three-component values: sampling it between keys, editing it with
 * undo and redo, and storing it as bytes. Tracks are filled through SetKey, SetControlPoint or
 * bytes built by KeyBytes, then compared with hand-worked values or with a second way of computing
 * them. Where reports matter, a SpyOwner logs what the track tells its owner, while a KHistory
 * counts the undo steps. SetKey with a null action records straight into the track's history if it
 * has one; with a caller's action it leaves the items there. The byte tests share one layout: four
 * bytes of interpolation, then whole keys, ended only by the size passed in.
 */
#include "objects/kbezierspline.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/keasing.h"
#include "core/kstreamutils.h"
#include "fieldbytes.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "objects/khistoryitembeziercontrolpoint.h"
#include "objects/ksplinecontainer.h"
#include "support/logcapture.h"

namespace {

// The owner of a track under test: records what the track tells it and the
// calls of CommitChanges.
class SpyOwner : public KSplineContainer {
 public:
  // Appends to both vectors in step, so senders[i] and received[i] describe the same call.
  void Notify(KObject* sender, int flags) override {
    senders.push_back(sender);
    received.push_back(flags);
  }
  // Adds nothing to the action and answers false, so an undo step seen in these tests holds only
  // what the track itself recorded.
  bool CommitChanges(KHistoryAction* action) override {
    commits.push_back(action);
    return false;
  }
  KMatrix GetMatrix(int) override { return KMatrix(); }

  std::vector<KObject*> senders;
  std::vector<int> received;
  // Borrowed pointers that may outlive their actions: compare them or test them for null, but do
  // not follow them.
  std::vector<KHistoryAction*> commits;
};

// Fields not named here keep the defaults of KBezierControlPoint. Interpolation 0 gives a Bezier
// segment after the key and 1 a linear one, as the evaluation table below shows.
KBezierControlPoint Key(int frame, KPoint value, int interpolation = 0) {
  KBezierControlPoint key;
  key.Frame = frame;
  key.Value = value;
  key.Interpolation = interpolation;
  return key;
}

// Compares representations, not values: a NaN matches the same NaN, and 0.0 differs from -0.0.
// Plain float equality would get both of these wrong for a bit-for-bit check.
bool SameBits(const KPoint& a, const KPoint& b) {
  return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
         std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
         std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

// Whole keys, Selected included, so that undo and redo are seen to restore
// every field.
void ExpectSameKeys(const KBezierSpline& track, const std::vector<KBezierControlPoint>& keys) {
  // Stops before the loop could index past a shorter track. A fatal failure here leaves only this
  // helper; the calling test runs on.
  ASSERT_EQ(track.GetKeys().size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_FALSE(track.GetKeys()[i] != keys[i]) << "key " << i;
    // Checked on its own because the key's != leaves Selected out, so a lost selection would pass
    // the line above.
    EXPECT_EQ(track.GetKeys()[i].Selected, keys[i].Selected) << "key " << i;
  }
}

std::string Joined(std::initializer_list<std::string> parts) {
  std::string all;
  for (const std::string& part : parts) all += part;
  return all;
}
// Builds the expected bytes of one key without calling the track's own writer. Thirteen four-byte
// fields take 52 bytes and the ManualTangents byte makes 53; the two further easing parameters of
// version 1 bring it to 61. Selected has no place in the record.
std::string KeyBytes(const KBezierControlPoint& k, bool version1 = true) {
  std::string s = Joined({Int(k.Frame), Float(k.Value.x), Float(k.Value.y), Float(k.Value.z),
                          Float(k.InTangent.x), Float(k.InTangent.y), Float(k.InTangent.z),
                          Float(k.OutTangent.x), Float(k.OutTangent.y), Float(k.OutTangent.z),
                          Int(k.Interpolation), Int(k.EasingType), Float(k.EasingParam1),
                          std::string(1, k.ManualTangents ? '\1' : '\0')});
  if (version1) s += Float(k.EasingParam2) + Float(k.EasingParam3);
  return s;
}

// The values of the track at frames on, between, before and after keys.
TEST(KBezierSpline, EvaluateTable) {
  const KPoint a(0, 0, 0), b(10, 20, -4);
  struct Case {
    const char* what;
    std::vector<KBezierControlPoint> keys;
    float frame;
    KPoint expected;
  };
  // The keys stand one frame apart, so the segment parameter is simply frame - 2. At 2.25 it is
  // 0.25, and with zero tangents the second key weighs 3 * 0.0625 - 2 * 0.015625 = 0.15625, which
  // gives 1.5625 out of 10; a linear segment would give 2.5.
  const std::vector<Case> cases = {
      {"empty track", {}, 7.0f, KPoint()},
      {"one key, before it", {Key(5, b)}, 1.0f, b},
      {"one key, after it", {Key(5, b)}, 90.5f, b},
      {"before the first key", {Key(2, a, 1), Key(3, b, 1)}, 1.5f, a},
      {"on the first key", {Key(2, a, 1), Key(3, b, 1)}, 2.0f, a},
      {"on the last key", {Key(2, a, 1), Key(3, b, 1)}, 3.0f, b},
      {"after the last key", {Key(2, a, 1), Key(3, b, 1)}, 30.0f, b},
      {"linear, half way", {Key(2, a, 1), Key(3, b, 1)}, 2.5f, KPoint(5, 10, -2)},
      {"Bezier, zero tangents, half way", {Key(2, a), Key(3, b)}, 2.5f, KPoint(5, 10, -2)},
      {"Bezier, zero tangents, a quarter",
       {Key(2, a), Key(3, KPoint(10, 0, 0))},
       2.25f,
       KPoint(1.5625f, 0, 0)},
      {"the second key's interpolation does not matter",
       {Key(2, a, 1), Key(3, b, 0)},
       2.5f,
       KPoint(5, 10, -2)},
  };
  for (const Case& c : cases) {
    KBezierSpline track(nullptr, nullptr, 0);
    // Stores the key as given, interpolation included, where SetKey would use the track's default.
    // With two keys at most, each one is an end key, so its tangents stay zero.
    for (const KBezierControlPoint& key : c.keys) track.SetControlPoint(key, nullptr);
    const KPoint value = track.Evaluate(c.frame);
    EXPECT_NEAR(value.x, c.expected.x, 1e-6) << c.what;
    EXPECT_NEAR(value.y, c.expected.y, 1e-6) << c.what;
    EXPECT_NEAR(value.z, c.expected.z, 1e-6) << c.what;
  }
}

// Only the first key's easing shapes a segment; each type moves the linear
// value to where its curve puts the parameter.
TEST(KBezierSpline, EasingOfTheFirstKeyShapesTheSegment) {
  for (int type = 0; type <= 7; ++type) {
    KBezierSpline track(nullptr, nullptr, 1);
    KBezierControlPoint first = Key(1, KPoint(), 1);
    first.EasingType = type;
    // Types from 4 up get another first parameter than the lower ones. Whatever is set here must
    // also reach EaseValue below, or the two sides describe different curves.
    first.EasingParam1 = type >= 4 ? 3.0f : 0.5f;
    first.EasingParam2 = 0.25f;
    first.EasingParam3 = -0.5f;
    KBezierControlPoint last = Key(5, KPoint(8, 0, 0), 1);
    last.EasingType = 3;  // ignored: it starts no segment
    track.SetControlPoint(first, nullptr);
    track.SetControlPoint(last, nullptr);
    for (float frame : {1.5f, 2.0f, 3.7f}) {
      // The keys at 1 and 5 are four frames apart, so frame 2 gives 0.25 and frame 3.7 gives
      // 0.675.
      const float u = (frame - 1.0f) / 4.0f;
      const double t = EaseValue(type, u, first.EasingParam1, 0.25f, -0.5f);
      // The segment is linear and runs from 0 to 8, so x is 8 times the eased parameter. The
      // product stays in double and is narrowed once, at the end.
      EXPECT_FLOAT_EQ(track.Evaluate(frame).x, static_cast<float>(8 * t))
          << "type " << type << " frame " << frame;
    }
  }
}

// Automatic tangents: end keys get zero, a middle key points along
// (next - previous) with 0.3 of each neighbour distance; linear keys and
// hand-set tangents are left alone; a rotation track keeps zero tangents.
TEST(KBezierSpline, AutomaticTangents) {
  // The third constructor argument is the interpolation that SetKey gives to new keys; 0 makes
  // them Bezier keys, which take automatic tangents.
  KBezierSpline position(nullptr, nullptr, 0);
  position.SetKey(1, KPoint(0, 0, 0), nullptr);
  // A lone key is first and last at once, so it counts as an end key.
  EXPECT_FALSE(position.GetKeys()[0].OutTangent != KVector());
  position.SetKey(11, KPoint(6, 8, 0), nullptr);
  position.SetKey(5, KPoint(3, 0, 0), nullptr);
  // Frame 5 was set last but sorts to index 1. This refers into the track's keys, so use it only
  // before another key is added, which may move them.
  const KBezierControlPoint& middle = position.GetKeys()[1];
  // d = (0.6, 0.8, 0); distance to previous 3, to next sqrt(9 + 64).
  EXPECT_FLOAT_EQ(middle.InTangent.x, 0.6f * static_cast<float>(-0.3 * 3));
  // The direction comes from the outer keys: (6, 8, 0) has length 10, giving (0.6, 0.8, 0). The
  // previous key is 3 away, so the in-tangent is 0.9 long and points back: (-0.54, -0.72, 0). Its
  // negative y pulls the curve below zero before this key, although both keys of that segment have
  // y = 0.
  EXPECT_FLOAT_EQ(middle.InTangent.y, 0.8f * static_cast<float>(-0.3 * 3));
  // The next key is (3, 8, 0) away, about 8.544, so the out-tangent is about 2.563 long. The two
  // tangents share a line but not a length.
  EXPECT_FLOAT_EQ(middle.OutTangent.x, 0.6f * static_cast<float>(0.3 * std::sqrt(73.0)));
  EXPECT_FLOAT_EQ(middle.OutTangent.y, 0.8f * static_cast<float>(0.3 * std::sqrt(73.0)));
  for (int end : {0, 2}) {
    EXPECT_FALSE(position.GetKeys()[end].InTangent != KVector());
    EXPECT_FALSE(position.GetKeys()[end].OutTangent != KVector());
  }
  // The segment into the middle key bends through its in-tangent.
  EXPECT_LT(position.Evaluate(3.0f).y, 0.0f);

  // Hand-set tangents and a linear key survive every recomputation.
  ASSERT_TRUE(position.SetKeyTangents(1, KVector(1, 2, 3), KVector(4, 5, 6), true));
  // Moving the previous key would turn an automatic tangent at index 1, so unchanged values show
  // that the hand-set ones were skipped.
  position.SetKey(1, KPoint(-5, 0, 0), nullptr);
  position.UpdateTangents();
  EXPECT_FALSE(position.GetKeys()[1].InTangent != KVector(1, 2, 3));
  // Frame 8 falls between 5 and 11, so this is a middle key. Only its linear interpolation keeps
  // the tangent of 7s from being replaced.
  KBezierControlPoint linear = Key(8, KPoint(1, 1, 1), 1);
  linear.InTangent = KVector(7, 7, 7);
  position.SetControlPoint(linear, nullptr);
  position.UpdateTangents();
  EXPECT_FALSE(position.GetControlPointAtFrame(8).InTangent != KVector(7, 7, 7));

  KBezierSpline rotation(nullptr, nullptr, 1);
  // The values differ from key to key, so the middle key would get a nonzero tangent if this track
  // computed them.
  for (int frame : {1, 5, 9}) rotation.SetKey(frame, KPoint(frame * 10.0f, 0, frame), nullptr);
  for (const KBezierControlPoint& key : rotation.GetKeys()) {
    EXPECT_EQ(key.Interpolation, 1);
    EXPECT_FALSE(key.InTangent != KVector());
    EXPECT_FALSE(key.OutTangent != KVector());
  }
}

// The binary search gives the same bits as the walk from the first key, on
// random tracks at random frames (fractions, frames on keys, outside the
// keys, huge and not-a-number ones), and on a track read out of order, which
// is walked.
TEST(KBezierSpline, SearchMatchesTheWalkBitForBit) {
  // The fixed seed makes the generator repeat its sequence, so a failing round can be run again.
  std::mt19937 random(20261215);
  std::uniform_real_distribution<float> value(-100.0f, 100.0f);
  for (int round = 0; round < 200; ++round) {
    KBezierSpline track(nullptr, nullptr, round % 2);
    // From 0 to 39 keys, so empty and one-key tracks take part as well.
    const int count = static_cast<int>(random() % 40);
    int frame = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i) {
      KBezierControlPoint key = Key(frame, KPoint(value(random), value(random), value(random)),
                                    static_cast<int>(random() % 3));
      key.EasingType = static_cast<int>(random() % 8);
      key.EasingParam1 = static_cast<float>(random() % 6);
      key.EasingParam2 = value(random) / 100.0f;
      track.SetControlPoint(key, nullptr);
      // The gap is at least 1, so frames rise strictly and no key replaces an earlier one. After
      // the loop, frame lies beyond the last key and serves below as a sample past the end.
      frame += 1 + static_cast<int>(random() % 30);
    }
    // Needed for the comparison to mean anything: an unordered track is walked by Evaluate too,
    // and the walk would then be compared with itself.
    ASSERT_TRUE(track.IsOrdered());
    std::vector<float> frames = {-5.0f, 0.0f,
                                 1.0f,  static_cast<float>(frame),
                                 1e9f,  std::numeric_limits<float>::quiet_NaN()};
    // The lambda runs once, and the vector it returns lives until the loop ends. Samples exactly
    // on keys matter because there the choice between two neighbouring segments is made.
    for (int frameOfKey : [&] {
           std::vector<int> f;
           track.GetKeyFrames(f);
           return f;
         }())
      frames.push_back(static_cast<float>(frameOfKey));
    // The factor runs from -2 to 2 times the frame past the last key, so samples fall before,
    // between and after the keys.
    for (int i = 0; i < 50; ++i) frames.push_back(value(random) * frame / 50.0f);
    for (float f : frames)
      ASSERT_TRUE(SameBits(track.Evaluate(f), track.EvaluateByWalk(f)))
          << "round " << round << " frame " << f;
  }

  // Keys stored out of order: the track walks them as they stand.
  std::string body = Int(0) + KeyBytes(Key(10, KPoint(1, 0, 0))) +
                     KeyBytes(Key(3, KPoint(2, 0, 0))) + KeyBytes(Key(20, KPoint(3, 0, 0)));
  // Filled from bytes because SetKey puts a new key in its sorted place; LoadData keeps the stored
  // order, here 10, 3, 20.
  KBezierSpline unordered(nullptr, nullptr, 0);
  std::istringstream in(body);
  ASSERT_TRUE(unordered.LoadData(in, static_cast<std::int64_t>(body.size())));
  EXPECT_FALSE(unordered.IsOrdered());
  for (float f : {2.0f, 5.0f, 10.0f, 15.0f, 25.0f})
    EXPECT_TRUE(SameBits(unordered.Evaluate(f), unordered.EvaluateByWalk(f))) << f;
  // Lookups by frame must find keys in an unordered track too, where a search that relies on
  // sorting could miss frame 3.
  EXPECT_TRUE(unordered.HasKeyAtFrame(3));
  EXPECT_FLOAT_EQ(unordered.GetValueAtFrame(20).x, 3.0f);
}

// SetKey at a frame: a new key goes to its sorted place with the track's
// default interpolation; an existing one takes the value; the same value
// records nothing. Every call notifies 1|2|16.
TEST(KBezierSpline, SetKeyInsertsSortedAndRecordsOnlyChanges) {
  KHistory history;
  SpyOwner owner;
  KBezierSpline track(&owner, &history, 1);
  // Each call has a null action, so each records a step of its own: four keys, four steps.
  for (int frame : {10, 5, 20, 15}) track.SetKey(frame, KPoint(frame, 0, 0), nullptr);
  std::vector<int> frames;
  EXPECT_TRUE(track.GetKeyFrames(frames));
  EXPECT_EQ(frames, (std::vector<int>{5, 10, 15, 20}));
  EXPECT_EQ(track.GetKeyInterpolation(2), 1);
  EXPECT_EQ(history.GetUndoCount(), 4u);

  track.SetKey(15, KPoint(15, 0, 0), nullptr);
  EXPECT_EQ(history.GetUndoCount(), 4u) << "the same value records nothing";
  track.SetKey(15, KPoint(99, 0, 0), nullptr);
  EXPECT_EQ(history.GetUndoCount(), 5u);
  // Four inserts, the call that repeats a value and the one that changes it: six reports. The
  // owner is told even when nothing is recorded.
  EXPECT_EQ(owner.received, std::vector<int>(6, 1 | 2 | 16));

  // Into a caller's action: the items wait there.
  KHistoryAction action(&history);
  track.SetKey(30, KPoint(), &action);
  track.SetKey(5, KPoint(1, 1, 1), &action);
  EXPECT_EQ(action.GetItemCount(), 2u);
  // The count stays at 5 because the caller's action was never added to the history. One item came
  // from the new key at 30 and one from the changed key at 5.
  EXPECT_EQ(history.GetUndoCount(), 5u);

  // Without a history and an action nothing is recorded, but the key is set.
  KBezierSpline plain(nullptr, nullptr, 0);
  plain.SetKey(3, KPoint(1, 2, 3), nullptr);
  EXPECT_TRUE(plain.HasKeyAtFrame(3));
}

// The lookups by frame and by index and their fallbacks.
TEST(KBezierSpline, LookupsAndFallbacks) {
  // One key makes index 0 the only valid one; 1, -1 and 7 probe just past it, below it and far
  // beyond. Readers then return a fixed fallback and setters return false.
  KBezierSpline track(nullptr, nullptr, 0);
  track.SetKey(4, KPoint(1, 2, 3), nullptr);
  EXPECT_TRUE(track.HasKeyAtFrame(4));
  EXPECT_FALSE(track.HasKeyAtFrame(5));
  EXPECT_FALSE(track.GetValueAtFrame(5) != KPoint());
  EXPECT_FALSE(track.GetControlPointAtFrame(5) != KBezierControlPoint());
  EXPECT_FALSE(track.IsKeySelectedAtFrame(4));
  EXPECT_EQ(track.GetKeyFrame(1), 0);
  EXPECT_FALSE(track.GetKeyValue(-1) != KPoint());
  // The fallback is linear, although this track's own default is 0.
  EXPECT_EQ(track.GetKeyInterpolation(7), 1);
  EXPECT_EQ(track.GetKeyEasing(7), 0);
  EXPECT_EQ(track.GetKeyEasingParam1(7), 0.0f);
  EXPECT_EQ(track.GetKeyEasingParam2(7), 0.0f);
  EXPECT_EQ(track.GetKeyEasingParam3(7), 0.0f);
  EXPECT_FALSE(track.IsKeySelected(7));
  EXPECT_FALSE(track.SetKeySelected(7, true, nullptr));
  EXPECT_FALSE(track.SetKeyValue(1, KPoint(), true));
  EXPECT_FALSE(track.SetKeyEasing(-1, 2, true));
  std::vector<int> frames;
  // The result tells whether there are keys at all: false for an empty track.
  EXPECT_FALSE(KBezierSpline(nullptr, nullptr, 0).GetKeyFrames(frames));
}

// Each key edit becomes one undo step; undo gives the track it had before,
// redo the track after, down to every field of every key.
TEST(KBezierSpline, KeyEditsUndoAndRedoToEqualTracks) {
  KHistory history;
  SpyOwner owner;
  KBezierSpline track(&owner, &history, 0);
  for (int frame : {1, 4, 6, 9}) track.SetKey(frame, KPoint(frame, frame * 2.0f, 0), nullptr);

  struct Edit {
    const char* what;
    std::function<void()> run;
  };
  // The edits run in this order on one track, each starting from what the last one left, so moving
  // an entry changes what later indices mean. Selecting 0 and 2 picks frames 1 and 6 because frame
  // 7 was added before; after their deletion, index 1 is the key at frame 7.
  const std::vector<Edit> edits = {
      {"set a new key", [&] { track.SetKey(7, KPoint(-3, 0, 1), nullptr); }},
      {"set an existing key", [&] { track.SetKey(4, KPoint(40, 0, 0), nullptr); }},
      {"select two keys",
       [&] {
         // Both selections go into one action, so they make the single step the loop demands. The
         // raw pointer stays usable until AddAction takes ownership.
         KHistoryAction* action = new KHistoryAction(&history);
         track.SetKeySelected(0, true, action);
         track.SetKeySelected(2, true, action);
         history.AddAction(std::unique_ptr<KHistoryAction>(action));
       }},
      {"move the selected keys", [&] { track.MoveSelectedKeys(2, 100, nullptr, true); }},
      {"delete the selected keys", [&] { track.DeleteSelectedKeys(nullptr); }},
      {"edit a key's easing", [&] { track.SetKeyEasing(1, 5, true); }},
      {"drag a key's value",
       [&] {
         // The committing call repeats the last value because SetKeyValue closes the change before
         // it stores. A new value in that call would be stored but left out of the step.
         track.SetKeyValue(0, KPoint(1, 1, 1), false);
         track.SetKeyValue(0, KPoint(2, 2, 2), false);
         track.SetKeyValue(0, KPoint(2, 2, 2), true);
       }},
      {"delete every key", [&] { track.DeleteAllKeys(nullptr); }},
  };
  for (const Edit& edit : edits) {
    // Copies, not references, because undo and redo change the keys underneath.
    const std::vector<KBezierControlPoint> before = track.GetKeys();
    const std::size_t steps = history.GetUndoCount();
    edit.run();
    const std::vector<KBezierControlPoint> after = track.GetKeys();
    ASSERT_EQ(history.GetUndoCount(), steps + 1) << edit.what;
    ASSERT_TRUE(history.Undo()) << edit.what;
    SCOPED_TRACE(edit.what);
    ExpectSameKeys(track, before);
    ASSERT_TRUE(history.Redo());
    // This also returns the track to the state the next edit expects.
    ExpectSameKeys(track, after);
  }
}

// The item of a key: what each operation does to the track and what it
// tells it (16 at once for 0 to 2, then 1|2 through its action).
TEST(KHistoryItemBezierControlPoint, OperationsAndNotifications) {
  SpyOwner owner;
  KBezierSpline track(&owner, nullptr, 0);
  for (int frame : {1, 5, 9}) track.SetKey(frame, KPoint(frame, 0, 0), nullptr);
  // Drops the reports of the setup calls, so the lists below hold only what the items send.
  owner.received.clear();

  KBezierControlPoint held = Key(3, KPoint(3, 3, 3));
  // Operation 0 inserts the held key at index 1 and turns the item into operation 1. Running the
  // item again removes the key and turns it back, so one item serves both undo and redo.
  KHistoryItemBezierControlPoint insert(nullptr, 0, &track, 1, held);
  ASSERT_TRUE(insert.Execute());
  EXPECT_EQ(insert.GetOperation(), 1);
  EXPECT_EQ(track.GetKeyFrame(1), 3);
  EXPECT_TRUE(track.GetKeys()[1].OutTangent != KVector()) << "tangents recomputed";
  // The 16 comes from the item at once. With no action to wait in, 1|2 = 3 follows directly.
  EXPECT_EQ(owner.received, (std::vector<int>{16, 3}));
  ASSERT_TRUE(insert.Execute());
  EXPECT_EQ(insert.GetOperation(), 0);
  EXPECT_EQ(track.GetKeyCount(), 3);

  owner.received.clear();
  KBezierControlPoint selected = track.GetKeys()[2];
  selected.Selected = true;
  KHistoryAction action(nullptr);
  // Operation 3 exchanges keys: the track takes the selected copy and the item keeps the one it
  // replaced. That is why the item's key reads as unselected afterwards and a second run would
  // undo the first.
  KHistoryItemBezierControlPoint select(&action, 3, &track, 2, selected);
  ASSERT_TRUE(select.Execute());
  EXPECT_TRUE(track.IsKeySelected(2));
  EXPECT_FALSE(select.GetKey().Selected);
  EXPECT_TRUE(owner.received.empty()) << "no flag 16; 1|2 waits in the action";
  ASSERT_EQ(action.GetNotifications().size(), 1u);
  EXPECT_EQ(action.GetNotifications()[0].flags, 3);

  KHistoryItemBezierControlPoint unknown(nullptr, 4, &track, 0, held);
  // An operation outside 0 to 3 is refused with false.
  EXPECT_FALSE(unknown.Execute());
}

// Choosing an easing type also resets the parameters that type uses. Type 2 resets the first to 1
// and leaves the others; type 5 resets all three to 5, -1 and -1. Types 0 and 9 reset none, and 9
// is still stored as given.
TEST(KBezierSpline, SetKeyEasingResetsTheParametersOfItsFamily) {
  struct Case {
    int type;
    float p1, p2, p3;
  };
  for (const Case& c :
       std::vector<Case>{{0, 7, 8, 9}, {2, 1, 8, 9}, {5, 5, -1, -1}, {9, 7, 8, 9}}) {
    KBezierSpline track(nullptr, nullptr, 0);
    KBezierControlPoint key = Key(1, KPoint());
    // 7, 8 and 9 differ from each other and from the reset values, so each result shows whether
    // its parameter was reset or kept.
    key.EasingParam1 = 7;
    key.EasingParam2 = 8;
    key.EasingParam3 = 9;
    track.SetControlPoint(key, nullptr);
    ASSERT_TRUE(track.SetKeyEasing(0, c.type, true));
    EXPECT_EQ(track.GetKeyEasing(0), c.type);
    EXPECT_EQ(track.GetKeyEasingParam1(0), c.p1) << c.type;
    EXPECT_EQ(track.GetKeyEasingParam2(0), c.p2) << c.type;
    EXPECT_EQ(track.GetKeyEasingParam3(0), c.p3) << c.type;
  }
}

// A key change: uncommitted calls build it, the committing call records it
// as one step holding the key from before the first call; the owner's open
// pose change joins the step. The value setter closes the change before it
// stores, so a committing call alone records nothing.
TEST(KBezierSpline, KeyChangeIsOneStepFromTheFirstCall) {
  KHistory history;
  SpyOwner owner;
  KBezierSpline track(&owner, &history, 0);
  track.SetKey(1, KPoint(1, 0, 0), nullptr);
  // Taken after the first key is set, which made a step of its own.
  const std::size_t steps = history.GetUndoCount();

  track.SetKeyEasingParam1(0, 0.2f, false);
  track.SetKeyEasingParam1(0, 0.4f, false);
  // The second uncommitted call finds the change already open and does not ask the owner again.
  ASSERT_EQ(owner.commits.size(), 1u) << "the owner commits into the key's action once";
  EXPECT_NE(owner.commits[0], nullptr);
  track.SetKeyEasingParam1(0, 0.6f, true);
  EXPECT_EQ(history.GetUndoCount(), steps + 1);
  history.Undo();
  // Undo goes back to 1, the value before the first call, and not to 0.2 or 0.4, which were never
  // steps.
  EXPECT_EQ(track.GetKeyEasingParam1(0), 1.0f);
  history.Redo();

  // Back where it began: no step.
  track.SetKeyEasingParam2(0, 0.5f, false);
  track.SetKeyEasingParam2(0, -1.0f, true);
  // The second parameter starts at -1, goes to 0.5 and is committed at -1 again. The key equals
  // the one held from before, so the count does not move.
  EXPECT_EQ(history.GetUndoCount(), steps + 1);

  // A lone committing value call stores without an undo step.
  track.SetKeyValue(0, KPoint(5, 5, 5), true);
  EXPECT_EQ(history.GetUndoCount(), steps + 1);
  EXPECT_FLOAT_EQ(track.GetKeyValue(0).x, 5.0f);
  EXPECT_FALSE(track.KeyChangePending);
}

// A moved key stops one frame short of an unselected neighbour and stays between frame 1 and the
// last frame. With keys at 3, 8 and 9 and an offset of -10, key 8 stops at 4, just after the
// unselected 3, and key 9 at 5, still behind it. With an offset of 20 and a last frame of 25, key
// 10 ends at 25 and not at 30.
TEST(KBezierSpline, MovedKeysStopAtTheirNeighbours) {
  struct Case {
    const char* what;
    std::vector<int> frames;
    std::vector<bool> selected;
    int offset, lastFrame;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"blocked at frame 1", {1, 2}, {true, true}, -5, 100, {1, 2}},
      {"the last frame stops the last key", {10}, {true}, 20, 25, {25}},
      {"an unselected key blocks", {4, 6}, {true, false}, 3, 100, {5, 6}},
      {"left past an unselected key", {3, 8, 9}, {false, true, true}, -10, 100, {3, 4, 5}},
      {"right with room", {3, 8, 20}, {true, true, false}, 4, 100, {7, 12, 20}},
  };
  for (const Case& c : cases) {
    KHistory history;
    KBezierSpline track(nullptr, &history, 0);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      track.SetKey(c.frames[i], KPoint(), nullptr);
      track.SetKeySelected(static_cast<int>(i), c.selected[i], nullptr);
    }
    // Counted after the keys are set and selected, so only the drag is measured.
    const std::size_t steps = history.GetUndoCount();
    track.MoveSelectedKeys(c.offset, c.lastFrame, nullptr, false);
    // An offset of 0 moves nothing and only closes the drag opened by the call above. The step is
    // counted even in the first case, where the keys could not move at all.
    track.MoveSelectedKeys(0, c.lastFrame, nullptr, true);
    std::vector<int> frames;
    track.GetKeyFrames(frames);
    EXPECT_EQ(frames, c.expected) << c.what;
    EXPECT_EQ(history.GetUndoCount(), steps + 1) << c.what << ": one step for the whole drag";
    history.Undo();
    // Emptied so that the check does not depend on GetKeyFrames clearing its argument.
    frames.clear();
    track.GetKeyFrames(frames);
    EXPECT_EQ(frames, c.frames) << c.what;
  }
}

// Each index is the key's place at the moment it is removed, not its place before the deletion
// began. Frames 1 and 3 start at indices 0 and 2, but once frame 1 is gone, frame 3 stands at 1.
// Putting them back in reverse restores the order: 3 at index 1 gives 2, 3, 4, then 1 at index 0.
TEST(KBezierSpline, DeletingSelectedKeysRecordsTheirIndicesAtRemoval) {
  KBezierSpline track(nullptr, nullptr, 0);
  for (int frame : {1, 2, 3, 4}) track.SetKey(frame, KPoint(), nullptr);
  track.SetKeySelected(0, true, nullptr);
  track.SetKeySelected(2, true, nullptr);
  KHistoryAction action(nullptr);
  track.DeleteSelectedKeys(&action);
  std::vector<int> indices;
  for (const auto& item : action.GetItems())
    indices.push_back(static_cast<KHistoryItemBezierControlPoint*>(item.get())->GetIndex());
  EXPECT_EQ(indices, (std::vector<int>{0, 1}));
  std::vector<int> frames;
  track.GetKeyFrames(frames);
  EXPECT_EQ(frames, (std::vector<int>{2, 4}));
}

// Source and copy share one history, so a step recorded by the assignment would show in its count.
// The source key is selected to show that the selection is copied too.
TEST(KBezierSpline, CopyTakesKeysAndInterpolationWithoutHistory) {
  KHistory history;
  KBezierSpline source(nullptr, &history, 1);
  source.SetKey(2, KPoint(1, 0, 0), nullptr);
  source.SetKeySelected(0, true, nullptr);
  KBezierSpline copy(nullptr, &history, 0);
  const std::size_t steps = history.GetUndoCount();
  copy = source;
  // A null source must change nothing; the checks below run after this call and still expect the
  // source's keys.
  copy.CopyFrom(nullptr);
  EXPECT_EQ(copy.DefaultInterpolation, 1);
  ExpectSameKeys(copy, source.GetKeys());
  EXPECT_EQ(history.GetUndoCount(), steps);
}

// The record: the interpolation, then 61 bytes a key, no count; read back as
// written.
TEST(KBezierSpline, SavesGoldenBytesAndReadsThemBack) {
  KBezierSpline track(nullptr, nullptr, 0);
  KBezierControlPoint a = Key(3, KPoint(1, 2, 3));
  a.InTangent = KVector(0.5f, 0, 0);
  a.OutTangent = KVector(0, -0.5f, 0);
  a.EasingType = 4;
  a.EasingParam1 = 5;
  a.EasingParam2 = 0.25f;
  a.EasingParam3 = -0.75f;
  // Without this mark the first key, being an end key, would have its chosen tangents set to zero
  // and the expected bytes would not match.
  a.ManualTangents = true;
  KBezierControlPoint b = Key(9, KPoint(-1, 0, 7), 1);
  track.SetControlPoint(a, nullptr);
  track.SetControlPoint(b, nullptr);
  // Differs from the 0 given to the constructor, so the first four bytes must come from the
  // field's present value.
  track.DefaultInterpolation = 1;

  std::ostringstream out;
  int counter = 0;
  ASSERT_TRUE(track.Save(out, counter));
  const std::string expected = Int(1) + KeyBytes(a) + KeyBytes(b);
  EXPECT_EQ(out.str(), expected);
  // The counter grows by the bytes written: 4 + 122 = 126.
  EXPECT_EQ(counter, 4 + 2 * 61);

  KBezierSpline back(nullptr, nullptr, 0);
  // The record holds no key count, so the size argument alone must stop the reader before the text
  // that follows.
  std::istringstream in(expected + "next chunk");
  ASSERT_TRUE(back.LoadData(in, static_cast<std::int64_t>(expected.size())));
  EXPECT_EQ(back.DefaultInterpolation, 1);
  ExpectSameKeys(back, track.GetKeys());
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "next chunk");
}

// A body that does not end on a key, one above the corruption bound, or a
// cut stream fails with the reader's message and leaves the track as it was;
// no key is read from beyond the body.
TEST(KBezierSpline, BadBodiesFailAndKeepTheTrack) {
  const KBezierControlPoint key = Key(2, KPoint(1, 1, 1));
  // 4 + 61 + 61 = 126 bytes. A size of 4 + 61 + 30 therefore ends 30 bytes into the second key,
  // and a stream cut at 100 bytes breaks off 35 bytes into it.
  const std::string record = Int(0) + KeyBytes(key) + KeyBytes(Key(4, KPoint()));
  struct Case {
    const char* what;
    std::string bytes;
    std::int64_t size;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a body that ends inside a key", record, 4 + 61 + 30, "KBezierSpline::Load file corruption"},
      {"a body beyond the bound", record + std::string(200, '\0'), 16777216,
       "KBezierSpline::Load file corruption"},
      {"a stream cut inside a key", record.substr(0, 100), 4 + 2 * 61,
       "KBezierControlPoint Error during loading file (4)"},
      {"a stream cut before the interpolation", "\1\2", 4 + 61,
       "KBezierSpline Error during loading file (1)"},
      {"a negative size", record, -1, "KBezierSpline Error during loading file (1)"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    KBezierSpline track(nullptr, nullptr, 1);
    // The old key and the interpolation 1 both differ from what the record carries. Some cases
    // hold a readable first key, so a loader that stored keys as it went would be caught here.
    track.SetKey(50, KPoint(5, 5, 5), nullptr);
    std::istringstream in(c.bytes);
    EXPECT_FALSE(track.LoadData(in, c.size)) << c.what;
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(track.DefaultInterpolation, 1) << c.what;
    ASSERT_EQ(track.GetKeyCount(), 1) << c.what;
    EXPECT_EQ(track.GetKeyFrame(0), 50) << c.what;
  }
}

// Older documents: keys of version 0 end after ManualTangents and keep the
// default easing parameters; a body that ends inside a key is corrupt; a key
// version of 2 fails without a message.
TEST(KBezierSpline, ReadsTheTracksOfOlderDocuments) {
  KBezierControlPoint a = Key(1, KPoint(1, 2, 3));
  a.EasingParam2 = 0.5f;  // not stored in version 0
  KBezierControlPoint b = Key(6, KPoint(4, 5, 6), 1);
  b.ManualTangents = true;
  // 4 + 2 * 53 = 110 bytes, as each key lacks its last two parameters.
  const std::string version0 = Int(1) + KeyBytes(a, false) + KeyBytes(b, false);
  {
    KBezierSpline track(nullptr, nullptr, 0);
    std::istringstream in(version0);
    ASSERT_TRUE(track.Load(in, static_cast<std::int64_t>(version0.size()), 0));
    ASSERT_EQ(track.GetKeyCount(), 2);
    // The default, not the 0.5 set on the source key, which was never written.
    EXPECT_EQ(track.GetKeyEasingParam2(0), -1.0f);
    EXPECT_EQ(track.GetKeyEasingParam3(1), -1.0f);
    EXPECT_TRUE(track.GetKeys()[1].ManualTangents);
    EXPECT_EQ(track.DefaultInterpolation, 1);
  }
  {
    const std::string version1 = Int(0) + KeyBytes(a);
    KBezierSpline track(nullptr, nullptr, 0);
    std::istringstream in(version1);
    ASSERT_TRUE(track.Load(in, static_cast<std::int64_t>(version1.size()), 1));
    EXPECT_EQ(track.GetKeyEasingParam2(0), 0.5f);
  }
  {
    LogCapture log;
    KBezierSpline track(nullptr, nullptr, 0);
    // The extra zeros leave plenty to read, so the failure must come from the size: 4 + 53 + 20
    // ends 20 bytes into the second key. The complete first key is not kept either.
    std::istringstream in(version0 + std::string(100, '\0'));
    EXPECT_FALSE(track.Load(in, 4 + 53 + 20, 0));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"KBezierSpline::Load file corruption"});
    EXPECT_EQ(track.GetKeyCount(), 0);
  }
  {
    LogCapture log;
    KBezierSpline track(nullptr, nullptr, 0);
    // Only 26 bytes of the first key are there although the size promises all 110, so the read
    // itself fails, with a message that differs from LoadData's.
    std::istringstream in(version0.substr(0, 30));
    EXPECT_FALSE(track.Load(in, static_cast<std::int64_t>(version0.size()), 0));
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"KBezierControlPoint::Load Error during loading file (3)"});
  }
  {
    LogCapture log;
    KBezierSpline track(nullptr, nullptr, 0);
    std::istringstream in(version0);
    EXPECT_FALSE(track.Load(in, static_cast<std::int64_t>(version0.size()), 2));
    EXPECT_TRUE(log.Lines().empty());
  }
}

// A cut at every byte of a track record fails (or, on a key boundary, reads
// the keys before it) and never reads past the body.
TEST(KBezierSpline, TruncationSweep) {
  KBezierControlPoint a = Key(2, KPoint(1, 2, 3));
  const std::string record = Int(0) + KeyBytes(a) + KeyBytes(Key(5, KPoint(3, 2, 1)));
  // Cuts run from 0 to 125. Only 4 and 65 fall on a key boundary, giving no keys and one key; the
  // full 126 bytes are not among them.
  for (std::size_t cut = 0; cut < record.size(); ++cut) {
    for (bool version1 : {true, false}) {
      LogCapture log;
      KBezierSpline track(nullptr, nullptr, 0);
      std::istringstream in(record.substr(0, cut) + "tail");
      // Both readers get the same 61-byte keys; the flag only picks LoadData or Load with version
      // 1.
      const bool read = version1 ? track.LoadData(in, static_cast<std::int64_t>(cut))
                                 : track.Load(in, static_cast<std::int64_t>(cut), 1);
      // The test for at least 4 comes first because cut is unsigned and cut - 4 would wrap to a
      // huge number below it.
      const bool boundary = cut >= 4 && (cut - 4) % 61 == 0;
      EXPECT_EQ(read, boundary) << "cut " << cut;
      if (read) EXPECT_EQ(track.GetKeyCount(), static_cast<int>((cut - 4) / 61));
      std::string rest;
      std::getline(in, rest);
      // A refused body may leave its own bytes unread before the tail, so only the ending is
      // compared. The read stops at a newline byte and yields nothing from a failed stream, so key
      // values chosen here must not encode to a newline.
      EXPECT_TRUE(rest.ends_with("tail")) << "cut " << cut << ": nothing read past the body";
    }
  }
}

// Each later check starts again from a fresh copy of a, so a single field is responsible for each
// difference.
TEST(KBezierControlPoint, ComparisonIgnoresSelectionAndTinyEasingChanges) {
  KBezierControlPoint a = Key(3, KPoint(1, 2, 3));
  KBezierControlPoint b = a;
  b.Selected = true;
  b.EasingParam1 += 1e-8f;
  EXPECT_FALSE(a != b);
  // The very next float after 3, about 2.4e-7 higher, already makes the keys differ.
  b.Value.z = std::nextafter(3.0f, 4.0f);
  EXPECT_TRUE(a != b);
  b = a;
  b.OutTangent.y = 2e-7f;
  EXPECT_TRUE(a != b);
  b = a;
  b.Interpolation = 2;
  EXPECT_TRUE(a != b);
}

// The flag follows thirteen four-byte fields, so it sits at offset 52 of the key. A stored 2 reads
// as false, not as true the way a plain conversion to bool would have it.
TEST(KBezierControlPoint, ByteOfManualTangentsIsTrueOnlyForOne) {
  KBezierControlPoint key = Key(1, KPoint());
  std::string bytes = KeyBytes(key);
  bytes[52] = 2;
  const std::string body = Int(0) + bytes;
  KBezierSpline track(nullptr, nullptr, 0);
  std::istringstream in(body);
  ASSERT_TRUE(track.LoadData(in, static_cast<std::int64_t>(body.size())));
  EXPECT_FALSE(track.GetKeys()[0].ManualTangents);
}

}  // namespace
