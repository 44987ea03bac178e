#include "scene/kscene.h"

#include "mesh/kgeometryresource.h"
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
  // while they are destroyed, but never the other way round.
  std::map<unsigned, KGeometryResource*> resources;
  resources.swap(geometryResources);
  for (auto& [id, resource] : resources) delete resource;
  std::map<unsigned, KTexture*> oldTextures;
  oldTextures.swap(textures);
  for (auto& [id, texture] : oldTextures) delete texture;
  std::map<unsigned, KMaterial*> oldMaterials;
  oldMaterials.swap(materials);
  for (auto& [id, material] : oldMaterials) delete material;
}

KGeometryResource* KScene::GetGeometryResource(unsigned id) const {
  auto it = geometryResources.find(id);
  return it != geometryResources.end() ? it->second : nullptr;
}

KMaterial* KScene::GetMaterial(unsigned id) const {
  auto it = materials.find(id);
  return it != materials.end() ? it->second : nullptr;
}

KTexture* KScene::GetTexture(unsigned id) const {
  auto it = textures.find(id);
  return it != textures.end() ? it->second : nullptr;
}

bool KScene::AddGeometryResource(KGeometryResource* resource) {
  if (resource == nullptr) return false;
  return geometryResources.emplace(resource->Id, resource).second;
}

void KScene::RemoveGeometryResource(unsigned id) { geometryResources.erase(id); }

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
