#pragma once

// The scene that ReferenceEncoderTest.hx writes with the runtime's
// reference encoder, value for value: every creator record, every record
// that attaches to a material, resource, instance or camera, and the main
// camera as the start (the static view is left to the writer's own tests).
// runtime_reference_scene publishes it; the record layout test walks it.
#include <cstdint>
#include <vector>

#include "mesh/kgeometrysurface.h"
#include "objects/kimage.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcefontcreator.h"
#include "primitives/kgeometryresourcegearcreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "publish/ksceneheadervalues.h"
#include "publish/scenetestsupport.h"

namespace referencescene {

inline KColor Rgb(unsigned rgb) {
  return KColor(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f);
}

template <class TBlock>
void SetTiles(TBlock& p, int sum, int f1, int e1, int o1, int f2, int e2, int o2) {
  p.Tiling = true;
  p.LogicalSum = sum;
  p.FilledAxis1 = f1;
  p.EmptyAxis1 = e1;
  p.OffsetAxis1 = o1;
  p.FilledAxis2 = f2;
  p.EmptyAxis2 = e2;
  p.OffsetAxis2 = o2;
}

inline void SetMaterial(KMaterialParameters& p, unsigned fill, int fillShader) {
  p.FillColor = Rgb(fill);
  p.Transparency = 100;
  p.SpecularColor = Rgb(0xFFFFFF);
  p.DoubleSided = false;
  p.SurfaceLines = true;
  p.ShakingLines = false;
  p.Blending = 0;
  p.FillShader = fillShader;
  p.Shading = 1;
  p.SelfIllumination = 0.25f;
  p.Shininess = 20.0f;
  p.LinesColor = Rgb(0x0000FF);
  p.LinesThickness = 2.0f;
  p.LinesMaxRange = 0.5f;
}

inline KBezierControlPoint Key(int frame, float x, float y, float z, int interpolation,
                               int easing) {
  KBezierControlPoint key;
  key.Frame = frame;
  key.Value = KPoint(x, y, z);
  key.Interpolation = interpolation;
  key.EasingType = easing;
  key.ManualTangents = true;  // the zero tangents as given
  return key;
}

// Builds the scene into s; `header` gets its settings and `png` the
// texture's image.
inline void Build(PublishScene& s, KSceneHeaderValues& header, std::vector<std::uint8_t>& png) {
  SetMaterial(s.AddMaterial(1)->Parameters, 0xCC2200, 1);
  KMaterialParameters& cartoon = s.AddMaterial(2)->Parameters;
  SetMaterial(cartoon, 0x22CC00, 2);
  cartoon.CartoonShaderLevels = 4;
  cartoon.CartoonShaderLineColor = Rgb(0x000000);
  cartoon.CartoonShaderLineThickness = 3.0f;
  cartoon.SurfacePoints = true;
  cartoon.PointsColor = Rgb(0xFFFF00);
  cartoon.PointsSize = 2.0f;
  KMaterialParameters& textured = s.AddMaterial(3)->Parameters;
  SetMaterial(textured, 0xFFFFFF, 3);
  textured.TextureId = 20;
  KImage picture(2, 2, 4);
  for (std::size_t i = 0; i < picture.Size(); ++i)
    picture.Pixels()[i] = static_cast<unsigned char>(i % 4 == 3 ? 128 : 40 * i);
  png = picture.EncodePng();
  s.AddTexture(20, png);

  // Resources: every creator record, an imported mesh, a text of one letter.
  const auto add = [&s](unsigned id, int type) {
    KGeometryResource* r = s.AddResource(id, type, 1);
    KGeometryResourceBaseCreator::Of(r)->Parameters.SmoothAngle = 30;
    KGeometryResourceBaseCreator::Of(r)->Parameters.DistortionType = 0;
    KGeometryResourceBaseCreator::Of(r)->Parameters.DistortionMaxRange = 0.5f;
    return r;
  };
  auto& torus =
      s.Creator<KGeometryResourceTorusCreator>(add(101, CreatorTypeTorus))->CreatorParameters;
  torus.Radius1 = 1.0f, torus.Radius2 = 0.25f, torus.Sides1 = 8, torus.Sides2 = 6;
  torus.Radius1Lines = true, torus.Radius2Lines = false;
  auto& tiledTorus =
      s.Creator<KGeometryResourceTorusCreator>(add(102, CreatorTypeTorus))->CreatorParameters;
  tiledTorus.Radius1 = 1.0f, tiledTorus.Radius2 = 0.25f, tiledTorus.Sides1 = 8,
  tiledTorus.Sides2 = 6;
  SetTiles(tiledTorus, 1, 1, 1, 0, 2, 1, 1);
  auto& plane =
      s.Creator<KGeometryResourcePlaneCreator>(add(103, CreatorTypePlane))->CreatorParameters;
  plane.Size = 1.0f, plane.Sides = 3, plane.LinesMode = 1;
  auto& tiledPlane =
      s.Creator<KGeometryResourcePlaneCreator>(add(104, CreatorTypePlane))->CreatorParameters;
  tiledPlane.Size = 1.0f, tiledPlane.Sides = 4;
  SetTiles(tiledPlane, 0, 1, 1, 0, 1, 1, 1);
  auto& texturedPlane =
      s.Creator<KGeometryResourceTexturedPlaneCreator>(add(105, CreatorTypeTexturedPlane))
          ->CreatorParameters;
  texturedPlane.Height = 1.0f, texturedPlane.Width = 2.0f;
  texturedPlane.HeightSegments = 2, texturedPlane.WidthSegments = 3, texturedPlane.LinesMode = 0;
  s.Creator<KGeometryResourceBoxCreator>(add(106, CreatorTypeBox))->CreatorParameters.Size = 1.0f;
  auto& segmented =
      s.Creator<KGeometryResourceBoxCreator>(add(107, CreatorTypeBox))->CreatorParameters;
  segmented.Size = 1.0f, segmented.Segments = 2, segmented.LinesMode = 1;
  auto& tilled =
      s.Creator<KGeometryResourceBoxCreator>(add(108, CreatorTypeBox))->CreatorParameters;
  tilled.Size = 1.0f, tilled.Segments = 3;
  SetTiles(tilled, 2, 1, 1, 0, 1, 1, 0);
  auto& skew = s.Creator<KGeometryResourceBoxCreator>(add(109, CreatorTypeBox))->CreatorParameters;
  skew.Size = 1.0f, skew.Segments = 3, skew.SkewTiling = true;
  SetTiles(skew, 1, 2, 1, 1, 1, 2, 0);
  auto& sphere =
      s.Creator<KGeometryResourceSphereCreator>(add(110, CreatorTypeSphere))->CreatorParameters;
  sphere.Radius = 0.5f, sphere.Sides = 8;
  sphere.HorizontalLines = true, sphere.VerticalLines = true, sphere.EmptyPole = false;
  auto& tiledSphere =
      s.Creator<KGeometryResourceSphereCreator>(add(111, CreatorTypeSphere))->CreatorParameters;
  tiledSphere.Radius = 0.5f, tiledSphere.Sides = 8;
  SetTiles(tiledSphere, 0, 1, 1, 0, 1, 1, 1);
  auto& studded =
      s.Creator<KGeometryResourceExtrudedSphereCreator>(add(112, CreatorTypeExtrudedSphere))
          ->CreatorParameters;
  studded.Radius = 0.5f, studded.Sides = 6;
  studded.InsideSphere = true, studded.BaseFaces = false, studded.AllLines = true;
  studded.BottomAndTop = false;
  studded.BaseSize = 50.0f, studded.TopSize = 60.0f;
  studded.NearDistance = 0.125f, studded.FarDistance = 0.5f;
  auto& cylinder =
      s.Creator<KGeometryResourceCylinderCreator>(add(113, CreatorTypeCylinder))->CreatorParameters;
  cylinder.Radius = 0.5f, cylinder.Height = 1.0f, cylinder.Sides = 8, cylinder.VerticalLines = true;
  auto& sliced =
      s.Creator<KGeometryResourceCylinderCreator>(add(114, CreatorTypeCylinder))->CreatorParameters;
  sliced.Radius = 0.5f, sliced.Height = 1.0f, sliced.Sides = 8, sliced.VerticalLines = false;
  sliced.Slicing = true, sliced.Angle = 270.0f;
  auto& arrow =
      s.Creator<KGeometryResourceArrowCreator>(add(115, CreatorTypeArrow))->CreatorParameters;
  arrow.Alfa = 0, arrow.Length = 2.5f, arrow.Segments = 4, arrow.Width = 0.25f,
  arrow.Height = 0.25f;
  arrow.HeadWidth = 0.75f, arrow.HeadLength = 0.5f;
  auto& gear =
      s.Creator<KGeometryResourceGearCreator>(add(116, CreatorTypeGear))->CreatorParameters;
  gear.Teeth = 6, gear.TeethHeight = 0.25f, gear.InternalRadius = 0.5f, gear.ExternalRadius = 1.0f;
  gear.Height = 0.25f, gear.Base = 0.5f, gear.Segments = 1, gear.Twist = 30, gear.Taper = 0.125f;
  // Profiles in thousandths, y downwards: written as (0.5, 0), (1, 0), (1, -0.5).
  // The blocks first: the profile builds the mesh whose caps the record tells.
  KGeometryResource* radial = add(117, CreatorTypeRadialExtrude);
  auto& radialBlock = s.Creator<KGeometryResourceExtrudeCreator>(radial)->CreatorParameters;
  radialBlock.Height = 0.5f, radialBlock.Segments = 6;
  SetProfile(radial, {{500, 0}, {1000, 0}, {1000, 500}}, false);
  KGeometryResource* linear = add(118, CreatorTypeLinearExtrude);
  auto& linearBlock = s.Creator<KGeometryResourceExtrudeCreator>(linear)->CreatorParameters;
  linearBlock.Height = 0.25f, linearBlock.Segments = 2;
  SetProfile(linear, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, true);
  KGeometryResource* mesh = add(119, CreatorTypeGeometry);
  mesh->Vertices = {KVertex(KPoint(0, 0, 0)), KVertex(KPoint(1, 0, 0)), KVertex(KPoint(0, 1, 0))};
  KFace face;
  face.a = 0, face.b = 1, face.c = 2;
  face.EdgeFlags[0] = 1, face.EdgeFlags[2] = 1;
  mesh->CreateSurface()->Faces.push_back(face);
  KGeometryResourceArray* text = s.AddArray(120);
  KGeometryResourceBaseCreator::Of(text)->Parameters.SmoothAngle = 30;
  KGeometryResourceBaseCreator::Of(text)->Parameters.DistortionMaxRange = 0.5f;
  text->Elements.push_back({121, KVector(0.5f, 0, 0)});
  KGeometryResource* letter = add(121, CreatorTypeLetter);
  letter->Vertices = {KVertex(KPoint(0, 0, 0)), KVertex(KPoint(1, 0, 0)), KVertex(KPoint(0, 1, 0))};
  auto* letterCreator = s.Creator<KGeometryResourceFontCreator>(letter);
  letterCreator->Contours = {{{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 0, 0}}};
  letterCreator->LetterParameters.Height = 0.25f;
  letterCreator->LetterParameters.Segments = 2;
  letterCreator->LetterParameters.Extrude = true;

  // Groups: a parent with a pivot and a child.
  KGeometryGroup* parent = s.AddGroup(0xA00001);
  parent->Parameters.Pivot = KPoint(0.5f, 0, 0);
  parent->Parameters.BasePosition = KPoint(1, 0, 0);
  s.AddGroup(0xA00002, 0xA00001)->Parameters.BaseScale = KPoint(2, 2, 2);

  // Instances: one a resource, with every click and mouse-over record.
  const unsigned shown[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                            111, 112, 113, 114, 115, 116, 117, 118, 119, 120};
  const int mouseOver[] = {1, 2, 11, 12, 13, 6, 14};
  std::vector<KGeometryInstance*> instances;
  for (unsigned i = 0; i < sizeof shown / sizeof shown[0]; ++i) {
    KGeometryInstance* instance = s.AddInstance(i + 1, shown[i], i < 2 ? 0xA00002 : 0);
    instances.push_back(instance);
    KGeometryInstanceParameters& p = instance->Parameters;
    p.BasePosition = KPoint(static_cast<float>(i), 0, 0);
    if (i < sizeof mouseOver / sizeof mouseOver[0]) {
      p.MouseOverEvent = mouseOver[i];
      p.MouseOverTransition = 12;
      p.TweenType = 2;
      p.TweenParameter = 0.5f;
      p.FillColor = Rgb(0xFF8800);
      p.LinesColor = Rgb(0x00FF00);
      p.MouseOverMove = KPoint(0, 0, 0.5f);
      p.MouseOverRotate = KPoint(0, 0, 90);
      p.MouseOverScale = KPoint(1.5f, 1.5f, 1.5f);
    }
  }
  KGeometryInstanceParameters& first = instances[0]->Parameters;
  first.Pivot = KPoint(0.25f, 0.25f, 0);
  first.MouseClickEvent = 1;
  first.LinkURL = "http://example.com/a?b=c";
  first.LinkTarget = 1;
  KGeometryInstance* second = instances[1];
  second->Parameters.MouseClickEvent = 2;
  second->Parameters.MouseClickTransition = 12;
  second->Parameters.MouseClickCamera = 0x600002;
  second->PositionSpline->SetControlPoint(Key(1, 0, 0, 0, 0, 0), nullptr);
  second->PositionSpline->SetControlPoint(Key(60, 3, 0, 0, 1, 3), nullptr);

  // Cameras: free with the zoom input, target (the start), presentation.
  KCameraParameters& free = s.AddCamera(0x600001, KCamera::TypeFree)->Parameters;
  free.MouseEventsZoom = true;
  free.MouseEventsMinZoom = -1.0f, free.MouseEventsMaxZoom = 5.0f;
  free.MouseEventsMultiplierZoom = 0.5f;
  s.AddCamera(0x600002, KCamera::TypeTarget)->Parameters.FieldOfView = 45.0f;
  KCameraParameters& presentation = s.AddCamera(0x600003, KCamera::TypePresentation)->Parameters;
  presentation.RotationX = 0, presentation.RotationY = 0, presentation.RotationZ = 1.0f;
  presentation.EnableMoving = true, presentation.EnableScaling = false;
  s.AddLight(0x400001, KLight::TypePoint)->Parameters.Color = Rgb(0xFFEEDD);
  s.AddLight(0x400002, KLight::TypeDirectional)->Parameters.Color = Rgb(0x8080FF);

  header.background = Rgb(0x203040);
  header.ambient = Rgb(0x101010);
  header.totalFrames = 120;
  header.activeCameraId = 0x600002;
}

}  // namespace referencescene
