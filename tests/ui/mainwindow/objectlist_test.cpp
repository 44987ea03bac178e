// The scene object list of the main window: its rows rebuilt from the scene.
#include <gtest/gtest.h>

#include "core/kmatrix.h"
#include "history/khistory.h"
#include "mainwindowfixture.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kobjectlist.h"

namespace {

// The tests flatten the object tree into these rows and compare them with rows written out by
// hand. The fixture builds scenes by command or directly, and the window's object list turns them
// into the tree that is read back. The tests cover order and nesting, which groups stay open,
// groups that contain each other, and the way from the tree's callbacks to the scene's selection
// and names.
struct Row {
  int level;
  int id;
  int image;
  std::string caption;
  bool operator==(const Row&) const = default;
};

// Prints rows when a comparison fails. The id is in hex, and std::dec restores decimal for the
// image after it.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.level << ", " << std::hex << row.id << std::dec << ", " << row.image
             << ", " << row.caption << "}";
}

// Every row of the tree, depth first.
std::vector<Row> Rows(const KImageTreeView& tree) {
  std::vector<Row> rows;
  for (const KImageTreeViewItem* item = tree.FirstRootItem(); item != nullptr;
       item = KImageTreeView::NextItem(item)) {
    rows.push_back(
        {KImageTreeView::GetLevel(item), item->ID(), item->Image(), item->Caption().toStdString()});
  }
  return rows;
}

class ObjectListTest : public MainWindowTest {
 protected:
  KImageTreeView& Tree() { return *window->ObjectList().List()->Tree(); }
  // The id is read from the selection, so this relies on the create command leaving the new box
  // selected.
  unsigned Box(const char* name) {
    Action(KCommand::CreateBox).Execute();
    const unsigned id = Scene().Selection().GetId();
    Scene().GetGeometryInstance(id)->SetName(name, false);
    return id;
  }
  // Members may be boxes or groups. A nested group must be created first, since its id is needed
  // here.
  unsigned Group(const char* name, std::vector<unsigned> members) {
    KGeometryGroup* group = Scene().CreateGeometry(name, members, KMatrix(), nullptr);
    EXPECT_NE(group, nullptr);
    return group->Id;
  }
};

TEST_F(ObjectListTest, ShowsEveryKindInItsOrderWithNestedGroupsBelowTheirGroup) {
  const unsigned a = Box("a");
  const unsigned b = Box("b");
  const unsigned c = Box("c");
  const unsigned inner = Group("inner", {b});
  const unsigned outer = Group("outer", {a, inner});
  KLight* light = Scene().CreateLight(KLight::TypePoint, "light");
  KCamera* camera = Scene().CreateCamera(0, "camera");
  // Hiding the light and b shows in the images expected below: at the top level 5 is visible and 4
  // hidden, among members 3 is visible and 2 hidden, and groups have 1.
  light->SetVisible(false, true);
  Scene().GetGeometryInstance(b)->SetVisible(false, true);
  // Both groups open, then rebuilt: they stay open.
  Scene().SelectObject(b, nullptr);
  ASSERT_EQ(window->ObjectList().List()->Tree()->FirstRootItem() != nullptr, true);
  window->ObjectList().RebuildObjectList();
  const std::vector<Row> expected = {
      {0, static_cast<int>(c), 5, "c"},
      {0, static_cast<int>(outer), 1, "outer"},
      {1, static_cast<int>(a), 3, "a"},
      {1, static_cast<int>(inner), 1, "inner"},
      {2, static_cast<int>(b), 2, "b"},
      {0, static_cast<int>(light->Id), 4, light->Parameters.Name},
      {0, static_cast<int>(camera->Id), 5, camera->Parameters.Name},
  };
  EXPECT_EQ(Rows(Tree()), expected);

  // A collapsed group stays collapsed over a rebuild, and opens again when
  // a member is selected.
  Scene().SelectObject(c, nullptr);
  // The selection is now on c, outside outer, so no selected member gives the group a reason to
  // open.
  for (KImageTreeViewItem* item = Tree().FirstRootItem(); item != nullptr;
       item = KImageTreeView::NextItem(item)) {
    if (item->ID() == static_cast<int>(outer)) {
      item->SetExpanded(false);
    }
  }
  window->ObjectList().RebuildObjectList();
  std::vector<int> open;
  Tree().GetExpandedIDs(open);
  EXPECT_EQ(std::count(open.begin(), open.end(), static_cast<int>(outer)), 0);
  Scene().SelectObject(b, nullptr);
  open.clear();
  Tree().GetExpandedIDs(open);
  // b sits in inner, not directly in outer, so selecting it has to open the groups further up as
  // well.
  EXPECT_EQ(std::count(open.begin(), open.end(), static_cast<int>(outer)), 1);
}

