#include "scene/kscene.h"

#include <type_traits>

#include "core/kmemory.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/ksceneobserver.h"

KScene::KScene(KHistory* history) : history(history) { InstallGeometryResourceCreators(); }

KScene::~KScene() { Clear(); }

void KScene::Notify(KObject* /*sender*/, int flags) {
  if (flags & NotifyRedraw) {
    for (KSceneObserver* observer : observers) observer->OnSceneRedraw(this);
  }
  if (flags & NotifyModified) {
    modified = true;
    for (KSceneObserver* observer : observers) observer->OnSceneModified(this);
  }
  if (flags & NotifyAnimation) {
    modified = true;
    for (KSceneObserver* observer : observers) observer->OnAnimationChanged(this);
  }
}

void KScene::AddObserver(KSceneObserver* observer) {
  if (observer != nullptr) observers.push_back(observer);
}

void KScene::Clear() {
  // Resources first: their creators may still look things up in the scene
  // while they are destroyed, but never the other way round. Each map is
  // emptied before its objects go, so none of them finds itself in it.
  auto release = [](auto& map) {
    std::remove_reference_t<decltype(map)> old;
    old.swap(map);
    for (auto& [id, object] : old) object.reset();
  };
  release(geometryResources);
  release(lights);
  release(cameras);
  release(textures);
  release(materials);
}

namespace {

template <class T>
T* Find(const std::map<unsigned, std::unique_ptr<T>>& map, unsigned id) {
  auto it = map.find(id);
  return it != map.end() ? it->second.get() : nullptr;
}

template <class T>
std::unique_ptr<T> Take(std::map<unsigned, std::unique_ptr<T>>& map, unsigned id) {
  auto it = map.find(id);
  if (it == map.end()) return nullptr;
  std::unique_ptr<T> object = std::move(it->second);
  map.erase(it);
  return object;
}

template <class T>
void Put(std::map<unsigned, std::unique_ptr<T>>& map, std::unique_ptr<T> object) {
  if (object == nullptr) return;
  const unsigned id = object->Id;
  AllocateOrLog("KScene::Attach Memory error", [&] { map[id] = std::move(object); });
}

}  // namespace

void KScene::MarkModified() { modified = true; }

std::unique_ptr<KMaterial> KScene::Detach(const KMaterial& material) {
  return Take(materials, material.Id);
}

std::unique_ptr<KTexture> KScene::Detach(const KTexture& texture) {
  return Take(textures, texture.Id);
}

void KScene::Attach(std::unique_ptr<KMaterial> material) { Put(materials, std::move(material)); }

void KScene::Attach(std::unique_ptr<KTexture> texture) { Put(textures, std::move(texture)); }

std::unique_ptr<KCamera> KScene::Detach(const KCamera& camera) { return Take(cameras, camera.Id); }

std::unique_ptr<KLight> KScene::Detach(const KLight& light) { return Take(lights, light.Id); }

void KScene::Attach(std::unique_ptr<KCamera> camera) { Put(cameras, std::move(camera)); }

void KScene::Attach(std::unique_ptr<KLight> light) { Put(lights, std::move(light)); }

KCamera* KScene::GetCamera(unsigned id) const { return Find(cameras, id); }

KLight* KScene::GetLight(unsigned id) const { return Find(lights, id); }

void KScene::SetAutoKey(bool value) {
  autoKey = value;
  Notify(this, NotifyRedraw);
}

void KScene::ApplyCurrentFrame() {
  std::unique_ptr<KHistoryAction> action =
      MakeUniqueOrLog<KHistoryAction>("KScene::ApplyCurrentFrame Memory error", history);
  auto apply = [&](auto& objects) {
    for (auto& [id, object] : objects) {
      object->CommitChanges(action.get());
      object->SetFrame(currentFrame);
    }
  };
  apply(lights);
  apply(cameras);
  if (action != nullptr && history != nullptr) history->AddActionWithItems(std::move(action));
}

KGeometryResource* KScene::GetGeometryResource(unsigned id) const {
  return Find(geometryResources, id);
}

KMaterial* KScene::GetMaterial(unsigned id) const { return Find(materials, id); }

KTexture* KScene::GetTexture(unsigned id) const { return Find(textures, id); }

bool KScene::AddGeometryResource(std::unique_ptr<KGeometryResource> resource) {
  if (resource == nullptr || geometryResources.contains(resource->Id)) return false;
  const unsigned id = resource->Id;
  return AllocateOrLog("KScene::AddGeometryResource Memory error",
                       [&] { geometryResources.emplace(id, std::move(resource)); });
}

std::unique_ptr<KGeometryResource> KScene::RemoveGeometryResource(unsigned id) {
  return Take(geometryResources, id);
}

void KScene::AdvanceResourceId(KGeometryResource* resource) {
  const int children = resource != nullptr ? resource->GetChildResourceCount() : 0;
  nextResourceId += 1u + static_cast<unsigned>(children > 0 ? children : 0);
}

void KScene::RaiseIdCounter(unsigned& counter, unsigned usedId) {
  if (usedId >= counter) counter = usedId + 1;
}

void KScene::RaiseResourceIdCounter(KGeometryResource* resource) {
  if (resource == nullptr) return;
  const int children = resource->GetChildResourceCount();
  RaiseIdCounter(nextResourceId, resource->Id + static_cast<unsigned>(children > 0 ? children : 0));
}
