// Geometry instances and groups: the matrix chain through the groups, the
// numerical transform editing with its undo steps, the interaction setters.

#include "objects/kgeometryinstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "core/kmatrix.h"
#include "history/khistory.h"
#include "manipulatorfixtures.h"
#include "objects/kgeometrygroup.h"
#include "spyobjectscene.h"

namespace {

// Checks where instances and groups put a mesh point, and what their setters change and record for
// undo. The objects are handed to the scene, which the parent walk asks for groups by id, while
// Join writes the link and Place measures the result. Edits go to the animated layer when
// scene.autoKey is on and to the base layer when it is off, so tests that move, turn or scale set
// the flag first. The bool that ends an edit call closes the drag, and a step is counted only
// after such a call.
class GeometryTransform : public ::testing::Test {
 protected:
  // Ownership passes to the scene, so the returned pointer dies when scene.instances is cleared.
  // The fixture itself frees nothing.
  KGeometryInstance* AddInstance(unsigned id) {
    auto owned = std::make_unique<KGeometryInstance>(&scene, &history, "box", id, 0x200001);
    KGeometryInstance* instance = owned.get();
    scene.Attach(std::move(owned));
    return instance;
  }
  KGeometryGroup* AddGroup(unsigned id) {
    auto owned = std::make_unique<KGeometryGroup>(&scene, &history, "group", id, KMatrix());
    KGeometryGroup* group = owned.get();
    scene.Attach(std::move(owned));
    return group;
  }
  // Only the member's side of the link is written, and the group's ChildIds stay empty. That is
  // enough here because the matrix chain climbs through ParentGroupId, not down through the member
  // lists.
  template <class T>
  static void Join(T& member, const KGeometryGroup& group) {
    member.Parameters.InGroup = true;
    member.Parameters.ParentGroupId = group.Id;
  }
  // Starts from the identity matrix, so the result is the point's place in the world under the
  // pose the object holds now. For a pose on the tracks, SetFrame has to come first.
  template <class T>
  static KPoint Place(const T& object, const KPoint& p) {
    KMatrix m;
    object.MultFullMatrix(m, true);
    return p.Transform(m);
  }

