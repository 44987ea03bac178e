// The drawing that instances and groups share; the rest of KTransformNode
// is in ktransformnode.cpp.

#include <GL/gl.h>

#include "core/kprojectioninfo.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/kselectionframe.h"
#include "objects/ktransformnode.h"

// Frames a selected instance or group, recentres its pivot and draws its motion path. The owner's
// box comes through a cast to TOwner and is taken with a fresh matrix, so it is in the object's
// own space, before the animated layer and the group chain.
template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::DrawSelection(bool selected,
                                                    const KProjectionInfo& /*projection*/) const {
  if (!selected) return;
  KMatrix m;
  // Each call post-multiplies, so the box's points pass through the animated layer first and the
  // groups after it. The base layer is already in the box and would count twice if multiplied in
  // here.
  MultParentMatrix(m, true);
  MultAnimatedMatrix(m, true);
  glPushMatrix();
  glMultMatrixd(m.e);
  KSelectionFrame::Draw(static_cast<const TOwner*>(this)->GetBoundBox(KMatrix()));
  glPopMatrix();
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::CenterPivot() {
  if (this->Scene == nullptr) return;
  const KBoundBox box = static_cast<const TOwner*>(this)->GetBoundBox(KMatrix());
  SetPivot(box.GetCenter(), true);
  this->Notify(this, NotifyRedraw);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::DrawSplines(const KProjectionInfo& projection,
                                                  bool moveMode) const {
  if (this->Scene == nullptr || PositionSpline == nullptr) return;
  PositionSpline->Draw(this->Scene->GetCurrentFrame(), projection, moveMode);
}

// The bodies are visible in this source only, so both owners are instantiated here; a method added
// above needs a line in each block or its callers fail to link.
template void KTransformNode<KGeometryInstance, KGeometryInstanceParameters>::DrawSelection(
    bool, const KProjectionInfo&) const;
template void KTransformNode<KGeometryInstance, KGeometryInstanceParameters>::CenterPivot();
template void KTransformNode<KGeometryInstance, KGeometryInstanceParameters>::DrawSplines(
    const KProjectionInfo&, bool) const;
template void KTransformNode<KGeometryGroup, KGeometryGroupParameters>::DrawSelection(
    bool, const KProjectionInfo&) const;
template void KTransformNode<KGeometryGroup, KGeometryGroupParameters>::CenterPivot();
template void KTransformNode<KGeometryGroup, KGeometryGroupParameters>::DrawSplines(
    const KProjectionInfo&, bool) const;
