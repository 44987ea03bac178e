// The create, delete, clone and group commands of the main window, driven
// through its actions and pop-ups.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "mainwindowfixture.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "platform/kshortcutsuspension.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kradiobutton.h"

namespace {

using GeometryCommandsTest = MainWindowTest;

// The ids come back in row order, so a comparison with a literal vector checks the order of the
// rows as well as which objects are listed. They are ints, which is why callers cast the scene's
// unsigned ids before comparing.
std::vector<int> ListIds(const KImageListBox* list) {
  std::vector<int> ids;
  for (int i = 0; i < list->GetCount(); ++i) {
    ids.push_back(list->GetItemID(i));
  }
  return ids;
}

// The rows run in turn on one scene that is not reset between them, so the numbers in the expected
// names depend on the order of the table. A geometry row put in after "Box 1" would shift the
// number of every geometry and surface name below it.
TEST_F(GeometryCommandsTest, EveryCreateNamesItsObjectAndIsOneUndoStep) {
  struct Case {
    KCommand action;
    const char* name;     // the expected object name
    const char* surface;  // the new surface's name, none for lights and cameras
    int page;
  };
  // Geometry counts across every kind, lights and cameras each on their own.
  const Case cases[] = {
      {KCommand::CreateBox, "Box 1", "Surface 1", KPageSet::Box},
      {KCommand::CreateSphere, "Sphere 2", "Surface 2", KPageSet::Sphere},
      {KCommand::CreateText, "Text 3", "Surface 3", KPageSet::Text},
      {KCommand::CreateExtrudeRadial, "Radial extrude 4", "Surface 4", KPageSet::Extrude},
      {KCommand::CreateExtrudeLinear, "Linear extrude 5", "Surface 5", KPageSet::Extrude},
      {KCommand::CreateTorus, "Torus 6", "Surface 6", KPageSet::Torus},
      {KCommand::CreateCylinder, "Cylinder 7", "Surface 7", KPageSet::Cylinder},
      {KCommand::CreatePlane, "Plane 8", "Surface 8", KPageSet::Plane},
      {KCommand::CreateGear, "Gear-wheel 9", "Surface 9", KPageSet::Gear},
      {KCommand::CreateArrow, "Arrow 10", "Surface 10", KPageSet::Arrow},
      {KCommand::CreateExtrudedSphere, "Extruded sphere 11", "Surface 11",
       KPageSet::ExtrudedSphere},
      {KCommand::CreateTexturedPlane, "Textured plane 12", "Surface 12", KPageSet::TexturedPlane},
      {KCommand::CreatePointLight, "Point light 1", nullptr, KPageSet::Light},
      {KCommand::CreateDirectionalLight, "Directional light 2", nullptr, KPageSet::Light},
      {KCommand::CreateFreeCamera, "Free camera 1", nullptr, KPageSet::Camera},
      {KCommand::CreateTargetCamera, "Target camera 2", nullptr, KPageSet::Camera},
      {KCommand::CreatePhotoTargetCamera, "Photo target 3", nullptr, KPageSet::Camera},
      {KCommand::CreatePresentationCamera, "Presentation camera 4", nullptr,
       KPageSet::PresentationCamera},
  };
  // A multi-selection before gives way to the new object alone.
  window->Host().PageAt(KPageSet::GeometryButtons)->Activate();
  // Zero until a camera row has run. The check at the end of the loop therefore also proves that
  // geometry and lights leave the scene without an active camera.
  unsigned firstCamera = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Read again on each pass, so the comparison below measures this create alone and not the
    // running total.
    const std::size_t steps = window->Host().History()->GetUndoCount();
    const std::size_t materials = Scene().Objects().Materials().size();
    Action(c.action).Execute();
    EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 1);
    EXPECT_TRUE(Action(KCommand::Undo).Enabled());
    ASSERT_TRUE(Scene().Selection().HasSingle());
    const unsigned id = Scene().Selection().GetId();
    // Stays empty when the id is neither an instance, a light nor a camera, and the name check
    // below then fails for such an object.
    std::string name;
    if (const KGeometryInstance* instance = Scene().GetGeometryInstance(id)) {
      name = instance->Parameters.Name;
      ASSERT_NE(Scene().GetCurrentMaterial(), nullptr);
      // Only geometry rows may get here: the surface of the light and camera rows is nullptr,
      // which cannot be compared as a string.
      EXPECT_EQ(Scene().GetCurrentMaterial()->Parameters.Name, c.surface);
      EXPECT_EQ(Scene().Objects().Materials().size(), materials + 1);
    } else if (const KLight* light = Scene().Objects().Find<KLight>(id)) {
      name = light->Parameters.Name;
    } else if (const KCamera* camera = Scene().Objects().Find<KCamera>(id)) {
      name = camera->Parameters.Name;
      // Set before the active camera is checked, so the row that makes the first camera already
      // expects its id. The three camera rows after it must leave that id in place.
      if (firstCamera == 0) {
        firstCamera = id;
      }
    }
    EXPECT_EQ(name, c.name);
    EXPECT_TRUE(window->Host().PageAt(c.page)->IsActive());
    // The first camera is the active one; later ones leave it.
    EXPECT_EQ(Scene().GetParameters().ActiveCameraId, firstCamera);
  }
  // One Undo per create takes everything away: instances, meshes, surfaces.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // 18 rows need 18 Undos. That the action ends up disabled further down shows that nothing
    // else, such as activating a page, was recorded on the way.
    Action(KCommand::Undo).Execute();
  }
  EXPECT_TRUE(Scene().Objects().Instances().empty());
  EXPECT_TRUE(Scene().Objects().Resources().empty());
  EXPECT_TRUE(Scene().Objects().Materials().empty());
  EXPECT_TRUE(Scene().Objects().Lights().empty());
  EXPECT_TRUE(Scene().Objects().Cameras().empty());
  // Undoing the first camera must also reset the scene's active camera id, or it would go on
  // naming a camera that is gone.
  EXPECT_EQ(Scene().GetParameters().ActiveCameraId, 0u);
  EXPECT_FALSE(Action(KCommand::Undo).Enabled());
}