  // Declared before the scene and therefore destroyed after it: the attached objects hold a
  // pointer to this history.
  KHistory history;
  SpyObjectScene scene;
};

// Where the full matrix carries a mesh point, for the pivot, the order of
// the layers, nested groups and a group the scene does not hold.
TEST_F(GeometryTransform, FullMatrixPlacesTheMeshThroughBothLayersAndTheGroups) {
  KGeometryInstance* instance = AddInstance(1);
  KGeometryInstanceParameters& p = instance->Parameters;

  // The pivot stays put under the turn. The point (2, 0, 0) lies (1, 0, 0) from it, which a
  // quarter turn makes (0, 1, 0), and adding the pivot back gives (1, 1, 0).
  p.Pivot = KPoint(1, 0, 0);
  p.Rotation = KRotate(0, 0, 90);
  ExpectPointNear(Place(*instance, KPoint(1, 0, 0)), KPoint(1, 0, 0));
  ExpectPointNear(Place(*instance, KPoint(2, 0, 0)), KPoint(1, 1, 0));

  p.Pivot = KPoint();
  p.BasePosition = KPoint(5, 0, 0);
  ExpectPointNear(Place(*instance, KPoint()), KPoint(0, 5, 0));  // the base layer acts first

  KGeometryGroup* outer = AddGroup(0xA00001);
  KGeometryGroup* inner = AddGroup(0xA00002);
  outer->Parameters.Position = KPoint(10, 0, 0);
  inner->Parameters.Rotation = KRotate(0, 0, 90);
  Join(*inner, *outer);
  Join(*instance, *inner);
  // With the instance's own turn cleared, the quarter turn can come only from the inner group. The
  // origin goes to (1, 0, 0) by the base layer, to (0, 1, 0) by inner and to (10, 1, 0) by outer.
  p.Rotation = KRotate();
  p.BasePosition = KPoint(1, 0, 0);
  ExpectPointNear(Place(*instance, KPoint()), KPoint(10, 1, 0));

  p.ParentGroupId = 0xA00099;
  p.Pivot = KPoint(2, 3, 4);
  p.BasePivot = KPoint(2, 3, 4);
  ExpectPointNear(Place(*instance, KPoint()), KPoint(1, 0, 0));  // a missing group is left out
  // GetMatrix puts the zero point at the base pivot and takes no account of the base position, or
  // x would be 3.
  ExpectPointNear(KPoint().Transform(instance->GetMatrix(1)), KPoint(2, 3, 4));

  KMatrix world;
  p.Position = KPoint(3, 0, 0);
  // With the base position cleared and the group link off, the animated Position of 3 is the one
  // thing left that could move the point.
  p.BasePosition = KPoint();
  p.InGroup = false;
  instance->MultWorldMatrix(world, true);
  ExpectPointNear(KPoint(7, 8, 9).Transform(world), KPoint(7, 8, 9));  // no animated layer
}

// Random chains of animated groups: after SetFrame(f) the full matrix is
// the parent's matrix at f times the instance's own pose about its pivot and
// its base layer, and the track's value at f placed by GetMatrix(f) is where
// that pose carries the instance's base pivot: the path runs through the
// object whatever its base layer and wherever its animated pivot lies.
TEST_F(GeometryTransform, GetMatrixAtAFrameIsTheChainOfTheEvaluatedPose) {
  // A fixed seed repeats the same rounds on every run of one build. Another standard library may
  // draw other floats from it, so no expected value may be written down as a literal.
  std::mt19937 random(17);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
  std::uniform_real_distribution<float> factor(0.5f, 2.0f);
  auto point = [&] { return KPoint(value(random), value(random), value(random)); };
  auto turn = [&] { return KPoint(angle(random), angle(random), angle(random)); };
  auto scale = [&] { return KPoint(factor(random), factor(random), factor(random)); };
  auto animate = [&](auto& object) {
    // SetKey needs an action to record into. This one is never added to the history, so setting up
    // the tracks leaves no undo step.
    KHistoryAction scratch(nullptr);
    // The keys at 1 and 20 span the frames tested, since frame is 1 + round for rounds 0 to 19.
    // The first and last rounds thus land on a key and the others fall between.
    object.PositionSpline->SetKey(1, point(), &scratch);
    object.PositionSpline->SetKey(20, point(), &scratch);
    object.RotationSpline->SetKey(5, turn(), &scratch);
    object.ScaleSpline->SetKey(10, scale(), &scratch);
    object.Parameters.Pivot = point();
    object.Parameters.BasePivot = point();
    object.Parameters.BasePosition = point();
    object.Parameters.BaseRotation = KRotate(turn());
    object.Parameters.BaseScale = scale();
  };
  for (int round = 0; round < 20; ++round) {
    scene.groups.clear();
    scene.instances.clear();
    KGeometryInstance* instance = AddInstance(1);
    animate(*instance);
    KGeometryGroup* parent = nullptr;
    // Gives chains of 0 to 3 groups. The first group made is the outermost and each later one
    // joins the one before, so parent ends as the innermost, which the instance joins.
    for (int depth = 0; depth < round % 4; ++depth) {
      KGeometryGroup* group = AddGroup(0xA00001 + depth);
      animate(*group);
      if (parent != nullptr) Join(*group, *parent);
      parent = group;
    }
    if (parent != nullptr) Join(*instance, *parent);
    const int frame = 1 + round;
    // Place reads the current pose, so every group must stand at the frame too, or it would
    // disagree with GetFullMatrixAtFrame.
    for (auto& [id, group] : scene.groups) group->SetFrame(frame);
    instance->SetFrame(frame);

    KMatrix expected = parent != nullptr ? parent->GetFullMatrixAtFrame(frame) : KMatrix();
    const KGeometryInstanceParameters& p = instance->Parameters;
    // Each call acts on a point before the calls made earlier, so read upwards: off the pivot,
    // scale, turn about X, Y and Z, move, back onto the pivot. Reordering these lines changes the
    // pose.
    expected.Translate(p.Pivot.x, p.Pivot.y, p.Pivot.z);
    expected.Translate(p.Position.x, p.Position.y, p.Position.z);
    expected.RotateZ(p.Rotation.z);
    expected.RotateY(p.Rotation.y);
    expected.RotateX(p.Rotation.x);
    expected.Scale(p.Scale.x, p.Scale.y, p.Scale.z);
    expected.Translate(-p.Pivot.x, -p.Pivot.y, -p.Pivot.z);
    // Compared before the base layer is multiplied in, because the track's path must not depend on
    // that layer.
    ExpectPointNear(instance->PositionSpline->Evaluate(static_cast<float>(frame))
                        .Transform(instance->GetMatrix(frame)),
                    p.BasePivot.Transform(expected), 1e-2f);
    instance->MultLocalMatrix(expected, true);
    const KPoint probe = point();
    ExpectPointNear(Place(*instance, probe), probe.Transform(expected), 1e-2f);
    ExpectPointNear(Place(*instance, probe), probe.Transform(instance->GetFullMatrixAtFrame(frame)),
                    1e-2f);
  }
}

// Groups made into their own ancestors: every walk of the chain ends.
TEST_F(GeometryTransform, ACircularGroupChainEnds) {
  KGeometryGroup* a = AddGroup(0xA00001);
  KGeometryGroup* b = AddGroup(0xA00002);
  KGeometryGroup* self = AddGroup(0xA00003);
  Join(*a, *b);
  Join(*b, *a);
  Join(*self, *self);
  KGeometryInstance* instance = AddInstance(1);
  Join(*instance, *a);
  a->Parameters.Position = KPoint(1, 0, 0);
  b->Parameters.Position = KPoint(0, 1, 0);
  // The two groups count once each although they lead to each other, and so the offsets below add
  // up to (1, 1, 0) with neither applied twice.
  EXPECT_EQ(instance->GetParentChain().size(), 2u);
  ExpectPointNear(Place(*instance, KPoint()), KPoint(1, 1, 0));
  // The result is not compared: the call passes by returning, as a walk without an end would hang
  // the test.
  instance->GetMatrix(1);
  KMatrix world;
  instance->MultWorldMatrix(world, true);
  // An object is not its own ancestor, so a group joined to itself behaves as one without a
  // parent.
  EXPECT_TRUE(self->GetParentChain().empty());
  ExpectPointNear(Place(*self, KPoint()), KPoint());
  self->GetFullMatrixAtFrame(3);
}

// With auto-key off, MoveBy moves the mesh's world origin by exactly the
// offset whatever the chain above it turns and scales, for instances and
// groups; the group keeps its base scale and rotation.
TEST_F(GeometryTransform, MoveByMovesTheWorldOriginByTheOffsetForRandomChains) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
  std::uniform_real_distribution<float> factor(0.5f, 2.0f);
  auto point = [&] { return KPoint(value(random), value(random), value(random)); };
  auto pose = [&](auto& object) {
    auto& p = object.Parameters;
    p.Pivot = point();
    p.Position = point();
    p.Rotation = KRotate(angle(random), angle(random), angle(random));
    p.Scale = KPoint(factor(random), factor(random), factor(random));
    p.BasePivot = point();
    p.BasePosition = point();
    p.BaseRotation = KRotate(angle(random), angle(random), angle(random));
    p.BaseScale = KPoint(factor(random), factor(random), factor(random));
  };
  scene.autoKey = false;
  for (int round = 0; round < 20; ++round) {
    scene.groups.clear();
    scene.instances.clear();
    KGeometryGroup* top = AddGroup(0xA00001);
    KGeometryGroup* middle = AddGroup(0xA00002);
    KGeometryInstance* instance = AddInstance(1);
    pose(*top);
    pose(*middle);
    pose(*instance);
    Join(*middle, *top);
    Join(*instance, *middle);
    const KPoint d = point();

    const KPoint before = Place(*instance, KPoint());
    instance->MoveBy(d, false);
    ExpectPointNear(Place(*instance, KPoint()), before + d, 1e-3f);

    // Measured afresh, since the instance has just moved. It is then read as a member of middle,
    // whose move must carry it by the same offset.
    const KPoint memberBefore = Place(*instance, KPoint());
    const KPoint scaleBefore = middle->Parameters.BaseScale;
    const KRotate rotationBefore = middle->Parameters.BaseRotation;
    middle->MoveBy(d, true);
    ExpectPointNear(Place(*instance, KPoint()), memberBefore + d, 1e-3f);
    // Exact equality on purpose: rebuilding scale and rotation from a matrix would bring in
    // rounding, so MoveBy has to leave both fields untouched.
    EXPECT_EQ(middle->Parameters.BaseScale, scaleBefore);
    EXPECT_EQ(middle->Parameters.BaseRotation, rotationBefore);
  }
}

