/*
 * Drives a profile the way an editor does: points are added at the active end, picked by a press
 * or a rectangle, dragged, scaled, rotated, aligned and deleted. A press goes through SelectPoint,
 * the movement through DragTo and the release through EndDrag, in that order, and the movement is
 * recorded as one undo step in the KHistory. Tests compare the profile before and after, the
 * number of undo steps, the flags the CountingEditor received and the questions that
 * ScriptedQuestions answered, which decide whether a contour is closed or opened.
 */
#include "primitives/kshape2.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "creatortestsupport.h"
#include "history/khistory.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "shape2testsupport.h"

namespace {

// Pick radius for the presses: {2, -3} is about 3.6 away from {0, 0} and still hits it.
constexpr int kRadius = 4;

class Shape2Test : public ::testing::Test {
 protected:
  Shape2Test() : shape(&history, nullptr) {
    shape.AddLayer();
    shape.SetModeler(&editor);
  }

  // A press at p on points (and box handles and rotation), a drag to each
  // target and the release.
  void Drag(const KPoint2& from, std::initializer_list<KPoint2> to, int flagBits = Shape2HitPoints,
            int dragBits = 0, int mode = Shape2SelectReplace) {
    // The result of the press is ignored, so the drag calls run even when nothing was grabbed. An
    // empty target list makes a plain click.
    shape.SelectPoint(from, kRadius, flagBits, mode);
    for (const KPoint2& p : to) shape.DragTo(p, dragBits);
    shape.EndDrag();
  }

  // Declared before the shape because members are built in this order and the shape's constructor
  // is given the address of the history.
  KHistory history;
  KShape2 shape;
  CountingEditor editor;
  ScriptedQuestions questions;
};

// A session of edits, each followed by its undo and redo, then the whole
// session undone and redone: every undo gives back the whole profile state
// from before its step, every redo the state after it.
TEST_F(Shape2Test, EditSessionUndoesAndRedoesEveryStep) {
  struct Step {
    const char* name;
    std::function<void()> edit;
    size_t undoSteps;
  };
  // clang-format off
  const std::vector<Step> steps = {
      {"add A", [&] { shape.AddPoint({0, 0}); }, 1},
      {"add B", [&] { shape.AddPoint({1000, 0}); }, 1},
      {"add C", [&] { shape.AddPoint({1000, 1000}); }, 1},
      {"add D", [&] { shape.AddPoint({0, 1000}); }, 1},
      {"change end", [&] { shape.ChangeEndPoint(); }, 1},
      {"insert before A", [&] { shape.AddPoint({-500, 500}); }, 1},
      {"change end back", [&] { shape.ChangeEndPoint(); }, 1},
      {"select C", [&] { Drag({1000, 1000}, {}); }, 1},
      {"move C", [&] { Drag({1002, 998}, {{1100, 1050}, {1200, 1100}}); }, 1},
      {"select B and C", [&] { shape.SelectPoints(900, -10, 1300, 1200, Shape2SelectReplace); }, 1},
      {"align vertically", [&] { shape.AlignSelectedPointsVertically(); }, 1},
      {"align horizontally", [&] { shape.AlignSelectedPointsHorizontally(); }, 1},
      {"close, yes",
       [&] {
         // {-500, 500} became the first point when it was inserted, and the active end is the last
         // one again, so pressing it raises the closing question.
         questions.Answer({true});
         shape.SelectPoint({-500, 500}, kRadius, Shape2HitPoints, Shape2SelectReplace);
       },
       1},
      {"reverse", [&] { shape.InvertNormals(); }, 1},
      {"delete and open, yes",
       [&] {
         // The points picked by the rectangle are still selected. Deleting those two of five
         // leaves three, so the opening question is asked.
         questions.Answer({true});
         shape.DeleteSelectePoints();
       },
       1},
      {"close, no",
       [&] {
         // The press is on the last point. By now the first one is the active end, or no question
         // would come. Answering no selects the point, and that selection is the one step
         // recorded.
         questions.Answer({false});
         shape.SelectPoint(shape.Layers[0]->Points.back().Position, kRadius, Shape2HitPoints,
                           Shape2SelectReplace);
         shape.EndDrag();
       },
       1},
      {"delete", [&] { shape.DeleteSelectePoints(); }, 1},
      {"select all", [&] { shape.SelectPoints(-2000, -2000, 2000, 2000, Shape2SelectAdd); }, 1},
      {"scale by a corner",
       [&] {
         // Read when the step runs, because the box depends on the edits before it.
         const KPoint2 corner = shape.GetBoxHandle(2);
         Drag(corner, {{corner.x + 300, corner.y + 600}}, Shape2HitBoxHandles, Shape2DragScale);
       },
       1},
      {"rotate",
       [&] {
         const KPoint2 outside(shape.Corners[2].x + 400, shape.Corners[2].y + 400);
         Drag(outside, {{shape.BoxCentre.x - 300, outside.y + 200}}, Shape2HitRotation,
              Shape2DragRotate);
       },
       1},
  };
  // clang-format on

  std::vector<Shape2State> states{StateOf(shape)};
  // counts[s] is the undo depth after step s and states[s] the profile at that moment; index 0 is
  // the untouched start.
  std::vector<size_t> counts{history.GetUndoCount()};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.edit();
    const Shape2State after = StateOf(shape);
    // Without this, a step that did nothing would pass the state comparisons below.
    ASSERT_NE(after, states.back()) << "the step changed nothing";
    const size_t added = history.GetUndoCount() - counts.back();
    ASSERT_EQ(added, step.undoSteps);
    for (size_t i = 0; i < added; ++i) ASSERT_TRUE(history.Undo());
    EXPECT_EQ(StateOf(shape), states.back());
    for (size_t i = 0; i < added; ++i) ASSERT_TRUE(history.Redo());
    EXPECT_EQ(StateOf(shape), after);
    states.push_back(after);
    counts.push_back(history.GetUndoCount());
  }
  EXPECT_TRUE(questions.asked.size() == 3u);