TEST_F(GeometryCommandsTest, DeleteObjectTakesTheSelectionAwayAsOneStep) {
  Action(KCommand::CreateBox).Execute();
  // Kept now because creating the light moves the selection to the light.
  const unsigned box = Scene().Selection().GetId();
  Action(KCommand::CreatePointLight).Execute();
  Scene().SelectObject(box, nullptr);
  const std::size_t steps = window->Host().History()->GetUndoCount();
  Action(KCommand::DeleteObject).Execute();
  EXPECT_EQ(Scene().GetGeometryInstance(box), nullptr);
  // The box was the only instance using its mesh, so the mesh has to go with it. The light, which
  // was not selected, must survive.
  EXPECT_TRUE(Scene().Objects().Resources().empty());
  EXPECT_EQ(Scene().Objects().Lights().size(), 1u);
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 1);
  Action(KCommand::Undo).Execute();
  // Looked up by the old id: Undo has to bring the box back under the same id, not as a new
  // object.
  EXPECT_NE(Scene().GetGeometryInstance(box), nullptr);
  // Nothing selected: nothing recorded.
  Scene().SelectObject(0, nullptr);
  // Counted afresh, since the Undo above has already taken the delete's step off the count.
  const std::size_t before = window->Host().History()->GetUndoCount();
  Action(KCommand::DeleteObject).Execute();
  EXPECT_EQ(window->Host().History()->GetUndoCount(), before);
  EXPECT_EQ(Scene().Objects().Lights().size(), 1u);
}