TEST_F(ObjectListTest, AGroupInsideItselfEndsTheWalk) {
  const unsigned a = Box("a");
  const unsigned first = Group("first", {a});
  const unsigned second = Group("second", {});
  // A damaged document: first holds second, and second holds first again.
  Scene().GetGeometryGroup(first)->SetChildIds({a, second}, nullptr);
  Scene().GetGeometryGroup(second)->SetChildIds({first, second}, nullptr);
  window->ObjectList().RebuildObjectList();
  // Both are top-level rows (no member flag); below each, a group already
  // on the way down from it is left out, so the walk ends.
  std::vector<std::pair<int, int>> rows;
  for (const Row& row : Rows(Tree())) {
    rows.emplace_back(row.level, row.id);
  }
  const int f = static_cast<int>(first);
  const int s = static_cast<int>(second);
  const int i = static_cast<int>(a);
  // Below first come a and second; second's children, first and second, are both already on that
  // path. Below the top-level second comes first with a, and second is left out. The check is per
  // path, not per tree, which is why each group still appears twice.
  EXPECT_EQ(rows,
            (std::vector<std::pair<int, int>>{{0, f}, {1, i}, {1, s}, {0, s}, {1, f}, {2, i}}));
}

TEST_F(ObjectListTest, TheTreeSelectsInTheSceneAndDoubleClickRenames) {
  const unsigned a = Box("a");
  const unsigned b = Box("b");
  KLight* light = Scene().CreateLight(KLight::TypePoint, "light");
  // The tree's callbacks are called directly, with the row's object id, in place of mouse clicks.
  Tree().OnSelectionChange(&Tree(), static_cast<int>(a));
  EXPECT_EQ(Scene().Selection().GetId(), a);
  Tree().OnAddMultiSelect(&Tree(), static_cast<int>(b));
  ASSERT_TRUE(Scene().Selection().HasMulti());
  EXPECT_TRUE(Action(KCommand::DeleteObject).Enabled());
  EXPECT_FALSE(Action(KCommand::CloneObject).Enabled());
  // Comparing with the scene's own answer would also pass if both were false, so the next line
  // demands true.
  EXPECT_EQ(Action(KCommand::GroupGeometry).Enabled(), Scene().CanGroupSelection());
  EXPECT_TRUE(Action(KCommand::GroupGeometry).Enabled());
  // A light never joins a multi-selection.
  Tree().OnAddMultiSelect(&Tree(), static_cast<int>(light->Id));
  EXPECT_EQ(Scene().Selection().GetIds().size(), 2u);
  Tree().OnRemoveMultiSelect(&Tree(), static_cast<int>(a));
  // With one of two objects removed, the selection is a single one again and GetId gives the
  // object left.
  EXPECT_EQ(Scene().Selection().GetId(), b);

  // The callback carries no id, so the rename applies to the selected object, b.
  Tree().OnDblClick(&Tree());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return FindControl<KHintWindow>(*window, "wndRename")->isVisible(); }, kEventMs));
  EXPECT_EQ(FindControl<KInnerEdit>(*window, "edtRenameName")->text().toStdString(), "b");
  FindControl<KInnerEdit>(*window, "edtRenameName")->setText("renamed");
  window->ObjectList().CommitRename();
  EXPECT_EQ(Scene().GetGeometryInstance(b)->Parameters.Name, "renamed");
  std::vector<std::string> captions;
  // The rows are read without a rebuild called here, so the commit itself must have brought the
  // new name into the tree.
  for (const Row& row : Rows(Tree())) {
    captions.push_back(row.caption);
  }
  EXPECT_NE(std::find(captions.begin(), captions.end(), "renamed"), captions.end());
}

}  // namespace
