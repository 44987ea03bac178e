#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The main window's commands, one id each, in the order of the window's
// command list. Each id's name (CommandName) is the key the settings file
// stores its shortcut under, and stays as it is, spelling included.
enum class KCommand : int {
  New,
  Open,
  Save,
  SaveAs,
  Publish,
  PublishScript,
  Close,
  Undo,
  Redo,
  TextureManager,
  CreateExtrudeRadial,
  CreateExtrudeLinear,
  CreateText,
  CreateTorus,
  CreateBox,
  CreateCylinder,
  CreatePlane,
  CreateSphere,
  CreateExtrudedSphere,
  CreateGear,
  CreateTexturedPlane,
  CreateArrow,
  ImportGeometry,
  DeleteObject,
  CloneObject,
  GroupGeometry,
  UngroupGeometry,
  ModifyGeometryGroup,
  ObjectListChange,
  CreatePointLight,
  CreateDirectionalLight,
  CreateFreeCamera,
  CreateTargetCamera,
  CreatePhotoTargetCamera,
  CreatePresentationCamera,
  SelectObject,
  MoveObject,
  RotateObject,
  ScaleObject,
  MovePivotPoint,
  CenterPivotPoint,
  CenterPivotPointToObject,
  WireframeRenderMode,
  MoveView,
  RotateView,
  ScaleView,
  CameraView,
  PerspectiveView,
  FrontView,
  BackView,
  LeftView,
  RightView,
  TopView,
  BottomView,
  ShowGrid,
  FourViews,
  ExpertMode,
  TimelineMode,
  ShowObjectList,
  SetFocusToView,
  ExpandAllTabs,
  ShowGeometry,
  ShowCamera,
  ShowLight,
  ShowTimeline,
  ShowScene,
  ShowSelectedObject,
  ShowMaterial,
  SwitchMaterialAndGeometry,
  Snap,
  TestMovie,
  GoToFirstFrame,
  PreviousFrame,
  PreviousKeyframe,
  SlowBackward,
  Backward,
  Stop,
  Forward,
  SlowForward,
  NextKeyframe,
  NextFrame,
  GoToLastFrame,
  GoToFrame,
  SetKey,
  SetKeyGroup,
  AutoKey,
  ManualObjectTransform,
  DeleteSelectedKeyframes,
  CopyKeyframeValues,
  PasteKeyframeValues,
  CopyCurrentAllKeyframes,
  PasteCurrentAllKeyframes,
  ExtrudeAddPoints,
  ExtrudeSelectPoints,
  ExtrudeRotatePoints,
  ExtrudeScalePoints,
  CreateSurface,
  CopySurface,
  DeleteSurface,
  SurfaceFill,
  SurfaceLines,
  SurfacePoints,
  KeyboardShortucts,
  Options,
  Help,
  About,
};

// The number of commands.
inline constexpr std::size_t CommandCount = 106;

// The command's name ("actionNew" for New).
const char* CommandName(KCommand id);
// The command of that name (exact), or false when no command has it.
bool CommandByName(std::string_view name, KCommand* id);

// The menus of the window's menu bar a command can stand in ("Create" holds
// the three submenus first, then its own items).
enum class KMenuId : std::uint8_t {
  None,
  File,
  Edit,
  CreateGeometry,
  CreateLight,
  CreateCamera,
  Create,
  View,
  Preview,
  Timeline,
  Tools,
  Help,
};

// A command's item in the menu bar: its menu, its place there (items are
// listed by it) and whether a separator stands before it.
struct KMenuPlace {
  KMenuId menu = KMenuId::None;
  int order = 0;
  bool separatorBefore = false;
};

// The button rows that carry commands.
enum class KToolBarId : std::uint8_t {
  None,
  // The transform tools at the right of the bottom panel's strip.
  Transform,
  // The views' tools, after the transform tools on the same strip.
  Views,
  // The object list's footer, placed from the right.
  ObjectListFooter,
};

// A command's button: its row, its place there, the button's name, its first
// picture and how many it has (4: normal, hover, down, down hover; 3: the
// hover is the normal one), whether it stays down when clicked and starts
// down, and the separator picture before it (0: none).
struct KToolButtonPlace {
  KToolBarId bar = KToolBarId::None;
  int order = 0;
  const char* name = "";
  int firstImage = 0;
  int images = 4;
  bool autoDown = false;
  bool down = false;
  int separatorBefore = 0;
};

struct KCommandState;

// One command: everything the window, its menus, its buttons, the shortcut
// dialog and the settings file know of it.
struct KCommandEntry {
  KCommand id;
  const char* category;
  const char* caption;
  // The shortcut a fresh start gives it, as text ("" for none).
  const char* shortcut;
  // What "Reset all shortcuts" gives it where that differs from the
  // shortcut of a fresh start; null where it is the same.
  const char* resetShortcut;
  const char* hint;
  // 1 for a command the shortcut dialog does not list.
  int tag;
  bool autoCheck;
  // The enabled state before the window applies any rule.
  bool startsEnabled;
  KMenuPlace menu;
  KToolButtonPlace button;
  // Why a command has neither a menu item nor a shortcut (null when it has
  // one of them).
  const char* reachedOtherwise;
  // The rule of its enabled state; null for a command that is always enabled.
  bool (*enabled)(const KCommandState& state);

  // The shortcut "Reset all shortcuts" gives it, "" for none.
  const char* ResetShortcut() const { return resetShortcut != nullptr ? resetShortcut : shortcut; }
};

// The command's entry; the entries are in the order of the ids.
const KCommandEntry& CommandEntry(KCommand id);
// Every command's entry, in the order of the ids.
std::span<const KCommandEntry> CommandEntries();
// Why the transform tools (Move, Rotate, the numerical transform, Set key)
// are off for the selection by rule, for the active view's status line;
// "" where no such rule holds. A light or a camera is moved and turned
// only to set keys: while auto key is off, nothing moves it.
const char* TransformRuleNote(const KCommandState& state);
// What a transform tool (Move, Rotate, Scale, Move pivot point) or the
// numerical transform that is off needs before it works on the selection,
// for the status line ("choose Move, Rotate or Scale"); "" for another
// command or one that works. waitsForAuto: the tool is one that AUTO, once
// on, makes available for the selected light or camera.
std::string RefusalNeed(KCommand id, const KCommandState& state, bool& waitsForAuto);

// The commands of a menu, or of a button row, in their order there.
std::vector<const KCommandEntry*> CommandsInMenu(KMenuId menu);
std::vector<const KCommandEntry*> CommandsOnBar(KToolBarId bar);

// The item the File menu shows for "Publish action script API file": a
// caption and a shortcut of its own, which run the command; the settings
// file does not store it.
struct KOwnMenuItem {
  KCommand command;
  const char* name;
  const char* caption;
  const char* shortcut;
};
inline constexpr KOwnMenuItem PublishSwcItem = {KCommand::PublishScript, "miPublishSWC",
                                                "Publish SWC", "Shift+F12"};