TEST_F(GeometryCommandsTest, TheCloneRadioButtonsMakeTheFlags) {
  Action(KCommand::CreateBox).Execute();
  struct Case {
    const char* duplicate;
    const char* surface;
    const char* splines;
    // The sum that CloneFlags must give: 1 for every track or 2 for the current one only, 4 for a
    // copy, and 8 for a cloned surface, which is added only together with the 4. A copy with a
    // cloned surface and the current track gives 2 + 4 + 8 = 14, while the first row has the
    // surface clone chosen too and gives just 1.
    int flags;
  };
  const Case cases[] = {
      {"rbDuplicateClone", "rbSurfaceClone", "rbSplinesDuplicate", 1},
      {"rbDuplicateClone", "rbSurfaceCopy", "rbSplinesCurrentOnly", 2},
      {"rbDuplicateClone", "rbSurfaceClone", "rbSplinesNone", 0},
      {"rbDuplicateCopy", "rbSurfaceClone", "rbSplinesDuplicate", 1 | 4 | 8},
      {"rbDuplicateCopy", "rbSurfaceCopy", "rbSplinesDuplicate", 1 | 4},
      {"rbDuplicateCopy", "rbSurfaceCopy", "rbSplinesNone", 4},
      {"rbDuplicateCopy", "rbSurfaceClone", "rbSplinesCurrentOnly", 2 | 4 | 8},
  };
  // Opened once for the whole table. The buttons keep their state from one row to the next, so a
  // row has to set all three choices itself.
  Action(KCommand::CloneObject).Execute();
  ASSERT_TRUE(FindControl<KHintWindow>(*window, "wndClone")->isVisible());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const auto radio = [this](const char* name) {
      return FindControl<KRadioButton>(*window, name);
    };
    // This choice goes first because it decides whether the surface buttons are enabled, which the
    // branch below asks.
    ClickCentre(radio(c.duplicate));
    ClickCentre(radio(c.splines));
    if (radio(c.surface)->Enabled()) {
      ClickCentre(radio(c.surface));
    } else {
      // A disabled button takes no click, so its state is set directly. The first row then really
      // has the surface clone checked and still expects 1, not 1 + 8.
      radio(c.surface)->SetChecked(true);
    }
    // The surface choice counts only for a copy.
    EXPECT_EQ(FindControl<KRadioButton>(*window, "rbSurfaceClone")->Enabled(),
              FindControl<KRadioButton>(*window, "rbDuplicateCopy")->Checked());
    EXPECT_EQ(window->Objects().CloneFlags(), c.flags);
  }
  FindControl<KHintWindow>(*window, "wndClone")->HideWindow();
}

