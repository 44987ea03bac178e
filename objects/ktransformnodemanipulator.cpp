// The manipulator of geometry instances and groups (KTransformNode).

#include <string>

#include "core/kmouseinfo.h"
#include "core/kobject.h"
#include "core/kprojectioninfo.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/kmanipulatordrawing.h"
#include "objects/ktrackmouse.h"
#include "objects/ktransformnode.h"

// Turns mouse drags on the handles into edits of the object's transform. The layout, rebuilt from
// the current parameters, serves drawing, picking and the scale drag alike, so the handles seen
// are the ones hit. A press clears the running sums and picks a handle, moves apply uncommitted
// steps, and the release commits them or creates keys. Dragging together with ActiveAxes tells a
// handle drag from a drag of a motion path key. ManipulatorBasis reads the scene unchecked, so its
// callers test for null first.
template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::ManipulatorBasis(KMatrix& frame, KPoint& centre) const {
  frame = KMatrix();
  const bool autoKey = this->Scene->GetAutoKey();
  MultParentMatrix(frame, true);
  // The base layer sits inside the animated one, so editing it needs both in the frame. With
  // auto-key on the animated layer is itself what is edited, and the frame stops at the parent.
  if (!autoKey) MultAnimatedMatrix(frame, true);
  const TRecord& p = this->Parameters;
  // The animated matrix carries Pivot to Position + Pivot whatever the rotation and scale: Pivot
  // (1, 0, 0) with Position (0, 2, 0) gives (1, 2, 0).
  centre = (autoKey ? p.Position + p.Pivot : p.BasePivot).Transform(frame);
}

namespace {

// Where the object's own point (its base pivot) lies in its parent's space:
// carried by the animated layer, as the mesh is. With auto-key on, the move
// set and the track sit there, on the object they move; Position + Pivot
// is only that point while the animated pivot was kept on the object, which
// placing it with auto-key off does not do.
template <class TNode>
KPoint AnimatedBasePivot(const TNode& node) {
  // For example, with Pivot at the origin, unit scale and a half turn about Z, a BasePivot of (1,
  // 0, 0) lands at Position + (-1, 0, 0), while Position + Pivot is just Position.
  KMatrix animated;
  node.MultAnimatedMatrix(animated, true);
  return node.Parameters.BasePivot.Transform(animated);
}

}  // namespace

