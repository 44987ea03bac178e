/*
 * Drives a timeline widget over a real scene and undo history, and checks its rows, scrolling,
 * mouse and key input, clipboards, key editor, hint and selection. The tests build their windows
 * from TimelineWindow, set keys mostly through TimelineScene::Key, then call the timeline or send
 * it events. Keys adds a box and a camera with expanded rows, so that track rows have fixed
 * numbers. Results are read back from the splines, the tree and the undo count, which tells
 * whether a gesture became one step or none.
 */
#include "ui/controls/kframemodeler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/kshortcutsuspension.h"
#include "support/glharness.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kkeyvalueeditor.h"
#include "ui/controls/kscrollbar.h"
#include "ui/controls/ktimelinerows.h"
#include "ui/controls/timelinewindow.h"

namespace {

using Rows = KTimelineRows;

// Walks the tree from its first root and indents each caption by two spaces per level, so one
// comparison covers order and nesting. With shownOnly the walk skips the children of collapsed
// rows.
std::vector<std::string> Captions(const KImageTreeView* tree, bool shownOnly) {
  std::vector<std::string> captions;
  for (const KImageTreeViewItem* item = tree->FirstRootItem(); item != nullptr;
       item = shownOnly ? KImageTreeView::NextVisibleItem(item) : KImageTreeView::NextItem(item))
    captions.push_back(std::string(2 * KImageTreeView::GetLevel(item), ' ') +
                       item->Caption().toStdString());
  return captions;
}

// The frames of the selected keys of a track.
std::vector<int> Selected(const KBezierSpline* track) {
  std::vector<int> frames;
  for (int i = 0; i < track->GetKeyCount(); ++i)
    if (track->IsKeySelected(i)) frames.push_back(track->GetKeyFrame(i));
  return frames;
}

std::vector<int> Frames(const KBezierSpline* track) {
  std::vector<int> frames;
  track->GetKeyFrames(frames);
  return frames;
}

TEST(KFrameModeler, RowsFollowTheSceneAndKeepTheirExpansion) {
  OMBRISK_NEED_DISPLAY();
  TimelineWindow t;
  KGeometryInstance* box = t.Box("Box");
  KCamera* camera = t.Camera(KCamera::TypeTarget);
  t.Done();
  t.timeline->RebuildTracks();
  KImageTreeView* tree = t.timeline->Tree();
  const std::string boxName = box->Parameters.Name;
  const std::string cameraName = camera->Parameters.Name;
  EXPECT_EQ(Captions(tree, true), (std::vector<std::string>{boxName, cameraName}));
  EXPECT_EQ(Captions(tree, false),
            (std::vector<std::string>{boxName, "  Position", "  Rotation", "  Scale", cameraName,
                                      "  Target position", "  Position", "  Rotation"}));

  // The box expanded, the camera collapsed: both stay so across rebuilds.
  tree->FirstRootItem()->SetExpanded(true);
  // The second refresh starts from the rows the first one left, so a state that survives only one
  // rebuild fails here.
  t.timeline->Refresh(NotifyModified);
  t.timeline->Refresh(NotifyModified);
  EXPECT_EQ(Captions(tree, true),
            (std::vector<std::string>{boxName, "  Position", "  Rotation", "  Scale", cameraName}));
  // The scene's selection is the tree's.
  t.scene->SelectObject(camera->Id, nullptr);
  ASSERT_EQ(t.scene->Selection().GetId(), camera->Id);
  t.timeline->RebuildTracks();
  EXPECT_FALSE(tree->FirstRootItem()->Selected());
  EXPECT_TRUE(tree->FirstRootItem()->Next()->Selected());

  // Rows by number: 1 is the top row; tracks only for track rows.
  TimelineScene::Key(box->PositionSpline.get(), 4, KPoint());
  TimelineScene::Key(box->ScaleSpline.get(), 2, KPoint(1, 1, 1));
  // Frame 4 now has a key in two tracks and frame 2 in one. The object's row must merge them in
  // order and count 4 once.
  TimelineScene::Key(box->ScaleSpline.get(), 4, KPoint(1, 1, 1));
  int rowId = 0;
  // Row 1 is the open box, 2 to 4 are its tracks and 5 is the collapsed camera. Object rows and
  // row 6, past the end, give null.
  EXPECT_EQ(t.timeline->GetTrackAtRow(2, &rowId), box->PositionSpline.get());
  EXPECT_EQ(rowId, Rows::TrackRowPosition);
  EXPECT_EQ(t.timeline->GetTrackAtRow(4, &rowId), box->ScaleSpline.get());
  EXPECT_EQ(t.timeline->GetTrackAtRow(1, &rowId), nullptr);
  EXPECT_EQ(t.timeline->GetTrackAtRow(5, &rowId), nullptr);
  EXPECT_EQ(t.timeline->GetTrackAtRow(6, &rowId), nullptr);
  std::vector<int> frames{99};
  t.timeline->GetObjectKeyFramesAtRow(1, frames);
  EXPECT_EQ(frames, (std::vector<int>{2, 4}));
  // Row 2 is a track row, so the vector comes back empty although that track has a key.
  t.timeline->GetObjectKeyFramesAtRow(2, frames);
  EXPECT_TRUE(frames.empty());

  // A group cycle of a damaged document ends.
  KGeometryGroup* group = t.Group("G", {box->Id});
  KGeometryGroup* inner = t.Group("H", {});
  group->Parameters.ChildIds.push_back(inner->Id);
  // G and H now hold each other, so a plain recursion over ChildIds would not end. The rebuild
  // must still stop at 16 rows.
  inner->Parameters.ChildIds.push_back(group->Id);
  inner->Parameters.InGroup = true;
  t.timeline->RebuildTracks();
  EXPECT_EQ(Captions(tree, false).size(), 4u + 4u + 4u + 4u);

  t.timeline->SetScene(nullptr);
  EXPECT_EQ(tree->FirstRootItem(), nullptr);
  EXPECT_EQ(t.timeline->GetSelectedKeyCount(), 0);
}

TEST(KFrameModeler, VisibleFramesAndHitTest) {
  OMBRISK_NEED_DISPLAY();
  TimelineWindow t;
  KFrameModeler* f = t.timeline;
  // The expected values below count on 50 columns of 13 pixels, so another width stops the test
  // here.
  ASSERT_EQ((f->Width() - W) / 13, TimelineWindow::Columns);
  struct PosCase {
    int first;
    int pos;
    int expectedFirst;
  };
  // SetPos scrolls just far enough to show the frame. From first frame 10 the view ends at 10 + 50
  // - 1 = 59, so 59 leaves it alone and 60 moves it to 11. A frame left of the view, such as 3,
  // becomes the first one.
  for (const PosCase& c : std::vector<PosCase>{
           {1, 250, 201}, {10, 3, 3}, {1, 50, 1}, {1, 51, 2}, {10, 59, 10}, {10, 60, 11}}) {
    // Going back to frame 1 keeps a case from starting with the view the previous one left.
    f->SetPos(1);
    f->SetFirstVisibleFrame(c.first);
    f->SetPos(c.pos);
    EXPECT_EQ(f->GetFirstVisibleFrame(), c.expectedFirst) << c.pos;
    EXPECT_EQ(f->Pos(), c.pos);
  }
  struct FirstCase {
    int max;
    int value;
    int expected;
  };
  // The value is held between 1 and Max - 50 + 1, so Max 100 allows at most 51. For Max 30 that
  // limit would be -19, and 1 wins.
  for (const FirstCase& c : std::vector<FirstCase>{{100, 0, 1},
                                                   {100, -5, 1},
                                                   {100, 1000, 51},
                                                   {100, 51, 51},
                                                   {100, 20, 20},
                                                   {30, 1000, 1}}) {
    f->SetMax(c.max);
    f->SetFirstVisibleFrame(c.value);
    EXPECT_EQ(f->GetFirstVisibleFrame(), c.expected) << c.max << " " << c.value;
  }
  struct HitCase {
    int x, y, column, row;
  };
  // Both counts start at 0. W + 12 is the last pixel of column 0 and W + 13 the first of column 1;
  // y 46 = 2 * 23 opens row 2. Over the tree the column is -1, but the row is still found.
  for (const HitCase& c : std::vector<HitCase>{{W + 12, 22, 0, 0},
                                               {W + 13, 23, 1, 1},
                                               {199, 45, -1, 1},
                                               {0, 46, -1, 2},
                                               {W, 0, 0, 0}}) {
    int column = 0;
    int row = 0;
    f->HitTest(c.x, c.y, column, row);
    EXPECT_EQ(std::make_pair(column, row), std::make_pair(c.column, c.row)) << c.x << "," << c.y;
  }
}

// Column 11 is frame 12 because the view starts at frame 1. A click on the current frame reports
// no change, a frame past Max is ignored although its column is on screen, and moving the current
// frame adds no undo step.
TEST(KFrameModeler, AClickMovesTheCurrentFrame) {
  OMBRISK_NEED_DISPLAY();
  TimelineWindow t;
  t.timeline->SetMax(100);
  t.Click(QPoint(W + 11 * 13 + 4, 10));  // frame 12 on the ruler
  EXPECT_EQ(t.timeline->Pos(), 12);
  EXPECT_EQ(t.changes, 1);
  t.Click(QPoint(W + 11 * 13 + 4, 10));
  EXPECT_EQ(t.changes, 1);
  t.timeline->SetMax(40);
  t.Click(QPoint(W + 44 * 13 + 4, 100));  // frame 45, past Max
  EXPECT_EQ(t.timeline->Pos(), 12);
  EXPECT_EQ(t.changes, 1);
  EXPECT_EQ(t.history->GetUndoCount(), 0u);
}

// A box (rows 1 to 4) and a photo-target camera (rows 5 to 8), expanded.
struct Keys : TimelineWindow {
  // Members are initialised in this order: the box is added first and so gets rows 1 to 4, and
  // position reads box, so it must stay below it.
  KGeometryInstance* box = Box("Box");
  KCamera* camera = Camera(KCamera::TypePhotoTarget);
  KBezierSpline* position = box->PositionSpline.get();
  Keys() {
    Done();
    ExpandAll();
  }
};

// The keys at 10 and 12 are selected, the one at 9 is not. One frame to the left would put 10 onto
// 9, so that key stays, while 12 still goes to 11: the stop holds for the blocked key, not for the
// whole selection.
TEST(KFrameModeler, ADragStopsAtTheNeighbourAndIsOneUndoStep) {
  OMBRISK_NEED_DISPLAY();
  Keys t;
  TimelineScene::Key(t.position, 9, KPoint(0, 0, 0));
  TimelineScene::Key(t.position, 10, KPoint(1, 0, 0), true);
  TimelineScene::Key(t.position, 12, KPoint(2, 0, 0), true);
  TimelineScene::Key(t.camera->PositionSpline.get(), 10, KPoint(3, 0, 0), true);
  const std::string before = t.Bytes();

  t.Press(t.Cell(2, 10));
  t.Move(t.Cell(2, 9));
  t.Release(t.Cell(2, 9));
  EXPECT_EQ(Frames(t.position), (std::vector<int>{9, 10, 11}));
  EXPECT_EQ(t.position->GetValueAtFrame(11), KPoint(2, 0, 0));
  EXPECT_EQ(Frames(t.camera->PositionSpline.get()), std::vector<int>{10});  // never moves
  ASSERT_EQ(t.history->GetUndoCount(), 1u);
  ASSERT_TRUE(t.history->Undo());
  EXPECT_EQ(t.Bytes(), before);

  // Delete takes the selected keys of every track, the camera's too, as
  // one step; with nothing selected it adds none.
  t.timeline->setFocus();
  QTest::keyClick(t.timeline, Qt::Key_Delete);
  EXPECT_EQ(Frames(t.position), std::vector<int>{9});
  EXPECT_TRUE(Frames(t.camera->PositionSpline.get()).empty());
  const std::size_t steps = t.history->GetUndoCount();
  QTest::keyClick(t.timeline, Qt::Key_Delete);
  EXPECT_EQ(t.history->GetUndoCount(), steps);
}

// The view starts at 40, so column 5 is frame 45 and column 3 is frame 43. The key moves by two
// frames and the view by the same two, which puts the key under column 5 again.
TEST(KFrameModeler, DraggingIntoTheLeftEdgeScrollsTheView) {
  OMBRISK_NEED_DISPLAY();
  Keys t;
  t.timeline->SetMax(200);
  TimelineScene::Key(t.position, 45, KPoint(), true);
  t.timeline->SetFirstVisibleFrame(40);
  t.Press(t.Cell(2, 45));                       // column 5
  t.Move(QPoint(W + 3 * 13 + 6, 2 * 23 + 11));  // column 3
  EXPECT_EQ(t.timeline->GetFirstVisibleFrame(), 38);
  EXPECT_EQ(Frames(t.position), std::vector<int>{43});
  // In the scrolled view column 5 is frame 38 + 5 = 43, where the key already is, so the release
  // must not move it a second time.
  t.Release(QPoint(W + 5 * 13 + 6, 2 * 23 + 11));  // the pointer put back on column 5
  EXPECT_EQ(Frames(t.position), std::vector<int>{43});
  EXPECT_EQ(t.history->GetUndoCount(), 1u);
}

// The steps share one window, and each starts from the selection the one before left. A plain
// click selects that key alone across the tracks, Shift adds it and Alt takes it out.
TEST(KFrameModeler, ClicksSelectKeys) {
  OMBRISK_NEED_DISPLAY();
  Keys t;
  KBezierSpline* scale = t.box->ScaleSpline.get();
  TimelineScene::Key(t.position, 5, KPoint());
  TimelineScene::Key(t.position, 7, KPoint(), true);
  TimelineScene::Key(scale, 5, KPoint(1, 1, 1));
  struct Step {
    int row, frame;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> position, scale;
  };
  const std::vector<Step> steps = {
      {2, 5, Qt::NoModifier, {5}, {}},  {4, 5, Qt::ShiftModifier, {5}, {5}},
      {2, 5, Qt::AltModifier, {}, {5}}, {2, 7, Qt::ShiftModifier, {7}, {5}},
      {2, 7, Qt::NoModifier, {7}, {}},   // a selected key clicked without moving
      {3, 20, Qt::NoModifier, {7}, {}},  // no key there: nothing
  };
  for (const Step& s : steps) {
    t.Click(t.Cell(s.row, s.frame), s.modifiers);
    EXPECT_EQ(Selected(t.position), s.position) << s.row << " " << s.frame;
    EXPECT_EQ(Selected(scale), s.scale) << s.row << " " << s.frame;
  }
  // The first five steps change the selection and add one undo step each; the click on the empty
  // cell adds none.
  EXPECT_EQ(t.history->GetUndoCount(), 5u);
  EXPECT_EQ(t.timeline->GetSelectedKeyCount(), 1);
}

// The band covers rows 2 and 3 and frames 5 to 8, both ends included, so it catches position 5 and
// 8 and rotation 6. Position 3 and scale 5 are selected beforehand but lie outside: a plain band
// drops them, Shift keeps them, and Alt removes only what is caught, here rotation 6.
TEST(KFrameModeler, RubberBandSelects) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    Qt::KeyboardModifiers modifiers;
    std::vector<int> position, rotation, scale;
  };
  const std::vector<Case> cases = {
      {Qt::NoModifier, {5, 8}, {6}, {}},
      {Qt::ShiftModifier, {3, 5, 8}, {6}, {5}},
      {Qt::AltModifier, {3}, {}, {5}},
  };
  for (const Case& c : cases) {
    Keys t;
    KBezierSpline* rotation = t.box->RotationSpline.get();
    KBezierSpline* scale = t.box->ScaleSpline.get();
    for (int frame : {3, 5, 8, 12}) TimelineScene::Key(t.position, frame, KPoint(), frame == 3);
    TimelineScene::Key(rotation, 6, KPoint(), true);
    TimelineScene::Key(rotation, 9, KPoint());
    TimelineScene::Key(scale, 5, KPoint(), true);
    // From an empty cell of the rotation row at frame 8 up to the position
    // row at frame 5.
    t.Press(t.Cell(3, 8), Qt::RightButton, c.modifiers);
    t.Move(t.Cell(2, 5));
    EXPECT_TRUE(t.timeline->RubberBandActive());
    t.Release(t.Cell(2, 5), Qt::RightButton, c.modifiers);
    EXPECT_FALSE(t.timeline->RubberBandActive());
    EXPECT_EQ(Selected(t.position), c.position);
    EXPECT_EQ(Selected(rotation), c.rotation);
    EXPECT_EQ(Selected(scale), c.scale);
    EXPECT_EQ(t.history->GetUndoCount(), 1u);

    // A right click without a drag selects nothing.
    t.Press(t.Cell(3, 20), Qt::RightButton);
    t.Release(t.Cell(3, 20), Qt::RightButton);
    EXPECT_EQ(Selected(t.position), c.position);
    EXPECT_EQ(t.history->GetUndoCount(), 1u);
  }
}

