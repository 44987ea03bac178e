#pragma once

// The scene of the objects' tests: it records the notifications it gets and
// keeps materials, textures, cameras and lights by id, as the scene does, and
// gives the animated objects the frame, edit mode and auto-key flag set here.

#include <map>
#include <memory>

#include "objects/kcamera.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/kobjectscene.h"
#include "objects/ktexture.h"
#include "support/notifyspy.h"

class SpyObjectScene : public NotifySpy<KObjectScene> {
 public:
  void MarkModified() override { modified = true; }
  std::unique_ptr<KMaterial> Detach(const KMaterial& material) override {
    return Take(materials, material.Id);
  }
  std::unique_ptr<KTexture> Detach(const KTexture& texture) override {
    return Take(textures, texture.Id);
  }
  void Attach(std::unique_ptr<KMaterial> material) override {
    const unsigned id = material->Id;
    materials[id] = std::move(material);
  }
  void Attach(std::unique_ptr<KTexture> texture) override {
    const unsigned id = texture->Id;
    textures[id] = std::move(texture);
  }

  std::unique_ptr<KCamera> Detach(const KCamera& camera) override {
    return Take(cameras, camera.Id);
  }
  std::unique_ptr<KLight> Detach(const KLight& light) override { return Take(lights, light.Id); }
  void Attach(std::unique_ptr<KCamera> camera) override {
    const unsigned id = camera->Id;
    cameras[id] = std::move(camera);
  }
  void Attach(std::unique_ptr<KLight> light) override {
    const unsigned id = light->Id;
    lights[id] = std::move(light);
  }
  int GetCurrentFrame() const override { return currentFrame; }
  int GetEditMode() const override { return editMode; }
  bool GetAutoKey() const override { return autoKey; }

  std::map<unsigned, std::unique_ptr<KMaterial>> materials;
  std::map<unsigned, std::unique_ptr<KTexture>> textures;
  std::map<unsigned, std::unique_ptr<KCamera>> cameras;
  std::map<unsigned, std::unique_ptr<KLight>> lights;
  bool modified = false;
  int currentFrame = 1;
  int editMode = 2;
  bool autoKey = false;

 private:
  template <class T>
  static std::unique_ptr<T> Take(std::map<unsigned, std::unique_ptr<T>>& map, unsigned id) {
    auto it = map.find(id);
    if (it == map.end()) return nullptr;
    std::unique_ptr<T> object = std::move(it->second);
    map.erase(it);
    return object;
  }
};
