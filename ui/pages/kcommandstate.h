#pragma once

#include <cstdint>

class KActionList;
class KHistory;
class KScene;

// What the commands' enabled rules (the command table's) read of the
// window. The window fills it whenever its state changes and applies every
// rule at once (Apply).
struct KCommandState {
  // The state the scene and the history give (null: none); the tools, the
  // active view, the clipboards and the key pop-up stay as by default.
  static KCommandState Of(const KScene* scene, const KHistory* history);
  // Every command of the list that has a rule enabled by it. The list is
  // the window's commands in the order of their ids; another is left alone.
  void Apply(KActionList& commands) const;

  // What the scene has selected.
  enum class Selected : std::uint8_t { Nothing, Instance, Light, Camera, Group, Several };

  bool scene = false;
  Selected selected = Selected::Nothing;
  // A selected light or camera is moved, or turned, by the tools only while
  // auto key is on (a point light is only moved; some kinds neither).
  bool selectedMoves = false;
  bool selectedTurns = false;
  // The selected objects can form a group (none of them is in one).
  bool canGroup = false;
  bool autoKey = false;
  // Which transform tool's button is down.
  bool moveDown = false;
  bool rotateDown = false;
  bool scaleDown = false;
  bool pivotDown = false;
  bool canUndo = false;
  bool canRedo = false;
  bool hasCameras = false;
  // The active view shows a camera's sight, which the view tools do not move.
  bool cameraSight = false;
  // The scene's current surface, and whether it may go (no mesh uses it).
  bool currentSurface = false;
  bool canRemoveSurface = false;
  // The timeline's key clipboards hold something to paste.
  bool canPasteKeyValues = false;
  bool canPasteKeyGroup = false;
  // The timeline had keys selected when its pop-up last opened.
  bool keysSelected = true;
};