// A copy or paste acts where the popup was opened if the matching Take call comes right before it.
// Without that call it acts on the scene's selected object, and a copy then reads the current
// frame.
TEST(KFrameModeler, ClipboardsFromThePopupsAndTheMenus) {
  OMBRISK_NEED_DISPLAY();
  TimelineWindow t;
  KCamera* first = t.Camera(KCamera::TypeTarget);   // rows 1 to 4
  KCamera* second = t.Camera(KCamera::TypeTarget);  // rows 5 to 8
  KCamera* shown = t.Camera(KCamera::TypePresentation);
  t.Done();
  TimelineScene::Key(first->GetTargetSpline(), 10, KPoint(7, 8, 9));
  TimelineScene::Key(first->PositionSpline.get(), 10, KPoint(4, 5, 6));
  TimelineScene::Key(second->GetTargetSpline(), 20, KPoint());
  t.ExpandAll();
  QMenu keyMenu(t.window.get());
  keyMenu.addAction("Copy keyframe values");
  QMenu groupMenu(t.window.get());
  groupMenu.addAction("Copy key group");
  t.timeline->SetKeyPopupMenu(&keyMenu);
  t.timeline->SetAllKeyPopupMenu(&groupMenu);

  t.Press(t.Cell(2, 10), Qt::RightButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return keyMenu.isVisible(); }, kEventMs));
  keyMenu.close();
  t.Release(t.Cell(2, 10), Qt::RightButton);
  t.timeline->TakeKeyPopupPosition();
  t.timeline->CopyKeyValues();
  const KKeyClipboard& values = t.timeline->KeyValuesClipboard();
  // Row 2 is the target track, so only its slot is filled, although the position has a key at
  // frame 10 too.
  EXPECT_TRUE(values.Valid(Rows::SlotTarget));
  EXPECT_FALSE(values.Valid(Rows::SlotPosition));

  t.Press(t.Cell(6, 20), Qt::RightButton);
  keyMenu.close();
  t.Release(t.Cell(6, 20), Qt::RightButton);
  t.timeline->TakeKeyPopupPosition();
  t.timeline->PasteKeyValues();
  // Row 6 is the second camera's target track. Its key stays at frame 20 and takes the value
  // copied from frame 10; the position slot was empty, so no key appears there.
  EXPECT_EQ(second->GetTargetSpline()->GetValueAtFrame(20), KPoint(7, 8, 9));
  EXPECT_FALSE(second->PositionSpline->HasKeyAtFrame(20));
  EXPECT_EQ(t.history->GetUndoCount(), 1u);

  // The key group of the first camera's row, pasted from the menu onto the
  // selected presentation camera: at frame 1, whatever the current frame.
  t.Press(t.Cell(1, 10), Qt::RightButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return groupMenu.isVisible(); }, kEventMs));
  groupMenu.close();
  t.Release(t.Cell(1, 10), Qt::RightButton);
  t.timeline->TakeAllKeysPopupPosition();
  t.timeline->CopyAllKeys();
  EXPECT_TRUE(t.timeline->CanPasteAllKeys());
  // The popup's place served the copy only, so the paste below goes to the object selected here.
  t.scene->SelectObject(shown->Id, nullptr);
  ASSERT_EQ(t.scene->Selection().GetId(), shown->Id);
  t.timeline->SetPos(30);
  t.timeline->PasteAllKeys();
  EXPECT_EQ(Frames(shown->GetTargetSpline()), std::vector<int>{1});
  EXPECT_EQ(Frames(shown->PositionSpline.get()), std::vector<int>{1});
  EXPECT_EQ(shown->PositionSpline->GetValueAtFrame(1), KPoint(4, 5, 6));

  // A copy where the object has no key empties the clipboard.
  ASSERT_TRUE(t.scene->SelectObject(first->Id, nullptr));
  // The first camera has no key at frame 11. The group copied earlier must not stay behind for a
  // later paste.
  t.timeline->SetPos(11);
  t.timeline->CopyAllKeys();
  EXPECT_FALSE(t.timeline->CanPasteAllKeys());
}

