#pragma once

#include <array>

#include "objects/kbeziercontrolpoint.h"

class KScene;

// One of the timeline's two key clipboards: a slot per track kind
// (rotation, position, target, scale), each a whole key with a valid flag.
// The key-values clipboard holds the key of one track, the key-group
// clipboard the keys of every track of one object at one frame; which
// tracks a copy or paste takes is the filter's choice.
//
// A paste is one undo step: the object's pending pose edit is committed into
// the same step first, and a photo-target or presentation camera takes the
// keys at frame 1, the only frame its tracks use.
class KKeyClipboard {
 public:
  // Which tracks of an object a copy or a paste takes.
  struct Filter {
    enum class Kind { EditMode, Row, All };
    Kind kind = Kind::All;
    int value = 0;  // the edit mode or the track row id
    static Filter ByEditMode(int mode) { return {Kind::EditMode, mode}; }
    static Filter ByRow(int rowId) { return {Kind::Row, rowId}; }
    static Filter AllTracks() { return {Kind::All, 0}; }
  };

  void Clear() { valid_.fill(false); }
  // Whether any slot holds a key.
  bool CanPaste() const;
  bool Valid(int slot) const { return slot >= 0 && slot < 4 && valid_[slot]; }
  const KBezierControlPoint& Point(int slot) const { return points_[slot]; }

  // Empties the clipboard, then takes a copy of the key at the frame of
  // every track of the object the filter takes. True when anything was
  // copied; an unknown object copies nothing.
  bool Copy(const KScene* scene, int objectId, int frame, Filter filter);
  // Sets the held keys at the frame on the tracks of their kind the filter
  // takes, replacing keys there, as one undo step on the scene's history.
  // True when a key was set.
  bool Paste(KScene* scene, int objectId, int frame, Filter filter) const;

 private:
  std::array<KBezierControlPoint, 4> points_{};
  std::array<bool, 4> valid_{};
};
