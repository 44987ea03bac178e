#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "core/kmouseinfo.h"
#include "core/kobject.h"
#include "core/kpoint.h"
#include "objects/kbeziercontrolpoint.h"

class KHistory;
class KHistoryAction;
class KProjectionInfo;
class KRecordReader;
class KSplineContainer;

// A keyframe track: animates one three-component property of one object (a
// position, a target, three rotation angles or three scale factors). Keys
// are kept by value, sorted by frame, one a frame. The track tells its owner
// of every change (1 redraw, 2 modified, 16 re-evaluate at the scene's
// frame); the owner passes the flags on to the scene.
//
// Edits record KHistoryItemBezierControlPoint items: into the action a
// caller gives, else into an action of the track's own that goes to the
// history when the edit is done; without a history and an action nothing is
// recorded, but the edit is still made and notified.
//
// The key lookups and Evaluate find keys by binary search while the keys are
// in strictly increasing frame order, which every edit keeps; a track read
// from a document with keys out of order is walked from the first key, as
// the lookups have always done, so the results never depend on the search.
class KBezierSpline : public KObject {
 public:
  // The largest body a track record may have.
  static constexpr std::int64_t MaxBodyBytes = 16777215;

  KBezierSpline(KSplineContainer* owner, KHistory* history, int defaultInterpolation);
  ~KBezierSpline() override;

  KBezierSpline(const KBezierSpline&) = delete;
  // Copies the source's default interpolation and keys (whole, Selected
  // included); no undo item, no notification, no tangent recomputation.
  KBezierSpline& operator=(const KBezierSpline& source);
  void CopyFrom(const KBezierSpline* source);

  // Passes the flags on to the owner.
  void Notify(KObject* sender, int flags) override;

  // The value at a frame: (0, 0, 0) without keys; the first key's value
  // before it and the last key's at and after it; in between the segment
  // that starts at the last key at or before the frame.
  KPoint Evaluate(float frame) const;

  // Keys by frame.
  void SetKey(int frame, const KPoint& value, KHistoryAction* action);
  void SetControlPoint(const KBezierControlPoint& key, KHistoryAction* action);
  // Appends the frames of all keys in order; whether there was any.
  bool GetKeyFrames(std::vector<int>& frames) const;
  KPoint GetValueAtFrame(int frame) const;
  bool HasKeyAtFrame(int frame) const;
  bool IsKeySelectedAtFrame(int frame) const;
  KBezierControlPoint GetControlPointAtFrame(int frame) const;

  // Keys by index; an index out of range gives the fallback (0; (0, 0, 0);
  // interpolation 1; easing 0; parameters 0; false) or fails (false).
  int GetKeyCount() const { return static_cast<int>(keys_.size()); }
  const std::vector<KBezierControlPoint>& GetKeys() const { return keys_; }
  int GetKeyFrame(int index) const;
  KPoint GetKeyValue(int index) const;
  int GetKeyInterpolation(int index) const;
  int GetKeyEasing(int index) const;
  float GetKeyEasingParam1(int index) const;
  float GetKeyEasingParam2(int index) const;
  float GetKeyEasingParam3(int index) const;
  bool IsKeySelected(int index) const;
  bool SetKeySelected(int index, bool selected, KHistoryAction* action);

  // The key setters of the timeline and the key page (index, value, commit):
  // calls with commit false build one open key change, the committing call
  // records it as one undo step when the key differs from where it began.
  // The value and tangent setters close the change before they store, the
  // others after.
  bool SetKeyValue(int index, const KPoint& value, bool commit);
  bool SetKeyTangents(int index, const KVector& inTangent, const KVector& outTangent, bool commit);
  bool SetKeyInterpolation(int index, int interpolation, bool commit);
  bool SetKeyEasing(int index, int easingType, bool commit);
  bool SetKeyEasingParam1(int index, float value, bool commit);
  bool SetKeyEasingParam2(int index, float value, bool commit);
  bool SetKeyEasingParam3(int index, float value, bool commit);