// The editor must close as soon as its key goes away, in each of three ways. The suspension depth
// rises while a field has the keyboard and must come back to its start, or shortcuts would stay
// suspended.
TEST(KFrameModeler, TheKeyEditorLetsGoOfAKeyThatIsGone) {
  OMBRISK_NEED_DISPLAY();
  KShortcutSuspension& suspension = KShortcutSuspension::Instance();
  // The suspension object is shared, so depths are compared with this value and not with 0.
  const int base = suspension.Depth();
  // 0: a new document; 1: the key's creation undone; 2: its object deleted.
  for (int how = 0; how < 3; ++how) {
    Keys t;
    t.position->SetKey(20, KPoint(1, 2, 3), nullptr);  // an undo step of its own
    t.timeline->Refresh(NotifyModified);
    KKeyValueEditor* editor = t.timeline->KeyEditor();
    t.DoubleClick(t.Cell(2, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isVisible(); }, kEventMs)) << how;
    EXPECT_TRUE(editor->HasTarget());
    // The depth counts the field that has the keyboard, its first, once the
    // window system has made the editor the active window.
    const auto fieldHasTheKeyboard = [editor] {
      return QTest::qWaitFor(
          [editor] { return QApplication::focusWidget() == editor->ValueEdit(0)->Edit(); },
          kEventMs);
    };
    ASSERT_TRUE(fieldHasTheKeyboard()) << how;
    const int open = suspension.Depth();
    EXPECT_GT(open, base);
    t.DoubleClick(t.Cell(2, 20));  // opened again while open
    ASSERT_TRUE(fieldHasTheKeyboard()) << how;
    // Opening twice must not count twice, or a single close would leave the depth above base.
    EXPECT_EQ(suspension.Depth(), open);

    std::unique_ptr<KHistory> otherHistory;
    std::unique_ptr<KScene> other;
    if (how == 0) {
      otherHistory = std::make_unique<KHistory>();
      other = std::make_unique<KScene>(otherHistory.get());
      t.timeline->SetScene(other.get());
      // The scene is freed only after the timeline has moved to the other one. Nothing after this
      // may use t.box, t.camera or t.position.
      t.scene.reset();
    } else if (how == 1) {
      ASSERT_TRUE(t.history->Undo());
    } else {
      ASSERT_TRUE(t.scene->SelectObject(t.box->Id, nullptr));
      ASSERT_TRUE(t.scene->DeleteSelection());
    }
    // No events are run in between, so the call that removed the key must itself hide the editor.
    EXPECT_FALSE(editor->isVisible()) << how;
    EXPECT_FALSE(editor->HasTarget());
    EXPECT_EQ(suspension.Depth(), base);
    // What the fields report now reaches nothing.
    KFloatSpinEdit* x = editor->ValueEdit(0);
    x->SetValue(7);
    // Called by hand, as a field would that still reports after closing. With no target the
    // callbacks must not reach for the old track.
    x->OnChange(x);
    x->OnExit(x);
    // t was made before other and outlives it, so the timeline must let go of that scene before
    // the iteration ends.
    if (how == 0) t.timeline->SetScene(nullptr);
  }
  EXPECT_EQ(suspension.Depth(), base);
}

