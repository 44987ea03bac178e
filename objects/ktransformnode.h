#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "core/kpoint.h"
#include "core/krotate.h"
#include "objects/kanimatedobject.h"
#include "objects/kbezierspline.h"
#include "objects/kmanipulatorstate.h"

class KGeometryGroup;
class KHistory;
class KHistoryAction;
class KMouseInfo;
class KObjectScene;
class KProjectionInfo;

// What geometry instances and groups share: the animated layer about a
// pivot (position, rotation and scale tracks), the base layer, membership in
// a group, the matrix chain through the groups and the numerical transform
// editing. The owner's record has the ten transform fields, ParentGroupId
// and InGroup.
//
// The operations are instantiated for the instance and the group only
// (ktransformnode.cpp).
//
// The group chain is walked upwards from the parent and stops at a group
// already met or after MaxGroupDepth links, so a chain that a damaged
// document made circular still ends.
template <class TOwner, class TRecord>
class KTransformNode : public KAnimatedObject<TOwner, TRecord>, public KManipulatorState {
 public:
  static constexpr int MaxGroupDepth = 256;

  ~KTransformNode() override;

  // The matrix operations, each post-multiplying m in place.
  void MultLocalMatrix(KMatrix& m, bool withScale) const;
  void MultAnimatedMatrix(KMatrix& m, bool withScale) const;
  void MultParentMatrix(KMatrix& m, bool withScale) const;
  void MultFullMatrix(KMatrix& m, bool withScale) const;
  void MultWorldMatrix(KMatrix& m, bool withScale) const;
  // The parent chain's whole transform at the frame, then T(Pivot).
  KMatrix GetMatrix(int frame) override;
  // The whole transform with the chain's tracks evaluated at the frame.
  KMatrix GetFullMatrixAtFrame(int frame) const;
  // m x T(Pivot) x T(p) x Rz x Ry x Rx x S(s) x T(-Pivot) with the tracks'
  // values at the frame (s (1, 1, 1) while the scale track has no key).
  void MultAnimatedMatrixAtFrame(KMatrix& m, int frame) const;

  // The groups above this object, the parent first; what the scene does not
  // hold, a repeated group and links past MaxGroupDepth end the chain.
  std::vector<const KGeometryGroup*> GetParentChain() const;

  void SetFrame(int frame);
  bool CommitChanges(KHistoryAction* action) override;
  void CreateKeys(int operation, bool force);

  void SetName(const std::string& name, bool commit);
  void SetVisible(bool visible, bool commit);

  // The pivot the transform panel edits: Pivot with auto-key on, BasePivot
  // with it off; the origin without a scene.
  KPoint GetPivot() const;
  void SetPivotFromObject(unsigned id);

  // Membership; the group's member list is the caller's.
  void SetParentGroup(unsigned groupId, KHistoryAction* action);
  void RemoveFromGroup(KHistoryAction* action);
  void ApplyImportMatrix(const KMatrix& matrix, KHistoryAction* action);

  // The numerical transform editing: the animated layer with the scene's
  // auto-key flag on, the base layer with it off; nothing without a scene.
  void SetPivot(KPoint value, bool commit);
  void MovePivotBy(KPoint offset, bool commit);
  void SetPosition(KPoint value, bool commit);
  void MoveBy(KPoint offset, bool commit);
  void SetRotation(KPoint value, bool commit);
  void RotateBy(KPoint offset, bool commit);
  void SetScale(KPoint value, bool commit);
  void ScaleBy(KPoint offset, bool commit);

  // Each component below 0.001 becomes 0.001.
  static void ClampScale(KPoint& scale);

  // Drawing shared by instances and groups (ktransformnodedrawing.cpp).
  // The selection frame of the owner's box, under the parent and animated
  // matrices (the base layer lies inside the box); nothing unless selected.
  // Lighting is left off.
  void DrawSelection(bool selected, const KProjectionInfo& projection) const;
  // The pivot set to the centre of the owner's box, as one undo step when
  // it moved; then a redraw. Nothing without a scene.
  void CenterPivot();
  // The motion path of the position track at the scene's frame.
  void DrawSplines(const KProjectionInfo& projection, bool moveMode) const;

  // The manipulator (edit modes 2 move, 3 scale, 4 rotate, 5 move pivot):
  // the layout of its handles, their drawing and picking, and the drag with
  // the mouse. It serves the animated layer with the scene's auto-key flag
  // on and the base layer with it off; without a scene there is none.
  KManipulatorLayout GetManipulatorLayout(int mode,
                                          const KProjectionInfo& projection) const override;
  void DrawManipulator(const KProjectionInfo& projection, int mode) override;
  int HitTestManipulator(int mode, const KMouseInfo& mouse,
                         const KProjectionInfo& projection) override;
  // True when a handle or a key of the motion path took the press.
  bool MouseDown(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection) override;
  // Hover: true when a handle (or a key of the motion path) lies under the
  // mouse. A handle drag applies one step and answers false; a key drag
  // answers as the track does.
  bool MouseMove(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection) override;
  // Ends the drag with keys (autoKey) or one committing step; always true.
  bool MouseUp(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection,
               bool autoKey) override;
  // The status text of the handle drag under way, empty when none.
  std::string GetManipulationText(int mode) const override;

  KPoint FramePosition;
  KPoint FrameRotation;
  KPoint FrameScale;
  KRotate RotateTotal;
  KPoint MoveTotal;
  KPoint ScaleTotal;
  std::unique_ptr<KBezierSpline> PositionSpline;
  std::unique_ptr<KBezierSpline> RotationSpline;
  std::unique_ptr<KBezierSpline> ScaleSpline;

 protected:
  KTransformNode(KObjectScene* scene, KHistory* history, const std::string& name, unsigned id);

  // The first keys of a new object and its evaluation (with a scene only).
  void StartTracks();
  // The track part of Clone (after the record was copied).
  void CloneTracks(const TOwner& source, unsigned flags);

 private:
  // The end of every transform variant: compare and record, or cancel. A
  // committing call that records nothing puts the fields it wrote back as
  // the change found them, bit for bit: a value that compares equal may
  // still differ in its bits (a turn of nothing read back from its matrix
  // gives -0 for 0), and no undo step would bring the old bits back.
  template <class... T>
  void CloseEdit(bool commit, bool changed, T TRecord::*... fields);
  // The frame the base layer sits in (group chain x animated layer) and the
  // full matrix, both with the given scale flag.
  void BaseFrame(bool withScale, KMatrix& frame, KMatrix& full) const;
  // The base layer moved by d in scene coordinates.
  KMatrix MovedBase(const KPoint& d) const;
  void MoveBaseBy(const KPoint& d, bool commit);
  void MoveBasePivotBy(const KPoint& d, bool commit);
  void RotateBaseBy(const KPoint& r, bool commit);

  // The frame the manipulator centre is given in (group chain, and the
  // animated layer with auto-key off) and the centre in the scene.
  void ManipulatorBasis(KMatrix& frame, KPoint& centre) const;
};
