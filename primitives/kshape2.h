#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include "core/kobject.h"
#include "core/kpoint2.h"
#include "primitives/kshape2flags.h"
#include "primitives/kshape2point.h"

class KHistory;
class KRecordReader;
class KHistoryAction;
class KHistoryItem;
class KShape2Editor;
class KShape2Layer;
class KGeometryResourceExtrudeCreator;

// What a drag of the profile moves (DragKind).
enum : int {
  Shape2DragNone = 0,
  Shape2DragPoints = 1,  // the selected points
  Shape2DragHeight = 2,  // the height handle of the creator
  // 3 to 6: the corners c0 to c3 of the selection box (scale), or the
  // rotation quadrant nearest that corner (rotate); 7 to 10: the midpoints
  // of the sides c0-c1, c1-c2, c2-c3, c3-c0.
  Shape2DragCorner0 = 3,
  Shape2DragSide0 = 7,
};

// The modes of SelectPoint and SelectPoints.
enum : int { Shape2SelectReplace = 0, Shape2SelectAdd = 1, Shape2SelectRemove = 2 };

// What SelectPoint and HitTest look for (flag bits).
enum : int {
  Shape2HitPoints = 1,
  Shape2HitHeight = 2,
  Shape2HitBoxHandles = 4,
  Shape2HitRotation = 8,
};

// The drag bits of DragTo.
enum : int { Shape2DragRotate = 1, Shape2DragScale = 2, Shape2DragConstrain = 0x10000 };

// The editable 2D outline that an extrude creator sweeps into a mesh: layers
// of points in thousandths of a scene unit, x to the right and y downward as
// the editor draws them.
//
// Every edit records its undo step in the history (none without one) and is
// passed on to the owning creator, which rebuilds its mesh, and to the
// attached editor, which repaints. An edit that runs out of memory on the
// way (its rebuild, its undo record) is refused: the profile is put back as
// it was, no step is recorded, and the mesh stays the one that belongs to it
// (the creator's rebuild keeps it); a drag that ran out anywhere is taken
// back whole when it ends. Change flags sent: 1|4 after a change of
// geometry or flags, 1|2 after a change of selection, 1|4|2 after adding or
// deleting points.
//
// The selection box spans the selected points when two or more are
// selected: corners c0 (min x, min y), c1 (min x, max y), c2 (max x, max y),
// c3 (max x, min y). Its handles scale the selection; outside it the mouse
// rotates the selection about the box centre.
class KShape2 : public KObject {
 public:
  KShape2(KHistory* history, KGeometryResourceExtrudeCreator* creator);
  // Deletes the layers and the pending action; the attached editor hears
  // of it first.
  ~KShape2() override;

  KShape2(const KShape2&) = delete;
  KShape2& operator=(const KShape2&) = delete;

  // Recomputes the selection box, then passes the flags to the creator
  // (unless it is the sender) and to the attached editor.
  void Notify(KObject* sender, int flags) override;

  // Appends an empty layer and makes it the current one.
  bool AddLayer();
  // Attaches a point at p to the active end of the current layer; nothing
  // on a closed profile.
  void AddPoint(const KPoint2& p);

  // What lies under p within the square radius r, changing nothing: true
  // with the drag kind it would start; selected tells whether a point hit is
  // selected.
  bool HitTest(const KPoint2& p, int r, int flagBits, bool& selected, int& kind);
  // A mouse press: grabs a box handle, a rotation quadrant, a point or the
  // height handle, changing the selection as mode says. True when a drag
  // begins. A click on the closing point of an open contour of three or more
  // points asks "Close shape?".
  bool SelectPoint(const KPoint2& p, int r, int flagBits, int mode);
  // One step of the drag that SelectPoint began.
  void DragTo(const KPoint2& p, int dragBits);
  // Ends the drag; a drag that changed something is one undo step. A drag
  // whose rebuild ran out of memory on the way puts the points (or the
  // creator's height) back where it found them and records nothing.
  void EndDrag();

  void DeselectAllPoints();
  void SelectPoints(int x1, int y1, int x2, int y2, int mode);
  // Deletes the selected points as one undo step. On a closed profile it
  // opens the contours at the first selected point, asking "Open shape?"
  // unless two or fewer points would remain.
  bool DeleteSelectePoints();
  // Moves the active end to the other end of the contours.
  void ChangeEndPoint();
  // Reverses the point order of every layer, keeping the active end on the
  // same point.
  void InvertNormals();
  // Puts the selected points on one vertical (x = mean x) or horizontal
  // (y = mean y) line; nothing with fewer than two selected.
  void AlignSelectedPointsVertically();
  void AlignSelectedPointsHorizontally();