template <class TOwner, class TRecord>
KManipulatorLayout KTransformNode<TOwner, TRecord>::GetManipulatorLayout(
    int mode, const KProjectionInfo& projection) const {
  KManipulatorLayout layout;
  if (this->Scene == nullptr || mode < 2 || mode > 5) return layout;
  const bool autoKey = this->Scene->GetAutoKey();
  const TRecord& p = this->Parameters;
  KMatrix q;
  KPoint c;
  ManipulatorBasis(q, c);
  // Only the move set shifts to the object. Mode 5 stays at Position + Pivot, since the pivot is
  // the thing dragged there.
  if (autoKey && mode == 2) c = AnimatedBasePivot(*this).Transform(q);
  // Only the centre and the rotation of q go into the handle frame, so scaling in the groups does
  // not stretch the handles.
  KRotate g;
  q.GetRotation(g);
  KMatrix turned = KManipulator::Frame(c);
  KManipulator::Turn(turned, g);
  if (mode == 2 || mode == 5) {
    layout.Move = true;
    // Position and Pivot are given in the parent's space, so their arrows follow the parent's
    // axes; the base layer is moved in scene coordinates and gets scene axes.
    layout.MoveFrame = autoKey ? turned : KManipulator::Frame(c);
  } else if (mode == 3) {
    layout.ScaleSet = true;
    if (autoKey) {
      layout.ScaleFrame = turned;
      KManipulator::Turn(layout.ScaleFrame, p.Rotation);
    } else {
      KMatrix local = q;
      MultLocalMatrix(local, true);
      // The base scale handles stand where the full matrix puts the object's origin, not at the
      // pivot c, though their size is still worked out at c below.
      layout.ScaleFrame = KManipulator::Frame(KPoint().Transform(local));
      KManipulator::Turn(layout.ScaleFrame, g);
      KManipulator::Turn(layout.ScaleFrame, p.BaseRotation);
    }
  } else {
    layout.Rings = KManipulator::OwnAxes;
    layout.RingFrame = KManipulator::Frame(c);
    if (autoKey) {
      layout.RingFrame = turned;
      KManipulator::Turn(layout.RingFrame, p.Rotation);
    }
  }
  layout.Valid = KManipulator::GetScale(projection, c, layout.Scale);
  return layout;
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::DrawManipulator(const KProjectionInfo& projection, int mode) {
  KManipulatorDrawing::Draw(GetManipulatorLayout(mode, projection), ActiveAxes, Dragging,
                            KRingPoints{RingCenter, RingGrabPoint, RingAheadPoint});
}

template <class TOwner, class TRecord>
int KTransformNode<TOwner, TRecord>::HitTestManipulator(int mode, const KMouseInfo& mouse,
                                                        const KProjectionInfo& projection) {
  return PickManipulator(GetManipulatorLayout(mode, projection), mouse, projection);
}

template <class TOwner, class TRecord>
bool KTransformNode<TOwner, TRecord>::MouseDown(int mode, const KMouseInfo& mouse,
                                                const KProjectionInfo& projection) {
  RecordPress(mouse);
  bool taken = false;
  if (mode >= 2 && mode <= 5) {
    // What an earlier drag left over must not leak into this one, and the totals feed the status
    // text, which counts from the press.
    ScaleRemainder = KPoint();
    MoveRemainder = KPoint();
    RotateRemainder = KRotate();
    MoveTotal = KPoint();
    RotateTotal = KRotate();
    ScaleTotal = KPoint();
    if (TakePressCode(HitTestManipulator(mode, mouse, projection), mode))
      this->Notify(this, NotifyRedraw);
    // A handle wins over a key of the motion path lying under it; the track is asked only when no
    // handle was hit, and only in move mode.
    if (ActiveAxes != 0)
      taken = true;
    else if (mode == 2 && this->Scene != nullptr)
      taken =
          TrackMouseDown(PositionSpline.get(), this->Scene->GetCurrentFrame(), mouse, projection);
  }
  // Also set for a key drag, where ActiveAxes stays 0; the move and release handlers rely on that
  // pair to tell the two apart.
  Dragging = taken;
  return taken;
}

template <class TOwner, class TRecord>
bool KTransformNode<TOwner, TRecord>::MouseMove(int mode, const KMouseInfo& mouse,
                                                const KProjectionInfo& projection) {
  if (mode < 2 || mode > 5) return false;
  KObjectScene* scene = this->Scene;
  // The 1 is a mere filler: both uses of frame below come after a test that the scene exists.
  const int frame = scene != nullptr ? scene->GetCurrentFrame() : 1;
  if (!Dragging) {
    if (TakeHoverCode(HitTestManipulator(mode, mouse, projection)))
      this->Notify(this, NotifyRedraw);
    if (ActiveAxes != 0) return true;
    return mode == 2 && scene != nullptr &&
           TrackMouseMove(PositionSpline.get(), frame, mouse, projection);
  }
  if (ActiveAxes == 0)
    return scene != nullptr && TrackMouseMove(PositionSpline.get(), frame, mouse, projection);
  if (scene == nullptr) return false;
  const bool autoKey = scene->GetAutoKey();
  const KMatrix& view = projection.ProjectedViewMatrix;
  if (mode == 2 || mode == 5) {
    // With auto-key on the displacement is measured in the parent group's
    // space, in which Position and Pivot are given.
    KMatrix q;
    KPoint c;
    ManipulatorBasis(q, c);
    KMatrix m = view;
    KPoint reference = c;
    // Matrix and reference must share one space. Here the view is extended by the parent frame, so
    // the scene-space c gives way to the same point in parent space; with auto-key off, the view
    // alone goes with c.
    if (autoKey) {
      m.Multiply(q);
      reference =
          mode == 2 ? AnimatedBasePivot(*this) : this->Parameters.Position + this->Parameters.Pivot;
    }
    const KPoint step = MoveStep(m, reference, mouse, 0, MoveRemainder);
    if (mode == 2)
      MoveBy(step, false);
    else
      MovePivotBy(step, false);
    // The applied step is taken off and the rest carries into the next move: a remainder of 1.2
    // less a step of 1 leaves 0.2.
    MoveRemainder -= step;
  } else if (mode == 3) {
    // Along the axes the bars are drawn and picked on.
    KMatrix m = view;
    m.Multiply(GetManipulatorLayout(mode, projection).ScaleFrame);
    const KPoint step = ScaleStep(m, mouse);
    ScaleBy(step, false);
    ScaleRemainder -= step;
  } else {
    DragRing(*this, projection, mouse);
  }
  FinishMotion(mouse);
  this->Notify(this, NotifyRedraw);
  return false;
}

template <class TOwner, class TRecord>
bool KTransformNode<TOwner, TRecord>::MouseUp(int mode, const KMouseInfo& mouse,
                                              const KProjectionInfo& projection, bool autoKey) {
  bool redraw = false;
  if (Dragging && mode >= 2 && mode <= 5) {
    if (ActiveAxes != 0) {
      // Tested before autoKey, so a pivot drag ends in a committing step and not in keys. The zero
      // offset adds nothing; it only closes the uncommitted steps of the drag as one edit.
      if (mode == 5)
        MovePivotBy(KPoint(), true);
      else if (autoKey)
        CreateKeys(mode, false);
      else if (mode == 2)
        MoveBy(KPoint(), true);
      else if (mode == 3)
        ScaleBy(KPoint(), true);
      else
        RotateBy(KPoint(), true);
      ActiveAxes = 0;
      redraw = true;
    } else if (mode == 2 && this->Scene != nullptr) {
      TrackMouseUp(PositionSpline.get(), this->Scene->GetCurrentFrame(), mouse, projection);
    }
  }
  // Cleared whatever the mode, so no drag outlasts the release.
  Dragging = false;
  if (redraw) this->Notify(this, NotifyRedraw);
  return true;
}

template <class TOwner, class TRecord>
std::string KTransformNode<TOwner, TRecord>::GetManipulationText(int mode) const {
  // A key drag has no active axes and so shows no text.
  if (!Dragging || ActiveAxes == 0) return std::string();
  switch (mode) {
    case 2:
      return KManipulator::Triple("Move: ", MoveTotal, 3);
    case 3:
      return KManipulator::Triple("Scale: ", ScaleTotal, 3);
    case 4:
      return KManipulator::Triple("Rotate: ", RotateTotal, 2);
    case 5:
      // Shares MoveTotal with mode 2; the press clears it, so the two never mix.
      return KManipulator::Triple("Pivot move: ", MoveTotal, 3);
    default:
      return std::string();
  }
}

// One list serves both owners, so a member added to this source is instantiated for both by a
// single new entry.
#define OMBRISK_MANIPULATOR_MEMBERS(Owner, Record)                                           \
  template void KTransformNode<Owner, Record>::ManipulatorBasis(KMatrix&, KPoint&) const;    \
  template KManipulatorLayout KTransformNode<Owner, Record>::GetManipulatorLayout(           \
      int, const KProjectionInfo&) const;                                                    \
  template void KTransformNode<Owner, Record>::DrawManipulator(const KProjectionInfo&, int); \
  template int KTransformNode<Owner, Record>::HitTestManipulator(int, const KMouseInfo&,     \
                                                                 const KProjectionInfo&);    \
  template bool KTransformNode<Owner, Record>::MouseDown(int, const KMouseInfo&,             \
                                                         const KProjectionInfo&);            \
  template bool KTransformNode<Owner, Record>::MouseMove(int, const KMouseInfo&,             \
                                                         const KProjectionInfo&);            \
  template bool KTransformNode<Owner, Record>::MouseUp(int, const KMouseInfo&,               \
                                                       const KProjectionInfo&, bool);        \
  template std::string KTransformNode<Owner, Record>::GetManipulationText(int) const;

OMBRISK_MANIPULATOR_MEMBERS(KGeometryInstance, KGeometryInstanceParameters)
OMBRISK_MANIPULATOR_MEMBERS(KGeometryGroup, KGeometryGroupParameters)
