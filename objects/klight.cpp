/*
 * Keeps a light's pose in two copies and moves values between them. SetFrame evaluates the tracks
 * into FramePosition and FrameRotation and copies the result into Parameters, which edits then
 * change freely. CommitChanges compares the two and puts the tracks' pose back, so an edited pose
 * outlives it only if CreateKeys writes it into the tracks. The renderer's record and the local
 * matrix are built from Parameters alone, and the stream methods carry the settings but neither
 * pose nor tracks.
 */
#include "objects/klight.h"

#include <utility>

#include "core/kmemory.h"
#include "core/koptions.h"
#include "core/krecordreader.h"
#include "core/kstreamutils.h"
#include "objects/khistoryitemscenelight.h"

namespace {

constexpr int Redraw = NotifyRedraw | NotifyModified;

}  // namespace

KLight::KLight(KObjectScene* scene, KHistory* history, const std::string& name, unsigned id,
               int type)
    : KAnimatedObject(scene, history, id),
      PositionSpline(std::make_unique<KBezierSpline>(this, history, 0)),
      RotationSpline(std::make_unique<KBezierSpline>(this, history, KBezierControlPoint::Linear)) {
  Parameters.Name = name;
  Parameters.Type = type;
  Parameters.Color = KColor(0xFFFFFF);
  // Without a scene there is no current frame to key or evaluate, so the tracks stay empty and the
  // pose keeps its default.
  if (Scene == nullptr) return;
  const int option = GetOptions().createObjectOptions;
  const KEditMode mode = Scene->GetEditMode();
  {
    // Option 2 keys the tracks whatever the edit mode; option 1 keys just the one that the mode
    // edits. In move mode, option 1 thus gives a position key and no rotation key. The inner block
    // ends the scratch action before the tracks are evaluated.
    std::unique_ptr<KHistoryAction> scratch = ScratchAction();
    const int frame = Scene->GetCurrentFrame();
    if (option == 2 || (option == 1 && mode == KEditMode::Move))
      PositionSpline->SetKey(frame, KPoint(), scratch.get());
    if (IsDirectional() && (option == 2 || (option == 1 && mode == KEditMode::Rotate)))
      RotationSpline->SetKey(frame, KPoint(), scratch.get());
  }
  SetFrame(Scene->GetCurrentFrame());
}

KLight::~KLight() = default;

std::unique_ptr<KHistoryItem> KLight::MakeParametersItem(KHistoryAction* action,
                                                         const KLightParameters& snapshot) {
  return MakeUniqueOrLog<KHistoryItemSceneLight>(nullptr, action, Scene, 2, this, &snapshot);
}

// The identity at every frame; the light's own pose is applied through MultLocalMatrix instead.
KMatrix KLight::GetMatrix(int /*frame*/) { return KMatrix(); }

void KLight::SetFrame(int frame) {
  const float f = static_cast<float>(frame);
  FramePosition = PositionSpline->Evaluate(f);
  // A point light skips its rotation track, so FrameRotation keeps its value and the copy below
  // still leaves Parameters and frame pose equal.
  if (IsDirectional()) FrameRotation = RotationSpline->Evaluate(f);
  Parameters.Position = FramePosition;
  Parameters.Rotation = KRotate(FrameRotation);
}

// The comparison has to come before the two assignments, which make the copies equal again.
// Callers that still need the edited pose must save it first, as CreateKeys does.
bool KLight::CommitChanges(KHistoryAction* action) {
  const bool changed = Parameters.Position != FramePosition || Parameters.Rotation != FrameRotation;
  const bool recorded = RecordPoseChange(changed, action);
  Parameters.Position = FramePosition;
  Parameters.Rotation = KRotate(FrameRotation);
  return recorded;
}

void KLight::CreateKeys(int operation, bool force) {
  const int frame = SceneFrame();
  // Saved before CommitChanges resets Parameters to the tracks' pose. With a track at (0, 0, 0)
  // and the light dragged to (1, 0, 0), the saved (1, 0, 0) then differs from the restored (0, 0,
  // 0) and is keyed.
  const KPoint position = Parameters.Position;
  const KPoint rotation = Parameters.Rotation;
  NotificationsSuspended = true;
  std::unique_ptr<KHistoryAction> action = MakeUniqueOrLog<KHistoryAction>(nullptr, History);
  CommitChanges(action.get());
  // Operations 2 and 4 key their own track even when its value is unchanged; the other track gets
  // a key only if its value differs or force is set.
  if (operation == 2 || position != Parameters.Position || force)
    PositionSpline->SetKey(frame, position, action.get());
  if (IsDirectional() && (operation == 4 || rotation != Parameters.Rotation || force))
    RotationSpline->SetKey(frame, rotation, action.get());
  FinishKeys(std::move(action));
}

void KLight::SetName(const std::string& name, bool commit) {
  SetParameter(&KLightParameters::Name, name, commit, Redraw);
}

void KLight::SetVisible(bool value, bool commit) {
  SetParameter(&KLightParameters::Visible, value, commit, Redraw);
}