  // Step s is undone by counts[s] - counts[s - 1] calls and must land on states[s - 1].
  for (size_t s = steps.size(); s > 0; --s) {
    SCOPED_TRACE(steps[s - 1].name);
    for (size_t i = counts[s - 1]; i < counts[s]; ++i) ASSERT_TRUE(history.Undo());
    EXPECT_EQ(StateOf(shape), states[s - 1]);
  }
  for (size_t s = 1; s <= steps.size(); ++s) {
    SCOPED_TRACE(steps[s - 1].name);
    for (size_t i = counts[s - 1]; i < counts[s]; ++i) ASSERT_TRUE(history.Redo());
    EXPECT_EQ(StateOf(shape), states[s]);
  }
}

// ChangeEndPoint switches the active end between last and first. {-1000, 0} therefore goes to the
// front and, after the second change, {2000, 0} to the back. On a closed contour AddPoint changes
// neither the points nor the history.
TEST_F(Shape2Test, AddPointAttachesAtTheActiveEnd) {
  AddPoints(shape, {{0, 0}, {1000, 0}});
  shape.ChangeEndPoint();
  shape.AddPoint({-1000, 0});
  EXPECT_EQ(Positions(shape), (std::vector<KPoint2>{{-1000, 0}, {0, 0}, {1000, 0}}));
  // The order stays; only the active end moved.
  shape.ChangeEndPoint();
  shape.AddPoint({2000, 0});
  EXPECT_EQ(Positions(shape).back(), KPoint2(2000, 0));
  EXPECT_EQ(editor.lastFlags, NotifyRedraw | NotifyRebuild | NotifyModified);

  shape.Flags.Closed = true;
  const size_t steps = history.GetUndoCount();
  shape.AddPoint({5000, 5000});
  EXPECT_EQ(shape.GetPointCount(), 4);
  EXPECT_EQ(history.GetUndoCount(), steps);
}