TEST(KFrameModeler, TheHintShowsTheKeyUnderTheMouse) {
  OMBRISK_NEED_DISPLAY();
  Keys t;
  TimelineScene::Key(t.box->RotationSpline.get(), 6, KPoint(90, 0, 45));
  TimelineScene::Key(t.box->RotationSpline.get(), 11, KPoint(90, 0, 45), true);
  TimelineScene::Key(t.box->PositionSpline.get(), 3, KPoint());
  TimelineScene::Key(t.box->PositionSpline.get(), 9, KPoint(1, 1, 1));
  t.Move(t.Cell(3, 6));
  EXPECT_TRUE(t.timeline->HintTimerActive());
  t.timeline->HintTimerTick();
  EXPECT_TRUE(t.timeline->HintShown());
  EXPECT_EQ(t.timeline->HintText().toStdString(), "X: 90.000    Y: 0.000    Z: 45.000");
  // With the program's own pictures, for a person to look at.
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(t.timeline->grab().toImage().save(folder + "/ui_framemodeler_hint.png", "PNG"));
  // Moved along one axis only: nothing restarts.
  t.Move(t.Cell(3, 6) + QPoint(0, 3));
  EXPECT_TRUE(t.timeline->HintShown());
  for (QPoint at : {t.Cell(1, 6), t.Cell(3, 7)}) {  // an object row, an empty cell
    // Cell(1, 6) has the same x as the last pointer position, and a move along one axis keeps the
    // hint. The extra pixel makes both coordinates change.
    t.Move(at + QPoint(1, 1));
    EXPECT_FALSE(t.timeline->HintShown());
    t.timeline->HintTimerTick();
    EXPECT_FALSE(t.timeline->HintShown());
  }
}

