#include "scene/kscenedrawplan.h"

#include <GL/gl.h>

#include <algorithm>

#include "core/kmatrix.h"
#include "core/kpoint.h"
#include "core/kprojectioninfo.h"
#include "core/kscreenpixels.h"
#include "mesh/kglviewport.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscene.h"

namespace {

constexpr GLfloat White[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr GLfloat Black[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The half extent of the grid in steps, and its number of lines each way.
constexpr int GridHalfLines = 40;
constexpr int GridLines = 2 * GridHalfLines + 1;

// The grid is drawn a little behind where it lies, so that faces and
// lines at z = 0 cover it instead of fighting with it: its depth range
// starts this far in. A perspective depth then moves back by about this
// fraction of its distance from the eye, enough for faces seen down to
// about ten degrees off their plane; an orthographic one moves by this
// part of the clip range, where the depth is linear and a small step does.
constexpr double GridDepthShiftPerspective = 1.0 / 256.0;
constexpr double GridDepthShiftOrthographic = 1.0 / 4096.0;

float DepthSum(const KGeometryInstance* instance) {
  return instance->ViewDepthMin + instance->ViewDepthMax;
}

}  // namespace

const std::vector<KFinalLight>& KSceneDrawPlan::Lights() const {
  static const std::vector<KFinalLight> none;
  return scene_ != nullptr ? scene_->frameLights_ : none;
}

const std::vector<KGeometryInstance*>& KSceneDrawPlan::Transparent() const {
  static const std::vector<KGeometryInstance*> none;
  return scene_ != nullptr ? scene_->deferredInstances_ : none;
}

void KSceneDrawPlan::Build(KScene& scene, const KProjectionInfo& projection, bool showGrid,
                           bool picking) {
  scene_ = &scene;
  picking_ = picking;
  showGrid_ = showGrid && !picking;
  editMode_ = scene.GetEditMode();
  ambient_ = scene.GetParameters().AmbientColor;
  ambient_.a = 1.0f;
  PlanLights(scene, projection);
  PlanInstances(scene, projection);
  PlanOverlays(scene, projection);
}

void KSceneDrawPlan::PlanLights(KScene& scene, const KProjectionInfo& projection) {
  scene.frameLights_.clear();
  for (const auto& [id, light] : scene.Objects().Lights()) {
    if (light->Parameters.Visible) light->GetFinalLight(scene.frameLights_, &projection);
  }
  viewerLight_ = scene.frameLights_.empty();
  if (!viewerLight_) {
    lightCount_ = std::min(static_cast<int>(scene.frameLights_.size()), MaxLights);
    return;
  }
  // Without a light of its own the scene is lit by the viewer's light, the
  // one every view sets up and the published movie shines: fixed to the eye,
  // from above and to the left of it. Straight along the view, the white
  // highlight of a face seen head-on would wash its colour and texture out.
  viewerDirection_ = ViewerDirection(projection);
  lightCount_ = 1;
}

KVector KSceneDrawPlan::ViewerDirection(const KProjectionInfo& projection) {
  KMatrix inverse = projection.ViewMatrix;
  inverse.Invert();
  const GLfloat* light = KGLViewport::ViewerLightPosition;
  const KPoint eye = KPoint(0.0f, 0.0f, 0.0f).Transform(inverse);
  const KPoint towardLight = KPoint(light[0], light[1], light[2]).Transform(inverse);
  KVector direction;
  direction.Set(towardLight, eye);
  direction.Normalize();
  return direction;
}

void KSceneDrawPlan::PlanInstances(KScene& scene, const KProjectionInfo& projection) {
  opaque_.clear();
  instanceFrames_.clear();
  scene.deferredInstances_.clear();
  for (const auto& [id, instance] : scene.Objects().Instances()) {
    if (!scene.objects_.IsShown(*instance) || !instance->IsInView(projection)) continue;
    if (instance->IsResourceTransparent(projection)) {
      scene.deferredInstances_.push_back(instance.get());
    } else {
      opaque_.push_back(instance.get());
    }
    if (!picking_) instanceFrames_.push_back({instance.get(), scene.Selection().Contains(id)});
  }
  std::stable_sort(scene.deferredInstances_.begin(), scene.deferredInstances_.end(),
                   [](const KGeometryInstance* a, const KGeometryInstance* b) {
                     return DepthSum(a) > DepthSum(b);
                   });
}

void KSceneDrawPlan::PlanOverlays(KScene& scene, const KProjectionInfo& projection) {
  groupFrames_.clear();
  lightBodies_.clear();
  cameraBodies_.clear();
  track_ = KSceneTarget();
  manipulator_ = KSceneTarget();
  if (picking_) return;
  // The track and the manipulator go to the same object: the selected one,
  // when the view shows it.
  track_ = scene.GetManipulatedObject(projection);
  manipulator_ = track_;
  for (const auto& [id, group] : scene.Objects().Groups()) {
    if (scene.objects_.IsShown(*group))
      groupFrames_.push_back({group.get(), scene.Selection().Contains(id)});
  }
  const auto singly = [&scene](unsigned id) {
    return scene.Selection().HasSingle() && scene.Selection().GetId() == id;
  };
  for (const auto& [id, light] : scene.Objects().Lights()) {
    if (light->Parameters.Visible) lightBodies_.push_back({light.get(), singly(id)});
  }
  for (const auto& [id, camera] : scene.Objects().Cameras()) {
    if (scene.IsShown(*camera, projection)) cameraBodies_.push_back({camera.get(), singly(id)});
  }
}

float KSceneDrawPlan::GridStep(float zoom) {
  if (static_cast<double>(zoom) > 1.1) return 0.1f;
  if (static_cast<double>(zoom) > 0.1) return 1.0f;
  return 10.0f;
}

void KSceneDrawPlan::DrawGrid(float zoom) {
  const float s = GridStep(zoom);
  const float half = GridHalfLines * s;
  glLineWidth(KScreenPixels::Of(1.0f));
  // The axes first: with the depth test less-than, the grid lines through
  // the origin then do not cover them.
  glBegin(GL_LINES);
  glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
  glVertex3f(-half, 0.0f, 0.0f);
  glVertex3f(half, 0.0f, 0.0f);
  glVertex3f(0.0f, -half, 0.0f);
  glVertex3f(0.0f, half, 0.0f);
  for (int i = 0; i < GridLines; ++i) {
    const float h = -half + static_cast<float>(i) * s;
    const float grey = i % 10 == 0 ? 0.335f : 0.67f;
    glColor4f(grey, grey, grey, 0.5f);
    glVertex3f(-half, h, 0.0f);
    glVertex3f(half, h, 0.0f);
    glVertex3f(h, -half, 0.0f);
    glVertex3f(h, half, 0.0f);
  }
  glEnd();
}

void KSceneDrawPlan::EmitViewerLight(const KVector& direction) {
  const GLfloat position[4] = {direction.x, direction.y, direction.z, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, White);
  glLightfv(GL_LIGHT0, GL_SPECULAR, White);
  glEnable(GL_LIGHT0);
  for (int i = 1; i < MaxLights; ++i) glDisable(GL_LIGHT0 + i);
}

void KSceneDrawPlan::EmitLights() const {
  if (viewerLight_) {
    EmitViewerLight(viewerDirection_);
    return;
  }
  const std::vector<KFinalLight>& lights = Lights();
  for (int i = 0; i < MaxLights; ++i) {
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
    if (i >= lightCount_) {
      glDisable(light);
      continue;
    }
    const KFinalLight& record = lights[static_cast<std::size_t>(i)];
    GLfloat position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    record.GetPosition(position);
    const GLfloat diffuse[4] = {record.Color.r, record.Color.g, record.Color.b, 1.0f};
    glEnable(light);
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, White);
  }
}

void KSceneDrawPlan::EmitInstance(const KGeometryInstance& instance,
                                  const KProjectionInfo& projection, bool wireframe) const {
  if (picking_) glLoadName(instance.Id);
  instance.Draw(projection, lightCount_, wireframe);
}

void KSceneDrawPlan::EmitSceneState(const KColor& ambient) {
  const GLfloat color[4] = {ambient.r, ambient.g, ambient.b, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, color);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDepthFunc(GL_LESS);
  glLineWidth(KScreenPixels::Of(1.0f));
  glDisable(GL_LIGHTING);
}

void KSceneDrawPlan::EmitGrid(const KProjectionInfo& projection) {
  glDepthRange(
      projection.HalfFovTangent > 0.0f ? GridDepthShiftPerspective : GridDepthShiftOrthographic,
      1.0);
  DrawGrid(projection.Zoom);
  glDepthRange(0.0, 1.0);
}

void KSceneDrawPlan::EmitOverlayState(const KProjectionInfo& projection) {
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glDisable(GL_LIGHTING);
  const GLfloat eye[4] = {projection.Eye.x, projection.Eye.y, projection.Eye.z, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, eye);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, White);
  glLightfv(GL_LIGHT0, GL_SPECULAR, White);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, White);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, Black);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 40.0f);
  glEnable(GL_LIGHT0);
  for (int i = 1; i < MaxLights; ++i) glDisable(GL_LIGHT0 + i);
}

