/*
 * Keeps a camera's pose and settings, animates the pose from three tracks, turns it into matrices,
 * and reads and writes its record. SetFrame evaluates the tracks into both the Frame values and
 * Parameters; the pose setters then change Parameters alone, so the difference between the two is
 * the edit not yet keyed. CommitChanges and CreateKeys depend on that difference, and the next
 * SetFrame discards it. The matrices are built from the pose in Parameters, apart from the view at
 * frame 1, which may come straight from the tracks. Loading fills a copy first and replaces the
 * camera's state only on success.
 */
#include "objects/kcamera.h"

#include <GL/gl.h>

#include <cmath>
#include <utility>

#include "core/kmemory.h"
#include "core/koptions.h"
#include "core/krecordreader.h"
#include "core/kstreamutils.h"
#include "objects/khistoryitemscenecamera.h"

namespace {

// The notification flags the setters pass on: Redraw for name, visibility and field of view,
// Modified alone for the mouse and presentation settings.
constexpr int Redraw = NotifyRedraw | NotifyModified;
constexpr int Modified = NotifyModified;

// An equality test handed to SetParameter. It tells 90 from 89.999, which the limits in SetMinimum
// and SetMaximum need because they move a value by just 0.001.
bool Exactly(float before, float value) { return before == value; }
bool WithinThousandth(float before, float value) {
  return std::fabs(static_cast<double>(before) - static_cast<double>(value)) <= 0.001;
}

// Indexed by position in Save: entry k belongs to the field written k-th, counting from 0. A field
// added to or moved in Save needs the same change here.
constexpr const char* SaveMessages[] = {
    "KCamera Error during saving file (1)",  "KCamera Error during saving file (2)",
    "KCamera Error during saving file (3)",  "KCamera Error during saving file (4)",
    "KCamera Error during saving file (5)",  "KCamera Error during saving file (6)",
    "KCamera Error during saving file (7)",  "KCamera Error during saving file (8)",
    "KCamera Error during saving file (9)",  "KCamera Error during saving file (10)",
    "KCamera Error during saving file (11)", "KCamera Error during saving file (12)",
    "KCamera Error during saving file (13)", "KCamera Error during saving file (14)",
    "KCamera Error during saving file (15)", "KCamera Error during saving file (16)",
    "KCamera Error during saving file (17)", "KCamera Error during saving file (18)",
    "KCamera Error during saving file (19)", "KCamera Error during saving file (20)",
    "KCamera Error during saving file (21)", "KCamera Error during saving file (22)"};

// The three mouse controls, in the order of both layouts: the flag, then
// minimum, maximum and multiplier. first is the number of the flag's field.
bool ReadMouseEvents(KRecordReader& reader, KCameraParameters& p, int first) {
  // Both tables point into p and share one index, so flags[1] and values[1] must both belong to
  // the Y rotation. A failed read leaves p partly filled, which is why the callers pass a copy.
  bool* const flags[] = {&p.MouseEventsRotateX, &p.MouseEventsRotateY, &p.MouseEventsZoom};
  float* const values[][3] = {
      {&p.MouseEventsMinRotateX, &p.MouseEventsMaxRotateX, &p.MouseEventsMultiplierRotateX},
      {&p.MouseEventsMinRotateY, &p.MouseEventsMaxRotateY, &p.MouseEventsMultiplierRotateY},
      {&p.MouseEventsMinZoom, &p.MouseEventsMaxZoom, &p.MouseEventsMultiplierZoom}};
  for (int group = 0; group < 3; ++group) {
    // Each group takes four numbers, one for the flag and three for the floats. With first = 6 the
    // groups start at 6, 10 and 14 and the last field is 17; with first = 7 the last is 18.
    const int field = first + 4 * group;
    if (!reader.Read(*flags[group], field)) return false;
    for (int k = 0; k < 3; ++k) {
      if (!reader.Read(*values[group][k], field + 1 + k)) return false;
    }
  }
  return true;
}

// The presentation settings, floats before flags as the file has them.
bool ReadPresentation(KRecordReader& reader, KCameraParameters& p, int first) {
  // The && chain fixes the read order and stops at the first failure, so the terms can't be
  // reordered without changing the format.
  return reader.Read(p.RotationX, first) && reader.Read(p.RotationY, first + 1) &&
         reader.Read(p.RotationZ, first + 2) && reader.Read(p.EnableMoving, first + 3) &&
         reader.Read(p.EnableScaling, first + 4);
}

}  // namespace

