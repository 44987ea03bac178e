/*
 * Holds the program's commands as two tables indexed by KCommand: the action names, and the
 * entries with caption, shortcut, menu place, button and enabled rule. The rules are small
 * functions of a KCommandState, built on one another, and RefusalNeed and TransformRuleNote use
 * the same ones to put a refusal into words. Lookups by id index the tables directly, so table
 * order is part of the contract; the menu and bar lists filter the entries and sort them by their
 * order numbers. Nothing here changes after start, and no command is run here.
 */
#include "ui/pages/kcommand.h"

#include <algorithm>
#include <iterator>

#include "ui/pages/kcommandstate.h"

namespace {

// Indexed by the id's number, so a new command needs its name at the same position as in KCommand.
// CommandByName compares with these exact spellings, so changing one changes which names are
// found.
constexpr const char* kNames[] = {
    "actionNew",
    "actionOpen",
    "actionSave",
    "actionSaveAs",
    "actionPublish",
    "actionPublishScript",
    "actionClose",
    "actionUndo",
    "actionRedo",
    "actionTextureManager",
    "actionCreateExtrudeRadial",
    "actionCreateExtrudeLinear",
    "actionCreateText",
    "actionCreateTorus",
    "actionCreateBox",
    "actionCreateCylinder",
    "actionCreatePlane",
    "actionCreateSphere",
    "actionCreateExtrudedSphere",
    "actionCreateGear",
    "actionCreateTexturedPlane",
    "actionCreateArrow",
    "actionImportGeometry",
    "actionDeleteObject",
    "actionCloneObject",
    "actionGroupGeometry",
    "actionUngroupGeometry",
    "actionModifyGeometryGroup",
    "actionObjectListChange",
    "actionCreatePointLight",
    "actionCreateDirectionalLight",
    "actionCreateFreeCamera",
    "actionCreateTargetCamera",
    "actionCreatePhotoTargetCamera",
    "actionCreatePresentationCamera",
    "actionSelectObject",
    "actionMoveObject",
    "actionRotateObject",
    "actionScaleObject",
    "actionMovePivotPoint",
    "actionCenterPivotPoint",
    "actionCenterPivotPointToObject",
    "actionWireframeRenderMode",
    "actionMoveView",
    "actionRotateView",
    "actionScaleView",
    "actionCameraView",
    "actionPerspectiveView",
    "actionFrontView",
    "actionBackView",
    "actionLeftView",
    "actionRightView",
    "actionTopView",
    "actionBottomView",
    "actionShowGrid",
    "actionFourViews",
    "actionExpertMode",
    "actionTimelineMode",
    "actionShowObjectList",
    "actionSetFocusToView",
    "actionExpandAllTabs",
    "actionShowGeometry",
    "actionShowCamera",
    "actionShowLight",
    "actionShowTimeline",
    "actionShowScene",
    "actionShowSelectedObject",
    "actionShowMaterial",
    "actionSwitchMaterialAndGeometry",
    "actionSnap",
    "actionTestMovie",
    "actionGoToFirstFrame",
    "actionPreviousFrame",
    "actionPreviousKeyframe",
    "actionSlowBackward",
    "actionBackward",
    "actionStop",
    "actionForward",
    "actionSlowForward",
    "actionNextKeyframe",
    "actionNextFrame",
    "actionGoToLastFrame",
    "actionGoToFrame",
    "actionSetKey",
    "actionSetKeyGroup",
    "actionAutoKey",
    "actionManualObjectTransform",
    "actionDeleteSelectedKeyframes",
    "actionCopyKeyframeValues",
    "actionPasteKeyframeValues",
    "actionCopyCurrentAllKeyframes",
    "actionPasteCurrentAllKeyframes",
    "actionExtrudeAddPoints",
    "actionExtrudeSelectPoints",
    "actionExtrudeRotatePoints",
    "actionExtrudeScalePoints",
    "actionCreateSurface",
    "actionCopySurface",
    "actionDeleteSurface",
    "actionSurfaceFill",
    "actionSurfaceLines",
    "actionSurfacePoints",
    "actionKeyboardShortucts",
    "actionOptions",
    "actionHelp",
    "actionAbout",
};
// The array takes its size from its list, so a missing or extra name stops the build. This checks
// the count only: two swapped names would pass, and their order has to be kept by hand.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == CommandCount);

// The enabled rules ------------------------------------------------------

using Selected = KCommandState::Selected;

// The rules read nothing but the state passed in. They are plain functions because a row stores a
// bare function pointer to its rule.
bool HasScene(const KCommandState& s) { return s.scene; }
bool CanUndo(const KCommandState& s) { return s.canUndo; }
bool CanRedo(const KCommandState& s) { return s.canRedo; }
// True for several objects too, which is why Delete uses this rule and Clone uses OneSelected.
bool AnySelected(const KCommandState& s) { return s.selected != Selected::Nothing; }
// Any single selection passes, whatever its kind: instance, group, light or camera.
bool OneSelected(const KCommandState& s) {
  return s.selected != Selected::Nothing && s.selected != Selected::Several;
}
bool GroupSelected(const KCommandState& s) { return s.selected == Selected::Group; }
// Several objects selected is not enough; the state must also say that they can be grouped.
bool CanGroup(const KCommandState& s) { return s.selected == Selected::Several && s.canGroup; }
// A geometry instance or a group: the tools move, turn, scale and pivot it.
bool HasPivot(const KCommandState& s) {
  // These kinds can be moved, turned and scaled with auto key off as well, unlike lights and
  // cameras.
  return s.selected == Selected::Instance || s.selected == Selected::Group;
}
// A light or a camera, which the tools move or turn only to set a key.
bool KeyedOnly(const KCommandState& s) {
  // Says nothing about which tool fits; CanMove and CanRotate add that from selectedMoves and
  // selectedTurns.
  return (s.selected == Selected::Light || s.selected == Selected::Camera) && s.autoKey;
}
// A light or a camera of a kind the tools move or turn (to set keys).
bool KeyedKind(const KCommandState& s) {
  // Leaves autoKey out on purpose of the test, so that TransformRuleNote can tell a light or
  // camera that only waits for auto key from one that no tool fits.
  return (s.selected == Selected::Light || s.selected == Selected::Camera) &&
         (s.selectedMoves || s.selectedTurns);
}
// A light that moves but does not turn passes here with auto key on and fails CanRotate; with auto
// key off it fails both.
bool CanMove(const KCommandState& s) { return HasPivot(s) || (KeyedOnly(s) && s.selectedMoves); }
bool CanRotate(const KCommandState& s) { return HasPivot(s) || (KeyedOnly(s) && s.selectedTurns); }
// Lights and cameras are never scaled, with auto key on or off.
bool CanScale(const KCommandState& s) { return HasPivot(s); }
// A tool that changes the selection is chosen and may act on it.
bool Manipulating(const KCommandState& s) {
  // Each pressed tool is paired with its own rule: with Rotate down and a light that can only be
  // moved, the result is false even though CanMove holds.
  return (CanRotate(s) && s.rotateDown) || (CanScale(s) && s.scaleDown) ||
         (CanMove(s) && s.moveDown);
}
// Adds the pivot tool to Manipulating. Snap and the numerical transform are therefore enabled
// while the pivot is being moved, but setting a key is not, since Keying rests on Manipulating
// alone.
bool Transforming(const KCommandState& s) {
  return Manipulating(s) || (HasPivot(s) && s.pivotDown);
}
// For lights and cameras CanMove and CanRotate already ask for auto key; the test here matters for
// instances and groups.
bool Keying(const KCommandState& s) { return Manipulating(s) && s.autoKey; }
// The move, rotate and scale view commands are off while the view looks through a camera.
bool ViewNavigable(const KCommandState& s) { return !s.cameraSight; }
bool HasCameras(const KCommandState& s) { return s.hasCameras; }
bool KeysSelected(const KCommandState& s) { return s.keysSelected; }
bool CanPasteKeyValues(const KCommandState& s) { return s.canPasteKeyValues; }
bool CanPasteKeyGroup(const KCommandState& s) { return s.canPasteKeyGroup; }
bool HasSurface(const KCommandState& s) { return s.currentSurface; }
// A current surface can still be refused, so Delete surface may be disabled while Copy surface is
// enabled.
bool CanRemoveSurface(const KCommandState& s) { return s.currentSurface && s.canRemoveSurface; }

// A table row: a command of the category, caption and shortcut, enabled at
// start, always enabled, in no menu and on no button until the row says.
struct Row : KCommandEntry {
  // The values go to the base in the order of KCommandEntry's fields, so a field added or moved
  // there must be matched here. Row adds functions and static constants but no data, so nothing is
  // lost when a Row is copied into the table of KCommandEntry. The texts are kept as pointers and
  // must outlive the table, as literals do.
  constexpr Row(KCommand command, const char* category, const char* caption,
                const char* shortcut = "")
      : KCommandEntry{command, category, caption, shortcut, nullptr, "",     0,
                      false,   true,     {},      {},       nullptr, nullptr} {}
  // Like the other builders, this changes a copy and returns it. That lets the calls be chained
  // and the whole table be computed at compile time.
  constexpr Row Reset(const char* text) const {
    Row row = *this;
    row.resetShortcut = text;
    return row;
  }
  constexpr Row Hint(const char* text) const {
    Row row = *this;
    row.hint = text;
    return row;
  }
  constexpr Row Tag(int value) const {
    Row row = *this;
    row.tag = value;
    return row;
  }
  constexpr Row AutoCheck() const {
    Row row = *this;
    row.autoCheck = true;
    return row;
  }
  // Disabled at start.
  constexpr Row Off() const {
    Row row = *this;
    row.startsEnabled = false;
    return row;
  }
  // Sets a single place, so a second call would replace the first: a command stands in one menu at
  // most. The order counts within that menu and need not follow the table.
  constexpr Row In(KMenuId place, int order, bool separatorBefore = false) const {
    Row row = *this;
    row.menu = {place, order, separatorBefore};
    return row;
  }
  // A button of the tool strip (flags: Stays, StartsDown).
  constexpr Row OnBar(KToolBarId bar, int order, const char* name, int firstImage, int images,
                      int flags, int separatorBefore = 0) const {
    // The button is one field shared with OnFooter, so a command has a strip button or a footer
    // button, and the later call would win.
    Row row = *this;
    row.button = {bar,
                  order,
                  name,
                  firstImage,
                  images,
                  (flags & Stays) != 0,
                  (flags & StartsDown) != 0,
                  separatorBefore};
    return row;
  }
  // A button of the object list's footer (four pictures), from the right.
  constexpr Row OnFooter(int order, int firstImage) const {
    // Footer buttons have no name, do not stay down and have no separator; order 0 is the
    // rightmost, here Delete object.
    Row row = *this;
    row.button = {KToolBarId::ObjectListFooter, order, "", firstImage, 4, false, false, 0};
    return row;
  }
  // Records in words how a command without a menu place or button is reached, or why it has none.
  constexpr Row Otherwise(const char* why) const {
    Row row = *this;
    row.reachedOtherwise = why;
    return row;
  }
  // Without this call the pointer stays null, which stands for a command that is always enabled.
  // The state a command starts in is set apart, by Off.
  constexpr Row Rule(bool (*rule)(const KCommandState&)) const {
    Row row = *this;
    row.enabled = rule;
    return row;
  }