TEST_F(GeometryCommandsTest, CloneSharesTheMeshOrCopiesItAndCancelRecordsNothing) {
  Action(KCommand::CreateBox).Execute();
  const unsigned box = Scene().Selection().GetId();
  const unsigned mesh = Scene().GetGeometryInstance(box)->ResourceId;
  // The baseline for the whole test: an open pop-up must raise the depth, and closing it in any of
  // the three ways below must bring it back to exactly this value.
  const int depth = KShortcutSuspension::Instance().Depth();

  // Opening resets to a shared clone with every track, named as the source.
  FindControl<KRadioButton>(*window, "rbDuplicateCopy")->SetChecked(true);
  // Both choices are moved off their defaults first, so the checks after opening prove a reset and
  // not just untouched buttons.
  FindControl<KRadioButton>(*window, "rbSplinesNone")->SetChecked(true);
  Action(KCommand::CloneObject).Execute();
  ASSERT_TRUE(FindControl<KHintWindow>(*window, "wndClone")->isVisible());
  EXPECT_GT(KShortcutSuspension::Instance().Depth(), depth);
  EXPECT_TRUE(FindControl<KRadioButton>(*window, "rbDuplicateClone")->Checked());
  EXPECT_TRUE(FindControl<KRadioButton>(*window, "rbSplinesDuplicate")->Checked());
  EXPECT_FALSE(FindControl<KRadioButton>(*window, "rbSurfaceClone")->Enabled());
  EXPECT_EQ(FindControl<KInnerEdit>(*window, "edtCloneName")->text().toStdString(), "Box 1");
  ClickCentre(FindControl<KButton>(*window, "btnCloneApply"));
  EXPECT_FALSE(FindControl<KHintWindow>(*window, "wndClone")->isVisible());
  EXPECT_EQ(KShortcutSuspension::Instance().Depth(), depth);
  const unsigned shared = Scene().Selection().GetId();
  ASSERT_NE(shared, box);
  // The name is taken over as it stands: two objects called "Box 1" are allowed, and only their
  // ids tell them apart.
  EXPECT_EQ(Scene().GetGeometryInstance(shared)->Parameters.Name, "Box 1");
  EXPECT_EQ(Scene().GetGeometryInstance(shared)->ResourceId, mesh);

  // A copy gets a mesh of its own, under the name typed (Enter clones).
  Scene().SelectObject(box, nullptr);
  Action(KCommand::CloneObject).Execute();
  ClickCentre(FindControl<KRadioButton>(*window, "rbDuplicateCopy"));
  EXPECT_TRUE(FindControl<KRadioButton>(*window, "rbSurfaceCopy")->Enabled());
  // The keys below are sent to the pop-up's native window, and Qt passes them on to the widget
  // with the focus. The edit needs the focus first, and must be cleared because it opens filled
  // with the source's name.
  FindControl<KInnerEdit>(*window, "edtCloneName")->setFocus();
  FindControl<KInnerEdit>(*window, "edtCloneName")->clear();
  for (const char* c = "Crate"; *c != '\0'; ++c) {
    QTest::keyClick(FindControl<KHintWindow>(*window, "wndClone")->windowHandle(), *c);
  }
  QTest::keyClick(FindControl<KHintWindow>(*window, "wndClone")->windowHandle(), Qt::Key_Return);
  const unsigned copy = Scene().Selection().GetId();
  ASSERT_NE(copy, box);
  EXPECT_EQ(Scene().GetGeometryInstance(copy)->Parameters.Name, "Crate");
  EXPECT_NE(Scene().GetGeometryInstance(copy)->ResourceId, mesh);
  // One mesh shared by the box and its first clone, and one of the copy's own.
  EXPECT_EQ(Scene().Objects().Resources().size(), 2u);
  EXPECT_EQ(KShortcutSuspension::Instance().Depth(), depth);

  // A pop-up that goes away without Clone records nothing and gives the
  // shortcuts back.
  const std::size_t steps = window->Host().History()->GetUndoCount();
  Action(KCommand::CloneObject).Execute();
  // Moving the focus to a view gives the pop-up the chance to react as when the user clicks
  // elsewhere. HideWindow then follows in either case, and the depth must still be back at the
  // baseline.
  window->Host().ActiveView()->setFocus();
  QApplication::processEvents();
  FindControl<KHintWindow>(*window, "wndClone")->HideWindow();
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps);
  EXPECT_EQ(KShortcutSuspension::Instance().Depth(), depth);
  // The box, the shared clone and "Crate"; the abandoned pop-up added none.
  EXPECT_EQ(Scene().Objects().Instances().size(), 3u);
}

