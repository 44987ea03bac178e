#include "objects/ktransformnode.h"

#include <cmath>
#include <utility>

#include "core/kmemory.h"
#include "core/koptions.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"

namespace {

constexpr int Redraw = NotifyRedraw | NotifyModified;

void Rotate(KMatrix& m, const KPoint& r) {
  m.RotateZ(r.z);
  m.RotateY(r.y);
  m.RotateX(r.x);
}

KMatrix Inverse(const KMatrix& m) {
  KMatrix inverse = m;
  inverse.Invert();
  return inverse;
}

KMatrix Product(const KMatrix& a, const KMatrix& b) {
  KMatrix m = a;
  m.Multiply(b);
  return m;
}

}  // namespace

template <class TOwner, class TRecord>
KTransformNode<TOwner, TRecord>::KTransformNode(KObjectScene* scene, KHistory* history,
                                                const std::string& name, unsigned id)
    : KAnimatedObject<TOwner, TRecord>(scene, history, id),
      PositionSpline(std::make_unique<KBezierSpline>(this, history, 0)),
      RotationSpline(std::make_unique<KBezierSpline>(this, history, KBezierControlPoint::Linear)),
      ScaleSpline(std::make_unique<KBezierSpline>(this, history, KBezierControlPoint::Linear)) {
  this->Parameters.Name = name;
  this->Parameters.Visible = true;
}

template <class TOwner, class TRecord>
KTransformNode<TOwner, TRecord>::~KTransformNode() = default;

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::StartTracks() {
  KObjectScene* scene = this->Scene;
  if (scene == nullptr) return;
  const int option = GetOptions().createObjectOptions;
  const KEditMode mode = scene->GetEditMode();
  {
    std::unique_ptr<KHistoryAction> scratch = this->ScratchAction();
    const int frame = scene->GetCurrentFrame();
    auto keyed = [&](KEditMode trackMode) {
      return option == 2 || (option == 1 && mode == trackMode);
    };
    if (keyed(KEditMode::Move)) PositionSpline->SetKey(frame, KPoint(), scratch.get());
    if (keyed(KEditMode::Rotate)) RotationSpline->SetKey(frame, KPoint(), scratch.get());
    if (keyed(KEditMode::Scale))
      ScaleSpline->SetKey(frame, KPoint(1.0f, 1.0f, 1.0f), scratch.get());
  }
  SetFrame(scene->GetCurrentFrame());
}