  // The button flags.
  static constexpr int Stays = 1;       // stays down once pressed
  // The flags are separate bits: Move object passes 1 | 2 = 3 and gets both, Select object passes
  // 1 and only stays down, Four views passes 2 and is only down at start.
  static constexpr int StartsDown = 2;  // down at start
};

// Repeated outside the class so that the table can use the flags without the Row:: prefix.
constexpr int Stays = Row::Stays;
constexpr int StartsDown = Row::StartsDown;
// Stands for the separatorBefore argument of In, where a bare true would say little.
constexpr bool Sep = true;
constexpr KToolBarId TransformBar = KToolBarId::Transform;
constexpr KToolBarId ViewsBar = KToolBarId::Views;
using enum KMenuId;

// Every command, in the order of the ids.
constexpr KCommandEntry kEntries[] = {
    Row(KCommand::New, "File", "New", "Ctrl+N").In(File, 0),
    Row(KCommand::Open, "File", "Open", "Ctrl+O").In(File, 1),
    Row(KCommand::Save, "File", "Save", "Ctrl+S").Off().In(File, 2, Sep).Rule(HasScene),
    Row(KCommand::SaveAs, "File", "Save as", "Ctrl+Shift+S").In(File, 3),
    Row(KCommand::Publish, "File", "Publish", "F12").In(File, 4, Sep),
    Row(KCommand::PublishScript, "File", "Publish action script API file")
        .Reset("Shift+F12")
        .In(File, 5),
    Row(KCommand::Close, "File", "Exit", "Ctrl+Q").In(File, 6, Sep),
    Row(KCommand::Undo, "Edit", "Undo", "Ctrl+Z").Off().In(Edit, 0).Rule(CanUndo),
    Row(KCommand::Redo, "Edit", "Redo", "Ctrl+Shift+Z").Off().In(Edit, 1).Rule(CanRedo),
    Row(KCommand::TextureManager, "Edit", "Texture manager", "Shift+T").In(Edit, 2, Sep),
    Row(KCommand::CreateExtrudeRadial, "Geometry", "Radial extrude").In(CreateGeometry, 0),
    Row(KCommand::CreateExtrudeLinear, "Geometry", "Linear extrude").In(CreateGeometry, 1),
    Row(KCommand::CreateText, "Geometry", "Text").Hint("Create Text").In(CreateGeometry, 2),
    Row(KCommand::CreateTorus, "Geometry", "Torus").In(CreateGeometry, 3),
    Row(KCommand::CreateBox, "Geometry", "Box").In(CreateGeometry, 4),
    Row(KCommand::CreateCylinder, "Geometry", "Cylinder").In(CreateGeometry, 5),
    Row(KCommand::CreatePlane, "Geometry", "Plane").In(CreateGeometry, 6),
    Row(KCommand::CreateSphere, "Geometry", "Sphere").In(CreateGeometry, 7),
    Row(KCommand::CreateExtrudedSphere, "Geometry", "Extruded sphere")
        .Hint("Extruded sphere")
        .In(CreateGeometry, 8),
    Row(KCommand::CreateGear, "Geometry", "Gear-wheel").In(CreateGeometry, 9),
    Row(KCommand::CreateTexturedPlane, "Geometry", "Textured plane").In(CreateGeometry, 10),
    Row(KCommand::CreateArrow, "Geometry", "Arrow").In(CreateGeometry, 11),
    Row(KCommand::ImportGeometry, "Geometry", "Import geometry").In(CreateGeometry, 12),
    Row(KCommand::DeleteObject, "Geometry", "Delete object")
        .In(Create, 0, Sep)
        .OnFooter(0, 21061)
        .Rule(AnySelected),
    Row(KCommand::CloneObject, "Geometry", "Clone object", "Ctrl+D")
        .In(Create, 1)
        .OnFooter(1, 21105)
        .Rule(OneSelected),
    Row(KCommand::GroupGeometry, "Geometry", "Group geometry", "Ctrl+G")
        .In(Create, 2, Sep)
        .OnFooter(4, 21114)
        .Rule(CanGroup),
    Row(KCommand::UngroupGeometry, "Geometry", "Ungroup geometry", "Ctrl+Shift+G")
        .In(Create, 3)
        .OnFooter(3, 21122)
        .Rule(GroupSelected),
    Row(KCommand::ModifyGeometryGroup, "Geometry", "Modify group")
        .In(Create, 4)
        .OnFooter(2, 21118)
        .Rule(GroupSelected),
    Row(KCommand::ObjectListChange, "Geometry", "Objects list change")
        .Tag(1)
        .Otherwise("the object list's notice of its own change; nobody runs it"),
    Row(KCommand::CreatePointLight, "Light", "Point light").In(CreateLight, 0),
    Row(KCommand::CreateDirectionalLight, "Light", "Directional light").In(CreateLight, 1),
    Row(KCommand::CreateFreeCamera, "Camera", "Free camera").In(CreateCamera, 0),
    Row(KCommand::CreateTargetCamera, "Camera", "Target camera").In(CreateCamera, 1),
    Row(KCommand::CreatePhotoTargetCamera, "Camera", "Photo target").In(CreateCamera, 2),
    Row(KCommand::CreatePresentationCamera, "Camera", "Presentation").In(CreateCamera, 3),
    Row(KCommand::SelectObject, "View", "Select object", "6")
        .In(View, 0)
        .OnBar(TransformBar, 2, "btnSelect", 20033, 4, Stays)
        .Rule(OneSelected),
    Row(KCommand::MoveObject, "View", "Move object", "3")
        .In(View, 1)
        .OnBar(TransformBar, 3, "btnMove", 20029, 4, Stays | StartsDown)
        .Rule(CanMove),
    Row(KCommand::RotateObject, "View", "Rotate object", "4")
        .In(View, 2)
        .OnBar(TransformBar, 4, "btnRotate", 20041, 4, Stays)
        .Rule(CanRotate),
    Row(KCommand::ScaleObject, "View", "Scale object", "5")
        .In(View, 3)
        .OnBar(TransformBar, 5, "btnScale", 20037, 4, Stays)
        .Rule(CanScale),
    Row(KCommand::MovePivotPoint, "View", "Move pivot point", "7")
        .In(View, 4)
        .OnBar(TransformBar, 1, "btnMovePivot", 20094, 4, Stays)
        .Rule(HasPivot),
    Row(KCommand::CenterPivotPoint, "PivotPoint", "Center pivot point")
        .Off()
        .In(View, 5)
        .Rule(HasPivot),
    Row(KCommand::CenterPivotPointToObject, "PivotPoint", "Select object as pivot point center",
        "Shift+6")
        .Off()
        .In(View, 6)
        .Rule(HasPivot),
    Row(KCommand::WireframeRenderMode, "View", "Wireframe render mode")
        .Reset("Shift+W")
        .AutoCheck()
        .In(View, 7, Sep),
    Row(KCommand::MoveView, "View", "Move view")
        .In(View, 8, Sep)
        .OnBar(ViewsBar, 0, "btnMoveView", 20045, 4, Stays, 20089)
        .Rule(ViewNavigable),
    Row(KCommand::RotateView, "View", "Rotate view", "R")
        .In(View, 9)
        .OnBar(ViewsBar, 1, "btnRotateView", 20053, 4, Stays | StartsDown)
        .Rule(ViewNavigable),
    Row(KCommand::ScaleView, "View", "Scale view")
        .In(View, 10)
        .OnBar(ViewsBar, 2, "btnScaleView", 20049, 4, Stays)
        .Rule(ViewNavigable),
    Row(KCommand::CameraView, "View", "Camera view", "Alt+C")
        .OnBar(ViewsBar, 5, "btnCameraView", 20057, 4, Stays)
        .Rule(HasCameras),
    Row(KCommand::PerspectiveView, "View", "Perspective view", "Alt+P")
        .OnBar(ViewsBar, 4, "btnPerspectiveView", 20061, 3, Stays | StartsDown, 20090),
    Row(KCommand::FrontView, "View", "Front", "Alt+F")
        .OnBar(ViewsBar, 6, "btnFrontView", 20069, 3, Stays, 20091),
    Row(KCommand::BackView, "View", "Back", "Alt+K")
        .OnBar(ViewsBar, 7, "btnBackView", 20065, 3, Stays),
    Row(KCommand::LeftView, "View", "Left", "Alt+L")
        .OnBar(ViewsBar, 9, "btnLeftView", 20073, 3, Stays),
    Row(KCommand::RightView, "View", "Right", "Alt+R")
        .OnBar(ViewsBar, 8, "btnRightView", 20077, 3, Stays),
    Row(KCommand::TopView, "View", "Top", "Alt+T")
        .OnBar(ViewsBar, 10, "btnTopView", 20081, 3, Stays),
    Row(KCommand::BottomView, "View", "Bottom", "Alt+B")
        .OnBar(ViewsBar, 11, "btnBottomView", 20085, 3, Stays),
    Row(KCommand::ShowGrid, "View", "Show grid", "G").In(View, 11),
    Row(KCommand::FourViews, "View", "Four views", "W")
        .In(View, 12, Sep)
        .OnBar(ViewsBar, 3, "btnFourViews", 20098, 4, StartsDown),
    Row(KCommand::ExpertMode, "View", "Expert mode", "E").In(View, 13),
    Row(KCommand::TimelineMode, "View", "Timeline mode", "T").In(View, 14),
    Row(KCommand::ShowObjectList, "View", "Show object list", "Ctrl+L").In(View, 15),
    Row(KCommand::SetFocusToView, "View", "Set Focus to view", "Esc").In(View, 16),
    Row(KCommand::ExpandAllTabs, "View", "Expand/Close all tabs ", "Ctrl+Shift+Alt+A")
        .In(View, 17, Sep),
    Row(KCommand::ShowGeometry, "View", "Show geometry page", "Alt+1").In(View, 18),
    Row(KCommand::ShowCamera, "View", "Show camera page", "Alt+2").In(View, 19),
    Row(KCommand::ShowLight, "View", "Show light page", "Alt+3").In(View, 20),
    Row(KCommand::ShowTimeline, "View", "Show timeline page", "Alt+4").In(View, 21),
    Row(KCommand::ShowScene, "View", "Show scene page", "Alt+5").In(View, 22),
    Row(KCommand::ShowSelectedObject, "View", "Show selected object page", "Alt+6").In(View, 23),
    Row(KCommand::ShowMaterial, "View", "Show surface page", "Alt+7").In(View, 24),
    Row(KCommand::SwitchMaterialAndGeometry, "View", "Switch surface and geometry pages", "Ctrl+`")
        .In(View, 25),
    Row(KCommand::Snap, "View", "Snap", "S")
        .AutoCheck()
        .In(Timeline, 15)
        .OnBar(TransformBar, 0, "btnSnap", 21110, 4, 0)
        .Rule(Transforming),
    Row(KCommand::TestMovie, "Preview", "Test movie", "F5").In(Preview, 0),
    Row(KCommand::GoToFirstFrame, "Timeline", "Go to first frame", "Shift+[").In(Timeline, 0),
    Row(KCommand::PreviousFrame, "Timeline", "Previous frame", ",").In(Timeline, 1),
    Row(KCommand::PreviousKeyframe, "Timeline", "Previous keyframe", "[").In(Timeline, 2),
    Row(KCommand::SlowBackward, "Timeline", "Slow backward").In(Timeline, 3),
    Row(KCommand::Backward, "Timeline", "Backward", "I").In(Timeline, 4),
    Row(KCommand::Stop, "Timeline", "Stop", "O").Hint("Stop").In(Timeline, 5),
    Row(KCommand::Forward, "Timeline", "Forward", "P").In(Timeline, 6),
    Row(KCommand::SlowForward, "Timeline", "Slow forward").In(Timeline, 7),
    Row(KCommand::NextKeyframe, "Timeline", "Next keyframe", "]").In(Timeline, 8),
    Row(KCommand::NextFrame, "Timeline", "Next frame", ".").In(Timeline, 9),
    Row(KCommand::GoToLastFrame, "Timeline", "Go to last frame", "Shift+]").In(Timeline, 10),
    Row(KCommand::GoToFrame, "Timeline", "Go to frame", "Alt+G").In(Timeline, 11),
    Row(KCommand::SetKey, "Timeline", "Set key", "K").In(Timeline, 12, Sep).Rule(Keying),
    Row(KCommand::SetKeyGroup, "Timeline", "Set key group", "Shift+K")
        .In(Timeline, 13)
        .Rule(Keying),
    Row(KCommand::AutoKey, "Timeline", "Auto key set")
        .Otherwise("the Auto key button under the views"),
    Row(KCommand::ManualObjectTransform, "Timeline", "Numerical object transform", "F8")
        .In(Timeline, 14, Sep)
        .Rule(Transforming),
    Row(KCommand::DeleteSelectedKeyframes, "Timeline", "Delete selected keyframes")
        .Otherwise("the timeline's pop-up menu")
        .Rule(KeysSelected),
    Row(KCommand::CopyKeyframeValues, "Timeline", "Copy keyframe values", "Ctrl+C"),
    Row(KCommand::PasteKeyframeValues, "Timeline", "Paste keyframe values", "Ctrl+V")
        .Rule(CanPasteKeyValues),
    Row(KCommand::CopyCurrentAllKeyframes, "Timeline", "Copy key group", "Ctrl+Alt+C"),
    Row(KCommand::PasteCurrentAllKeyframes, "Timeline", "Paste key group", "Ctrl+Alt+V")
        .Rule(CanPasteKeyGroup),
    Row(KCommand::ExtrudeAddPoints, "Extrude", "Add points")
        .Otherwise("the extrude page's point tool buttons"),
    Row(KCommand::ExtrudeSelectPoints, "Extrude", "Select points")
        .Otherwise("the extrude page's point tool buttons"),
    Row(KCommand::ExtrudeRotatePoints, "Extrude", "Rotate points")
        .Otherwise("the extrude page's point tool buttons"),
    Row(KCommand::ExtrudeScalePoints, "Extrude", "Scale points")
        .Otherwise("the extrude page's point tool buttons"),
    Row(KCommand::CreateSurface, "Surface", "Create surface")
        .Hint("Create surface")
        .Otherwise("the surface page's buttons"),
    Row(KCommand::CopySurface, "Surface", "Copy surface")
        .Hint("Copy surface")
        .Otherwise("the surface page's buttons")
        .Rule(HasSurface),
    Row(KCommand::DeleteSurface, "Surface", "Delete surface")
        .Hint("Delete surface")
        .Otherwise("the surface page's buttons")
        .Rule(CanRemoveSurface),
    Row(KCommand::SurfaceFill, "Surface", "Surface fill")
        .Otherwise("kept so that a shortcut can be given to it; it does nothing"),
    Row(KCommand::SurfaceLines, "Surface", "Surface lines")
        .Otherwise("kept so that a shortcut can be given to it; it does nothing"),
    Row(KCommand::SurfacePoints, "Surface", "Surface points")
        .Otherwise("kept so that a shortcut can be given to it; it does nothing"),
    Row(KCommand::KeyboardShortucts, "Tools", "Keyboard shortucts", "Ctrl+Shift+Alt+K")
        .In(Tools, 0),
    Row(KCommand::Options, "Tools", "Options", "Alt+O").In(Tools, 1),
    Row(KCommand::Help, "Help", "Help", "F1").In(Help, 0),
    Row(KCommand::About, "Help", "About").In(Help, 1, Sep),
};
// Catches a missing or extra row; a row that is repeated in place of another keeps the count and
// is caught by the order check below.
static_assert(std::size(kEntries) == CommandCount);

// CommandEntry takes the id as an index, so a row out of place would hand out another command's
// caption, shortcut and rule. The loop asks that row i carries id i.
constexpr bool InIdOrder() {
  for (std::size_t i = 0; i < CommandCount; ++i) {
    if (static_cast<std::size_t>(kEntries[i].id) != i) return false;
  }
  return true;
}
// Evaluated by the compiler, so a misplaced row stops the build and costs nothing at run time.
static_assert(InIdOrder());

}  // namespace