TEST_F(GeometryCommandsTest, GroupUngroupAndTheMemberListsOfModifyGroup) {
  // Indexed by role from here on: 0 and 1 go into the inner group, 2 into the outer one beside it,
  // and 3 stays free.
  std::vector<unsigned> boxes;
  for (int i = 0; i < 4; ++i) {
    Action(KCommand::CreateBox).Execute();
    boxes.push_back(Scene().Selection().GetId());
  }
  // The inner group of the first two boxes, the outer of it and the third.
  Scene().SelectObject(boxes[0], nullptr);
  Scene().AddToSelection(boxes[1], nullptr);
  ASSERT_TRUE(Action(KCommand::GroupGeometry).Enabled());
  std::size_t steps = window->Host().History()->GetUndoCount();
  Action(KCommand::GroupGeometry).Execute();
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 1);
  const KGeometryGroup* inner = Scene().GetSelected<KGeometryGroup>();
  ASSERT_NE(inner, nullptr);
  // Later steps select the group and look it up by this id, so they do not depend on the object
  // staying at the same address.
  const unsigned innerId = inner->Id;
  Scene().SelectObject(innerId, nullptr);
  Scene().AddToSelection(boxes[2], nullptr);
  Action(KCommand::GroupGeometry).Execute();
  ASSERT_NE(Scene().GetSelected<KGeometryGroup>(), nullptr);
  const unsigned outerId = Scene().Selection().GetId();

  // The inner group's pop-up: its members; the free box; no group, since
  // the outer one is its ancestor and boxes of the outer group are not
  // offered.
  Scene().SelectObject(innerId, nullptr);
  const int depth = KShortcutSuspension::Instance().Depth();
  Action(KCommand::ModifyGeometryGroup).Execute();
  ASSERT_TRUE(FindControl<KHintWindow>(*window, "wndGroup")->isVisible());
  EXPECT_GT(KShortcutSuspension::Instance().Depth(), depth);
  EXPECT_EQ(ListIds(FindControl<KImageListBox>(*window, "lbGroupMembers")),
            (std::vector<int>{static_cast<int>(boxes[0]), static_cast<int>(boxes[1])}));
  EXPECT_EQ(ListIds(FindControl<KImageListBox>(*window, "lbSceneObjects")),
            (std::vector<int>{static_cast<int>(boxes[3])}));
  EXPECT_TRUE(ListIds(FindControl<KImageListBox>(*window, "lbSceneGroups")).empty());
  EXPECT_TRUE(FindControl<KButton>(*window, "btnRemoveFromGroup")->Enabled());
  EXPECT_TRUE(FindControl<KButton>(*window, "btnAddObjectToGroup")->Enabled());
  EXPECT_FALSE(FindControl<KButton>(*window, "btnAddGroupToGroup")->Enabled());

  // Apply without a move records nothing.
  steps = window->Host().History()->GetUndoCount();
  ClickCentre(FindControl<KButton>(*window, "btnGroupApply"));
  EXPECT_FALSE(FindControl<KHintWindow>(*window, "wndGroup")->isVisible());
  EXPECT_EQ(KShortcutSuspension::Instance().Depth(), depth);
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps);

  // ">>" needs two members: after one goes out the last one stays.
  Action(KCommand::ModifyGeometryGroup).Execute();
  // No row is chosen first, and the first member is the one that goes: {0, 1} becomes {1}.
  ClickCentre(FindControl<KButton>(*window, "btnRemoveFromGroup"));
  EXPECT_EQ(ListIds(FindControl<KImageListBox>(*window, "lbGroupMembers")),
            (std::vector<int>{static_cast<int>(boxes[1])}));
  // The box taken out is added at the end of the list, after the free one, so row 0 chosen below
  // is the fourth box.
  EXPECT_EQ(ListIds(FindControl<KImageListBox>(*window, "lbSceneObjects")),
            (std::vector<int>{static_cast<int>(boxes[3]), static_cast<int>(boxes[0])}));
  EXPECT_FALSE(FindControl<KButton>(*window, "btnRemoveFromGroup")->Enabled());
  FindControl<KImageListBox>(*window, "lbSceneObjects")->SetItemIndex(0);
  ClickCentre(FindControl<KButton>(*window, "btnAddObjectToGroup"));  // the fourth box joins
  EXPECT_EQ(ListIds(FindControl<KImageListBox>(*window, "lbGroupMembers")),
            (std::vector<int>{static_cast<int>(boxes[1]), static_cast<int>(boxes[3])}));
  ClickCentre(FindControl<KButton>(*window, "btnGroupApply"));
  // Two moves, one out and one in, make a single step. The count from before the first Apply still
  // serves because that Apply recorded nothing.
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 1);
  EXPECT_EQ(Scene().GetGeometryInstance(boxes[0])->Parameters.ParentGroupId, 0u);
  EXPECT_EQ(Scene().GetGeometryInstance(boxes[3])->Parameters.ParentGroupId, innerId);

  // Ungroup the outer group, and one Undo brings it back.
  Scene().SelectObject(outerId, nullptr);
  ASSERT_TRUE(Action(KCommand::UngroupGeometry).Enabled());
  Action(KCommand::UngroupGeometry).Execute();
  EXPECT_EQ(Scene().GetGeometryGroup(outerId), nullptr);
  // Ungrouping dissolves one level only: the inner group lives on and moves to the top level,
  // where the parent id is 0.
  EXPECT_EQ(Scene().GetGeometryGroup(innerId)->Parameters.ParentGroupId, 0u);
  Action(KCommand::Undo).Execute();
  ASSERT_NE(Scene().GetGeometryGroup(outerId), nullptr);
  // Undo must restore the links as well as the group: both children, the inner group and the third
  // box, point to the outer group's old id again.
  EXPECT_EQ(Scene().GetGeometryGroup(innerId)->Parameters.ParentGroupId, outerId);
  EXPECT_EQ(Scene().GetGeometryInstance(boxes[2])->Parameters.ParentGroupId, outerId);
}

}  // namespace