const KPoint KCamera::TargetedPosition(-2.0f, 0.0f, 0.0f);
const KPoint KCamera::FreeRotation(90.0f, 0.0f, -90.0f);

// The target track gets a first key along with the position track even for a free camera, although
// GetTargetSpline returns null for that type.
KCamera::KCamera(KObjectScene* scene, KHistory* history, const std::string& name, unsigned id,
                 int type)
    : KAnimatedObject(scene, history, id),
      TargetSpline(std::make_unique<KBezierSpline>(this, history, 0)),
      PositionSpline(std::make_unique<KBezierSpline>(this, history, 0)),
      RotationSpline(std::make_unique<KBezierSpline>(this, history, KBezierControlPoint::Linear)) {
  Parameters.Name = name;
  // The type has to be set before the keys are made: KeyFrame, DefaultPosition and DefaultRotation
  // all read it.
  Parameters.Type = type;
  // Without a scene the tracks stay empty and SetFrame is not run, so the pose isn't evaluated
  // here.
  if (Scene == nullptr) return;
  // Option 2 keys all three tracks. Option 1 keys only what the current edit mode works on:
  // position and target in move mode, rotation in rotate mode. With other values the tracks start
  // empty.
  const int option = GetOptions().createObjectOptions;
  const KEditMode mode = Scene->GetEditMode();
  const bool keyMove = option == 2 || (option == 1 && mode == KEditMode::Move);
  const bool keyRotation = option == 2 || (option == 1 && mode == KEditMode::Rotate);
  {
    std::unique_ptr<KHistoryAction> scratch = ScratchAction();
    const int frame = KeyFrame();
    if (keyMove) {
      PositionSpline->SetKey(frame, DefaultPosition(), scratch.get());
      TargetSpline->SetKey(frame, KPoint(), scratch.get());
    }
    if (keyRotation) RotationSpline->SetKey(frame, DefaultRotation(), scratch.get());
  }
  // Evaluates at the scene's current frame, which can differ from the key frame, so that the pose
  // and the Frame values start out equal.
  SetFrame(Scene->GetCurrentFrame());
}

KCamera::~KCamera() = default;

std::unique_ptr<KHistoryItem> KCamera::MakeParametersItem(KHistoryAction* action,
                                                          const KCameraParameters& snapshot) {
  return MakeUniqueOrLog<KHistoryItemSceneCamera>(nullptr, action, Scene, 2, this, &snapshot);
}

// With the scene at frame 50, a target camera is keyed at 50 but a photo target camera at 1.
int KCamera::KeyFrame() const {
  const int type = Parameters.Type;
  return type == TypePhotoTarget || type == TypePresentation ? 1 : SceneFrame();
}

KPoint KCamera::DefaultPosition() const { return IsTargeted() ? TargetedPosition : KPoint(); }

KPoint KCamera::DefaultRotation() const { return IsTargeted() ? KPoint() : FreeRotation; }

// Takes no account of the pose or the frame; the placement comes from GetModelMatrix.
KMatrix KCamera::GetMatrix(int /*frame*/) { return KMatrix(); }

KBezierSpline* KCamera::GetTargetSpline() const {
  return IsTargeted() ? TargetSpline.get() : nullptr;
}