// The question comes when the closing point is pressed while unselected and the profile has three
// points. A selected closing point is grabbed for a drag instead, and with two points the prepared
// answer stays unused.
TEST_F(Shape2Test, ClosingQuestion) {
  struct Case {
    const char* name;
    std::vector<KPoint2> points;
    bool endAtLast;
    bool closingSelected;
    std::vector<bool> answers;
    bool asked;
    bool closed;
    bool dragBegins;
    bool closingSelectedAfter;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"yes closes and selects nothing", {{0, 0}, {1000, 0}, {1000, 1000}}, true, false, {true},
       true, true, false, false},
      {"no selects without a drag", {{0, 0}, {1000, 0}, {1000, 1000}}, true, false, {false}, true,
       false, false, true},
      {"the first end when the active end is the first", {{1000, 1000}, {1000, 0}, {0, 0}}, false,
       false, {true}, true, true, false, false},
      {"a selected closing point is grabbed", {{0, 0}, {1000, 0}, {1000, 1000}}, true, true, {},
       false, false, true, true},
      {"two points are never closed", {{0, 0}, {1000, 0}}, true, false, {true}, false, false, true,
       true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KHistory caseHistory;
    KShape2 profile(&caseHistory, nullptr);
    profile.AddLayer();
    for (const KPoint2& p : c.points) profile.AddPoint(p);
    // Set after the points were added, since with the first end active AddPoint would put them in
    // reverse order.
    profile.Flags.EndAtLast = c.endAtLast;
    // The closing point is the end opposite the active one: index 0 when the last end is active,
    // index 2 in the three-point case with the first. The cases place it at {0, 0}, within reach
    // of the press below.
    const size_t closing = c.endAtLast ? 0 : c.points.size() - 1;
    profile.Layers[0]->Points[closing].Selected = c.closingSelected;
    ScriptedQuestions answers;
    for (bool a : c.answers) answers.Answer({a});
    const bool drag = profile.SelectPoint({2, -3}, kRadius, Shape2HitPoints, Shape2SelectReplace);
    EXPECT_EQ(drag, c.dragBegins);
    EXPECT_EQ(answers.asked,
              c.asked ? std::vector<std::string>{"Close shape?"} : std::vector<std::string>{});
    EXPECT_EQ(profile.Flags.Closed, c.closed);
    EXPECT_EQ(profile.Layers[0]->Points[closing].Selected, c.closingSelectedAfter);
    if (c.closed) EXPECT_EQ(profile.GetSelectedPointCount(), 0);
  }
}

// The contour is cut where the first selected point was, so the remaining points start behind it
// and wrap around: without C the order is D, E, A, B, or 3, 4, 0, 1. When declined, the contour
// stays closed and keeps its order. With two points left it opens without asking.
TEST_F(Shape2Test, DeletingOpensAClosedContourAtTheFirstSelectedPoint) {
  // A B C D E at x = 0 .. 4000.
  struct Case {
    const char* name;
    std::vector<int> selected;
    std::vector<bool> answers;
    bool asked;
    std::vector<int> left;  // the x / 1000 of the points left
    bool closed;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"C", {2}, {true}, true, {3, 4, 0, 1}, false},
      {"C and E", {2, 4}, {true}, true, {3, 0, 1}, false},
      {"C declined", {2}, {false}, true, {0, 1, 3, 4}, true},
      {"three of five, no question", {0, 2, 4}, {}, false, {1, 3}, false},
      {"nothing selected", {}, {}, false, {0, 1, 2, 3, 4}, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KHistory caseHistory;
    KShape2 profile(&caseHistory, nullptr);
    profile.AddLayer();
    for (int i = 0; i < 5; ++i) profile.AddPoint({i * 1000, (i % 2) * 700});
    profile.Flags.Closed = true;
    for (int i : c.selected) profile.Layers[0]->Points[static_cast<size_t>(i)].Selected = true;
    const Shape2State before = StateOf(profile);
    const size_t steps = caseHistory.GetUndoCount();
    ScriptedQuestions answers;
    for (bool a : c.answers) answers.Answer({a});

    EXPECT_TRUE(profile.DeleteSelectePoints());
    EXPECT_EQ(answers.asked.size(), c.asked ? 1u : 0u);
    if (c.asked) EXPECT_EQ(answers.asked[0], "Open shape?");
    std::vector<int> left;
    for (const KPoint2& p : Positions(profile)) left.push_back(p.x / 1000);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(profile.Flags.Closed, c.closed);
    if (!c.selected.empty()) {
      // Removal, reordering and the flag change form one step, so a single Undo restores them
      // together.
      ASSERT_EQ(caseHistory.GetUndoCount(), steps + 1);
      caseHistory.Undo();
      EXPECT_EQ(StateOf(profile), before);
    }
  }
}