TEST_F(GeometryTransform, BaseRotationTurnsAboutTheBasePivot) {
  scene.autoKey = false;
  KGeometryInstance* instance = AddInstance(1);
  instance->Parameters.BasePivot = KPoint(1, 0, 0);
  instance->RotateBy(KPoint(0, 0, 90), true);
  // The origin lies (-1, 0, 0) from the pivot. A quarter turn makes that (0, -1, 0), and adding
  // the pivot gives (1, -1, 0), so the position takes up the shift.
  ExpectPointNear(instance->Parameters.BasePosition, KPoint(1, -1, 0));
  ExpectPointNear(instance->Parameters.BaseRotation, KPoint(0, 0, 90));
  EXPECT_EQ(history.GetUndoCount(), 1u);

  // Absolute position: the base pivot goes along.
  instance->Parameters.BasePosition = KPoint(1, 0, 0);
  // The pivot moves by the change in position, not to the new position: x goes from 1 to 3 with
  // the object, and y stays 1.
  instance->Parameters.BasePivot = KPoint(1, 1, 0);
  instance->SetPosition(KPoint(3, 0, 0), true);
  EXPECT_EQ(instance->Parameters.BasePosition, KPoint(3, 0, 0));
  EXPECT_EQ(instance->Parameters.BasePivot, KPoint(3, 1, 0));
}

