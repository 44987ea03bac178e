#pragma once

// A table of small scenes built through the scene's own editing calls, as a
// user would build them: every kind of object the published movie carries,
// groups inside groups with pivots and base layers, tracks keyed with every
// interpolation and easing, each camera type and each view a movie can
// start in. The tests that compare the published movie with the editor
// (the runtime's scene and its pictures) share them.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "core/kpoint.h"
#include "core/krotate.h"
#include "core/kvector.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcecreator.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/kglviewport.h"
#include "objects/kbezierspline.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/kimage.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "scene/kscene.h"

namespace fixturescenes {

// One scene and the view of the editor it is published from: a free view
// (the perspective view or an axis view, with its rotation, pan and zoom)
// or the camera view through the scene's active camera.
struct FixtureScene {
  std::string name;
  std::unique_ptr<KHistory> history = std::make_unique<KHistory>();
  std::unique_ptr<KScene> scene = std::make_unique<KScene>(history.get());
  int viewMode = ViewModePerspective;
  KRotate viewAngles{-70, 0, -30};
  KVector pan;
  float zoom = 1.0f;
  // The frames the comparisons look at; the pictures show the first.
  std::vector<int> frames{1, 6, 12, 25, 61};
  std::string error;  // why the scene could not be built, empty when it was
};

// A key of a track at a frame, then its interpolation and easing set as
// the key page sets them (index by frame, committing).
inline void Key(KBezierSpline& track, int frame, const KPoint& value, int interpolation = 0,
                int easing = 0, float p1 = 0, float p2 = 0, float p3 = 0) {
  track.SetKey(frame, value, nullptr);
  int index = 0;
  while (index < track.GetKeyCount() && track.GetKeyFrame(index) != frame) ++index;
  track.SetKeyInterpolation(index, interpolation, true);
  track.SetKeyEasing(index, easing, true);
  if (easing != 0) {
    track.SetKeyEasingParam1(index, p1, true);
    if (easing >= 4) {
      track.SetKeyEasingParam2(index, p2, true);
      track.SetKeyEasingParam3(index, p3, true);
    }
  }
}

inline KGeometryInstance* AddShape(FixtureScene& f, KGeometryResourceCreatorType creatorType,
                                   const std::string& name) {
  KGeometryInstance* instance = f.scene->CreateGeometryInstanceWithGeometryResourceArray(
      creatorType, name, "", nullptr, nullptr);
  if (instance == nullptr && f.error.empty()) f.error = "the scene did not make a " + name;
  return instance;
}

inline KMaterial* MaterialOf(FixtureScene& f, KGeometryInstance* instance) {
  if (instance == nullptr) return nullptr;
  KGeometryResource* resource = f.scene->GetGeometryResource(instance->ResourceId);
  if (resource == nullptr || resource->Creator == nullptr) return nullptr;
  return f.scene->GetMaterial(static_cast<unsigned>(resource->Creator->GetMaterialId()));
}

// The stage, timing and colours every fixture shares.
inline void Settings(FixtureScene& f, int width, int height) {
  KScene& s = *f.scene;
  s.SetSetting(&KSceneParameters::Width, width, true);
  s.SetSetting(&KSceneParameters::Height, height, true);
  s.SetSetting(&KSceneParameters::TotalFrames, 60, true);
  s.SetSetting(&KSceneParameters::FramesPerSecond, 24, true);
  s.SetSetting(&KSceneParameters::NearZ, 0.5f, true);
  s.SetSetting(&KSceneParameters::FarZ, 60.0f, true);
  s.SetSetting(&KSceneParameters::BackgroundColor, 0x000000, true);
  s.SetSetting(&KSceneParameters::AmbientColor, 0x202020, true);
}

// A box and a sphere in nested groups, keyed with linear and Bezier keys
// and every easing curve: the outer group turns with ease-in about its
// pivot and moves, the inner one scales with bounces, the box moves with
// ease-out and ease-in-out and turns with bounces, the sphere scales with
// bounces. The box's group comes before its parent in id order.
inline void AddAnimatedGroups(FixtureScene& f) {
  KScene& s = *f.scene;
  KGeometryInstance* a = AddShape(f, CreatorTypeBox, "Box");
  KGeometryInstance* b = AddShape(f, CreatorTypeSphere, "Sphere");
  if (a == nullptr || b == nullptr) return;
  a->Parameters.BasePosition = KPoint(0.5f, 0, 0);
  a->Parameters.BaseRotation = KRotate(10, 20, 30);
  a->Parameters.BaseScale = KPoint(0.6f, 0.6f, 0.6f);
  a->Parameters.Pivot = KPoint(0.25f, 0.1f, 0);
  Key(*a->PositionSpline, 1, KPoint(-1, 0, 0), KBezierControlPoint::Linear);
  Key(*a->PositionSpline, 20, KPoint(1, 0.5f, 0), KBezierControlPoint::Linear, 2, 0.5f);
  Key(*a->PositionSpline, 40, KPoint(0, 1, 0.5f), 0, 3, -0.7f);
  Key(*a->PositionSpline, 50, KPoint(0, 0, 0));
  Key(*a->RotationSpline, 1, KPoint(0, 0, 0), 0, 6, 3, 0.5f, -0.5f);
  Key(*a->RotationSpline, 30, KPoint(45, 90, 180));
  b->Parameters.BasePosition = KPoint(-0.8f, 0.3f, 0.2f);
  b->Parameters.BaseScale = KPoint(0.5f, 0.7f, 0.4f);
  Key(*b->ScaleSpline, 1, KPoint(1, 1, 1), 0, 5, 2, 0.3f, 0.2f);
  Key(*b->ScaleSpline, 24, KPoint(1.5f, 0.5f, 1));

  KMatrix placement;
  placement.Translate(0.2f, -0.3f, 0.1f);
  placement.RotateZ(15);
  KGeometryGroup* inner = s.CreateGeometry("Inner", {a->Id}, placement, nullptr);
  KMatrix outerPlacement;
  outerPlacement.Scale(1.2f, 1.2f, 1.2f);
  KGeometryGroup* outer =
      inner == nullptr ? nullptr
                       : s.CreateGeometry("Outer", {inner->Id, b->Id}, outerPlacement, nullptr);
  if (outer == nullptr) {
    f.error = "the scene did not make the groups";
    return;
  }
  inner->Parameters.Pivot = KPoint(0, 0.5f, 0);
  inner->Parameters.BaseRotation = KRotate(0, 0, 15);
  Key(*inner->ScaleSpline, 1, KPoint(1, 1, 1), 0, 4, 3, -0.4f, 0.6f);
  Key(*inner->ScaleSpline, 30, KPoint(0.5f, 1, 2));
  outer->Parameters.Pivot = KPoint(0.5f, 0, 0);
  outer->Parameters.BasePosition = KPoint(0, 0, 0.3f);
  Key(*outer->RotationSpline, 1, KPoint(0, 0, 0), 0, 1, 0.8f);
  Key(*outer->RotationSpline, 25, KPoint(0, 0, 90));
  Key(*outer->PositionSpline, 1, KPoint(0, 0, 0));
  Key(*outer->PositionSpline, 12, KPoint(0.3f, 0, 0));
  Key(*outer->PositionSpline, 36, KPoint(0, -0.3f, 0.2f));
}

// A point light that moves and a directional light that turns.
inline void AddLights(FixtureScene& f) {
  KLight* point = f.scene->CreateLight(KLight::TypePoint, "Light");
  KLight* directional = f.scene->CreateLight(KLight::TypeDirectional, "Light");
  if (point == nullptr || directional == nullptr) {
    f.error = "the scene did not make the lights";
    return;
  }
  point->SetColor(0xFFE0C0, true);
  Key(*point->PositionSpline, 1, KPoint(3, -2, 2));
  Key(*point->PositionSpline, 30, KPoint(-3, -2, 3), KBezierControlPoint::Linear);
  directional->SetColor(0x4060FF, true);
  Key(*directional->RotationSpline, 1, KPoint(-30, 20, 0));
  Key(*directional->RotationSpline, 40, KPoint(-60, -20, 45));
}

// The camera of a type, keyed where its type takes keys and made the
// scene's active camera.
inline KCamera* AddCamera(FixtureScene& f, int type) {
  KCamera* camera = f.scene->CreateCamera(type, "Camera");
  if (camera == nullptr) {
    f.error = "the scene did not make the camera";
    return nullptr;
  }
  camera->SetFieldOfView(type == KCamera::TypeFree ? 40.0f : 35.0f, true);
  if (type == KCamera::TypeFree) {
    Key(*camera->PositionSpline, 1, KPoint(0, -8, 2));
    Key(*camera->PositionSpline, 30, KPoint(2, -7, 3), 0, 3, 0.5f);
    Key(*camera->RotationSpline, 1, KPoint(80, 0, 0));
    Key(*camera->RotationSpline, 30, KPoint(75, 5, 15), KBezierControlPoint::Linear);
  } else {
    const bool moving = type == KCamera::TypeTarget;
    Key(*camera->PositionSpline, 1, KPoint(5, -6, 3));
    Key(*camera->TargetSpline, 1, KPoint(0.2f, 0, 0.1f));
    Key(*camera->RotationSpline, 1, KPoint(0, 0, 10));
    if (moving) {
      Key(*camera->PositionSpline, 40, KPoint(-4, -6, 4), KBezierControlPoint::Linear, 1, -0.5f);
      Key(*camera->TargetSpline, 20, KPoint(0, 0.5f, 0));
      Key(*camera->RotationSpline, 30, KPoint(0, 0, -20));
    }
  }
  f.scene->SetActiveCamera(camera->Id, nullptr);
  return camera;
}

// Every kind of record: materials with lines, cartoon, points and a
// texture; every creator, a 3D text; clicks and mouse-overs; the cameras
// of every type with mouse input; both lights.
inline void AddEveryKind(FixtureScene& f, const std::string& textureFolder) {
  KScene& s = *f.scene;
  AddAnimatedGroups(f);
  const KGeometryResourceCreatorType creators[] = {
      CreatorTypeTorus,         CreatorTypeCylinder,      CreatorTypePlane,
      CreatorTypeGear,          CreatorTypeArrow,         CreatorTypeExtrudedSphere,
      CreatorTypeTexturedPlane, CreatorTypeRadialExtrude, CreatorTypeLinearExtrude,
      CreatorTypeText};
  std::vector<KGeometryInstance*> shapes;
  for (KGeometryResourceCreatorType type : creators) shapes.push_back(AddShape(f, type, "Shape"));
  if (!f.error.empty()) return;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    KGeometryInstanceParameters& p = shapes[i]->Parameters;
    p.BasePosition = KPoint(-2.0f + 0.45f * static_cast<float>(i), 1.5f, 0);
    p.BaseScale = KPoint(0.2f, 0.2f, 0.2f);
  }
  // The creators' variants that have records of their own, and a mesh
  // stored whole.
  const auto variant = [&](KGeometryResourceCreatorType type, const auto& configure) {
    KGeometryInstance* instance = AddShape(f, type, "Variant");
    KGeometryResource* resource =
        instance == nullptr ? nullptr : s.GetGeometryResource(instance->ResourceId);
    KGeometryResourceBaseCreator* creator =
        resource == nullptr ? nullptr : KGeometryResourceBaseCreator::Of(resource);
    if (creator == nullptr || !configure(*creator) || !creator->Create()) {
      if (f.error.empty()) f.error = "a variant of creator " + std::to_string(type) + " failed";
      return;
    }
    instance->Parameters.BasePosition =
        KPoint(-2.0f + 0.45f * static_cast<float>(shapes.size()), -1.5f, 0);
    instance->Parameters.BaseScale = KPoint(0.2f, 0.2f, 0.2f);
    shapes.push_back(instance);
  };
  const auto tiled = [](auto* creator) {
    if (creator != nullptr) creator->CreatorParameters.Tiling = true;
    return creator != nullptr;
  };
  variant(CreatorTypeTorus, [&](KGeometryResourceBaseCreator& c) {
    return tiled(dynamic_cast<KGeometryResourceTorusCreator*>(&c));
  });
  variant(CreatorTypePlane, [&](KGeometryResourceBaseCreator& c) {
    return tiled(dynamic_cast<KGeometryResourcePlaneCreator*>(&c));
  });
  variant(CreatorTypeSphere, [&](KGeometryResourceBaseCreator& c) {
    return tiled(dynamic_cast<KGeometryResourceSphereCreator*>(&c));
  });
  variant(CreatorTypeBox, [&](KGeometryResourceBaseCreator& c) {
    return tiled(dynamic_cast<KGeometryResourceBoxCreator*>(&c));
  });
  variant(CreatorTypeBox, [&](KGeometryResourceBaseCreator& c) {
    auto* box = dynamic_cast<KGeometryResourceBoxCreator*>(&c);
    if (box != nullptr) box->CreatorParameters.SkewTiling = true;
    return tiled(box);
  });
  variant(CreatorTypeBox, [&](KGeometryResourceBaseCreator& c) {
    auto* box = dynamic_cast<KGeometryResourceBoxCreator*>(&c);
    if (box != nullptr) box->CreatorParameters.Segments = 2;
    return box != nullptr;
  });
  variant(CreatorTypeCylinder, [&](KGeometryResourceBaseCreator& c) {
    auto* cylinder = dynamic_cast<KGeometryResourceCylinderCreator*>(&c);
    if (cylinder != nullptr) cylinder->CreatorParameters.Slicing = true;
    return cylinder != nullptr;
  });
  KGeometryInstance* imported = AddShape(f, CreatorTypeGeometry, "Mesh");
  if (!f.error.empty()) return;
  if (KGeometryResource* mesh = s.GetGeometryResource(imported->ResourceId)) {
    mesh->Vertices = {KVertex(KPoint(0, 0, 0)), KVertex(KPoint(1, 0, 0)), KVertex(KPoint(0, 1, 0)),
                      KVertex(KPoint(1, 1, 0.5f))};
    KGeometrySurface* surface =
        mesh->Surfaces.empty() ? mesh->CreateSurface() : mesh->Surfaces.front().get();
    surface->Faces.clear();
    KFace face;
    face.a = 0, face.b = 1, face.c = 2;
    surface->Faces.push_back(face);
    face.a = 1, face.b = 3, face.c = 2;
    surface->Faces.push_back(face);
    mesh->UpdateNormals();
  }
  imported->Parameters.BasePosition = KPoint(1.5f, -1.5f, 0);
  shapes.push_back(imported);
  const int overs[] = {2, 11, 13, 14};
  for (std::size_t i = 0; i < 4; ++i) shapes[7 + i]->SetMouseOverEvent(overs[i], true);
  shapes[8]->SetMouseOverMove(0.5f, 0, 0, true);
  shapes[9]->SetMouseOverScale(1.5f, 1.5f, 1.5f, true);

