#pragma once

// The scene of the objects' tests: it records the notifications it gets and
// keeps materials and textures by id, as the scene does.

#include <map>
#include <memory>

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

  std::map<unsigned, std::unique_ptr<KMaterial>> materials;
  std::map<unsigned, std::unique_ptr<KTexture>> textures;
  bool modified = false;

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