  // Takes a snapshot of the selected points as the pending action (deleting
  // any earlier one); the drag or alignment that follows commits it.
  void CreateHistoryActionFromSelected();
  void StoreStartPositions();
  void UpdateSelectionBox();
  // Handle i: 0 to 3 the corners, 4 to 7 the midpoints of c0-c1, c1-c2,
  // c2-c3, c3-c0.
  KPoint2 GetBoxHandle(int i) const;
  // The point nearest p on the horizontal, vertical and diagonal lines
  // through anchor.
  static KPoint2 SnapDirection(const KPoint2& anchor, const KPoint2& p);

  int GetPointCount() const;
  int GetSelectedPointCount() const;
  // Attaches the editor (null: none), detaching the one before.
  void SetModeler(KShape2Editor* modeler);

  // The profile record that ends the extrude creator's parameters:
  // EndAtLast and Closed as one byte each, int32 layer count, the layers.
  bool SaveData(std::ostream& out, int& size) const;
  // Reads a profile record with the reader of the creator's body; the
  // profile is cleared first, so it holds the record's layers alone, also
  // when it had layers before. Counts that the rest of the body cannot hold
  // fail at once. Afterwards every point is unselected with its start at
  // its position.
  bool LoadData(KRecordReader& reader);
  // Clears the profile, then reads the version-0 stream.
  bool Load(std::istream& in);
  // Back to one empty layer; Closed is cleared, EndAtLast kept.
  void Clear();
  // Makes this profile a copy of other (layers, points with their selection,
  // flags and drag state); the creator, editor and history stay this
  // profile's own.
  void Clone(const KShape2* other);

  // The position of the point with the largest y, the first of equal ones;
  // false without points.
  bool GetTopPoint(KPoint2& top) const;
  // Whether the creator builds a mesh that has a height handle (its type
  // parameter is 0 or 1).
  bool HasHeightHandle() const;

  KGeometryResourceExtrudeCreator* Creator;
  KShape2Editor* Modeler = nullptr;
  KHistory* History;
  int CurrentLayer = 0;
  int HitLayer = 0;
  int HitPoint = 0;
  int DragKind = Shape2DragNone;
  KShape2Point HitPointCopy;
  std::unique_ptr<KHistoryAction> PendingAction;
  KShape2Flags Flags;
  KPoint2 BoxCentre;
  KPoint2 Pivot;
  KPoint2 GrabPoint;
  KPoint2 SavedCorners[4];
  bool BoxValid = false;
  KPoint2 Corners[4];
  std::vector<std::unique_ptr<KShape2Layer>> Layers;

 private:
  bool HitsHeightHandle(const KPoint2& p, int r) const;
  // Whether p lies outside the selection box.
  bool OutsideBox(const KPoint2& p) const;
  // The rotation quadrant of p (drag kinds 3 to 6).
  int RotationQuadrant(const KPoint2& p) const;
  void DeleteLayers();
  void DeletePendingAction();
  // Hands the pending action to the history.
  void CommitPendingAction();
  // Records a step: to the history, or aside while an edit is refusable.
  void Record(std::unique_ptr<KHistoryAction> action);
  // The same for one item, wrapped in its own step.
  void RecordItem(std::unique_ptr<KHistoryItem> item);
  // Runs change (an edit of the profile that records its steps), then
  // rebuilds the mesh when flags ask for it and notifies flags. When memory
  // runs out in either, the layers' points and the flags are put back, the
  // steps dropped, the mesh kept as it was, and false returned; otherwise
  // the steps go to the history.
  template <class Change>
  bool RefuseOutOfMemory(Change&& change, int flags);
  // Selection change of every point: newSelected(layer, index, point) gives
  // the new flag; the changes are one undo step. False on a failed
  // allocation, with the messages given.
  template <class Rule>
  bool ChangeSelection(Rule&& newSelected, const char* actionMessage, const char* itemMessage);
  void AlignSelected(bool vertical);
  // DeleteSelectePoints without its refusal.
  bool DeleteSelected();

  // The steps of the refusable edit under way (null: none is).
  std::vector<std::unique_ptr<KHistoryAction>>* heldSteps_ = nullptr;
  // Whether a rebuild of the drag under way ran out of memory.
  bool dragOutOfMemory_ = false;
};