  shapes[0]->SetMouseClickEvent(1, true);
  shapes[0]->SetLinkURL("http://example.com/?a=1&b=2", true);
  shapes[1]->SetMouseOverEvent(1, true);
  shapes[2]->SetMouseOverEvent(12, true);
  shapes[2]->SetMouseOverRotate(0, 0, 90, true);
  shapes[3]->SetMouseOverEvent(5, true);

  // The extrusions' profile, drawn as a user draws one: a closed square.
  for (KGeometryInstance* extruded : {shapes[7], shapes[8]}) {
    KGeometryResource* resource = s.GetGeometryResource(extruded->ResourceId);
    auto* extrude = resource == nullptr ? nullptr
                                        : dynamic_cast<KGeometryResourceExtrudeCreator*>(
                                              KGeometryResourceBaseCreator::Of(resource));
    if (extrude == nullptr || extrude->GetProfile() == nullptr ||
        extrude->GetProfile()->Layers.empty()) {
      f.error = "an extrusion has no profile";
      return;
    }
    KShape2& profile = *extrude->GetProfile();
    for (const KPoint2& p :
         {KPoint2(0, 0), KPoint2(1000, 0), KPoint2(1000, 1000), KPoint2(0, 1000)}) {
      KShape2Point point;
      point.Position = p;
      profile.Layers[0]->Points.push_back(point);
    }
    profile.Flags.Closed = true;
    if (!extrude->Create()) {
      f.error = "an extrusion did not build";
      return;
    }
  }