// Overwrites the pose in Parameters, so an edit that should survive a frame change must be keyed
// first. Position and rotation fall back to the type's defaults when their track has no key.
void KCamera::SetFrame(int frame) {
  const float f = static_cast<float>(frame);
  FramePosition =
      PositionSpline->GetKeyCount() > 0 ? PositionSpline->Evaluate(f) : DefaultPosition();
  FrameTarget = TargetSpline->Evaluate(f);
  FrameRotation =
      RotationSpline->GetKeyCount() > 0 ? RotationSpline->Evaluate(f) : DefaultRotation();
  Parameters.Position = FramePosition;
  Parameters.Target = FrameTarget;
  Parameters.Rotation = KRotate(FrameRotation);
}

// Compares the edited pose with the track values of the last SetFrame, then puts those values back
// into Parameters. The edited pose is gone afterwards, so a caller that still needs it must copy
// it first, as CreateKeys does.
bool KCamera::CommitChanges(KHistoryAction* action) {
  const bool changed = Parameters.Target != FrameTarget || Parameters.Position != FramePosition ||
                       Parameters.Rotation != FrameRotation;
  // Has to come before the assignments below, while Parameters still holds the edited pose.
  const bool recorded = RecordPoseChange(changed, action);
  Parameters.Target = FrameTarget;
  Parameters.Position = FramePosition;
  Parameters.Rotation = KRotate(FrameRotation);
  return recorded;
}

void KCamera::CreateKeys(int operation, bool force) {
  const int frame = KeyFrame();
  // Copies of the edited pose, taken before CommitChanges resets Parameters to the track values.
  // They are both the values to key and one side of the comparisons below.
  const KPoint position = Parameters.Position;
  const KPoint target = Parameters.Target;
  const KPoint rotation = Parameters.Rotation;
  NotificationsSuspended = true;
  std::unique_ptr<KHistoryAction> action = MakeUniqueOrLog<KHistoryAction>(nullptr, History);
  CommitChanges(action.get());
  // Parameters now holds the track values, so this asks whether the edit moved the position away
  // from its track.
  const bool positionChanged = position != Parameters.Position;
  const bool targetChanged = target != Parameters.Target;
  // Normally only a track whose value changed gets a key: dragging just the target of a targeted
  // camera leaves the position track alone.
  if (operation == 2 || positionChanged || targetChanged || force) {
    bool keyed = false;
    if (positionChanged) {
      PositionSpline->SetKey(frame, position, action.get());
      keyed = true;
    }
    if (IsTargeted() && targetChanged) {
      TargetSpline->SetKey(frame, target, action.get());
      keyed = true;
    }
    // Reached when a move or a forced call found nothing to key above. The position is then keyed
    // at its present value, together with the target for a targeted camera.
    if (!keyed) {
      PositionSpline->SetKey(frame, position, action.get());
      if (IsTargeted()) TargetSpline->SetKey(frame, target, action.get());
    }
  }
  // Decided apart from position and target, so one call can key all the tracks under the same
  // action.
  if (operation == 4 || rotation != Parameters.Rotation || force)
    RotationSpline->SetKey(frame, rotation, action.get());
  // Hands over ownership of the action; it must not be used after this.
  FinishKeys(std::move(action));
}

void KCamera::SetName(const std::string& name, bool commit) {
  SetParameter(&KCameraParameters::Name, name, commit, Redraw);
}
void KCamera::SetVisible(bool value, bool commit) {
  SetParameter(&KCameraParameters::Visible, value, commit, Redraw);
}
void KCamera::SetFieldOfView(float value, bool commit) {
  // No lower limit: the projection guards a field of view of 0 or less.
  SetParameter(&KCameraParameters::FieldOfView, value > 179.0f ? 179.0f : value, commit, Redraw);
}

// A value above the maximum lands 0.001 below it: with a maximum of 90, 120 becomes 89.999. A
// value equal to the maximum is kept.
void KCamera::SetMinimum(float KCameraParameters::*field, float KCameraParameters::*maximum,
                         float value, bool commit) {
  const float bound = Parameters.*maximum;
  if (value > bound) value = static_cast<float>(static_cast<double>(bound) - 0.001);
  SetParameter(field, value, commit, Modified, Exactly);
}

