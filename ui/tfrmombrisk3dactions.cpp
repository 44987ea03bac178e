// The main window's actions and its menu bar.
#include <QAction>
#include <QMenuBar>

#include "platform/kaction.h"
#include "platform/kactionlist.h"
#include "platform/kactionmenuitem.h"
#include "platform/kmenutitle.h"
#include "platform/kshortcutdispatcher.h"
#include "platform/kshortcuttext.h"
#include "ui/controls/kmenustyler.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/tfrmombrisk3d.h"

namespace {

struct ActionRow {
  const char* name;
  const char* category;
  const char* caption;
  const char* shortCut;  // the shortcut's text, empty for none
  bool enabled;
  const char* hint;
  int tag;
};

// Every command of the window in the order of its list. The names are the
// keys the settings file stores the shortcuts under and stay as they are,
// spelling included.
const ActionRow kActions[] = {
    {"actionNew", "File", "New", "Ctrl+N", true, "", 0},
    {"actionOpen", "File", "Open", "Ctrl+O", true, "", 0},
    {"actionSave", "File", "Save", "Ctrl+S", false, "", 0},
    {"actionSaveAs", "File", "Save as", "Ctrl+Shift+S", true, "", 0},
    {"actionPublish", "File", "Publish", "F12", true, "", 0},
    {"actionPublishScript", "File", "Publish action script API file", "", true, "", 0},
    {"actionClose", "File", "Exit", "Ctrl+Q", true, "", 0},
    {"actionUndo", "Edit", "Undo", "Ctrl+Z", false, "", 0},
    {"actionRedo", "Edit", "Redo", "Ctrl+Shift+Z", false, "", 0},
    {"actionTextureManager", "Edit", "Texture manager", "Shift+T", true, "", 0},
    {"actionCreateExtrudeRadial", "Geometry", "Radial extrude", "", true, "", 0},
    {"actionCreateExtrudeLinear", "Geometry", "Linear extrude", "", true, "", 0},
    {"actionCreateText", "Geometry", "Text", "", true, "Create Text", 0},
    {"actionCreateTorus", "Geometry", "Torus", "", true, "", 0},
    {"actionCreateBox", "Geometry", "Box", "", true, "", 0},
    {"actionCreateCylinder", "Geometry", "Cylinder", "", true, "", 0},
    {"actionCreatePlane", "Geometry", "Plane", "", true, "", 0},
    {"actionCreateSphere", "Geometry", "Sphere", "", true, "", 0},
    {"actionCreateExtrudedSphere", "Geometry", "Extruded sphere", "", true, "Extruded sphere", 0},
    {"actionCreateGear", "Geometry", "Gear-wheel", "", true, "", 0},
    {"actionCreateTexturedPlane", "Geometry", "Textured plane", "", true, "", 0},
    {"actionCreateArrow", "Geometry", "Arrow", "", true, "", 0},
    {"actionImportGeometry", "Geometry", "Import geometry", "", true, "", 0},
    {"actionDeleteObject", "Geometry", "Delete object", "", true, "", 0},
    {"actionCloneObject", "Geometry", "Clone object", "Ctrl+D", true, "", 0},
    {"actionGroupGeometry", "Geometry", "Group geometry", "Ctrl+G", true, "", 0},
    {"actionUngroupGeometry", "Geometry", "Ungroup geometry", "Ctrl+Shift+G", true, "", 0},
    {"actionModifyGeometryGroup", "Geometry", "Modify group", "", true, "", 0},
    {"actionObjectListChange", "Geometry", "Objects list change", "", true, "", 1},
    {"actionCreatePointLight", "Light", "Point light", "", true, "", 0},
    {"actionCreateDirectionalLight", "Light", "Directional light", "", true, "", 0},
    {"actionCreateFreeCamera", "Camera", "Free camera", "", true, "", 0},
    {"actionCreateTargetCamera", "Camera", "Target camera", "", true, "", 0},
    {"actionCreatePhotoTargetCamera", "Camera", "Photo target", "", true, "", 0},
    {"actionCreatePresentationCamera", "Camera", "Presentation", "", true, "", 0},
    {"actionSelectObject", "View", "Select object", "6", true, "", 0},
    {"actionMoveObject", "View", "Move object", "3", true, "", 0},
    {"actionRotateObject", "View", "Rotate object", "4", true, "", 0},
    {"actionScaleObject", "View", "Scale object", "5", true, "", 0},
    {"actionMovePivotPoint", "View", "Move pivot point", "7", true, "", 0},
    {"actionCenterPivotPoint", "PivotPoint", "Center pivot point", "", false, "", 0},
    {"actionCenterPivotPointToObject", "PivotPoint", "Select object as pivot point center",
     "Shift+6", false, "", 0},
    {"actionWireframeRenderMode", "View", "Wireframe render mode", "", true, "", 0},
    {"actionMoveView", "View", "Move view", "", true, "", 0},
    {"actionRotateView", "View", "Rotate view", "R", true, "", 0},
    {"actionScaleView", "View", "Scale view", "", true, "", 0},
    {"actionCameraView", "View", "Camera view", "Alt+C", true, "", 0},
    {"actionPerspectiveView", "View", "Perspective view", "Alt+P", true, "", 0},
    {"actionFrontView", "View", "Front", "Alt+F", true, "", 0},
    {"actionBackView", "View", "Back", "Alt+K", true, "", 0},
    {"actionLeftView", "View", "Left", "Alt+L", true, "", 0},
    {"actionRightView", "View", "Right", "Alt+R", true, "", 0},
    {"actionTopView", "View", "Top", "Alt+T", true, "", 0},
    {"actionBottomView", "View", "Bottom", "Alt+B", true, "", 0},
    {"actionShowGrid", "View", "Show grid", "G", true, "", 0},
    {"actionFourViews", "View", "Four views", "W", true, "", 0},
    {"actionExpertMode", "View", "Expert mode", "E", true, "", 0},
    {"actionTimelineMode", "View", "Timeline mode", "T", true, "", 0},
    {"actionShowObjectList", "View", "Show object list", "Ctrl+L", true, "", 0},
    {"actionSetFocusToView", "View", "Set Focus to view", "Esc", true, "", 0},
    {"actionExpandAllTabs", "View", "Expand/Close all tabs ", "Ctrl+Shift+Alt+A", true, "", 0},
    {"actionShowGeometry", "View", "Show geometry page", "Alt+1", true, "", 0},
    {"actionShowCamera", "View", "Show camera page", "Alt+2", true, "", 0},
    {"actionShowLight", "View", "Show light page", "Alt+3", true, "", 0},
    {"actionShowTimeline", "View", "Show timeline page", "Alt+4", true, "", 0},
    {"actionShowScene", "View", "Show scene page", "Alt+5", true, "", 0},
    {"actionShowSelectedObject", "View", "Show selected object page", "Alt+6", true, "", 0},
    {"actionShowMaterial", "View", "Show surface page", "Alt+7", true, "", 0},
    {"actionSwitchMaterialAndGeometry", "View", "Switch surface and geometry pages", "Ctrl+`", true,
     "", 0},
    {"actionSnap", "View", "Snap", "S", true, "", 0},
    {"actionTestMovie", "Preview", "Test movie", "F5", true, "", 0},
    {"actionGoToFirstFrame", "Timeline", "Go to first frame", "Shift+[", true, "", 0},
    {"actionPreviousFrame", "Timeline", "Previous frame", ",", true, "", 0},
    {"actionPreviousKeyframe", "Timeline", "Previous keyframe", "[", true, "", 0},
    {"actionSlowBackward", "Timeline", "Slow backward", "", true, "", 0},
    {"actionBackward", "Timeline", "Backward", "I", true, "", 0},
    {"actionStop", "Timeline", "Stop", "O", true, "Stop", 0},
    {"actionForward", "Timeline", "Forward", "P", true, "", 0},
    {"actionSlowForward", "Timeline", "Slow forward", "", true, "", 0},
    {"actionNextKeyframe", "Timeline", "Next keyframe", "]", true, "", 0},
    {"actionNextFrame", "Timeline", "Next frame", ".", true, "", 0},
    {"actionGoToLastFrame", "Timeline", "Go to last frame", "Shift+]", true, "", 0},
    {"actionGoToFrame", "Timeline", "Go to frame", "Alt+G", true, "", 0},
    {"actionSetKey", "Timeline", "Set key", "K", true, "", 0},
    {"actionSetKeyGroup", "Timeline", "Set key group", "Shift+K", true, "", 0},
    {"actionAutoKey", "Timeline", "Auto key set", "", true, "", 0},
    {"actionManualObjectTransform", "Timeline", "Numerical object transform", "F8", true, "", 0},
    {"actionDeleteSelectedKeyframes", "Timeline", "Delete selected keyframes", "", true, "", 0},
    {"actionCopyKeyframeValues", "Timeline", "Copy keyframe values", "Ctrl+C", true, "", 0},
    {"actionPasteKeyframeValues", "Timeline", "Paste keyframe values", "Ctrl+V", true, "", 0},
    {"actionCopyCurrentAllKeyframes", "Timeline", "Copy key group", "Ctrl+Alt+C", true, "", 0},
    {"actionPasteCurrentAllKeyframes", "Timeline", "Paste key group", "Ctrl+Alt+V", true, "", 0},
    {"actionExtrudeAddPoints", "Extrude", "Add points", "", true, "", 0},
    {"actionExtrudeSelectPoints", "Extrude", "Select points", "", true, "", 0},
    {"actionExtrudeRotatePoints", "Extrude", "Rotate points", "", true, "", 0},
    {"actionExtrudeScalePoints", "Extrude", "Scale points", "", true, "", 0},
    {"actionCreateSurface", "Surface", "Create surface", "", true, "Create surface", 0},
    {"actionCopySurface", "Surface", "Copy surface", "", true, "Copy surface", 0},
    {"actionDeleteSurface", "Surface", "Delete surface", "", true, "Delete surface", 0},
    {"actionSurfaceFill", "Surface", "Surface fill", "", true, "", 0},
    {"actionSurfaceLines", "Surface", "Surface lines", "", true, "", 0},
    {"actionSurfacePoints", "Surface", "Surface points", "", true, "", 0},
    {"actionKeyboardShortucts", "Tools", "Keyboard shortucts", "Ctrl+Shift+Alt+K", true, "", 0},
    {"actionOptions", "Tools", "Options", "Alt+O", true, "", 0},
    {"actionHelp", "Help", "Help", "F1", true, "", 0},
    {"actionAbout", "Help", "About", "", true, "", 0},
};

// A menu entry: an action's name, "-" for a separator.
void AddItems(TfrmOmbrisk3D* window, QMenu* menu, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (std::string(name) == "-") {
      menu->addSeparator();
    } else {
      KActionMenuItem::AddTo(menu, window->Host().Action(name));
    }
  }
}

}  // namespace