  KMaterial* lined = MaterialOf(f, shapes[0]);
  KMaterial* cartoon = MaterialOf(f, shapes[1]);
  KMaterial* dotted = MaterialOf(f, shapes[2]);
  KMaterial* textured = MaterialOf(f, shapes[6]);
  if (!lined || !cartoon || !dotted || !textured) {
    f.error = "a shape has no material";
    return;
  }
  lined->Parameters.SurfaceLines = true;
  lined->Parameters.LinesThickness = 2;
  cartoon->Parameters.FillShader = 2;
  dotted->Parameters.SurfacePoints = true;
  std::filesystem::create_directories(textureFolder);
  const std::string picture = textureFolder + "/" + f.name + "-texture.png";
  KImage image(4, 4, 4);
  for (std::size_t i = 0; i < image.Size(); ++i)
    image.Pixels()[i] = static_cast<unsigned char>(40 * (i % 7));
  const std::vector<unsigned char> png = image.EncodePng();
  if (FILE* file = std::fopen(picture.c_str(), "wb")) {
    std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
  }
  KFileProblem problem;
  std::string information;
  KTexture* texture = s.CreateTexture(picture, problem, information);
  if (texture == nullptr) {
    f.error = "the texture did not load: " + problem.Text();
    return;
  }
  textured->Parameters.FillShader = 3;
  textured->Parameters.TextureId = static_cast<int>(texture->Id);

