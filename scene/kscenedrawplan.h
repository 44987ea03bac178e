#pragma once

#include <vector>

#include "core/kcolor.h"
#include "core/kfinallight.h"
#include "core/kvector.h"
#include "objects/keditmode.h"
#include "scene/kscenetarget.h"

class KCamera;
class KGeometryGroup;
class KGeometryInstance;
class KLight;
class KProjectionInfo;
class KScene;

// What one draw pass of a view draws and in which order, decided before a
// single GL call: Build reads the scene, Emit hands the result to OpenGL.
// The choices (the lights, the opaque and the transparent instances, the
// frames, bodies, track and manipulator) are plain data, so they can be
// checked without a context.
//
// The lists keep their storage from pass to pass; the lights and the
// transparent instances are the scene's own lists (frameLights,
// deferredInstances), refilled by every Build. The objects a plan names are
// the scene's: a plan holds until the scene's objects change, so Emit
// follows its Build.
class KSceneDrawPlan {
 public:
  // OpenGL has eight lights: visible lights beyond the eighth in id order do
  // not light the scene.
  static constexpr int MaxLights = 8;

  template <class T>
  struct Marked {
    T* object;
    bool selected;
  };

  // Everything a pass of the view needs, in drawing order. With picking set
  // only the lights, the state and the instances are planned.
  void Build(KScene& scene, const KProjectionInfo& projection, bool showGrid, bool picking);
  // The pass itself, in the view's current GL context with the view's
  // model-view matrix loaded. Each instance drawn in picking mode carries its
  // id as selection name.
  void Emit(const KProjectionInfo& projection, bool wireframe) const;

  // The floor grid's step for a view's zoom: 0.1 close up, 1, 10 far away.
  static float GridStep(float zoom);
  // The grid in the plane z = 0 around the origin: the two axes in black,
  // then 81 lines each way, every tenth darker; all half transparent.
  static void DrawGrid(float zoom);

  // The steps of Emit that depend on nothing but their arguments, in Emit's
  // order: the viewer's light along its direction (ViewerDirection: from
  // the view's ViewerLightPosition toward the eye, in scene space), the
  // state the scene's objects start from (the scene's ambient colour on
  // every material, back faces culled, counter-clockwise fronts, depth
  // test less-than, lines of one pixel, no lighting), the grid of the
  // view's step a little behind its place, and the state the selection
  // frames, the bodies of lights and cameras and the manipulator are drawn
  // in.
  static KVector ViewerDirection(const KProjectionInfo& projection);
  static void EmitViewerLight(const KVector& direction);
  static void EmitSceneState(const KColor& ambient);
  static void EmitGrid(const KProjectionInfo& projection);
  static void EmitOverlayState(const KProjectionInfo& projection);

  bool Picking() const { return picking_; }
  bool ShowsGrid() const { return showGrid_; }
  // The lights the pass enables: the first LightCount records of Lights(),
  // or, with none, one directional light from the viewer along
  // ViewerDirection.
  const std::vector<KFinalLight>& Lights() const;
  int LightCount() const { return lightCount_; }
  bool UsesViewerLight() const { return viewerLight_; }
  const KVector& ViewerDirection() const { return viewerDirection_; }
  const KColor& Ambient() const { return ambient_; }
  const std::vector<KGeometryInstance*>& Opaque() const { return opaque_; }
  // Back to front: the largest sum of nearest and farthest depth first.
  const std::vector<KGeometryInstance*>& Transparent() const;
  const std::vector<Marked<KGeometryInstance>>& InstanceFrames() const { return instanceFrames_; }
  const std::vector<Marked<KGeometryGroup>>& GroupFrames() const { return groupFrames_; }
  const std::vector<Marked<KLight>>& LightBodies() const { return lightBodies_; }
  const std::vector<Marked<KCamera>>& CameraBodies() const { return cameraBodies_; }
  // The selected object whose keyframe track and whose manipulator are
  // drawn; empty when none applies.
  const KSceneTarget& Track() const { return track_; }
  const KSceneTarget& Manipulator() const { return manipulator_; }
  KEditMode EditMode() const { return editMode_; }

 private:
  void PlanLights(KScene& scene, const KProjectionInfo& projection);
  void PlanInstances(KScene& scene, const KProjectionInfo& projection);
  void PlanOverlays(KScene& scene, const KProjectionInfo& projection);
  void EmitLights() const;
  void EmitInstance(const KGeometryInstance& instance, const KProjectionInfo& projection,
                    bool wireframe) const;

  KScene* scene_ = nullptr;
  bool picking_ = false;
  bool showGrid_ = false;
  int lightCount_ = 0;
  bool viewerLight_ = false;
  KVector viewerDirection_;
  KColor ambient_;
  KEditMode editMode_ = KEditMode::None;
  std::vector<KGeometryInstance*> opaque_;
  std::vector<Marked<KGeometryInstance>> instanceFrames_;
  std::vector<Marked<KGeometryGroup>> groupFrames_;
  std::vector<Marked<KLight>> lightBodies_;
  std::vector<Marked<KCamera>> cameraBodies_;
  KSceneTarget track_;
  KSceneTarget manipulator_;
};