// The mirror of SetMinimum: with a minimum of 10, 4 becomes 10.001. The other bound never moves,
// so order matters when a range shifts: going from 0..10 to 20..30, set the maximum first, or the
// minimum is cut to 9.999.
void KCamera::SetMaximum(float KCameraParameters::*field, float KCameraParameters::*minimum,
                         float value, bool commit) {
  const float bound = Parameters.*minimum;
  if (value < bound) value = static_cast<float>(static_cast<double>(bound) + 0.001);
  SetParameter(field, value, commit, Modified, Exactly);
}

void KCamera::SetMouseEventsRotateX(bool value, bool commit) {
  SetParameter(&KCameraParameters::MouseEventsRotateX, value, commit, Modified);
}
void KCamera::SetMouseEventsMinRotateX(float value, bool commit) {
  SetMinimum(&KCameraParameters::MouseEventsMinRotateX, &KCameraParameters::MouseEventsMaxRotateX,
             value, commit);
}
void KCamera::SetMouseEventsMaxRotateX(float value, bool commit) {
  SetMaximum(&KCameraParameters::MouseEventsMaxRotateX, &KCameraParameters::MouseEventsMinRotateX,
             value, commit);
}
// Not limited, unlike the zoom multiplier: zero and negative values are passed on.
void KCamera::SetMouseEventsMultiplierRotateX(float value, bool commit) {
  SetParameter(&KCameraParameters::MouseEventsMultiplierRotateX, value, commit, Modified, Exactly);
}
void KCamera::SetMouseEventsRotateY(bool value, bool commit) {
  SetParameter(&KCameraParameters::MouseEventsRotateY, value, commit, Modified);
}
void KCamera::SetMouseEventsMinRotateY(float value, bool commit) {
  SetMinimum(&KCameraParameters::MouseEventsMinRotateY, &KCameraParameters::MouseEventsMaxRotateY,
             value, commit);
}
void KCamera::SetMouseEventsMaxRotateY(float value, bool commit) {
  SetMaximum(&KCameraParameters::MouseEventsMaxRotateY, &KCameraParameters::MouseEventsMinRotateY,
             value, commit);
}
void KCamera::SetMouseEventsMultiplierRotateY(float value, bool commit) {
  SetParameter(&KCameraParameters::MouseEventsMultiplierRotateY, value, commit, Modified, Exactly);
}
void KCamera::SetMouseEventsZoom(bool value, bool commit) {
  SetParameter(&KCameraParameters::MouseEventsZoom, value, commit, Modified);
}
void KCamera::SetMouseEventsMinZoom(float value, bool commit) {
  SetMinimum(&KCameraParameters::MouseEventsMinZoom, &KCameraParameters::MouseEventsMaxZoom, value,
             commit);
}
void KCamera::SetMouseEventsMaxZoom(float value, bool commit) {
  SetMaximum(&KCameraParameters::MouseEventsMaxZoom, &KCameraParameters::MouseEventsMinZoom, value,
             commit);
}
// The lower limit keeps the zoom multiplier positive: 0 and -5 both become 0.01.
void KCamera::SetMouseEventsMultiplierZoom(float value, bool commit) {
  SetParameter(&KCameraParameters::MouseEventsMultiplierZoom, value < 0.01f ? 0.01f : value, commit,
               Modified, Exactly);
}
void KCamera::SetEnableMoving(bool value, bool commit) {
  SetParameter(&KCameraParameters::EnableMoving, value, commit, Modified);
}
void KCamera::SetEnableScaling(bool value, bool commit) {
  SetParameter(&KCameraParameters::EnableScaling, value, commit, Modified);
}
// Sets the presentation setting RotationX, a separate field from Rotation.x of the pose, which is
// what the matrices use. The same holds for Y and Z.
void KCamera::SetRotationX(float value, bool commit) {
  SetParameter(&KCameraParameters::RotationX, value, commit, Modified, WithinThousandth);
}
void KCamera::SetRotationY(float value, bool commit) {
  SetParameter(&KCameraParameters::RotationY, value, commit, Modified, WithinThousandth);
}
void KCamera::SetRotationZ(float value, bool commit) {
  SetParameter(&KCameraParameters::RotationZ, value, commit, Modified, WithinThousandth);
}

