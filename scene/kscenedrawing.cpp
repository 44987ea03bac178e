// The scene as the views see it: what is shown, the draw pass, the active
// camera's matrices and the counts of the caption.

#include "core/kmatrix.h"
#include "core/kprojectioninfo.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscene.h"

bool KScene::IsGroupChainVisible(unsigned id) const {
  // Every link leads to a group of the map, so a chain longer than the map
  // has looped and met all its groups already.
  std::size_t links = 0;
  for (const KGeometryGroup* group = GetGeometryGroup(id);
       group != nullptr && links <= objects_.Groups().size(); ++links) {
    if (!group->Parameters.Visible) return false;
    if (!group->Parameters.InGroup) break;
    group = GetGeometryGroup(group->Parameters.ParentGroupId);
  }
  return true;
}

bool KScene::IsShown(const KGeometryInstance& instance) const {
  const KGeometryInstanceParameters& p = instance.Parameters;
  return p.Visible && (!p.InGroup || IsGroupChainVisible(p.ParentGroupId));
}

bool KScene::IsShown(const KGeometryGroup& group) const {
  const KGeometryGroupParameters& p = group.Parameters;
  return p.Visible && (!p.InGroup || IsGroupChainVisible(p.ParentGroupId));
}

bool KScene::IsShown(const KCamera& camera, const KProjectionInfo& projection) const {
  if (!camera.Parameters.Visible) return false;
  return projection.ProjectionKind != KProjectionInfo::KindCamera ||
         camera.Id != settings_.Get().ActiveCameraId;
}

KSceneTarget KScene::GetManipulatedObject(const KProjectionInfo& projection) const {
  KSceneTarget target;
  if (!selection_.HasSingle()) return target;
  if (KGeometryInstance* instance = GetGeometryInstance(selection_.GetId())) {
    if (IsShown(*instance)) target.instance = instance;
  } else if (KGeometryGroup* group = GetGeometryGroup(selection_.GetId())) {
    if (group->Parameters.Visible) target.group = group;
  } else if (KLight* light = GetLight(selection_.GetId())) {
    if (light->Parameters.Visible) target.light = light;
  } else if (KCamera* camera = GetCamera(selection_.GetId())) {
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

void KScene::DrawGrid(float zoom) { KSceneDrawPlan::DrawGrid(zoom); }

void KScene::GetActiveCameraMatrices(KMatrix& view, KMatrix& firstFrameView,
                                     float& fieldOfView) const {
  const KCamera* camera = GetCamera(settings_.Get().ActiveCameraId);
  if (camera == nullptr) return;
  // The same matrices that ApplyViewMatrix and ApplyViewMatrixAtFirstFrame
  // multiply onto the GL stack, taken without a round trip through it.
  view = camera->GetViewMatrix();
  firstFrameView = camera->GetViewMatrixAtFirstFrame();
  fieldOfView = camera->Parameters.FieldOfView;
}

namespace {

// The sum over the scene's instances (the shown ones only, when asked) of
// what count gives for an instance's resource.
template <class Count>
int SumOverInstances(const KScene& scene, bool shownOnly, Count count) {
  int total = 0;
  for (const auto& [id, instance] : scene.GetGeometryInstances()) {
    if (shownOnly && !scene.IsShown(*instance)) continue;
    if (KGeometryResource* resource = scene.GetGeometryResource(instance->ResourceId)) {
      total += count(*resource);
    }
  }
  return total;
}

int Faces(KGeometryResource& resource) { return resource.GetFaceCount(); }
int Vertices(KGeometryResource& resource) { return resource.GetVertexCount(); }

}  // namespace

int KScene::GetFaceCount() const { return SumOverInstances(*this, false, Faces); }
int KScene::GetVisibleFaceCount() const { return SumOverInstances(*this, true, Faces); }
int KScene::GetVertexCount() const { return SumOverInstances(*this, false, Vertices); }
int KScene::GetVisibleVertexCount() const { return SumOverInstances(*this, true, Vertices); }