// The id must be a real command, since the index is not checked. The text is a literal and is not
// to be freed.
const char* CommandName(KCommand id) { return kNames[static_cast<int>(id)]; }

// Finds the command by a linear search with an exact, case-sensitive comparison: "actionNew" gives
// KCommand::New, while "New" finds nothing. The id pointer must not be null when a name matches.
bool CommandByName(std::string_view name, KCommand* id) {
  for (std::size_t i = 0; i < CommandCount; ++i) {
    if (name == kNames[i]) {
      *id = static_cast<KCommand>(i);
      return true;
    }
  }
  // An unknown name leaves *id as it was, so the caller must look at the result first.
  return false;
}

// The reference points into the constant table and stays valid for the whole run; the id is not
// checked here either.
const KCommandEntry& CommandEntry(KCommand id) { return kEntries[static_cast<int>(id)]; }

// A view of the table itself, in id order, with no copy made.
std::span<const KCommandEntry> CommandEntries() { return kEntries; }

// Gives a note only when auto key is the one thing missing: a light or camera that some tool could
// move or turn. In other cases the text is empty, never null.
const char* TransformRuleNote(const KCommandState& state) {
  return KeyedKind(state) && !state.autoKey ? "AUTO off: lights and cameras stay put" : "";
}

// Explains why a transform tool or the numerical transform is refused, in words for the user. The
// checks go from the general to the particular: selection first, then what its kind takes, then
// auto key. It does not look at which tool is down, so the text for the numerical transform fits
// only while its rule, Transforming, is false.
std::string RefusalNeed(KCommand id, const KCommandState& state, bool& waitsForAuto) {
  // Cleared first, so that every early return leaves it false.
  waitsForAuto = false;
  const bool tool = id == KCommand::MoveObject || id == KCommand::RotateObject ||
                    id == KCommand::ScaleObject || id == KCommand::MovePivotPoint;
  // Other commands get an empty text, even if their own rules refuse them.
  if (!tool && id != KCommand::ManualObjectTransform) return {};
  // Covers both nothing and several objects selected, so the code below can count on a single one.
  if (!OneSelected(state)) {
    return tool ? "select one object first" : "select one object and choose Move, Rotate or Scale";
  }
  // What the selection's kind takes (a light or a camera with AUTO on).
  const bool keyed = !HasPivot(state);
  // Instances and groups take every tool, so selectedMoves and selectedTurns count only for the
  // other kinds.
  const bool moves = !keyed || state.selectedMoves;
  const bool turns = !keyed || state.selectedTurns;
  // Only kinds without a pivot can wait for auto key.
  const bool waiting = keyed && !state.autoKey;
  if (tool) {
    // Move asks moves and Rotate asks turns; Scale and Move pivot fall to the last case, which
    // accepts instances and groups only.
    const bool takes = id == KCommand::MoveObject     ? moves
                       : id == KCommand::RotateObject ? turns
                                                      : !keyed;
    // A tool that does not fit the kind is reported before auto key is considered, since turning
    // it on would not help.
    if (!takes) {
      // Here turns is false, so this is a light that moves but cannot be rotated.
      if (id == KCommand::RotateObject && state.selected == Selected::Light && moves) {
        return "does not work on point lights";
      }
      // Scaling a camera that moves gets the first text; one that neither moves nor turns gets the
      // second.
      return moves || turns ? "does not work on lights and cameras"
                            : "does not work on this object";
    }
    // Set for a tool only: the tool fits, and auto key is all that it lacks.
    waitsForAuto = waiting;
    // An empty text means that nothing stands in the tool's way.
    return waiting ? "chosen as soon as AUTO is on" : "";
  }
  // Names the tools that would make the numerical transform possible, leaving out those the
  // selection does not take.
  const char* tools = !keyed           ? "Move, Rotate or Scale"
                      : moves && turns ? "Move or Rotate"
                      : moves          ? "Move"
                                       : nullptr;
  // Must come before the line below, because adding a null pointer to a std::string is undefined.
  if (tools == nullptr) return "does not work on this object";
  // For a light that only moves, with auto key off, this gives "turn AUTO on and choose Move";
  // with it on, "choose Move". The need for auto key is in the text, and waitsForAuto stays false.
  return std::string(waiting ? "turn AUTO on and choose " : "choose ") + tools;
}

