// Publishes a scene of every record kind in data mode, as the ActionScript
// export does, for the runtime's scene oracle to read:
//   runtime_published_scene <data file> <expected object lines>
// The second file gets the object list the oracle must print for it.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "mesh/kgeometrysurface.h"
#include "objects/kimage.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourcefontcreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "publish/kscenepublisher.h"
#include "publish/scenetestsupport.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: runtime_published_scene <data file> <expected objects>\n");
    return 2;
  }
  PublishScene s;
  // Materials: solid, cartoon with points, textured with an alpha picture.
  s.AddMaterial(0xC00001);
  KMaterial* cartoon = s.AddMaterial(0xC00002);
  cartoon->Parameters.FillShader = 2;
  cartoon->Parameters.SurfacePoints = true;
  KMaterial* textured = s.AddMaterial(0xC00003);
  textured->Parameters.FillShader = 3;
  textured->Parameters.TextureId = 0x800001;
  KImage picture(2, 2, 4);
  std::fill(picture.Pixels(), picture.Pixels() + picture.Size(), static_cast<unsigned char>(200));
  s.AddTexture(0x800001, picture.EncodePng());

  // Resources: one of every creator record, a text of one letter, an
  // imported mesh and a resource without a creator.
  unsigned id = 0x200001;
  std::vector<unsigned> shown;
  const auto add = [&](int type) {
    KGeometryResource* r = s.AddResource(id, type, 0xC00001);
    shown.push_back(id++);
    return r;
  };
  add(CreatorTypeTorus);
  s.Creator<KGeometryResourceTorusCreator>(add(CreatorTypeTorus))->CreatorParameters.Tiling = true;
  add(CreatorTypeBox);
  s.Creator<KGeometryResourceBoxCreator>(add(CreatorTypeBox))->CreatorParameters.Segments = 2;
  s.Creator<KGeometryResourceBoxCreator>(add(CreatorTypeBox))->CreatorParameters.Tiling = true;
  auto& skew = s.Creator<KGeometryResourceBoxCreator>(add(CreatorTypeBox))->CreatorParameters;
  skew.Tiling = skew.SkewTiling = true;
  add(CreatorTypeSphere);
  s.Creator<KGeometryResourceSphereCreator>(add(CreatorTypeSphere))->CreatorParameters.Tiling =
      true;
  add(CreatorTypePlane);
  s.Creator<KGeometryResourcePlaneCreator>(add(CreatorTypePlane))->CreatorParameters.Tiling = true;
  add(CreatorTypeTexturedPlane);
  add(CreatorTypeCylinder);
  s.Creator<KGeometryResourceCylinderCreator>(add(CreatorTypeCylinder))->CreatorParameters.Slicing =
      true;
  add(CreatorTypeArrow);
  add(CreatorTypeGear);
  add(CreatorTypeExtrudedSphere);
  SetProfile(add(CreatorTypeRadialExtrude), {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, true);
  SetProfile(add(CreatorTypeLinearExtrude), {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, true);
  KGeometryResource* mesh = add(CreatorTypeGeometry);
  mesh->Vertices = {KVertex(KPoint(0, 0, 0)), KVertex(KPoint(1, 0, 0)), KVertex(KPoint(0, 1, 0))};
  KFace face;
  face.a = 0, face.b = 1, face.c = 2;
  mesh->CreateSurface()->Faces.push_back(face);
  add(0);
  const unsigned textId = id++;
  KGeometryResourceArray* text = s.AddArray(textId);
  const unsigned letterId = id++;
  text->Elements.push_back({letterId, KVector(0.5f, 0, 0)});
  KGeometryResource* letter = s.AddResource(letterId, CreatorTypeLetter, 0xC00002);
  letter->Vertices = {KVertex(KPoint(0, 0, 0)), KVertex(KPoint(1, 0, 0)), KVertex(KPoint(0, 1, 0))};
  s.Creator<KGeometryResourceFontCreator>(letter)->Contours = {
      {{0, 1, 0}, {1, 1, 1}, {2, 1, 0}, {0, 0, 0}}};
  shown.push_back(textId);

  // Groups: a parent, a child with a pivot.
  s.AddGroup(0xA00001);
  s.AddGroup(0xA00002, 0xA00001)->Parameters.Pivot = KPoint(0, 1, 0);
  // Instances: one per resource; clicks and every kind of mouse-over.
  std::string expected;
  expected += "object group 10485761 parent 0\n";
  expected += "object group 10485762 parent 10485761\n";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const unsigned instanceId = static_cast<unsigned>(i + 1);
    const unsigned group = i == 0 ? 0xA00002 : 0;
    KGeometryInstance* instance = s.AddInstance(instanceId, shown[i], group);
    KGeometryInstanceParameters& p = instance->Parameters;
    p.BasePosition = KPoint(static_cast<float>(i), 0, 0);
    p.MouseOverEvent = static_cast<int>(i % 15);
    if (i % 3 == 1) p.MouseClickEvent = 1;
    if (i % 3 == 2) {
      p.MouseClickEvent = 2;
      p.MouseClickCamera = 0x600002;
    }
    if (i == 1) p.Pivot = KPoint(0.5f, 0, 0);
    expected += "object instance " + std::to_string(instanceId) + " resource " +
                std::to_string(shown[i]) + " group " + std::to_string(group) + "\n";
  }
  // Cameras: a free one with mouse input, a target, a presentation camera.
  s.AddCamera(0x600001, KCamera::TypeFree)->Parameters.MouseEventsZoom = true;
  s.AddCamera(0x600002, KCamera::TypeTarget);
  s.AddCamera(0x600003, KCamera::TypePresentation);
  expected +=
      "object camera 6291457 type 0\nobject camera 6291458 type 1\nobject camera 6291459 type 3\n";
  s.AddLight(0x400001, KLight::TypePoint);
  s.AddLight(0x400002, KLight::TypeDirectional);
  expected += "object light 4194305 type 0\nobject light 4194306 type 1\n";
  expected += "start camera 6291458\n";

  KSceneHeaderValues header;
  header.activeCameraId = 0x600002;
  KScenePublisher publisher;
  if (!publisher.PublishSceneMovie(s.scene, CameraView(), header, argv[1], false)) {
    std::fprintf(stderr, "publishing failed: %s\n", publisher.GetProblem().Text().c_str());
    return 1;
  }
  std::ofstream(argv[2], std::ios::binary) << expected;
  return 0;
}
