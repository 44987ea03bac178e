#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/kprojectioninfo.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "publish/kpublishselection.h"
#include "publish/ksceneheadervalues.h"
#include "publish/kscenerecordwriter.h"
#include "publish/kscenestreamwriter.h"
#include "scene/kscene.h"

// Little-endian fields written by hand for the expected bytes.
struct Bytes {
  std::vector<std::uint8_t> v;
  Bytes& u8(unsigned x) {
    v.push_back(static_cast<std::uint8_t>(x));
    return *this;
  }
  Bytes& u16(unsigned x) { return u8(x & 0xFF).u8((x >> 8) & 0xFF); }
  Bytes& u32(std::uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
  Bytes& f(float x) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, 4);
    return u32(bits);
  }
  Bytes& f3(float x, float y, float z) { return f(x).f(y).f(z); }
  Bytes& rgb(unsigned r, unsigned g, unsigned b) { return u8(r).u8(g).u8(b); }
  // Bytes given as hex pairs, spaces ignored.
  Bytes& hex(const std::string& text) {
    std::string digits;
    for (char c : text)
      if (c != ' ') digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
      u8(static_cast<unsigned>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return *this;
  }
  Bytes& add(const Bytes& other) {
    v.insert(v.end(), other.v.begin(), other.v.end());
    return *this;
  }
};

inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  char digits[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", b);
    text += digits;
  }
  return text;
}

inline float FloatAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  float x = 0;
  std::memcpy(&x, bytes.data() + at, 4);
  return x;
}

// A scene built object by object, without undo.
struct PublishScene {
  KScene scene{nullptr};

  KGeometryResource* AddResource(unsigned id, int creatorType, int materialId = 0) {
    auto* resource = new KGeometryResource(&scene, nullptr, id, materialId, creatorType, "res", "");
    scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(resource));
    return resource;
  }
  template <class T>
  T* Creator(KGeometryResource* resource) {
    return dynamic_cast<T*>(resource->Creator.get());
  }
  KGeometryResourceArray* AddArray(unsigned id) {
    auto* array = new KGeometryResourceArray(&scene, nullptr, id, 0, CreatorTypeText, "text", "");
    scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(array));
    return array;
  }
  KGeometryInstance* AddInstance(unsigned id, unsigned resourceId, unsigned groupId = 0) {
    auto* instance = new KGeometryInstance(&scene, nullptr, "inst", id, resourceId);
    instance->Parameters.InGroup = groupId != 0;
    instance->Parameters.ParentGroupId = groupId;
    scene.Attach(std::unique_ptr<KGeometryInstance>(instance));
    return instance;
  }
  KGeometryGroup* AddGroup(unsigned id, unsigned parentId = 0) {
    auto* group = new KGeometryGroup(&scene, nullptr, "group", id, KMatrix());
    group->Parameters.InGroup = parentId != 0;
    group->Parameters.ParentGroupId = parentId;
    group->Parameters.BaseRotation = KRotate();  // not the -0 the identity matrix gives
    scene.Attach(std::unique_ptr<KGeometryGroup>(group));
    return group;
  }
  KMaterial* AddMaterial(unsigned id) {
    auto* material = new KMaterial(nullptr, &scene, id, "mat");
    material->Parameters.FillColor = KColor(1, 0, 0);
    scene.Attach(std::unique_ptr<KMaterial>(material));
    return material;
  }
  KTexture* AddTexture(unsigned id, const std::vector<std::uint8_t>& image) {
    auto* texture = new KTexture(&scene, nullptr, "tex", id);
    texture->Parameters.ImageData = CopyTextureImageBytes(image.data(), image.size());
    texture->Parameters.ImageSize = static_cast<std::int32_t>(image.size());
    scene.Attach(std::unique_ptr<KTexture>(texture));
    return texture;
  }
  KCamera* AddCamera(unsigned id, int type) {
    auto* camera = new KCamera(&scene, nullptr, "cam", id, type);
    scene.Attach(std::unique_ptr<KCamera>(camera));
    return camera;
  }
  KLight* AddLight(unsigned id, int type) {
    auto* light = new KLight(&scene, nullptr, "light", id, type);
    scene.Attach(std::unique_ptr<KLight>(light));
    return light;
  }
};

// Gives an extrusion's profile one layer of these points and rebuilds it.
inline bool SetProfile(KGeometryResource* resource, const std::vector<KPoint2>& points,
                       bool closed) {
  auto* extrude = dynamic_cast<KGeometryResourceExtrudeCreator*>(resource->Creator.get());
  if (extrude == nullptr) return false;
  KShape2& profile = *extrude->GetProfile();
  profile.Layers[0]->Points.clear();
  for (const KPoint2& p : points) {
    KShape2Point point;
    point.Position = p;
    profile.Layers[0]->Points.push_back(point);
  }
  profile.Flags.Closed = closed;
  return extrude->Create();
}

inline KProjectionInfo CameraView() {
  KProjectionInfo projection;
  projection.ProjectionKind = KProjectionInfo::KindCamera;
  return projection;
}

struct Written {
  bool ok = false;
  std::string error;
  std::vector<std::uint8_t> bytes;
  KPublishSelection selection;
};

inline Written WriteScene(const KScene& scene, bool exportHidden = false,
                          const KProjectionInfo& projection = CameraView(),
                          const KSceneHeaderValues& header = {}) {
  Written w;
  KSceneStreamWriter stream;
  w.selection.Build(scene, exportHidden);
  KSceneRecordWriter writer(stream, scene, w.selection, header, projection, exportHidden);
  w.ok = writer.Write(w.error);
  if (w.ok) w.bytes.assign(stream.GetData(), stream.GetData() + stream.GetLength());
  return w;
}

// The records between the header with its ambient record (37 bytes) and the
// camera view's start record with the end record (8 bytes) of a scene
// without lights and textures, written from the camera view.
inline std::vector<std::uint8_t> Body(const Written& w) {
  EXPECT_TRUE(w.ok) << w.error;
  if (w.bytes.size() < 45) {
    ADD_FAILURE() << "stream of " << w.bytes.size() << " bytes";
    return {};
  }
  const std::vector<std::uint8_t> tail(w.bytes.end() - 8, w.bytes.end());
  EXPECT_EQ(tail, Bytes().hex("0700 00000000 0000").v);
  return std::vector<std::uint8_t>(w.bytes.begin() + 37, w.bytes.end() - 8);
}