// The scale floor, in whichever layer the auto-key flag selects.
TEST_F(GeometryTransform, ScalesStopAtOneThousandth) {
  KGeometryInstance* instance = AddInstance(1);
  for (bool autoKey : {false, true}) {
    scene.autoKey = autoKey;
    KPoint& scale = autoKey ? instance->Parameters.Scale : instance->Parameters.BaseScale;
    scale = KPoint(1, 1, 1);
    // ScaleBy adds its argument: 1 - 2 = -1 is raised to 0.001, while the zeros leave y and z at
    // 1. A factor of zero would have brought them to the floor as well.
    instance->ScaleBy(KPoint(-2, 0, 0), true);
    EXPECT_EQ(scale, KPoint(0.001f, 1, 1)) << autoKey;
    instance->SetScale(KPoint(0, 0, 0), true);
    EXPECT_EQ(scale, KPoint(0.001f, 0.001f, 0.001f)) << autoKey;
  }
}

// A drag is one undo step holding the state before its first call, or none
// when it ends where it began; without a scene nothing moves.
TEST_F(GeometryTransform, ADragIsOneUndoStep) {
  scene.autoKey = true;
  KGeometryInstance* instance = AddInstance(1);
  for (const KPoint& step : {KPoint(1, 0, 0), KPoint(0, 2, 0), KPoint(0, 0, 3)})
    instance->MoveBy(step, false);
  // A zero move with true ends the drag without shifting anything. MoveTotal still holds the sum
  // of the drag afterwards.
  instance->MoveBy(KPoint(), true);
  EXPECT_EQ(history.GetUndoCount(), 1u);
  EXPECT_EQ(instance->MoveTotal, KPoint(1, 2, 3));
  history.Undo();
  EXPECT_EQ(instance->Parameters.Position, KPoint());

  instance->MoveBy(KPoint(1, 0, 0), false);
  instance->MoveBy(KPoint(-1, 0, 0), false);
  instance->MoveBy(KPoint(), true);
  // Undo above has already taken the first drag off the count, so zero means that the second one
  // added nothing.
  EXPECT_EQ(history.GetUndoCount(), 0u) << "a drag back to the start records nothing";

  KGeometryInstance loose(nullptr, &history, "loose", 2, 0);
  loose.MoveBy(KPoint(1, 0, 0), true);
  loose.SetScale(KPoint(2, 2, 2), true);
  EXPECT_EQ(loose.Parameters.Position, KPoint());
  // Scale is still the zero point here, neither 2 nor 1: an instance without a scene cannot be
  // assumed to have unit scale.
  EXPECT_EQ(loose.Parameters.Scale, KPoint());
}

