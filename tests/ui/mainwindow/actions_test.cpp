// The main window's commands: the action list as designed and at start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <set>

#include "mainwindowfixture.h"
#include "platform/kactionlist.h"
#include "platform/kshortcuttext.h"

namespace {

// Checks the window's commands at two stages: the list that AddDesignedActions fills with no
// window in sight, and the live list of a window just opened on an empty scene. The first is
// compared row by row with a table of expected values, the second with a set of the commands that
// must be off, everything else having to be on. A last test runs the commands that open dialogs,
// closing each dialog from a timer queued before the command starts, since the command does not
// return while its dialog is open.
struct ExpectedAction {
  const char* name;
  // Independent of the menu a command sits in: Snap has the category View here, while its item
  // stands in the Timeline menu.
  const char* category;
  // Compared character for character, so the trailing space of "Expand/Close all tabs " and the
  // spelling "Keyboard shortucts" are part of what is expected.
  const char* caption;
  // Shortcut as text, turned into a key code by TextToShortCut before it is compared. An empty
  // string means that the command has no shortcut, which is code 0.
  const char* shortCut;
  // The state in the designed list, before a window has adjusted it. Save is false here and yet
  // enabled once the window is up.
  bool designedEnabled;
};

// The settings file stores the shortcuts by these names, typos included.
const ExpectedAction kExpected[] = {
    {"actionNew", "File", "New", "Ctrl+N", true},
    {"actionOpen", "File", "Open", "Ctrl+O", true},
    {"actionSave", "File", "Save", "Ctrl+S", false},
    {"actionSaveAs", "File", "Save as", "Ctrl+Shift+S", true},
    {"actionPublish", "File", "Publish", "F12", true},
    {"actionPublishScript", "File", "Publish action script API file", "", true},
    {"actionClose", "File", "Exit", "Ctrl+Q", true},
    {"actionUndo", "Edit", "Undo", "Ctrl+Z", false},
    {"actionRedo", "Edit", "Redo", "Ctrl+Shift+Z", false},
    {"actionTextureManager", "Edit", "Texture manager", "Shift+T", true},
    {"actionCreateExtrudeRadial", "Geometry", "Radial extrude", "", true},
    {"actionCreateExtrudeLinear", "Geometry", "Linear extrude", "", true},
    {"actionCreateText", "Geometry", "Text", "", true},
    {"actionCreateTorus", "Geometry", "Torus", "", true},
    {"actionCreateBox", "Geometry", "Box", "", true},
    {"actionCreateCylinder", "Geometry", "Cylinder", "", true},
    {"actionCreatePlane", "Geometry", "Plane", "", true},
    {"actionCreateSphere", "Geometry", "Sphere", "", true},
    {"actionCreateExtrudedSphere", "Geometry", "Extruded sphere", "", true},
    {"actionCreateGear", "Geometry", "Gear-wheel", "", true},
    {"actionCreateTexturedPlane", "Geometry", "Textured plane", "", true},
    {"actionCreateArrow", "Geometry", "Arrow", "", true},
    {"actionImportGeometry", "Geometry", "Import geometry", "", true},
    {"actionDeleteObject", "Geometry", "Delete object", "", true},
    {"actionCloneObject", "Geometry", "Clone object", "Ctrl+D", true},
    {"actionGroupGeometry", "Geometry", "Group geometry", "Ctrl+G", true},
    {"actionUngroupGeometry", "Geometry", "Ungroup geometry", "Ctrl+Shift+G", true},
    {"actionModifyGeometryGroup", "Geometry", "Modify group", "", true},
    {"actionObjectListChange", "Geometry", "Objects list change", "", true},
    {"actionCreatePointLight", "Light", "Point light", "", true},
    {"actionCreateDirectionalLight", "Light", "Directional light", "", true},
    {"actionCreateFreeCamera", "Camera", "Free camera", "", true},
    {"actionCreateTargetCamera", "Camera", "Target camera", "", true},
    {"actionCreatePhotoTargetCamera", "Camera", "Photo target", "", true},
    {"actionCreatePresentationCamera", "Camera", "Presentation", "", true},
    {"actionSelectObject", "View", "Select object", "6", true},
    {"actionMoveObject", "View", "Move object", "3", true},
    {"actionRotateObject", "View", "Rotate object", "4", true},
    {"actionScaleObject", "View", "Scale object", "5", true},
    {"actionMovePivotPoint", "View", "Move pivot point", "7", true},
    {"actionCenterPivotPoint", "PivotPoint", "Center pivot point", "", false},
    {"actionCenterPivotPointToObject", "PivotPoint", "Select object as pivot point center",
     "Shift+6", false},
    {"actionWireframeRenderMode", "View", "Wireframe render mode", "", true},
    {"actionMoveView", "View", "Move view", "", true},
    {"actionRotateView", "View", "Rotate view", "R", true},
    {"actionScaleView", "View", "Scale view", "", true},
    {"actionCameraView", "View", "Camera view", "Alt+C", true},
    {"actionPerspectiveView", "View", "Perspective view", "Alt+P", true},
    {"actionFrontView", "View", "Front", "Alt+F", true},
    {"actionBackView", "View", "Back", "Alt+K", true},
    {"actionLeftView", "View", "Left", "Alt+L", true},
    {"actionRightView", "View", "Right", "Alt+R", true},
    {"actionTopView", "View", "Top", "Alt+T", true},
    {"actionBottomView", "View", "Bottom", "Alt+B", true},
    {"actionShowGrid", "View", "Show grid", "G", true},
    {"actionFourViews", "View", "Four views", "W", true},
    {"actionExpertMode", "View", "Expert mode", "E", true},
    {"actionTimelineMode", "View", "Timeline mode", "T", true},
    {"actionShowObjectList", "View", "Show object list", "Ctrl+L", true},
    {"actionSetFocusToView", "View", "Set Focus to view", "Esc", true},
    {"actionExpandAllTabs", "View", "Expand/Close all tabs ", "Ctrl+Shift+Alt+A", true},
    {"actionShowGeometry", "View", "Show geometry page", "Alt+1", true},
    {"actionShowCamera", "View", "Show camera page", "Alt+2", true},
    {"actionShowLight", "View", "Show light page", "Alt+3", true},
    {"actionShowTimeline", "View", "Show timeline page", "Alt+4", true},
    {"actionShowScene", "View", "Show scene page", "Alt+5", true},
    {"actionShowSelectedObject", "View", "Show selected object page", "Alt+6", true},
    {"actionShowMaterial", "View", "Show surface page", "Alt+7", true},
    {"actionSwitchMaterialAndGeometry", "View", "Switch surface and geometry pages", "Ctrl+`",
     true},
    {"actionSnap", "View", "Snap", "S", true},
    {"actionTestMovie", "Preview", "Test movie", "F5", true},
    {"actionGoToFirstFrame", "Timeline", "Go to first frame", "Shift+[", true},
    {"actionPreviousFrame", "Timeline", "Previous frame", ",", true},
    {"actionPreviousKeyframe", "Timeline", "Previous keyframe", "[", true},
    {"actionSlowBackward", "Timeline", "Slow backward", "", true},
    {"actionBackward", "Timeline", "Backward", "I", true},
    {"actionStop", "Timeline", "Stop", "O", true},
    {"actionForward", "Timeline", "Forward", "P", true},
    {"actionSlowForward", "Timeline", "Slow forward", "", true},
    {"actionNextKeyframe", "Timeline", "Next keyframe", "]", true},
    {"actionNextFrame", "Timeline", "Next frame", ".", true},
    {"actionGoToLastFrame", "Timeline", "Go to last frame", "Shift+]", true},
    {"actionGoToFrame", "Timeline", "Go to frame", "Alt+G", true},
    {"actionSetKey", "Timeline", "Set key", "K", true},
    {"actionSetKeyGroup", "Timeline", "Set key group", "Shift+K", true},
    {"actionAutoKey", "Timeline", "Auto key set", "", true},
    {"actionManualObjectTransform", "Timeline", "Numerical object transform", "F8", true},
    {"actionDeleteSelectedKeyframes", "Timeline", "Delete selected keyframes", "", true},
    {"actionCopyKeyframeValues", "Timeline", "Copy keyframe values", "Ctrl+C", true},
    {"actionPasteKeyframeValues", "Timeline", "Paste keyframe values", "Ctrl+V", true},
    {"actionCopyCurrentAllKeyframes", "Timeline", "Copy key group", "Ctrl+Alt+C", true},
    {"actionPasteCurrentAllKeyframes", "Timeline", "Paste key group", "Ctrl+Alt+V", true},
    {"actionExtrudeAddPoints", "Extrude", "Add points", "", true},
    {"actionExtrudeSelectPoints", "Extrude", "Select points", "", true},
    {"actionExtrudeRotatePoints", "Extrude", "Rotate points", "", true},
    {"actionExtrudeScalePoints", "Extrude", "Scale points", "", true},
    {"actionCreateSurface", "Surface", "Create surface", "", true},
    {"actionCopySurface", "Surface", "Copy surface", "", true},
    {"actionDeleteSurface", "Surface", "Delete surface", "", true},
    {"actionSurfaceFill", "Surface", "Surface fill", "", true},
    {"actionSurfaceLines", "Surface", "Surface lines", "", true},
    {"actionSurfacePoints", "Surface", "Surface points", "", true},
    {"actionKeyboardShortucts", "Tools", "Keyboard shortucts", "Ctrl+Shift+Alt+K", true},
    {"actionOptions", "Tools", "Options", "Alt+O", true},
    {"actionHelp", "Help", "Help", "F1", true},
    {"actionAbout", "Help", "About", "", true},
};

// Needs no window or fixture: the static AddDesignedActions fills a bare list. Rows are matched by
// position and not by name, so a command inserted or moved in the list needs its row at the same
// place in kExpected; otherwise every row from there to the end of the shift reports a mismatch.
TEST(MainWindowActions, TheDesignedListHoldsEveryCommandWithItsCaptionCategoryAndShortcut) {
  KActionList list;
  TfrmOmbrisk3D::AddDesignedActions(&list);
  // Both counts are fatal checks because the loop below uses one index for the list and for
  // kExpected; with unequal sizes it could read past the end of the table. A new command changes
  // both numbers.
  ASSERT_EQ(list.Count(), 106);
  ASSERT_EQ(std::size(kExpected), 106u);
  std::set<std::string> disabled;
  for (int i = 0; i < list.Count(); ++i) {
    const KAction& action = *list.At(i);
    const ExpectedAction& expected = kExpected[i];
    // Names the row in each failure message, as the checks below would otherwise show only the
    // differing values.
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(action.Name(), expected.name);
    EXPECT_EQ(action.Category(), expected.category);
    EXPECT_EQ(action.Caption(), expected.caption);
    const std::uint16_t shortCut = TextToShortCut(expected.shortCut);
    // Checks the table's own text before it is used. A misspelt key that converts to 0 would
    // otherwise match an action that has no shortcut, and the row would pass. For "Ctrl+N" both
    // sides must be false, for "" both must be true.
    EXPECT_EQ(shortCut == 0, expected.shortCut[0] == '\0') << "the text names no key";
    EXPECT_EQ(action.ShortCut(), shortCut) << ShortCutToText(action.ShortCut());
    EXPECT_EQ(action.Enabled(), expected.designedEnabled);
    // The tag sets one command apart: "Objects list change" carries 1, the others 0. The test of
    // the shortcut reset offers the dialog just the actions with tag 0, so this one keeps its
    // shortcut there.
    EXPECT_EQ(action.Tag(), std::string(expected.name) == "actionObjectListChange" ? 1 : 0);
    if (!action.Enabled()) {
      disabled.insert(action.Name());
    }
  }
  // Repeats in one place what the designedEnabled column says, using the states read from the
  // list. A flag flipped in both the design and its table row still fails here.
  EXPECT_EQ(disabled,
            (std::set<std::string>{"actionSave", "actionUndo", "actionRedo",
                                   "actionCenterPivotPoint", "actionCenterPivotPointToObject"}));
  // AutoCheck has no column in the table, so these two toggles are looked up by name.
  EXPECT_TRUE(list.Find("actionSnap")->AutoCheck());
  EXPECT_TRUE(list.Find("actionWireframeRenderMode")->AutoCheck());
}

// The expected state is worked out from the set alone: a command is on exactly when it is missing
// from it. A command added to the window therefore counts as enabled at start until it is entered
// here.
TEST_F(MainWindowTest, AtStartTheToolsWaitForASelection) {
  // An empty scene: nothing to manipulate, delete, clone, group or undo;
  // everything else stays as designed, and Save (designed off) is on, for
  // a scene without a file asks for its name.
  const std::set<KCommand> off = {KCommand::Undo,
                                  KCommand::Redo,
                                  KCommand::CenterPivotPoint,
                                  KCommand::CenterPivotPointToObject,
                                  KCommand::SelectObject,
                                  KCommand::MoveObject,
                                  KCommand::RotateObject,
                                  KCommand::ScaleObject,
                                  KCommand::MovePivotPoint,
                                  KCommand::Snap,
                                  KCommand::ManualObjectTransform,
                                  KCommand::CameraView,
                                  KCommand::DeleteObject,
                                  KCommand::CloneObject,
                                  KCommand::GroupGeometry,
                                  KCommand::UngroupGeometry,
                                  KCommand::ModifyGeometryGroup,
                                  KCommand::SetKey,
                                  KCommand::SetKeyGroup,
                                  KCommand::PasteKeyframeValues,
                                  KCommand::PasteCurrentAllKeyframes,
                                  KCommand::CopySurface,
                                  KCommand::DeleteSurface};
  for (int i = 0; i < window->Host().Actions()->Count(); ++i) {
    const KAction& action = *window->Host().Actions()->At(i);
    KCommand id;
    // Fatal, because id has no initial value and the next line reads it. It also proves that each
    // listed action's name leads back to a command id.
    ASSERT_TRUE(CommandByName(action.Name(), &id)) << action.Name();
    // Works both ways: a listed command that is on fails, and so does an unlisted one that is off.
    // For Save the count is 0, so it must be enabled.
    EXPECT_EQ(action.Enabled(), off.count(id) == 0) << action.Name();
  }
}

}  // namespace

