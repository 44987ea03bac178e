// Working in a view with the mouse: the edit mode, the routing of presses,
// moves and releases to the selected object's manipulator, picking, the
// pivot-centre pick, keys and the status text.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "core/kmouseinfo.h"
#include "core/kobject.h"
#include "core/kprojectioninfo.h"
#include "mesh/kgeometryresource.h"
#include "objects/kbezierspline.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscene.h"

namespace {

// The modes as the numbers the objects' operations take.
constexpr int ModeSelect = OperationOf(KEditMode::Select);
constexpr int ModeMove = OperationOf(KEditMode::Move);
constexpr int ModeScale = OperationOf(KEditMode::Scale);
constexpr int ModeRotate = OperationOf(KEditMode::Rotate);
constexpr int ModePivot = OperationOf(KEditMode::MovePivot);

bool ManipulatingMode(int mode) { return mode >= ModeMove && mode <= ModePivot; }

// The single selection's object whatever its visibility.
KSceneTarget SelectedObject(const KScene& scene) {
  KSceneTarget target;
  target.instance = scene.GetSelected<KGeometryInstance>();
  if (target.instance == nullptr) target.group = scene.GetSelected<KGeometryGroup>();
  if (target.IsEmpty()) target.light = scene.GetSelected<KLight>();
  if (target.IsEmpty()) target.camera = scene.GetSelected<KCamera>();
  return target;
}

void AppendKeys(const KBezierSpline* track, std::vector<int>& frames) {
  if (track != nullptr) track->GetKeyFrames(frames);
}

void SortUnique(std::vector<int>& frames) {
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
}

// A camera's position and target keys as one list of distinct frames (the
// whole list is sorted, and only when the position track exists).
void AppendCameraPlacementKeys(const KCamera& camera, std::vector<int>& frames) {
  if (camera.PositionSpline == nullptr) return;
  camera.PositionSpline->GetKeyFrames(frames);
  AppendKeys(camera.GetTargetSpline(), frames);
  SortUnique(frames);
}

// The tracks of an object by the edit mode they serve: position for move,
// rotation (a light's direction) for rotate, scale for scale; null where
// the object has no such track. A camera's move track is handled apart.
template <class T>
const KBezierSpline* TrackOfMode(const T& object, int mode) {
  if (mode == ModeMove) return object.PositionSpline.get();
  if (mode == ModeRotate) return object.RotationSpline.get();
  if constexpr (requires { object.ScaleSpline; }) {
    if (mode == ModeScale) return object.ScaleSpline.get();
  }
  return nullptr;
}

}  // namespace

void KScene::SetEditMode(KEditMode mode) {
  editMode_ = mode;
  if (mode != KEditMode::None && mode != KEditMode::Select && mode != KEditMode::MovePivot)
    pivotCenterPicking_ = false;
  Notify(this, NotifyRedraw);
}

void KScene::SetPivotCenterPicking(bool on) {
  pivotCenterPicking_ = on;
  Notify(this, NotifyRedraw);
}

bool KScene::MouseDown(const KMouseInfo& mouse, const KProjectionInfo& projection, bool wireframe) {
  const int mode = OperationOf(editMode_);
  if (mouse.Left && ManipulatingMode(mode)) {
    KManipulable* object = GetManipulatedObject(projection).Manipulable();
    if (object != nullptr && object->MouseDown(mode, mouse, projection)) return true;
  }
  if (!mouse.Right && !(mouse.Left && mode == ModeSelect)) return false;

  // The nearest hit; among equal depths the first visited: instances, then
  // lights, then cameras, each in id order.
  unsigned picked = 0;
  float nearest = 0.0f;
  const auto offer = [&](unsigned id, float depth) {
    if (picked == 0 || depth < nearest) {
      picked = id;
      nearest = depth;
    }
  };
  float depth = 0.0f;
  for (const auto& [id, instance] : objects_.Instances()) {
    if (!objects_.IsShown(*instance)) continue;
    KGeometryResource* resource = GetGeometryResource(instance->ResourceId);
    if (resource == nullptr) continue;
    KMatrix full;
    instance->MultFullMatrix(full, true);
    if (resource->HitTest(mouse, projection, full, depth, wireframe)) offer(id, depth);
  }
  for (const auto& [id, light] : objects_.Lights()) {
    if (light->Parameters.Visible && light->HitTestBody(mouse, projection, depth)) {
      offer(id, depth);
    }
  }
  for (const auto& [id, camera] : objects_.Cameras()) {
    if (IsShown(*camera, projection) && camera->HitTestBody(mouse, projection, depth)) {
      offer(id, depth);
    }
  }
  if (picked == 0) return false;

  if (!pivotCenterPicking_) {
    if (mouse.Ctrl) picked = objects_.ResolveGroupPick(picked, selection_);
    if (mouse.Shift) return AddToSelection(picked, nullptr);
    if (mouse.Alt) return RemoveFromSelection(picked, nullptr);
    return SelectObject(picked, nullptr);
  }
  // Only an instance (or, with ctrl, one of its groups) can give the pivot;
  // anything else leaves the picking on.
  if (GetGeometryInstance(picked) == nullptr) return false;
  if (mouse.Ctrl) picked = objects_.ResolveGroupPick(picked, selection_);
  pivotCenterPicking_ = false;
  if (KGeometryInstance* instance = GetSelected<KGeometryInstance>()) {
    instance->SetPivotFromObject(picked);
  } else if (KGeometryGroup* group = GetSelected<KGeometryGroup>()) {
    group->SetPivotFromObject(picked);
  } else {
    Notify(this, NotifyRedraw);
  }
  return true;
}

