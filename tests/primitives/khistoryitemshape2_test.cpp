/*
 * Checks the history items that edit a two-dimensional profile: one kind inserts, erases or
 * exchanges a point of a layer, the other swaps the profile's flags or reverses its layers. Items
 * are run directly, where the editor hears of the change at once, and inside a KHistoryAction,
 * which holds the notifications back until its items have run. The fixture's shape owns the layer
 * and passes changes on to a CountingEditor, whose call count and flags the tests read.
 */
#include "primitives/khistoryitemshape2.h"

#include <gtest/gtest.h>

#include <vector>

#include "history/khistoryaction.h"
#include "primitives/khistoryitemshape2layerpoint.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "shape2testsupport.h"
#include "support/logcapture.h"

namespace {

// Start is the negated position, so away from the origin the two fields differ and cannot be
// mistaken for each other.
KShape2Point Point(int x, int y, bool selected = false) {
  KShape2Point point;
  point.Position = KPoint2(x, y);
  point.Start = KPoint2(-x, -y);
  point.Selected = selected;
  return point;
}

class ShapeItemTest : public ::testing::Test {
 protected:
  ShapeItemTest() : shape(nullptr, nullptr) {
    shape.AddLayer();
    shape.SetModeler(&editor);
    // Borrowed from the shape's layer list; valid only while that layer stays in the shape.
    layer = shape.Layers[0].get();
    layer->Points = {Point(1, 1), Point(2, 2), Point(3, 3)};
  }
  KShape2 shape;
  KShape2Layer* layer = nullptr;
  CountingEditor editor;
};

TEST_F(ShapeItemTest, LayerPointOperations) {
  struct Case {
    const char* name;
    int operation;
    int index;
    std::vector<int> after;  // x of the layer's points after one execution
    int operationAfter;
  };
  // Operation 0 inserts, 1 erases, 2 and 3 exchange. An insert turns itself into an erase and
  // back, which lets one item serve both undo and redo; an exchange keeps its number because a
  // second swap undoes the first.
  const std::vector<Case> cases = {
      {"insert in the middle", 0, 1, {1, 9, 2, 3}, 1},
      {"insert at the end", 0, 3, {1, 2, 3, 9}, 1},
      {"erase", 1, 0, {2, 3}, 0},
      {"exchange a change", 2, 2, {1, 2, 9}, 2},
      {"exchange a selection", 3, 1, {1, 9, 3}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer->Points = {Point(1, 1), Point(2, 2), Point(3, 3)};
    const std::vector<KShape2Point> before = layer->Points;
    KHistoryItemShape2LayerPoint item(nullptr, c.operation, layer, c.index, Point(9, 9, true));
    editor.calls = 0;
    ASSERT_TRUE(item.Execute());
    std::vector<int> xs;
    for (const KShape2Point& point : layer->Points) xs.push_back(point.Position.x);
    EXPECT_EQ(xs, c.after);
    EXPECT_EQ(item.GetOperation(), c.operationAfter);
    // Without an action the layer is told at once, and passes it on.
    EXPECT_EQ(editor.calls, 1);
    EXPECT_EQ(editor.lastFlags, NotifyRedraw | NotifyRebuild | NotifyModified);
    // A second execution undoes the first (an erase brings back the point
    // the item was given).
    ASSERT_TRUE(item.Execute());
    if (c.operation == 1) {
      EXPECT_EQ(layer->Points[0], Point(9, 9, true));
    } else {
      EXPECT_EQ(layer->Points, before);
    }
  }
}

TEST_F(ShapeItemTest, LayerPointRefusesIndicesTheLayerDoesNotHave) {
  struct Case {
    int operation;
    int index;
  };
  // With three points an insert accepts indices 0 to 3 and the other operations only 0 to 2, so
  // {0, 4} and {1, 3} lie just past the end. Operations 4 and -1 are refused even with index 0,
  // and without a log line.
  const std::vector<Case> cases = {{0, 4}, {0, -1},  {1, 3}, {1, -1},
                                   {2, 3}, {3, 100}, {4, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.operation << " at " << c.index);
    LogCapture log;
    const std::vector<KShape2Point> before = layer->Points;
    KHistoryItemShape2LayerPoint item(nullptr, c.operation, layer, c.index, Point(9, 9));
    editor.calls = 0;
    EXPECT_FALSE(item.Execute());
    EXPECT_EQ(layer->Points, before);
    EXPECT_EQ(item.GetOperation(), c.operation);
    EXPECT_EQ(editor.calls, 0);
    const bool validOperation = c.operation >= 0 && c.operation <= 3;
    EXPECT_EQ(log.Lines().size(), validOperation ? 1u : 0u);
  }
  KHistoryItemShape2LayerPoint orphan(nullptr, 0, nullptr, 0, Point(1, 1));
  EXPECT_FALSE(orphan.Execute());
}

TEST_F(ShapeItemTest, ShapeOperations) {
  shape.Flags = {true, false};
  // The item records the flags at construction, here {true, false}; the different pair set next is
  // what Execute takes out of the shape.
  KHistoryItemShape2 flags(nullptr, 1, &shape);
  shape.Flags = {false, true};
  editor.calls = 0;
  ASSERT_TRUE(flags.Execute());
  EXPECT_EQ(shape.Flags, (KShape2Flags{true, false}));
  EXPECT_EQ(flags.GetFlags(), (KShape2Flags{false, true}));
  EXPECT_EQ(editor.lastFlags, NotifyRedraw | NotifyRebuild | NotifyModified);

  // The second layer is added after the item was built and is reversed too, because the item looks
  // at the layers when it runs.
  KHistoryItemShape2 reverse(nullptr, 0, &shape);
  shape.AddLayer();
  shape.Layers[1]->Points = {Point(7, 7), Point(8, 8)};
  ASSERT_TRUE(reverse.Execute());
  EXPECT_EQ(Positions(shape, 0), (std::vector<KPoint2>{{3, 3}, {2, 2}, {1, 1}}));
  EXPECT_EQ(Positions(shape, 1), (std::vector<KPoint2>{{8, 8}, {7, 7}}));
  EXPECT_EQ(shape.Flags, (KShape2Flags{true, false}));
  EXPECT_EQ(editor.calls, 2);

  KHistoryItemShape2 unknown(nullptr, 2, &shape);
  EXPECT_FALSE(unknown.Execute());
  EXPECT_EQ(editor.calls, 2);
  KHistoryItemShape2 none(nullptr, 1, nullptr);
  EXPECT_FALSE(none.Execute());
  EXPECT_EQ(none.GetFlags(), KShape2Flags{});
}

TEST_F(ShapeItemTest, ItemsOfAnActionNotifyOnceAfterAllRan) {
  KHistoryAction action(nullptr);
  // The erases go from the back, 2 before 1: with 1 erased first, index 2 would be past the end of
  // the two points left. Three items run, but the two on the layer share one notification.
  action.AddItem(
      std::make_unique<KHistoryItemShape2LayerPoint>(&action, 1, layer, 2, layer->Points[2]));
  action.AddItem(
      std::make_unique<KHistoryItemShape2LayerPoint>(&action, 1, layer, 1, layer->Points[1]));
  action.AddItem(std::make_unique<KHistoryItemShape2>(&action, 0, &shape));
  editor.calls = 0;
  ASSERT_TRUE(action.Execute());
  EXPECT_EQ(Positions(shape), (std::vector<KPoint2>{{1, 1}}));
  // The layer and the profile, one notification each.
  EXPECT_EQ(editor.calls, 2);
  EXPECT_EQ(editor.allFlags, NotifyRedraw | NotifyRebuild | NotifyModified);
}

}  // namespace