// The division truncates toward zero: (1 + 2 + 4) / 3 gives 2, and (-1 - 2) / 2 gives -1 where
// rounding down would give -2. A lone selected point stays put and records no step.
TEST_F(Shape2Test, AlignTakesTheTruncatedMean) {
  struct Case {
    std::vector<int> xs;
    std::vector<int> selected;
    std::vector<int> expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{1, 2, 4}, {0, 1, 2}, {2, 2, 2}},
      {{-1, -2}, {0, 1}, {-1, -1}},
      {{5, 9}, {0}, {5, 9}},  // one selected: nothing happens
  };
  // clang-format on
  for (const Case& c : cases) {
    KHistory caseHistory;
    KShape2 profile(&caseHistory, nullptr);
    profile.AddLayer();
    for (int x : c.xs) profile.AddPoint({x, 7 * x});
    for (int i : c.selected) profile.Layers[0]->Points[static_cast<size_t>(i)].Selected = true;
    const size_t steps = caseHistory.GetUndoCount();
    profile.AlignSelectedPointsVertically();
    std::vector<int> xs;
    for (const KPoint2& p : Positions(profile)) xs.push_back(p.x);
    EXPECT_EQ(xs, c.expected);
    EXPECT_EQ(caseHistory.GetUndoCount(), steps + (c.selected.size() > 1 ? 1 : 0));
  }
}

TEST_F(Shape2Test, PressWithoutMovementLeavesNoUndoStep) {
  AddPoints(shape, {{0, 0}, {1000, 0}, {1000, 1000}});
  // Selected beforehand, so that the press has no selection change to record.
  Select(shape, {1});
  const size_t steps = history.GetUndoCount();
  Drag({1000, 0}, {});
  EXPECT_EQ(history.GetUndoCount(), steps);

  // A drag that comes back to where it began moved nothing either.
  Drag({1000, 0}, {{1500, 0}, {1000, 0}});
  EXPECT_EQ(history.GetUndoCount(), steps);

  // The selection moves together; one undo restores every moved point.
  shape.SelectPoints(500, -10, 1500, 1500, Shape2SelectReplace);
  const Shape2State before = StateOf(shape);
  const size_t selected = history.GetUndoCount();
  // The editor turns a plain click on a selected point into an add click.
  Drag({1000, 1000}, {{1100, 1300}}, Shape2HitPoints, 0, Shape2SelectAdd);
  // The pressed point moved by (100, 300) and its selected neighbour by the same amount: {1000, 0}
  // became {1100, 300}.
  EXPECT_EQ(Positions(shape), (std::vector<KPoint2>{{0, 0}, {1100, 300}, {1100, 1300}}));
  ASSERT_EQ(history.GetUndoCount(), selected + 1);
  history.Undo();
  EXPECT_EQ(StateOf(shape), before);

  // A box handle pressed and released is one step that changes nothing.
  ASSERT_TRUE(shape.BoxValid);
  Drag(shape.GetBoxHandle(5), {}, Shape2HitBoxHandles, Shape2DragScale);
  EXPECT_EQ(history.GetUndoCount(), selected + 1);
  history.Undo();
  EXPECT_EQ(StateOf(shape), before);
}

