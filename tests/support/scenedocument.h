#pragma once

// Scenes for the document's tests, fuzz seeds and benchmarks: one that
// holds every kind of object the document stores, and a walker that lists
// a document's chunks with their nesting.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/kmatrix.h"
#include "core/kpoint.h"
#include "history/khistoryaction.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kbezierspline.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/kimage.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "scene/kscene.h"

namespace scenedocument {

// Two keys on a track, so that a key record and its neighbour are stored.
inline void Key(KBezierSpline* track, float base) {
  if (track == nullptr) return;
  KHistoryAction scratch(nullptr);
  track->SetKey(1, KPoint(base, base + 1, base + 2), &scratch);
  track->SetKey(20, KPoint(base + 3, base - 1, base * 2), &scratch);
}

// A small JPEG picture at path.
inline std::string WriteJpeg(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  KImage image(4, 4, 3);
  const std::vector<unsigned char> bytes = image.EncodeJpeg(90);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// A mesh of count triangles in a row for the geometry creator's resource.
inline void FillMesh(KGeometryResource& resource, int triangles) {
  resource.Clear();
  resource.CreateVertices(triangles + 2);
  for (int i = 0; i < triangles + 2; ++i)
    resource.Vertices[static_cast<std::size_t>(i)].Position =
        KPoint(static_cast<float>(i / 2), static_cast<float>(i % 2), 0.0f);
  KGeometrySurface* surface = resource.CreateSurface();
  surface->CreateFaces(triangles);
  for (int i = 0; i < triangles; ++i) {
    KFace& face = surface->Faces[static_cast<std::size_t>(i)];
    face.a = i;
    face.b = i + 1;
    face.c = i + 2;
  }
  if (resource.Creator != nullptr) resource.Creator->Create();
}

}  // namespace scenedocument

// Every creator type (the 3D text with its letters), a stored mesh, nested
// groups, both light types, the four camera types, a texture used by a
// material, keyed tracks on every animated object (a free camera's target
// track too), changed settings and four views. texture is the folder for
// the picture file.
inline void BuildEveryKindScene(KScene& scene, const std::filesystem::path& folder) {
  using namespace scenedocument;
  std::vector<unsigned> instances;
  for (int type = 1; type <= 13; ++type) {
    KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
        static_cast<KGeometryResourceCreatorType>(type), type == 8 ? "Text" : "Object",
        type == 8 ? "Ab" : "", nullptr, nullptr);
    if (instance == nullptr) continue;
    instances.push_back(instance->Id);
    if (type == 13) FillMesh(*scene.GetGeometryResource(instance->ResourceId), 4);
  }
  KGeometryGroup* inner =
      scene.CreateGeometry("Inner", {instances[0], instances[1]}, KMatrix(), nullptr);
  KGeometryGroup* outer =
      scene.CreateGeometry("Outer", {inner->Id, instances[2]}, KMatrix(), nullptr);
  scene.CreateLight(0, "Light");
  scene.CreateLight(1, "Light");
  for (int type = 0; type <= 3; ++type) scene.CreateCamera(type, "Camera");

  KFileProblem problem;
  std::string information;
  KTexture* texture = scene.CreateTexture(WriteJpeg(folder / "wood.jpg"), problem, information);
  if (texture != nullptr) {
    KMaterial* material = scene.Objects().Materials().begin()->second.get();
    material->Parameters.TextureId = static_cast<std::int32_t>(texture->Id);
    material->Parameters.FillShader = 3;
  }

  float base = 1.0f;
  for (auto& [id, instance] : scene.Objects().Instances()) {
    Key(instance->PositionSpline.get(), base);
    Key(instance->RotationSpline.get(), base + 10);
    Key(instance->ScaleSpline.get(), base + 20);
    base += 1.0f;
  }
  for (KGeometryGroup* group : {inner, outer}) {
    Key(group->PositionSpline.get(), base);
    Key(group->RotationSpline.get(), base + 5);
    Key(group->ScaleSpline.get(), base + 6);
    base += 1.0f;
  }
  for (auto& [id, light] : scene.Objects().Lights()) {
    Key(light->PositionSpline.get(), base);
    Key(light->RotationSpline.get(), base + 3);
    base += 1.0f;
  }
  for (auto& [id, camera] : scene.Objects().Cameras()) {
    Key(camera->PositionSpline.get(), base);
    Key(camera->RotationSpline.get(), base + 2);
    Key(camera->TargetSpline.get(), base + 4);
    base += 1.0f;
  }

  KSceneParameters p = scene.GetParameters();
  p.Width = 800;
  p.Height = 450;
  p.FramesPerSecond = 30;
  p.OffsetX = 3;
  p.OffsetY = 4;
  p.NearZ = 0.01f;
  p.FarZ = 80.0f;
  p.TotalFrames = 240;
  p.BackgroundColor = KColor(0.0f, 0.5f, 1.0f);
  p.AmbientColor = KColor(0.25f, 0.25f, 0.25f);
  p.Antialiasing = 2;
  p.PlayOnMouseOver = true;
  p.EnableResizing = true;
  p.EnableMouseEvents = true;
  scene.SetParameters(p);
  for (int view = 0; view < 4; ++view)
    scene.SetViewportParameters(view, KPoint(10.0f * view, 20, 30), KVector(1, 2, 3), 1.5f + view,
                                static_cast<unsigned>(view + 2));
  scene.SetActiveViewport(2, 1);
}

// One chunk of a document: its id, size, offset of its head, nesting depth.
struct DocumentChunk {
  std::uint32_t id;
  std::uint32_t size;
  std::size_t offset;
  int depth;
};

// The chunks of a document, containers opened (depth 1 for their
// sub-chunks). ok turns false when a size does not fit its parent.
inline std::vector<DocumentChunk> WalkDocument(std::string_view bytes, bool& ok) {
  auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
  };
  auto isContainer = [](std::uint32_t id) {
    return id == 0x3400 || id == 0x2000 || id == 0x3000 || id == 0x4000 || id == 0x4100 ||
           id == 0x5000 || id == 0x5100 || id == 0x2800;
  };
  std::vector<DocumentChunk> chunks;
  ok = true;
  std::size_t at = 8;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t id = word(at), size = word(at + 4);
    if (size > bytes.size() - at - 8) {
      ok = false;
      return chunks;
    }
    chunks.push_back({id, size, at, 0});
    if (isContainer(id)) {
      std::size_t sub = at + 8;
      const std::size_t end = at + 8 + size;
      while (sub < end) {
        if (end - sub < 8 || word(sub + 4) > end - sub - 8) {
          ok = false;
          return chunks;
        }
        chunks.push_back({word(sub), word(sub + 4), sub, 1});
        sub += 8 + word(sub + 4);
      }
    }
    at += 8 + size;
  }
  ok = ok && at == bytes.size();
  return chunks;
}