void KLight::SetColor(int rgb, bool commit) {
  // The test for an unchanged value packs the current colour and compares it with rgb, instead of
  // comparing the two KColor objects.
  SetParameter(&KLightParameters::Color, KColor(rgb), commit, Redraw,
               [rgb](const KColor& before, const KColor&) { return before.ToRGB() == rgb; });
}

// Each call multiplies on the right, so a point is turned about X first, then Y, then Z, and moved
// last.
void KLight::MultLocalMatrix(KMatrix& matrix) const {
  const KLightParameters& p = Parameters;
  matrix.Translate(p.Position.x, p.Position.y, p.Position.z);
  matrix.RotateZ(p.Rotation.z);
  matrix.RotateY(p.Rotation.y);
  matrix.RotateX(p.Rotation.x);
}

void KLight::GetFinalLight(std::vector<KFinalLight>& lights,
                           const KProjectionInfo* /*projection*/) const {
  if (Parameters.Type == TypePoint) {
    TryAllocate([&] { lights.emplace_back(Parameters.Position, Parameters.Color); });
  } else if (Parameters.Type == TypeDirectional) {
    // The rotation order of MultLocalMatrix without its translation, since a direction does not
    // depend on where the light stands. A Y angle of 180 turns (0, 0, -1) into (0, 0, 1).
    KMatrix m;
    m.RotateZ(Parameters.Rotation.z);
    m.RotateY(Parameters.Rotation.y);
    m.RotateX(Parameters.Rotation.x);
    const KPoint direction = KPoint(0.0f, 0.0f, -1.0f).Transform(m);
    TryAllocate([&] {
      lights.emplace_back(KVector(direction.x, direction.y, direction.z), Parameters.Color);
    });
  }
}

void KLight::Clone(const KLight* source, int mode) {
  if (source == nullptr) return;
  // This brings over the type too, so IsDirectional below answers for the source's kind of light.
  CopyParametersKeepingName(source->Parameters);
  if (mode == 1) {
    // The frame pose goes along with the tracks; otherwise the next CommitChanges would take the
    // difference for an edit.
    FramePosition = source->FramePosition;
    FrameRotation = source->FrameRotation;
    *PositionSpline = *source->PositionSpline;
    *RotationSpline = *source->RotationSpline;
    return;
  }
  std::unique_ptr<KHistoryAction> scratch = ScratchAction();
  if (mode == 2) {
    const int frame = SceneFrame();
    PositionSpline->DeleteAllKeys(scratch.get());
    PositionSpline->SetKey(frame, source->Parameters.Position, scratch.get());
    if (IsDirectional()) {
      RotationSpline->DeleteAllKeys(scratch.get());
      RotationSpline->SetKey(frame, source->Parameters.Rotation, scratch.get());
    }
    return;
  }
  PositionSpline->DeleteAllKeys(scratch.get());
  RotationSpline->DeleteAllKeys(scratch.get());
  // Both copies of the pose are cleared together, so that CommitChanges finds no change on the
  // emptied light.
  Parameters.Position = KPoint();
  Parameters.Rotation = KRotate();
  FramePosition = KPoint();
  FrameRotation = KPoint();
}

bool KLight::Save(std::ostream& out, int& counter) const {
  using S = KStreamUtils;
  // The chain stops at the first failing write. The field order is the one in which Load reads.
  return S::Save(out, counter, Parameters.Visible, "KLight Error during saving file (1)") &&
         S::SaveText(out, counter, Parameters.Name, "KLight Error during saving file (2)") &&
         S::Save(out, counter, static_cast<int>(Parameters.Type),
                 "KLight Error during saving file (3)") &&
         S::Save(out, counter, Parameters.Color, "KLight Error during saving file (4)") &&
         S::Save(out, counter, Id, "KLight Error during saving file (5)");
}

bool KLight::Load(std::istream& in, std::int64_t size) {
  KRecordReader reader(in, size, "KLight");
  // Reading goes into copies that replace the members only after the last step succeeded. Starting
  // from the current parameters keeps the pose, which the record does not hold.
  KLightParameters p = Parameters;
  std::uint32_t id = Id;
  if (!reader.Read(p.Visible, 1) || !reader.ReadDocumentText(p.Name, 2) ||
      !reader.Read(p.Type, 3) || !reader.Read(p.Color, 4) || !reader.Read(id, 5) ||
      !reader.SkipRest(17))
    return false;
  Parameters = std::move(p);
  Id = id;
  return true;
}

bool KLight::LoadParameters(std::istream& in, std::int64_t size) {
  KRecordReader reader(in, size, "KLight::LoadParameters");
  KLightParameters p = Parameters;
  std::uint32_t id = Id;
  // Four bytes between type and colour, read only to reach the fields behind them.
  std::uint32_t reserved = 0;
  if (!reader.Read(p.Visible, 1) ||
      !reader.ReadDocumentText16(p.Name, 2, 3, "KLight::LoadParameters memory error") ||
      !reader.Read(p.Type, 4) || !reader.Read(reserved, 5) || !reader.Read(p.Color, 6) ||
      !reader.Read(id, 7))
    return false;
  Parameters = std::move(p);
  Id = id;
  return true;
}