TEST_F(Shape2Test, ScaleAndRotateTheSelection) {
  AddPoints(shape, {{0, 0}, {1000, 0}, {1000, 2000}, {0, 2000}});
  shape.SelectPoints(-1, -1, 1001, 2001, Shape2SelectReplace);
  ASSERT_TRUE(shape.BoxValid);
  EXPECT_EQ(shape.BoxCentre, KPoint2(500, 1000));

  // Corner c2 (max, max) grabbed: both axes by the smaller factor about the
  // centre. x: (1500 - 500) / 500 = 2; y: (2500 - 1000) / 1000 = 1.5.
  shape.SelectPoint(shape.GetBoxHandle(2), kRadius, Shape2HitBoxHandles, Shape2SelectReplace);
  EXPECT_EQ(shape.DragKind, Shape2DragCorner0 + 2);
  shape.DragTo({1500, 2500}, Shape2DragScale);
  // The factor 1.5 turns the half sizes 500 and 1000 into 750 and 1500, which puts x at -250 and
  // 1250 and y at -500 and 2500.
  EXPECT_EQ(Positions(shape),
            (std::vector<KPoint2>{{-250, -500}, {1250, -500}, {1250, 2500}, {-250, 2500}}));
  // The box follows each step.
  EXPECT_EQ(shape.Corners[2], KPoint2(1250, 2500));
  shape.EndDrag();

  // The side c2-c3 (x = max) scales x only.
  shape.SelectPoint(shape.GetBoxHandle(6), kRadius, Shape2HitBoxHandles, Shape2SelectReplace);
  EXPECT_EQ(shape.DragKind, Shape2DragSide0 + 2);
  // The grabbed edge goes from 750 to 1500 away from the centre at x = 500, a factor of 2; the 0
  // given for y has no effect.
  shape.DragTo({2000, 0}, Shape2DragScale);
  EXPECT_EQ(Positions(shape),
            (std::vector<KPoint2>{{-1000, -500}, {2000, -500}, {2000, 2500}, {-1000, 2500}}));
  shape.EndDrag();

  // Rotation: grabbed right of the box, turned a quarter to below the
  // centre. The box turns with the points until the drag ends.
  const KPoint2 centre = shape.BoxCentre;
  const KPoint2 grab(centre.x + 4000, centre.y);
  ASSERT_TRUE(shape.SelectPoint(grab, kRadius, Shape2HitRotation, Shape2SelectReplace));
  shape.DragTo({centre.x, centre.y + 4000}, Shape2DragRotate);
  const auto turned = Positions(shape);
  // The points follow the mouse a quarter turn clockwise on the y-down
  // screen: the offset (1500, -1500) from the centre becomes (1500, 1500).
  EXPECT_NEAR(turned[1].x, centre.x + 1500, 1);
  EXPECT_NEAR(turned[1].y, centre.y + 1500, 1);
  // Corner 2 starts at the offset (1500, 1500) and turns to (-1500, 1500). The tolerance of 1
  // allows for rounding to whole coordinates.
  EXPECT_NEAR(shape.Corners[2].x, centre.x - 1500, 1);
  EXPECT_NEAR(shape.Corners[2].y, centre.y + 1500, 1);
  shape.EndDrag();
  // After EndDrag the box is upright again and fits the turned points, so corner 0 has the
  // smallest x and the smallest y.
  EXPECT_EQ(shape.Corners[0],
            KPoint2(std::min({turned[0].x, turned[1].x, turned[2].x, turned[3].x}),
                    std::min({turned[0].y, turned[1].y, turned[2].y, turned[3].y})));
}

TEST_F(Shape2Test, ScalingABoxOfNoWidthKeepsThatAxis) {
  AddPoints(shape, {{100, 0}, {100, 1000}});
  shape.SelectPoints(0, -1, 200, 1001, Shape2SelectReplace);
  shape.SelectPoint(shape.GetBoxHandle(2), kRadius, Shape2HitBoxHandles, Shape2SelectReplace);
  // The box has height only, with its centre at y = 500. The factor (1500 - 500) / 500 = 2 takes 0
  // and 1000 to -500 and 1500. For x the half width is 0, which gives no factor, so x stays at
  // 100.
  shape.DragTo({900, 1500}, Shape2DragScale);
  EXPECT_EQ(Positions(shape), (std::vector<KPoint2>{{100, -500}, {100, 1500}}));
  shape.EndDrag();
  // Neither axis has a factor: nothing moves.
  AddPoints(shape, {{100, 1500}});
  // Picks the two points that now coincide at {100, 1500}, so the box has neither width nor
  // height.
  shape.SelectPoints(0, 1400, 200, 1600, Shape2SelectReplace);
  ASSERT_EQ(shape.GetSelectedPointCount(), 2);
  shape.SelectPoint(shape.GetBoxHandle(0), kRadius, Shape2HitBoxHandles, Shape2SelectReplace);
  shape.DragTo({900, 1900}, Shape2DragScale);
  EXPECT_EQ(Positions(shape), (std::vector<KPoint2>{{100, -500}, {100, 1500}, {100, 1500}}));
}