TEST_F(GeometryTransform, MembershipAndMemberListsAreUndoSteps) {
  KGeometryInstance* instance = AddInstance(1);
  KGeometryGroup* group = AddGroup(0xA00001);
  // Membership is stored twice, as the member's parent id and as the group's child list. Both
  // setters record into one action so that a single Undo takes back both sides together.
  auto action = std::make_unique<KHistoryAction>(&history);
  instance->SetParentGroup(group->Id, action.get());
  group->SetChildIds({1}, action.get());
  history.AddAction(std::move(action));
  EXPECT_TRUE(instance->Parameters.InGroup);
  history.Undo();
  EXPECT_FALSE(instance->Parameters.InGroup);
  EXPECT_TRUE(group->Parameters.ChildIds.empty());
  history.Redo();
  EXPECT_EQ(instance->Parameters.ParentGroupId, group->Id);
  EXPECT_EQ(group->Parameters.ChildIds, std::vector<std::uint32_t>{1});
}

TEST_F(GeometryTransform, CloneTakesTheSettingsAndTheChosenTracks) {
  KGeometryInstance* source = AddInstance(1);
  {
    KHistoryAction scratch(nullptr);
    source->PositionSpline->SetKey(1, KPoint(1, 2, 3), &scratch);
    source->PositionSpline->SetKey(9, KPoint(4, 5, 6), &scratch);
  }
  source->SetFrame(1);
  source->Parameters.BasePosition = KPoint(7, 0, 0);
  source->Parameters.LinkURL = "http://x";
  struct Case {
    unsigned flags;
    int keys;
  };
  // Flag 1 brings both position keys, flag 2 alone leaves a single key, and with both set flag 1
  // decides. The other settings are copied even with flags 0, but the clone keeps its own name.
  for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 1}, Case{3, 2}}) {
    KGeometryInstance clone(&scene, nullptr, "copy", 2, 0);
    clone.Clone(source, c.flags);
    EXPECT_EQ(clone.Parameters.Name, "copy");
    EXPECT_EQ(clone.Parameters.BasePosition, KPoint(7, 0, 0));
    EXPECT_EQ(clone.Parameters.LinkURL, "http://x");
    EXPECT_EQ(clone.PositionSpline->GetKeyCount(), c.keys) << c.flags;
    EXPECT_EQ(clone.Parameters.Scale, KPoint(1, 1, 1));
  }
}

TEST_F(GeometryTransform, MouseOverEventResetsThePointsWithinItsUndoStep) {
  KGeometryInstance* instance = AddInstance(1);
  instance->Parameters.MouseOverEvent = 11;
  instance->Parameters.MouseOverMove = KPoint(1, 2, 3);
  // Setting the event it already has is no change: no step is recorded and the points keep their
  // values.
  instance->SetMouseOverEvent(11, true);
  EXPECT_EQ(history.GetUndoCount(), 0u);
  instance->SetMouseOverEvent(12, true);
  EXPECT_EQ(instance->Parameters.MouseOverMove, KPoint());
  // ASSERT rather than EXPECT, since the checks after Undo mean nothing if there is no step to
  // take back.
  ASSERT_EQ(history.GetUndoCount(), 1u);
  history.Undo();
  EXPECT_EQ(instance->Parameters.MouseOverEvent, 11);
  EXPECT_EQ(instance->Parameters.MouseOverMove, KPoint(1, 2, 3));

  instance->SetTween(5, true);
  EXPECT_EQ(instance->Parameters.TweenParameter, 5.0f);
  // Zero is refused as a tween value, and the earlier 5 stays.
  instance->SetTween(0, true);
  EXPECT_EQ(instance->Parameters.TweenParameter, 5.0f);
  instance->SetColor(0x00FF00, true);
  instance->SetColor(0x00FF00, true);
  // Undo brought the count back to zero, so these are the steps left by the four setter calls
  // above. The total does not tell which of them added none.
  EXPECT_EQ(history.GetUndoCount(), 3u);
}

}  // namespace