namespace {

// The dialog commands open their dialog modally over the window, and the
// window goes on after it closes. About is one box for the whole run.
TEST_F(MainWindowTest, TheDialogCommandsOpenTheirDialogs) {
  struct Case {
    KCommand action;
    // The dialog's window title, which can differ from the command's caption: the caption reads
    // "Keyboard shortucts", the title "Keyboard shortcuts".
    const char* title;
  };
  // About comes first and last, with other dialogs opened in between, so that the last row can
  // show that the same box comes back.
  const Case cases[] = {{KCommand::About, "About"},
                        {KCommand::Options, "Options"},
                        {KCommand::KeyboardShortucts, "Keyboard shortcuts"},
                        {KCommand::TextureManager, "Texture manager"},
                        {KCommand::About, "About"}};
  QWidget* firstAbout = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Both are fresh for each case, so a dialog that fails to appear leaves an empty title and not
    // the previous one. The timer's lambda writes to them by reference while Execute is still
    // running.
    QString shown;
    QWidget* modal = nullptr;
    // Queued before Execute, because the dialog runs its own event loop inside that call and the
    // timer fires there. Queued afterwards, it would never be reached: Execute would wait for
    // somebody to close the dialog.
    QTimer::singleShot(0, window.get(), [&] {
      modal = QApplication::activeModalWidget();
      // With no modal dialog up, the title stays empty and the comparison after Execute reports
      // the failure.
      if (modal == nullptr) return;
      shown = modal->windowTitle();
      EXPECT_EQ(modal->parentWidget(), window.get());
      // The cast is unchecked and relies on the modal widget of each case being a QDialog.
      // Rejecting it ends the dialog's loop, which lets Execute return.
      static_cast<QDialog*>(modal)->reject();
    });
    Action(c.action).Execute();
    EXPECT_EQ(shown, c.title);
    if (c.action == KCommand::About) {
      if (firstAbout == nullptr) firstAbout = modal;
      // Trivially true for the first About, which has just been stored; the real check is the last
      // row. Only the addresses are compared, the widget is not touched after it closes.
      EXPECT_EQ(modal, firstAbout);
    }
  }
  // No dialog may stay modal after the last case, as it would keep input from the window.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
