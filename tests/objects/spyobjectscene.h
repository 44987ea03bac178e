/*
 * Owns the objects that tests and undo steps hand to a scene, in one map per kind of object. The
 * Attach and Detach overloads all go through Put and Take, which move ownership in and out and
 * report a refusal through the returned pointer. Lookups of instances and groups lend a raw
 * pointer while the map stays the owner. The frame, edit mode and auto-key getters read public
 * fields, so a test changes them directly between calls.
 */
#pragma once

// The scene of the objects' tests: it records the notifications it gets and
// keeps materials, textures, cameras and lights by id, as the scene does, and
// gives the animated objects the frame, edit mode and auto-key flag set here.

#include <map>
#include <memory>

#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/kobjectscene.h"
#include "objects/ktexture.h"
#include "support/notifyspy.h"

class SpyObjectScene : public NotifySpy<KObjectScene> {
 public:
  void MarkModified() override { modified = true; }
  std::unique_ptr<KMaterial> Detach(const KMaterial& material) override {
    return Take(materials, material);
  }
  std::unique_ptr<KTexture> Detach(const KTexture& texture) override {
    return Take(textures, texture);
  }
  std::unique_ptr<KMaterial> Attach(std::unique_ptr<KMaterial> material) override {
    return Put(materials, std::move(material));
  }
  std::unique_ptr<KTexture> Attach(std::unique_ptr<KTexture> texture) override {
    return Put(textures, std::move(texture));
  }

  std::unique_ptr<KCamera> Detach(const KCamera& camera) override { return Take(cameras, camera); }
  std::unique_ptr<KLight> Detach(const KLight& light) override { return Take(lights, light); }
  std::unique_ptr<KCamera> Attach(std::unique_ptr<KCamera> camera) override {
    return Put(cameras, std::move(camera));
  }
  std::unique_ptr<KLight> Attach(std::unique_ptr<KLight> light) override {
    return Put(lights, std::move(light));
  }
  // The object itself does not move in memory, so a raw pointer to it stays valid as long as the
  // caller keeps the returned owner.
  std::unique_ptr<KGeometryInstance> Detach(const KGeometryInstance& instance) override {
    return Take(instances, instance);
  }
  std::unique_ptr<KGeometryGroup> Detach(const KGeometryGroup& group) override {
    return Take(groups, group);
  }
  // Null means the scene took the instance. A refused one comes back, and is destroyed if the
  // caller ignores the result.
  std::unique_ptr<KGeometryInstance> Attach(std::unique_ptr<KGeometryInstance> instance) override {
    return Put(instances, std::move(instance));
  }
  std::unique_ptr<KGeometryGroup> Attach(std::unique_ptr<KGeometryGroup> group) override {
    return Put(groups, std::move(group));
  }
  KGeometryInstance* GetGeometryInstance(unsigned id) const override {
    // A find adds no empty entry for an unknown id, as indexing the map would.
    auto it = instances.find(id);
    return it != instances.end() ? it->second.get() : nullptr;
  }
  KGeometryGroup* GetGeometryGroup(unsigned id) const override {
    auto it = groups.find(id);
    return it != groups.end() ? it->second.get() : nullptr;
  }
  int GetCurrentFrame() const override { return currentFrame; }
  KEditMode GetEditMode() const override { return editMode; }
  bool GetAutoKey() const override { return autoKey; }

  // Each kind has its own map, so a material and an instance may share an id. Entries stay under
  // the id held at Attach; an object whose Id changes afterwards is no longer found by Detach.
  std::map<unsigned, std::unique_ptr<KMaterial>> materials;
  std::map<unsigned, std::unique_ptr<KTexture>> textures;
  std::map<unsigned, std::unique_ptr<KCamera>> cameras;
  std::map<unsigned, std::unique_ptr<KLight>> lights;
  std::map<unsigned, std::unique_ptr<KGeometryInstance>> instances;
  std::map<unsigned, std::unique_ptr<KGeometryGroup>> groups;
  // Nothing here sets it back to false, so a test that checks a second change must clear it first.
  bool modified = false;
  int currentFrame = 1;
  KEditMode editMode = KEditMode::Move;
  // With this on and currentFrame at 10, the drag tests expect a release to leave a key at frame
  // 10.
  bool autoKey = false;

 private:
  // As the scene does: only the very object leaves, and an id held by
  // another object refuses the one given back.
  template <class T>
  static std::unique_ptr<T> Take(std::map<unsigned, std::unique_ptr<T>>& map, const T& object) {
    auto it = map.find(object.Id);
    // Comparing addresses keeps a different object with the same id in place.
    if (it == map.end() || it->second.get() != &object) return nullptr;
    std::unique_ptr<T> taken = std::move(it->second);
    // The entry goes too, so the id is free for a later Put.
    map.erase(it);
    return taken;
  }
  template <class T>
  static std::unique_ptr<T> Put(std::map<unsigned, std::unique_ptr<T>>& map,
                                std::unique_ptr<T> object) {
    // The id is read before the object is moved. A new entry starts out null and is filled below.
    auto [it, inserted] = map.try_emplace(object->Id);
    // With id 7 taken, a second object with id 7 goes back to the caller and the first stays. An
    // entry that holds null counts as free.
    if (!inserted && it->second != nullptr) return object;
    it->second = std::move(object);
    return nullptr;
  }
};