void KSceneDrawPlan::Emit(const KProjectionInfo& projection, bool wireframe) const {
  EmitLights();
  EmitSceneState(ambient_);
  if (showGrid_) EmitGrid(projection);
  const bool moveMode = editMode_ == KEditMode::Move;
  track_.Apply<bool>(
      [&](auto& object) {
        object.DrawSplines(projection, moveMode);
        return true;
      },
      false);

  for (const KGeometryInstance* instance : opaque_) EmitInstance(*instance, projection, wireframe);
  for (const KGeometryInstance* instance : Transparent()) {
    EmitInstance(*instance, projection, wireframe);
  }

  EmitOverlayState(projection);
  if (picking_) return;
  for (const auto& [instance, selected] : instanceFrames_) {
    instance->DrawSelection(selected, projection);
  }
  for (const auto& [group, selected] : groupFrames_) group->DrawSelection(selected, projection);
  for (const auto& [light, selected] : lightBodies_) light->Draw(selected, projection);
  for (const auto& [camera, selected] : cameraBodies_) camera->Draw(selected, projection);

  glEnable(GL_LIGHTING);
  glClear(GL_DEPTH_BUFFER_BIT);
  const int mode = OperationOf(editMode_);
  if (KManipulable* object = manipulator_.Manipulable()) object->DrawManipulator(projection, mode);
}