void KCamera::SetPositionAndTarget(const KPoint& position, const KPoint& target, bool commit) {
  // Must run before the comparison below, which is made against ParametersSnapshot and not against
  // the pose in Parameters.
  BeginChange();
  ClosePoseChange(commit,
                  position != ParametersSnapshot.Position || target != ParametersSnapshot.Target);
  // The new pose is stored whatever commit says. The Frame values stay as they are, so CreateKeys
  // can still see the change.
  Parameters.Position = position;
  Parameters.Target = target;
}

// Leaves position and rotation alone; for a targeted camera the view still turns, because its
// direction is derived from the target.
void KCamera::SetTarget(const KPoint& target, bool commit) {
  BeginChange();
  ClosePoseChange(commit, target != ParametersSnapshot.Target);
  Parameters.Target = target;
}

KVector KCamera::UpVector(const KPoint& position, const KPoint& target, float roll) {
  KVector direction;
  direction.Set(target, position);
  KVector side;
  side.Cross(direction, KVector(0.0f, 0.0f, 1.0f));
  KVector up;
  // From (-2, 0, 0) to the origin the direction is (2, 0, 0), the side (0, -2, 0) and this product
  // (0, 0, 4), which normalizes to world Z.
  up.Cross(side, direction);
  side.Normalize();
  up.Normalize();
  const double radians = roll * M_PI * (1.0 / 180.0);
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // Turns up toward side within the plane across the view: a roll of 0 gives up, 90 gives side.
  // Both must be unit vectors by now, or the longer one would skew the angle.
  auto turn = [c, s](float u, float v) {
    return static_cast<float>(static_cast<double>(static_cast<float>(u * c)) +
                              static_cast<float>(v * s));
  };
  KVector rolled(turn(up.x, side.x), turn(up.y, side.y), turn(up.z, side.z));
  rolled.Normalize();
  return rolled;
}

// The targeted branch uses only the z angle, as the roll; x and y have no effect there. For a free
// camera the X turn acts first on a point, then Y, then Z. The default (90, 0, -90) thus takes the
// viewing axis -Z to +Y and on to +X, with world Z up.
KMatrix KCamera::GetModelMatrix() const {
  const KCameraParameters& p = Parameters;
  KMatrix m;
  m.Translate(p.Position.x, p.Position.y, p.Position.z);
  if (IsTargeted()) {
    KMatrix orientation;
    orientation.SetOrientation(UpVector(p.Position, p.Target, p.Rotation.z), p.Position, p.Target);
    m.Multiply(orientation);
  } else {
    m.RotateZ(p.Rotation.z);
    m.RotateY(p.Rotation.y);
    m.RotateX(p.Rotation.x);
  }
  return m;
}

// The inverse of GetModelMatrix: for a free camera the same turns with opposite signs in reverse
// order. A change to one of the two needs the matching change in the other.
KMatrix KCamera::ViewMatrix(const KPoint& position, const KPoint& target,
                            const KPoint& rotation) const {
  KMatrix m;
  if (IsTargeted()) {
    m.LookAt(UpVector(position, target, rotation.z), position, target);
  } else {
    m.RotateX(-rotation.x);
    m.RotateY(-rotation.y);
    m.RotateZ(-rotation.z);
  }
  // Multiplied in last, so it acts first: a world point is moved relative to the camera before it
  // is turned.
  m.Translate(-position.x, -position.y, -position.z);
  return m;
}

KMatrix KCamera::GetViewMatrix() const {
  return ViewMatrix(Parameters.Position, Parameters.Target, Parameters.Rotation);
}