  bool DeleteSelectedKeys(KHistoryAction* action);
  bool DeleteAllKeys(KHistoryAction* action);
  // Moves the selected keys by offset frames, never past a neighbour, below
  // frame 1 or beyond lastFrame; calls with commit false accumulate one open
  // move that the committing call records as one step.
  bool MoveSelectedKeys(int offset, int lastFrame, KHistoryAction* action, bool commit);

  void UpdateTangents();
  void UpdateTangentsAround(int index);
  // The automatic tangents of key from its neighbours (null at the ends);
  // linear keys and keys with manual tangents keep theirs.
  static void ComputeKeyTangents(const KBezierControlPoint* previous, KBezierControlPoint& key,
                                 const KBezierControlPoint* next);

  void BeginKeyChange(int index);
  void EndKeyChange();
  void BeginMoveKeys();

  // The record: DefaultInterpolation, then the 61-byte keys; no count.
  bool Save(std::ostream& out, int& counter) const;
  // Reads a track of a current document from a body of bodySize bytes.
  bool LoadData(std::istream& in, std::int64_t bodySize);
  // Reads a track of an older document from a body of bodySize bytes, with
  // keys of keyVersion (0: 53 bytes, 1: 61 bytes).
  bool Load(std::istream& in, std::int64_t bodySize, int keyVersion);

  // Evaluate and the frame lookup by walking the keys from the first, the
  // way they work on a track out of order; public for the tests that
  // compare them with the search.
  KPoint EvaluateByWalk(float frame) const;
  bool IsOrdered() const { return ordered_; }

  KSplineContainer* Owner;
  KHistory* History;
  std::int32_t DefaultInterpolation;

  // The motion path in the viewport and the dragging of its keys and
  // tangent handles (ktrackdrawing.cpp). Draw shows the path of the frames
  // around the current one, a dot a frame, the keys in red with their frame
  // numbers, and in move mode in the six axis views the tangent handles.
  void Draw(int currentFrame, const KProjectionInfo& projection, bool moveMode) const;
  // Grabs the key or handle under the mouse (axis views only).
  bool MouseDown(int currentFrame, const KMouseInfo& mouse, const KProjectionInfo& projection);
  // While nothing is held, whether a key or handle is under the mouse;
  // while dragging, moves the held one (commit false) and gives false.
  bool MouseMove(int currentFrame, const KMouseInfo& mouse, const KProjectionInfo& projection);
  // Ends the drag, committing the held key as one undo step; a release
  // without a grab only asks for a redraw. Always true.
  bool MouseUp(int currentFrame, const KMouseInfo& mouse, const KProjectionInfo& projection);

  // The drag state. DragHandle: 0 the value, 1 the in-tangent, 2 the
  // out-tangent. DragTangentRatio gives the opposite tangent from the
  // dragged one (-1 unless both were longer than 1e-15 at the grab).
  bool Dragging = false;
  int DragKeyIndex = -1;
  int DragHandle = 0;
  float DragTangentRatio = -1.0f;
  KMouseInfo LastMouse;
  KMouseInfo DownMouse;

 private:
  friend class KHistoryItemBezierControlPoint;
  class Recorder;

  static KPoint EvaluateSegment(float frame, const KBezierControlPoint& k0,
                                const KBezierControlPoint& k1);
  // The index of the key at frame, or -1.
  int FindKey(int frame) const;
  // Where a key of frame goes among keys that have none at it.
  int InsertionIndex(int frame) const;
  void RefreshOrder();
  bool ValidIndex(int index) const { return index >= 0 && index < GetKeyCount(); }
  // Opens the key change, runs store on the key, and notifies 1|16.
  template <class Store>
  bool EditKey(int index, bool commit, bool endFirst, bool tangents, Store&& store);
  bool DeleteKeys(KHistoryAction* action, bool selectedOnly);
  bool ReadKeys(KRecordReader& reader, std::int64_t bodySize, int keyVersion,
                const char* corruption);

  std::vector<KBezierControlPoint> keys_;
  bool ordered_ = true;

 public:
  KBezierControlPoint KeySnapshot;
  std::int32_t KeySnapshotIndex = -1;
  bool KeyChangePending = false;
  std::unique_ptr<KHistoryAction> KeyChangeAction;
  std::unique_ptr<KHistoryAction> MoveAction;
};
