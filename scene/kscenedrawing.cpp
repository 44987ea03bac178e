// The scene as the views see it: what is shown, the draw pass and the
// active camera's matrices.

#include "core/kmatrix.h"
#include "core/kprojectioninfo.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscene.h"

bool KScene::IsShown(const KCamera& camera, const KProjectionInfo& projection) const {
  if (!camera.Parameters.Visible) return false;
  return projection.ProjectionKind != KProjectionInfo::KindCamera ||
         camera.Id != settings_.Get().ActiveCameraId;
}

KSceneTarget KScene::GetManipulatedObject(const KProjectionInfo& projection) const {
  KSceneTarget target;
  if (!selection_.HasSingle()) return target;
  if (KGeometryInstance* instance = GetGeometryInstance(selection_.GetId())) {
    if (objects_.IsShown(*instance)) target.instance = instance;
  } else if (KGeometryGroup* group = GetGeometryGroup(selection_.GetId())) {
    if (group->Parameters.Visible) target.group = group;
  } else if (KLight* light = objects_.Find<KLight>(selection_.GetId())) {
    if (light->Parameters.Visible) target.light = light;
  } else if (KCamera* camera = objects_.Find<KCamera>(selection_.GetId())) {
    if (IsShown(*camera, projection)) target.camera = camera;
  }
  return target;
}

const KSceneDrawPlan& KScene::PlanDraw(const KProjectionInfo& projection, bool showGrid,
                                       bool picking) {
  drawPlan_.Build(*this, projection, showGrid, picking);
  return drawPlan_;
}

void KScene::Draw(const KProjectionInfo& projection, bool showGrid, bool picking, bool wireframe) {
  PlanDraw(projection, showGrid, picking).Emit(projection, wireframe);
}

void KScene::GetActiveCameraMatrices(KMatrix& view, KMatrix& firstFrameView,
                                     float& fieldOfView) const {
  const KCamera* camera = objects_.Find<KCamera>(settings_.Get().ActiveCameraId);
  if (camera == nullptr) return;
  // The same matrices that ApplyViewMatrix and ApplyViewMatrixAtFirstFrame
  // multiply onto the GL stack, taken without a round trip through it.
  view = camera->GetViewMatrix();
  firstFrameView = camera->GetViewMatrixAtFirstFrame();
  fieldOfView = camera->Parameters.FieldOfView;
}