  for (int type : {KCamera::TypePhotoTarget, KCamera::TypePresentation, KCamera::TypeFree}) {
    if (AddCamera(f, type) == nullptr) return;
  }
  KCamera* target = AddCamera(f, KCamera::TypeTarget);
  if (target == nullptr) return;
  target->SetMouseEventsZoom(true, true);
  target->SetMouseEventsRotateX(true, true);
  shapes[4]->SetMouseClickEvent(2, true);
  shapes[4]->SetMouseClickCamera(target->Id, true);
  AddLights(f);
}

inline FixtureScene Named(const std::string& name) {
  FixtureScene f;
  f.name = name;
  Settings(f, 320, 200);
  return f;
}

// The table. The first scene holds every record kind; the camera scenes
// start in the camera view through one camera of each type; the view
// scenes start in the perspective view and in each axis view, zoomed and
// panned.
inline std::vector<FixtureScene> FixtureScenes(const std::string& scratchFolder) {
  std::vector<FixtureScene> t;
  {
    FixtureScene f = Named("every-kind");
    AddEveryKind(f, scratchFolder);
    f.zoom = 0.7f;
    t.push_back(std::move(f));
  }
  const std::pair<const char*, int> cameras[] = {
      {"camera-free", KCamera::TypeFree},
      {"camera-target", KCamera::TypeTarget},
      {"camera-photo-target", KCamera::TypePhotoTarget},
      {"camera-presentation", KCamera::TypePresentation}};
  for (const auto& [name, type] : cameras) {
    FixtureScene f = Named(name);
    AddAnimatedGroups(f);
    AddLights(f);
    AddCamera(f, type);
    f.viewMode = ViewModeCamera;
    t.push_back(std::move(f));
  }
  const std::pair<const char*, int> views[] = {{"view-perspective", ViewModePerspective},
                                               {"view-front", ViewModeFront},
                                               {"view-back", ViewModeBack},
                                               {"view-left", ViewModeLeft},
                                               {"view-right", ViewModeRight},
                                               {"view-top", ViewModeTop},
                                               {"view-bottom", ViewModeBottom}};
  for (const auto& [name, mode] : views) {
    FixtureScene f = Named(name);
    AddAnimatedGroups(f);
    AddLights(f);
    f.viewMode = mode;
    f.zoom = mode == ViewModePerspective ? 1.6f : 0.45f;
    f.pan = KVector(0.3f, -0.2f, 0.1f);
    t.push_back(std::move(f));
  }
  return t;
}

}  // namespace fixturescenes