bool KScene::MouseMove(const KMouseInfo& mouse, const KProjectionInfo& projection) {
  const int mode = OperationOf(editMode_);
  if (!ManipulatingMode(mode)) return false;
  KManipulable* object = GetManipulatedObject(projection).Manipulable();
  return object != nullptr && object->MouseMove(mode, mouse, projection);
}

bool KScene::MouseUp(const KMouseInfo& mouse, const KProjectionInfo& projection) {
  const int mode = OperationOf(editMode_);
  if (!ManipulatingMode(mode)) return true;
  // A drag ends even when the object was hidden meanwhile; only the camera
  // the view looks through has none.
  KSceneTarget target = SelectedObject(*this);
  if (target.camera != nullptr && projection.ProjectionKind == KProjectionInfo::KindCamera &&
      target.camera->Id == settings_.Get().ActiveCameraId) {
    target.camera = nullptr;
  }
  KManipulable* object = target.Manipulable();
  return object == nullptr || object->MouseUp(mode, mouse, projection, autoKey_);
}

void KScene::SetKey(bool allTracks) {
  const int mode = OperationOf(editMode_);
  SelectedObject(*this).Apply<bool>(
      [&](auto& object) {
        object.CreateKeys(mode, allTracks);
        return true;
      },
      false);
}

void KScene::GetKeyFrames(KeyTracks tracks, std::vector<int>& frames) const {
  if (tracks == KeyTracks::OtherTracks) {
    GetOtherTrackKeyFrames(frames);
    return;
  }
  const int mode = OperationOf(editMode_);
  if (const KCamera* camera = GetSelected<KCamera>()) {
    if (mode == ModeMove) {
      AppendCameraPlacementKeys(*camera, frames);
    } else if (mode == ModeRotate) {
      AppendKeys(camera->RotationSpline.get(), frames);
    }
    return;
  }
  SelectedObject(*this).Apply<bool>(
      [&](auto& object) {
        AppendKeys(TrackOfMode(object, mode), frames);
        return true;
      },
      false);
}

void KScene::GetOtherTrackKeyFrames(std::vector<int>& frames) const {
  const int mode = OperationOf(editMode_);
  if (const KCamera* camera = GetSelected<KCamera>()) {
    if (mode != ModeMove) AppendCameraPlacementKeys(*camera, frames);
    if (mode != ModeRotate) AppendKeys(camera->RotationSpline.get(), frames);
    return;
  }
  SelectedObject(*this).Apply<bool>(
      [&](auto& object) {
        // Position, rotation, scale: the order the timeline's marks take.
        for (int trackMode : {ModeMove, ModeRotate, ModeScale}) {
          if (trackMode != mode) AppendKeys(TrackOfMode(object, trackMode), frames);
        }
        return true;
      },
      false);
}

std::string KScene::GetStatusText() const {
  if (pivotCenterPicking_) return "Select object as pivot point center";
  const int mode = OperationOf(editMode_);
  const KManipulable* object = SelectedObject(*this).Manipulable();
  return object != nullptr ? object->GetManipulationText(mode) : std::string();
}