template <class TOwner, class TRecord>
std::vector<const KGeometryGroup*> KTransformNode<TOwner, TRecord>::GetParentChain() const {
  std::vector<const KGeometryGroup*> chain;
  if (this->Scene == nullptr) return chain;
  bool inGroup = this->Parameters.InGroup;
  unsigned parentId = this->Parameters.ParentGroupId;
  while (inGroup && chain.size() < static_cast<std::size_t>(MaxGroupDepth)) {
    const KGeometryGroup* group = this->Scene->GetGeometryGroup(parentId);
    if (group == nullptr || static_cast<const void*>(group) == static_cast<const void*>(this))
      break;
    for (const KGeometryGroup* seen : chain)
      if (seen == group) return chain;
    if (!TryAllocate([&] { chain.push_back(group); })) break;
    inGroup = group->Parameters.InGroup;
    parentId = group->Parameters.ParentGroupId;
  }
  return chain;
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::MultLocalMatrix(KMatrix& m, bool withScale) const {
  const TRecord& p = this->Parameters;
  m.Translate(p.BasePosition.x, p.BasePosition.y, p.BasePosition.z);
  Rotate(m, p.BaseRotation);
  if (withScale) m.Scale(p.BaseScale.x, p.BaseScale.y, p.BaseScale.z);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::MultAnimatedMatrix(KMatrix& m, bool withScale) const {
  const TRecord& p = this->Parameters;
  m.Translate(p.Pivot.x, p.Pivot.y, p.Pivot.z);
  m.Translate(p.Position.x, p.Position.y, p.Position.z);
  Rotate(m, p.Rotation);
  if (withScale) m.Scale(p.Scale.x, p.Scale.y, p.Scale.z);
  m.Translate(-p.Pivot.x, -p.Pivot.y, -p.Pivot.z);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::MultParentMatrix(KMatrix& m, bool withScale) const {
  const std::vector<const KGeometryGroup*> chain = GetParentChain();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->MultAnimatedMatrix(m, withScale);
    (*it)->MultLocalMatrix(m, withScale);
  }
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::MultFullMatrix(KMatrix& m, bool withScale) const {
  MultParentMatrix(m, withScale);
  MultAnimatedMatrix(m, withScale);
  MultLocalMatrix(m, withScale);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::MultWorldMatrix(KMatrix& m, bool withScale) const {
  const std::vector<const KGeometryGroup*> chain = GetParentChain();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->MultLocalMatrix(m, withScale);
  MultLocalMatrix(m, withScale);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::MultAnimatedMatrixAtFrame(KMatrix& m, int frame) const {
  const float f = static_cast<float>(frame);
  const KPoint& pivot = this->Parameters.Pivot;
  const KPoint p = PositionSpline != nullptr ? PositionSpline->Evaluate(f) : KPoint();
  const KPoint r = RotationSpline != nullptr ? RotationSpline->Evaluate(f) : KPoint();
  const KPoint s = ScaleSpline != nullptr && ScaleSpline->GetKeyCount() > 0
                       ? ScaleSpline->Evaluate(f)
                       : KPoint(1.0f, 1.0f, 1.0f);
  m.Translate(pivot.x, pivot.y, pivot.z);
  m.Translate(p.x, p.y, p.z);
  Rotate(m, r);
  m.Scale(s.x, s.y, s.z);
  m.Translate(-pivot.x, -pivot.y, -pivot.z);
}

template <class TOwner, class TRecord>
KMatrix KTransformNode<TOwner, TRecord>::GetFullMatrixAtFrame(int frame) const {
  KMatrix m;
  const std::vector<const KGeometryGroup*> chain = GetParentChain();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->MultAnimatedMatrixAtFrame(m, frame);
    (*it)->MultLocalMatrix(m, true);
  }
  MultAnimatedMatrixAtFrame(m, frame);
  MultLocalMatrix(m, true);
  return m;
}

template <class TOwner, class TRecord>
KMatrix KTransformNode<TOwner, TRecord>::GetMatrix(int frame) {
  const std::vector<const KGeometryGroup*> chain = GetParentChain();
  KMatrix m = chain.empty() ? KMatrix() : chain.front()->GetFullMatrixAtFrame(frame);
  // The track's values are positions; the path goes through the object's own
  // point (its base pivot carried by the animated layer at the frame), so
  // that it runs through the mesh however the base layer placed it and
  // wherever the animated pivot was left.
  KMatrix animated;
  MultAnimatedMatrixAtFrame(animated, frame);
  const KPoint position =
      PositionSpline != nullptr ? PositionSpline->Evaluate(static_cast<float>(frame)) : KPoint();
  const KPoint offset = this->Parameters.BasePivot.Transform(animated) - position;
  m.Translate(offset.x, offset.y, offset.z);
  return m;
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::SetFrame(int frame) {
  const float f = static_cast<float>(frame);
  if (PositionSpline != nullptr) FramePosition = PositionSpline->Evaluate(f);
  if (RotationSpline != nullptr) FrameRotation = RotationSpline->Evaluate(f);
  if (ScaleSpline != nullptr)
    FrameScale =
        ScaleSpline->GetKeyCount() > 0 ? ScaleSpline->Evaluate(f) : KPoint(1.0f, 1.0f, 1.0f);
  this->Parameters.Position = FramePosition;
  this->Parameters.Rotation = KRotate(FrameRotation);
  this->Parameters.Scale = FrameScale;
}

template <class TOwner, class TRecord>
bool KTransformNode<TOwner, TRecord>::CommitChanges(KHistoryAction* action) {
  const TRecord& p = this->Parameters;
  const bool changed =
      p.Position != FramePosition || p.Rotation != FrameRotation || p.Scale != FrameScale;
  const bool recorded = this->RecordPoseChange(changed, action);
  this->Parameters.Position = FramePosition;
  this->Parameters.Rotation = KRotate(FrameRotation);
  this->Parameters.Scale = FrameScale;
  return recorded;
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::CreateKeys(int operation, bool force) {
  const int frame = this->SceneFrame();
  const KPoint position = this->Parameters.Position;
  const KPoint rotation = this->Parameters.Rotation;
  const KPoint scale = this->Parameters.Scale;
  this->NotificationsSuspended = true;
  std::unique_ptr<KHistoryAction> action = MakeUniqueOrLog<KHistoryAction>(nullptr, this->History);
  CommitChanges(action.get());
  if (PositionSpline != nullptr &&
      (operation == 2 || position != this->Parameters.Position || force))
    PositionSpline->SetKey(frame, position, action.get());
  if (RotationSpline != nullptr &&
      (operation == 4 || rotation != this->Parameters.Rotation || force))
    RotationSpline->SetKey(frame, rotation, action.get());
  if (ScaleSpline != nullptr && (operation == 3 || scale != this->Parameters.Scale || force))
    ScaleSpline->SetKey(frame, scale, action.get());
  this->FinishKeys(std::move(action));
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::SetName(const std::string& name, bool commit) {
  // Names compare as texts up to the first NUL.
  this->SetParameter(&TRecord::Name, name, commit, Redraw,
                     [](const std::string& before, const std::string& value) {
                       return before.substr(0, before.find('\0')) ==
                              value.substr(0, value.find('\0'));
                     });
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::SetVisible(bool visible, bool commit) {
  this->SetParameter(&TRecord::Visible, visible, commit, Redraw);
}

template <class TOwner, class TRecord>
KPoint KTransformNode<TOwner, TRecord>::GetPivot() const {
  if (this->Scene == nullptr) return KPoint();
  return this->Scene->GetAutoKey() ? this->Parameters.Pivot : this->Parameters.BasePivot;
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::SetPivotFromObject(unsigned id) {
  KObjectScene* scene = this->Scene;
  if (scene == nullptr) return;
  KPoint pivot;
  KPoint basePivot;
  KPoint framePosition;
  if (const KGeometryInstance* instance = scene->GetGeometryInstance(id)) {
    pivot = instance->Parameters.Pivot;
    basePivot = instance->Parameters.BasePivot;
    framePosition = instance->FramePosition;
  } else if (const KGeometryGroup* group = scene->GetGeometryGroup(id)) {
    pivot = group->Parameters.Pivot;
    basePivot = group->Parameters.BasePivot;
    framePosition = group->FramePosition;
  } else {
    return;
  }
  this->BeginChange();
  if (scene->GetAutoKey())
    this->Parameters.Pivot = pivot - FramePosition + framePosition;
  else
    this->Parameters.BasePivot = basePivot;
  this->EndChange();
  this->Notify(this, NotifyRedraw);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::SetParentGroup(unsigned groupId, KHistoryAction* action) {
  this->BeginChange();
  this->EndChange(action);
  this->Parameters.InGroup = true;
  this->Parameters.ParentGroupId = groupId;
  if (action == nullptr) this->Notify(this, Redraw);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::RemoveFromGroup(KHistoryAction* action) {
  this->BeginChange();
  this->EndChange(action);
  this->Parameters.InGroup = false;
  this->Parameters.ParentGroupId = 0;
  if (action == nullptr) this->Notify(this, Redraw);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::ApplyImportMatrix(const KMatrix& matrix,
                                                        KHistoryAction* action) {
  this->BeginChange();
  this->EndChange(action);
  TRecord& p = this->Parameters;
  matrix.GetTranslation(p.BasePosition);
  p.BasePivot = p.BasePosition;
  matrix.GetScale(p.BaseScale.x, p.BaseScale.y, p.BaseScale.z);
  matrix.GetRotation(p.BaseRotation);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::CloneTracks(const TOwner& source, unsigned flags) {
  KBezierSpline* own[3] = {PositionSpline.get(), RotationSpline.get(), ScaleSpline.get()};
  const KBezierSpline* theirs[3] = {source.PositionSpline.get(), source.RotationSpline.get(),
                                    source.ScaleSpline.get()};
  if ((flags & 1) != 0) {
    FramePosition = source.FramePosition;
    FrameRotation = source.FrameRotation;
    FrameScale = source.FrameScale;
    for (int i = 0; i < 3; ++i)
      if (own[i] != nullptr && theirs[i] != nullptr) *own[i] = *theirs[i];
    return;
  }
  std::unique_ptr<KHistoryAction> scratch = this->ScratchAction();
  if ((flags & 2) != 0) {
    const KPoint pose[3] = {source.Parameters.Position, source.Parameters.Rotation,
                            source.Parameters.Scale};
    const int frame = this->SceneFrame();
    for (int i = 0; i < 3; ++i) {
      if (own[i] == nullptr || theirs[i] == nullptr) continue;
      own[i]->DeleteAllKeys(scratch.get());
      own[i]->SetKey(frame, pose[i], scratch.get());
    }
    return;
  }
  for (KBezierSpline* track : own)
    if (track != nullptr) track->DeleteAllKeys(scratch.get());
  scratch.reset();
  this->Parameters.Position = KPoint();
  this->Parameters.Scale = KPoint(1.0f, 1.0f, 1.0f);
  this->Parameters.Rotation = KRotate();
  FramePosition = KPoint();
  FrameRotation = KPoint();
  FrameScale = KPoint(1.0f, 1.0f, 1.0f);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::ClampScale(KPoint& scale) {
  for (float* c : {&scale.x, &scale.y, &scale.z})
    if (static_cast<double>(*c) < 0.001) *c = 0.001f;
}

template <class TOwner, class TRecord>
template <class... T>
void KTransformNode<TOwner, TRecord>::CloseEdit(bool commit, bool changed, T TRecord::*... fields) {
  if (!commit) return;
  if (changed) {
    this->EndChange();
    return;
  }
  ((this->Parameters.*fields = this->ParametersSnapshot.*fields), ...);
  this->CancelChange();
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::BaseFrame(bool withScale, KMatrix& frame,
                                                KMatrix& full) const {
  KMatrix local;
  MultLocalMatrix(local, withScale);
  full = KMatrix();
  MultFullMatrix(full, withScale);
  frame = Product(full, Inverse(local));
}

template <class TOwner, class TRecord>
KMatrix KTransformNode<TOwner, TRecord>::MovedBase(const KPoint& d) const {
  KMatrix frame;
  KMatrix full;
  BaseFrame(true, frame, full);
  const KPoint c = this->Parameters.BasePivot.Transform(frame);
  KMatrix e = Inverse(frame);
  e.Translate(c.x, c.y, c.z);
  e.Translate(d.x, d.y, d.z);
  e.Translate(-c.x, -c.y, -c.z);
  e.Multiply(full);
  return e;
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::MoveBaseBy(const KPoint& d, bool commit) {
  // The base scale and rotation stay as they are: reading them back from the
  // moved matrix would bend a non-uniformly scaled layer at every step.
  if (!commit) MoveTotal += d;
  this->BeginChange();
  TRecord& p = this->Parameters;
  KPoint t;
  MovedBase(d).GetTranslation(t);
  const KPoint delta = t - p.BasePosition;
  p.BasePosition = t;
  p.BasePivot += delta;
  const TRecord& s = this->ParametersSnapshot;
  CloseEdit(commit, p.BasePivot != s.BasePivot || p.BasePosition != s.BasePosition,
            &TRecord::BasePivot, &TRecord::BasePosition);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::MoveBasePivotBy(const KPoint& d, bool commit) {
  if (!commit) MoveTotal += d;
  this->BeginChange();
  TRecord& p = this->Parameters;
  KPoint t;
  MovedBase(d).GetTranslation(t);
  p.BasePivot += t - p.BasePosition;
  CloseEdit(commit, p.BasePivot != this->ParametersSnapshot.BasePivot, &TRecord::BasePivot);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::RotateBaseBy(const KPoint& r, bool commit) {
  if (!commit) RotateTotal.Rotate(r);
  this->BeginChange();
  TRecord& p = this->Parameters;
  KMatrix frame;
  KMatrix full;
  BaseFrame(false, frame, full);
  const KPoint c = p.BasePivot.Transform(frame);
  KMatrix e = Inverse(frame);
  e.Translate(c.x, c.y, c.z);
  Rotate(e, r);
  e.Translate(-c.x, -c.y, -c.z);
  e.Multiply(full);
  e.GetTranslation(p.BasePosition);
  e.GetRotation(p.BaseRotation);
  CloseEdit(commit, p.BaseRotation != this->ParametersSnapshot.BaseRotation, &TRecord::BasePosition,
            &TRecord::BaseRotation);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::SetPivot(KPoint value, bool commit) {
  if (this->Scene == nullptr) return;
  this->BeginChange();
  TRecord& p = this->Parameters;
  if (this->Scene->GetAutoKey()) {
    p.Pivot = value;
    CloseEdit(commit, p.Pivot != this->ParametersSnapshot.Pivot, &TRecord::Pivot);
  } else {
    p.BasePivot = value;
    CloseEdit(commit, p.BasePivot != this->ParametersSnapshot.BasePivot, &TRecord::BasePivot);
  }
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::MovePivotBy(KPoint offset, bool commit) {
  if (this->Scene == nullptr) return;
  if (!this->Scene->GetAutoKey()) return MoveBasePivotBy(offset, commit);
  if (!commit) MoveTotal += offset;
  this->BeginChange();
  this->Parameters.Pivot += offset;
  CloseEdit(commit, this->Parameters.Pivot != this->ParametersSnapshot.Pivot, &TRecord::Pivot);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::SetPosition(KPoint value, bool commit) {
  if (this->Scene == nullptr) return;
  this->BeginChange();
  TRecord& p = this->Parameters;
  if (this->Scene->GetAutoKey()) {
    p.Position = value;
    CloseEdit(commit, p.Position != this->ParametersSnapshot.Position, &TRecord::Position);
  } else {
    p.BasePivot += value - p.BasePosition;
    p.BasePosition = value;
    CloseEdit(commit, p.BasePosition != this->ParametersSnapshot.BasePosition, &TRecord::BasePivot,
              &TRecord::BasePosition);
  }
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::MoveBy(KPoint offset, bool commit) {
  if (this->Scene == nullptr) return;
  if (!this->Scene->GetAutoKey()) return MoveBaseBy(offset, commit);
  if (!commit) MoveTotal += offset;
  this->BeginChange();
  this->Parameters.Position += offset;
  CloseEdit(commit, this->Parameters.Position != this->ParametersSnapshot.Position,
            &TRecord::Position);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::SetRotation(KPoint value, bool commit) {
  if (this->Scene == nullptr) return;
  if (!commit) RotateTotal = KRotate(value);
  this->BeginChange();
  TRecord& p = this->Parameters;
  if (this->Scene->GetAutoKey()) {
    p.Rotation = KRotate(value);
    CloseEdit(commit, p.Rotation != this->ParametersSnapshot.Rotation, &TRecord::Rotation);
  } else {
    p.BaseRotation = KRotate(value);
    CloseEdit(commit, p.BaseRotation != this->ParametersSnapshot.BaseRotation,
              &TRecord::BaseRotation);
  }
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::RotateBy(KPoint offset, bool commit) {
  if (this->Scene == nullptr) return;
  if (!this->Scene->GetAutoKey()) return RotateBaseBy(offset, commit);
  if (!commit) RotateTotal.Rotate(offset);
  this->BeginChange();
  this->Parameters.Rotation.Rotate(offset);
  CloseEdit(commit, this->Parameters.Rotation != this->ParametersSnapshot.Rotation,
            &TRecord::Rotation);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::SetScale(KPoint value, bool commit) {
  if (this->Scene == nullptr) return;
  if (!commit) ScaleTotal = value;
  this->BeginChange();
  TRecord& p = this->Parameters;
  const bool animated = this->Scene->GetAutoKey();
  KPoint& scale = animated ? p.Scale : p.BaseScale;
  scale = value;
  ClampScale(scale);
  const TRecord& s = this->ParametersSnapshot;
  CloseEdit(commit, scale != (animated ? s.Scale : s.BaseScale),
            animated ? &TRecord::Scale : &TRecord::BaseScale);
}

template <class TOwner, class TRecord>
void KTransformNode<TOwner, TRecord>::ScaleBy(KPoint offset, bool commit) {
  if (this->Scene == nullptr) return;
  if (!commit) ScaleTotal += offset;
  this->BeginChange();
  TRecord& p = this->Parameters;
  const bool animated = this->Scene->GetAutoKey();
  KPoint& scale = animated ? p.Scale : p.BaseScale;
  scale += offset;
  ClampScale(scale);
  const TRecord& s = this->ParametersSnapshot;
  CloseEdit(commit, scale != (animated ? s.Scale : s.BaseScale),
            animated ? &TRecord::Scale : &TRecord::BaseScale);
}

template class KTransformNode<KGeometryInstance, KGeometryInstanceParameters>;
template class KTransformNode<KGeometryGroup, KGeometryGroupParameters>;