void TfrmOmbrisk3D::AddDesignedActions(KActionList* list) {
  for (const ActionRow& row : kActions) {
    KAction* action = list->Add(row.name, row.caption, row.category,
                                row.shortCut[0] != '\0' ? TextToShortCut(row.shortCut) : 0);
    action->SetEnabled(row.enabled);
    action->SetHint(row.hint);
    action->SetTag(row.tag);
  }
  list->Find("actionSnap")->SetAutoCheck(true);
  list->Find("actionWireframeRenderMode")->SetAutoCheck(true);
}

bool TfrmOmbrisk3D::CreateActions() {
  auto* actions = new KActionList(this);
  AddDesignedActions(actions);
  host_->SetActions(actions);
  // The item "Publish SWC" carries a shortcut of its own: it lives in a list
  // the settings file does not store, and runs the action it stands for.
  alMenuItems_ = new KActionList(this);
  KAction* publishSwc =
      alMenuItems_->Add("miPublishSWC", "Publish SWC", "File", TextToShortCut("Shift+F12"));
  publishSwc->OnExecute = [this](KAction&) { host_->Action("actionPublishScript")->Execute(); };
  dispatcher_ = new KShortcutDispatcher(this);
  dispatcher_->AddActionList(actions);
  dispatcher_->AddActionList(alMenuItems_);
  return true;
}

