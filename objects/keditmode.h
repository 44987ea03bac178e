#pragma once

// What the mouse does in a view, as the tool buttons choose it. The numbers
// are the ones the objects' operations take for the mode: the track a key
// goes to (CreateKeys) and the manipulator's mode.
enum class KEditMode : int { None = 0, Select = 1, Move = 2, Scale = 3, Rotate = 4, MovePivot = 5 };

// The number of the mode, as the objects' operations take it.
constexpr int OperationOf(KEditMode mode) { return static_cast<int>(mode); }