KMatrix KCamera::GetViewMatrixAtFirstFrame() const {
  // At frame 1 the pose in Parameters is used, so an edit that has no key yet shows as well.
  if (Scene != nullptr && Scene->GetCurrentFrame() == 1) return GetViewMatrix();
  // Elsewhere the tracks are evaluated with the same fallbacks as in SetFrame, but into locals, so
  // the current pose and the Frame values stay untouched.
  const KPoint position =
      PositionSpline->GetKeyCount() > 0 ? PositionSpline->Evaluate(1.0f) : DefaultPosition();
  const KPoint target = TargetSpline->Evaluate(1.0f);
  const KPoint rotation =
      RotationSpline->GetKeyCount() > 0 ? RotationSpline->Evaluate(1.0f) : DefaultRotation();
  return ViewMatrix(position, target, rotation);
}

void KCamera::ApplyModelMatrix() const { glMultMatrixd(GetModelMatrix().e); }
void KCamera::ApplyViewMatrix() const { glMultMatrixd(GetViewMatrix().e); }
void KCamera::ApplyViewMatrixAtFirstFrame() const { glMultMatrixd(GetViewMatrixAtFirstFrame().e); }

void KCamera::Clone(const KCamera* source, int mode) {
  if (source == nullptr) return;
  // Comes first because KeyFrame, IsTargeted and the defaults used below depend on the type in
  // Parameters.
  CopyParametersKeepingName(source->Parameters);
  if (mode == 1) {
    // The Frame values go along with the tracks, so a source edit without a key remains
    // recognizable as a change in the copy.
    FrameTarget = source->FrameTarget;
    FramePosition = source->FramePosition;
    FrameRotation = source->FrameRotation;
    *TargetSpline = *source->TargetSpline;
    *PositionSpline = *source->PositionSpline;
    *RotationSpline = *source->RotationSpline;
    return;
  }
  std::unique_ptr<KHistoryAction> scratch = ScratchAction();
  if (mode == 2) {
    const int frame = KeyFrame();
    // Deleting first leaves the new key as the only one, so the track holds the source's pose and
    // no earlier motion.
    PositionSpline->DeleteAllKeys(scratch.get());
    PositionSpline->SetKey(frame, source->Parameters.Position, scratch.get());
    if (IsTargeted()) {
      TargetSpline->DeleteAllKeys(scratch.get());
      TargetSpline->SetKey(frame, source->Parameters.Target, scratch.get());
    }
    RotationSpline->DeleteAllKeys(scratch.get());
    RotationSpline->SetKey(frame, source->Parameters.Rotation, scratch.get());
    return;
  }
  // Clears the target track whatever the type, while mode 2 touches it for targeted cameras only.
  TargetSpline->DeleteAllKeys(scratch.get());
  PositionSpline->DeleteAllKeys(scratch.get());
  RotationSpline->DeleteAllKeys(scratch.get());
  // The pose and the frame values of a camera without keys, so that the
  // next frame change finds nothing to record.
  FramePosition = DefaultPosition();
  FrameTarget = KPoint();
  FrameRotation = DefaultRotation();
  Parameters.Position = FramePosition;
  Parameters.Target = FrameTarget;
  Parameters.Rotation = KRotate(FrameRotation);
}