bool TfrmOmbrisk3D::CreateMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = AddMenuTitle(bar, "&File");
  AddItems(this, file, {"actionNew", "actionOpen"});
  host_->Documents().CreateReopenItems(file->addMenu("Reopen"));
  AddItems(this, file, {"-", "actionSave", "actionSaveAs", "-", "actionPublish"});
  KActionMenuItem::AddTo(file, alMenuItems_->Find("miPublishSWC"));
  AddItems(this, file, {"-", "actionClose"});

  AddItems(this, AddMenuTitle(bar, "&Edit"),
           {"actionUndo", "actionRedo", "-", "actionTextureManager"});

  QMenu* create = AddMenuTitle(bar, "&Create");
  AddItems(this, create->addMenu("Geometry"),
           {"actionCreateExtrudeRadial", "actionCreateExtrudeLinear", "actionCreateText",
            "actionCreateTorus", "actionCreateBox", "actionCreateCylinder", "actionCreatePlane",
            "actionCreateSphere", "actionCreateExtrudedSphere", "actionCreateGear",
            "actionCreateTexturedPlane", "actionCreateArrow", "actionImportGeometry"});
  AddItems(this, create->addMenu("Light"),
           {"actionCreatePointLight", "actionCreateDirectionalLight"});
  AddItems(this, create->addMenu("Camera"),
           {"actionCreateFreeCamera", "actionCreateTargetCamera", "actionCreatePhotoTargetCamera",
            "actionCreatePresentationCamera"});
  AddItems(this, create,
           {"-", "actionDeleteObject", "actionCloneObject", "-", "actionGroupGeometry",
            "actionUngroupGeometry", "actionModifyGeometryGroup"});

  AddItems(this, AddMenuTitle(bar, "&View"),
           {"actionSelectObject",
            "actionMoveObject",
            "actionRotateObject",
            "actionScaleObject",
            "actionMovePivotPoint",
            "actionCenterPivotPoint",
            "actionCenterPivotPointToObject",
            "-",
            "actionWireframeRenderMode",
            "-",
            "actionMoveView",
            "actionRotateView",
            "actionScaleView",
            "actionShowGrid",
            "-",
            "actionFourViews",
            "actionExpertMode",
            "actionTimelineMode",
            "actionShowObjectList",
            "actionSetFocusToView",
            "-",
            "actionExpandAllTabs",
            "actionShowGeometry",
            "actionShowCamera",
            "actionShowLight",
            "actionShowTimeline",
            "actionShowScene",
            "actionShowSelectedObject",
            "actionShowMaterial",
            "actionSwitchMaterialAndGeometry"});
  AddItems(this, AddMenuTitle(bar, "&Preview"), {"actionTestMovie"});
  AddItems(
      this, AddMenuTitle(bar, "&Timeline"),
      {"actionGoToFirstFrame", "actionPreviousFrame", "actionPreviousKeyframe",
       "actionSlowBackward", "actionBackward", "actionStop", "actionForward", "actionSlowForward",
       "actionNextKeyframe", "actionNextFrame", "actionGoToLastFrame", "actionGoToFrame", "-",
       "actionSetKey", "actionSetKeyGroup", "-", "actionManualObjectTransform", "actionSnap"});
  AddItems(this, AddMenuTitle(bar, "&Tools"), {"actionKeyboardShortucts", "actionOptions"});
  AddItems(this, AddMenuTitle(bar, "&Help"), {"actionHelp", "-", "actionAbout"});

  host_->StyleMenu(bar);
  // The timeline's pop-up menus.
  host_->Playback().CreateMenus();
  return true;
}