TEST(KFrameModeler, TheTreeAndTheSceneShareTheSelection) {
  OMBRISK_NEED_DISPLAY();
  TimelineWindow t;
  std::vector<KGeometryInstance*> boxes;
  // Twenty collapsed boxes are more rows than the tree can show, which gives the wheel part below
  // its scroll bar.
  for (int i = 0; i < 20; ++i) boxes.push_back(t.Box("Box"));
  t.Done();
  t.timeline->RebuildTracks();
  KImageTreeView* tree = t.timeline->Tree();
  auto rowOf = [](int row) { return QPoint(40, row * KFrameModeler::RowHeight + 11); };

  // A click on a row selects its object in the scene, as one undo step.
  t.Click(rowOf(1));
  EXPECT_EQ(t.scene->Selection().GetId(), boxes[0]->Id);
  EXPECT_EQ(t.history->GetUndoCount(), 1u);
  // Again: the scene refuses, and the tree is rebuilt showing its selection.
  t.Click(rowOf(1));
  EXPECT_EQ(t.history->GetUndoCount(), 1u);
  EXPECT_TRUE(tree->FirstRootItem()->Selected());
  t.Click(rowOf(2), Qt::ShiftModifier);
  EXPECT_TRUE(t.scene->Selection().HasMulti());
  EXPECT_EQ(t.scene->Selection().GetIds(), (std::vector<unsigned>{boxes[0]->Id, boxes[1]->Id}));
  EXPECT_TRUE(tree->FirstRootItem()->Next()->Selected());

  // The wheel over the grid scrolls the tree's rows; the grid follows.
  ASSERT_FALSE(tree->ScrollBar()->isHidden());
  tree->ScrollBar()->SetPos(0);
  // Qt counts 120 for a wheel notch, so -240 is two notches down, one row for each.
  QWheelEvent wheel(QPointF(W + 50, 100), t.timeline->mapToGlobal(QPointF(W + 50, 100)), QPoint(),
                    QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(t.timeline, &wheel);
  EXPECT_EQ(tree->ScrollBar()->Pos(), 2);
  int rowId = 0;
  // With two rows scrolled away, row 1 is the third box, boxes[2]. It is an object row, so it has
  // frames but no track.
  TimelineScene::Key(boxes[2]->PositionSpline.get(), 3, KPoint());
  std::vector<int> frames;
  t.timeline->GetObjectKeyFramesAtRow(1, frames);
  EXPECT_EQ(frames, std::vector<int>{3});
  EXPECT_EQ(t.timeline->GetTrackAtRow(1, &rowId), nullptr);
}

}  // namespace