// Writes the settings only; position, target, rotation and the tracks are not part of this record.
bool KCamera::Save(std::ostream& out, int& counter) const {
  const KCameraParameters& p = Parameters;
  const char* const* m = SaveMessages;
  using S = KStreamUtils;
  // The order is the file format and must match the reads in Load. The chain stops at the first
  // failed write, whose own message is the one passed with it.
  return S::Save(out, counter, p.Visible, m[0]) && S::SaveText(out, counter, p.Name, m[1]) &&
         S::Save(out, counter, static_cast<int>(p.Type), m[2]) &&
         S::Save(out, counter, p.FieldOfView, m[3]) && S::Save(out, counter, Id, m[4]) &&
         S::Save(out, counter, p.MouseEventsRotateX, m[5]) &&
         S::Save(out, counter, p.MouseEventsMinRotateX, m[6]) &&
         S::Save(out, counter, p.MouseEventsMaxRotateX, m[7]) &&
         S::Save(out, counter, p.MouseEventsMultiplierRotateX, m[8]) &&
         S::Save(out, counter, p.MouseEventsRotateY, m[9]) &&
         S::Save(out, counter, p.MouseEventsMinRotateY, m[10]) &&
         S::Save(out, counter, p.MouseEventsMaxRotateY, m[11]) &&
         S::Save(out, counter, p.MouseEventsMultiplierRotateY, m[12]) &&
         S::Save(out, counter, p.MouseEventsZoom, m[13]) &&
         S::Save(out, counter, p.MouseEventsMinZoom, m[14]) &&
         S::Save(out, counter, p.MouseEventsMaxZoom, m[15]) &&
         S::Save(out, counter, p.MouseEventsMultiplierZoom, m[16]) &&
         S::Save(out, counter, p.RotationX, m[17]) && S::Save(out, counter, p.RotationY, m[18]) &&
         S::Save(out, counter, p.RotationZ, m[19]) &&
         S::Save(out, counter, p.EnableMoving, m[20]) &&
         S::Save(out, counter, p.EnableScaling, m[21]);
}

bool KCamera::Load(std::istream& in, std::int64_t size) {
  KRecordReader reader(in, size, "KCamera");
  // Starts from the present parameters so that what the record lacks, such as the pose, keeps its
  // value.
  KCameraParameters p = Parameters;
  std::uint32_t id = Id;
  // The numbers follow the record: 1 to 5 here, 6 to 17 for the mouse controls, 18 to 22 for the
  // presentation settings, 23 for the rest.
  if (!reader.Read(p.Visible, 1) || !reader.ReadDocumentText(p.Name, 2) ||
      !reader.Read(p.Type, 3) || !reader.Read(p.FieldOfView, 4) || !reader.Read(id, 5) ||
      !ReadMouseEvents(reader, p, 6) || !ReadPresentation(reader, p, 18) || !reader.SkipRest(23))
    return false;
  // Reached only after every read succeeded, so a bad record changes neither the parameters nor
  // the id.
  Parameters = std::move(p);
  Id = id;
  return true;
}

bool KCamera::LoadParameters(std::istream& in, std::int64_t size, int recordVersion) {
  KRecordReader reader(in, size, "KCamera::LoadParameters");
  KCameraParameters p = Parameters;
  std::uint32_t id = Id;
  // The name takes two field numbers here, 2 and 3, so the later fields are numbered one higher
  // than in Load.
  if (!reader.Read(p.Visible, 1) ||
      !reader.ReadDocumentText16(p.Name, 2, 3, "KCamera::LoadParameters memory error"))
    return false;
  // The size test of record version 1 counts the name as stored, whatever
  // zero bytes it holds.
  const std::int64_t nameBytes = reader.Consumed() - 3;
  if (!reader.Read(p.Type, 4) || !reader.Read(p.FieldOfView, 5) || !reader.Read(id, 6) ||
      !ReadMouseEvents(reader, p, 7))
    return false;
  if (recordVersion == 1) {
    // The 54 bytes are 3 up to the name's text, 12 for type, field of view and id, and 39 for the
    // mouse controls (three flags of 1 byte, nine floats of 4). A name of 6 bytes thus needs a
    // size of 60.
    if (size != 54 + nameBytes)
      return reader.Fail("KCamera::LoadParameters file corruption (version = 1)");
  } else if (recordVersion == 2) {
    // Version 1 has no presentation settings, so there they keep the values the camera already
    // had.
    if (!ReadPresentation(reader, p, 19)) return false;
  } else {
    // An unknown version is rejected after the common fields were read, but those went into the
    // copy, so the camera is unchanged.
    return reader.Fail("KCamera::LoadParameters file corruption (unknown version)");
  }
  Parameters = std::move(p);
  Id = id;
  return true;
}