// The offset from the anchor snaps to an axis or a diagonal: (10, 3) falls to (10, 0), while (10,
// 9) is nearer the diagonal and becomes (9, 9). (-10, 9) keeps its signs, and a point on the
// anchor comes back as it is.
TEST(Shape2, SnapDirection) {
  struct Case {
    KPoint2 anchor, p, expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{0, 0}, {10, 3}, {10, 0}},
      {{0, 0}, {10, 9}, {9, 9}},
      {{0, 0}, {2, 10}, {0, 10}},
      {{0, 0}, {-10, 9}, {-9, 9}},
      {{100, 100}, {100, 100}, {100, 100}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(KShape2::SnapDirection(c.anchor, c.p), c.expected);
}

TEST(Shape2, HeightHandleOfTheCreator) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeLinearExtrude);
  auto* creator = dynamic_cast<KGeometryResourceExtrudeCreator*>(resource->Creator.get());
  ASSERT_NE(creator, nullptr);
  KShape2& profile = *creator->GetProfile();
  AddPoints(profile, {{0, 0}, {1000, 500}, {2000, 500}});
  profile.Layers[0]->Points[0].Selected = true;
  // The top point is the first of the largest y: (1000, 500); the handle
  // lies height (0.8) below it.
  bool selected = true;
  int kind = 0;
  // A height of 1 spans 1000 profile units, so the handle sits at y = 500 + 800 = 1300. The miss
  // at {2000, 1300} below shows that the second point of equal y has no handle.
  EXPECT_TRUE(profile.HitTest({1003, 1298}, kRadius, Shape2HitHeight, selected, kind));
  EXPECT_EQ(kind, Shape2DragHeight);
  EXPECT_FALSE(selected);
  EXPECT_FALSE(profile.HitTest({2000, 1300}, kRadius, Shape2HitHeight, selected, kind));

  // The press deselects first (its own undo step), then grabs the handle.
  const size_t steps = world.history.GetUndoCount();
  ASSERT_TRUE(profile.SelectPoint({1000, 1300}, kRadius, Shape2HitPoints | Shape2HitHeight,
                                  Shape2SelectReplace));
  EXPECT_EQ(profile.GetSelectedPointCount(), 0);
  EXPECT_EQ(world.history.GetUndoCount(), steps + 1);
  profile.DragTo({1000, 1700}, 0);
  profile.DragTo({1000, 2000}, 0);
  // The last target counts: (2000 - 500) / 1000 = 1.5. Both movements end up in one undo step,
  // which brings back 0.8.
  EXPECT_FLOAT_EQ(creator->GetParameters().Height, 1.5f);
  profile.EndDrag();
  ASSERT_EQ(world.history.GetUndoCount(), steps + 2);
  world.history.Undo();
  EXPECT_FLOAT_EQ(creator->GetParameters().Height, 0.8f);
}

// Selecting sends redraw and modified but not rebuild, because the positions stay as they are.
TEST_F(Shape2Test, SelectionNotifiesAndChangesNoGeometry) {
  AddPoints(shape, {{0, 0}, {1000, 0}});
  editor.calls = 0;
  shape.SelectPoints(-10, -10, 10, 10, Shape2SelectReplace);
  EXPECT_EQ(editor.calls, 1);
  EXPECT_EQ(editor.lastFlags, NotifyRedraw | NotifyModified);
  // The rectangle covers both points although only one is selected; remove mode leaves the other
  // unselected. The two add calls then build up the pair without dropping the first pick.
  shape.SelectPoints(-10, -10, 2000, 10, Shape2SelectRemove);
  EXPECT_EQ(shape.GetSelectedPointCount(), 0);
  shape.SelectPoints(900, -10, 2000, 10, Shape2SelectAdd);
  shape.SelectPoints(-10, -10, 10, 10, Shape2SelectAdd);
  EXPECT_EQ(shape.GetSelectedPointCount(), 2);
  shape.DeselectAllPoints();
  EXPECT_EQ(shape.GetSelectedPointCount(), 0);
  // Undo steps: one per call that changed a selection.
  history.Undo();
  EXPECT_EQ(shape.GetSelectedPointCount(), 2);
}

// With a null history the same calls still edit the profile, and no action is left pending after
// the drag and the deletion.
TEST(Shape2, WithoutHistoryEditsAlikeAndRecordsNothing) {
  ScriptedQuestions questions{true};
  KShape2 profile(nullptr, nullptr);
  profile.AddLayer();
  AddPoints(profile, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
  profile.SelectPoints(900, -10, 1100, 1100, Shape2SelectReplace);
  profile.AlignSelectedPointsHorizontally();
  profile.SelectPoint({1000, 0}, kRadius, Shape2HitPoints, Shape2SelectAdd);
  profile.DragTo({1200, 100}, 0);
  profile.EndDrag();
  profile.Flags.Closed = true;
  // Two points remain, and the contour opens behind the deleted pair: the former fourth point now
  // leads and the first one follows.
  EXPECT_TRUE(profile.DeleteSelectePoints());
  EXPECT_EQ(Positions(profile), (std::vector<KPoint2>{{0, 1000}, {0, 0}}));
  EXPECT_EQ(profile.PendingAction, nullptr);
}

}  // namespace