// Collects the entries of one menu, sorted for display. The pointers lead into the constant table,
// so they stay valid and the caller does not own them. A menu without commands gives an empty
// list.
std::vector<const KCommandEntry*> CommandsInMenu(KMenuId menu) {
  std::vector<const KCommandEntry*> result;
  for (const KCommandEntry& entry : kEntries) {
    if (entry.menu.menu == menu) result.push_back(&entry);
  }
  // Sorting is needed because table order follows the ids: Snap stands among the View rows, yet
  // its order 15 puts it last in the Timeline menu, after Numerical object transform with 14. The
  // stable sort keeps equal orders in id order.
  std::stable_sort(result.begin(), result.end(),
                   [](const auto* a, const auto* b) { return a->menu.order < b->menu.order; });
  return result;
}

// Does the same for a tool strip or the object list's footer, by the button's bar and order.
std::vector<const KCommandEntry*> CommandsOnBar(KToolBarId bar) {
  std::vector<const KCommandEntry*> result;
  for (const KCommandEntry& entry : kEntries) {
    if (entry.button.bar == bar) result.push_back(&entry);
  }
  // On the transform strip, Snap (0) and Move pivot (1) come after the other tools in the table
  // but are put before Select (2), Move (3), Rotate (4) and Scale (5).
  std::stable_sort(result.begin(), result.end(),
                   [](const auto* a, const auto* b) { return a->button.order < b->button.order; });
  return result;
}
