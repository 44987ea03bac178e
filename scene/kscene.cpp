#include "scene/kscene.h"

#include <type_traits>

#include "core/klog.h"
#include "core/kmemory.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "history/kparametersedit.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/khistoryitemscene.h"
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
  release(geometryInstances);
  release(geometryGroups);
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

// Detach: the entry must be the very object, so that an undo item never
// takes over an object that the scene holds under the same id.
template <class T>
std::unique_ptr<T> TakeObject(std::map<unsigned, std::unique_ptr<T>>& map, const T& object) {
  auto it = map.find(object.Id);
  if (it == map.end()) return nullptr;
  if (it->second.get() != &object) {
    WriteErrorLog("KScene::Detach object %u is not the one in the scene", object.Id);
    return nullptr;
  }
  return Take(map, object.Id);
}

// Attach: an entry of another object under the id stays; the object given
// goes back to the caller.
template <class T>
std::unique_ptr<T> Put(std::map<unsigned, std::unique_ptr<T>>& map, std::unique_ptr<T> object) {
  if (object == nullptr) return nullptr;
  const unsigned id = object->Id;
  auto it = map.find(id);
  if (it != map.end() && it->second != nullptr) {
    if (it->second == object) return nullptr;
    WriteErrorLog("KScene::Attach another object holds id %u", id);
    return object;
  }
  if (!AllocateOrLog("KScene::Attach Memory error", [&] { map[id] = std::move(object); })) {
    return object;
  }
  return nullptr;
}

}  // namespace

void KScene::MarkModified() { modified = true; }

std::unique_ptr<KMaterial> KScene::Detach(const KMaterial& material) {
  return TakeObject(materials, material);
}

std::unique_ptr<KTexture> KScene::Detach(const KTexture& texture) {
  return TakeObject(textures, texture);
}

std::unique_ptr<KMaterial> KScene::Attach(std::unique_ptr<KMaterial> material) {
  return Put(materials, std::move(material));
}

std::unique_ptr<KTexture> KScene::Attach(std::unique_ptr<KTexture> texture) {
  return Put(textures, std::move(texture));
}

std::unique_ptr<KCamera> KScene::Detach(const KCamera& camera) {
  return TakeObject(cameras, camera);
}

std::unique_ptr<KLight> KScene::Detach(const KLight& light) { return TakeObject(lights, light); }

std::unique_ptr<KCamera> KScene::Attach(std::unique_ptr<KCamera> camera) {
  return Put(cameras, std::move(camera));
}

std::unique_ptr<KLight> KScene::Attach(std::unique_ptr<KLight> light) {
  return Put(lights, std::move(light));
}

std::unique_ptr<KGeometryInstance> KScene::Detach(const KGeometryInstance& instance) {
  return TakeObject(geometryInstances, instance);
}

std::unique_ptr<KGeometryGroup> KScene::Detach(const KGeometryGroup& group) {
  return TakeObject(geometryGroups, group);
}

std::unique_ptr<KGeometryInstance> KScene::Attach(std::unique_ptr<KGeometryInstance> instance) {
  return Put(geometryInstances, std::move(instance));
}

std::unique_ptr<KGeometryGroup> KScene::Attach(std::unique_ptr<KGeometryGroup> group) {
  return Put(geometryGroups, std::move(group));
}

KGeometryInstance* KScene::GetGeometryInstance(unsigned id) const {
  return Find(geometryInstances, id);
}

KGeometryGroup* KScene::GetGeometryGroup(unsigned id) const { return Find(geometryGroups, id); }

void KScene::LinkGroupMembers() {
  for (auto& [id, instance] : geometryInstances) {
    instance->Parameters.InGroup = false;
    instance->Parameters.ParentGroupId = 0;
  }
  for (auto& [id, group] : geometryGroups) {
    group->Parameters.InGroup = false;
    group->Parameters.ParentGroupId = 0;
  }
  // Whether linking child under parent would close a cycle: walking up from
  // the parent must not reach the child, within the depth the chain walk
  // follows.
  auto closesCycle = [&](const KGeometryGroup* parent, const KGeometryGroup* child) {
    int depth = 0;
    for (const KGeometryGroup* g = parent; g != nullptr;
         g = g->Parameters.InGroup ? GetGeometryGroup(g->Parameters.ParentGroupId) : nullptr) {
      if (g == child || ++depth >= KGeometryGroup::MaxGroupDepth) return true;
    }
    return false;
  };
  for (auto& [groupId, group] : geometryGroups) {
    for (std::uint32_t member : group->Parameters.ChildIds) {
      if (KGeometryInstance* instance = GetGeometryInstance(member)) {
        if (instance->Parameters.InGroup) {
          WriteErrorLog("KScene::LinkGroupMembers member %u of group %u is in another group",
                        member, groupId);
          continue;
        }
        instance->Parameters.InGroup = true;
        instance->Parameters.ParentGroupId = groupId;
      } else if (KGeometryGroup* child = GetGeometryGroup(member)) {
        if (child->Parameters.InGroup || closesCycle(group.get(), child)) {
          WriteErrorLog("KScene::LinkGroupMembers group %u refused as a member of group %u", member,
                        groupId);
          continue;
        }
        child->Parameters.InGroup = true;
        child->Parameters.ParentGroupId = groupId;
      }
    }
  }
}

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
  apply(geometryGroups);
  apply(geometryInstances);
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

namespace {

KParametersEdit<KSceneParameters> ParametersEdit(KScene& scene) {
  return {scene.parameters, scene.parametersSnapshot, scene.parametersEditing};
}

// Hands one new item to the action, or to the history as a step of its own;
// nothing is recorded without either.
void Record(KHistory* history, KHistoryAction* action, std::unique_ptr<KHistoryItem> item) {
  if (item == nullptr) return;
  if (action != nullptr) {
    action->AddItem(std::move(item));
  } else if (history != nullptr) {
    history->AddHistory(std::move(item));
  }
}

std::unique_ptr<KHistoryItem> MakeSceneItem(KHistoryAction* action, KScene* scene,
                                            const KSceneParameters& record) {
  return MakeUniqueOrLog<KHistoryItemScene>(nullptr, action, 0, scene, &record);
}

}  // namespace

void KScene::BeginParametersChange() { ParametersEdit(*this).Begin(); }

void KScene::CommitParametersChange(KHistoryAction* action) {
  ParametersEdit(*this).End(history, action,
                            [this](KHistoryAction* into, const KSceneParameters& snapshot) {
                              return MakeSceneItem(into, this, snapshot);
                            });
}

void KScene::CancelParametersChange() { ParametersEdit(*this).Cancel(); }

namespace {

constexpr int PageFlags = NotifyRedraw | NotifyModified;

template <class T, class Same = bool (*)(const T&, const T&)>
void SetSceneParameter(KScene& scene, T KSceneParameters::*field, T value, bool commit, int flags,
                       Same same = KSameParameter<T>) {
  if (ParametersEdit(scene).Set(field, std::move(value), commit, same)) {
    scene.CommitParametersChange(nullptr);
  }
  scene.Notify(&scene, flags);
}

// A colour edit compares the value given with the snapshot's colour packed
// back to 0xRRGGBB.
void SetSceneColor(KScene& scene, KColor KSceneParameters::*field, int rgb, bool commit) {
  SetSceneParameter(scene, field, KColor(rgb), commit, PageFlags,
                    [rgb](const KColor& before, const KColor&) { return before.ToRGB() == rgb; });
}

}  // namespace

void KScene::SetWidth(int value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::Width, value, commit, PageFlags);
}
void KScene::SetHeight(int value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::Height, value, commit, PageFlags);
}
void KScene::SetFramesPerSecond(int value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::FramesPerSecond, value, commit, PageFlags);
}
void KScene::SetOffsetX(int value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::OffsetX, value, commit, PageFlags);
}
void KScene::SetOffsetY(int value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::OffsetY, value, commit, PageFlags);
}
void KScene::SetNearZ(float value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::NearZ, value, commit, PageFlags);
}
void KScene::SetFarZ(float value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::FarZ, value, commit, PageFlags);
}
void KScene::SetTotalFrames(int value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::TotalFrames, value, commit, PageFlags);
}
void KScene::SetBackgroundColor(int rgb, bool commit) {
  SetSceneColor(*this, &KSceneParameters::BackgroundColor, rgb, commit);
}
void KScene::SetAmbientColor(int rgb, bool commit) {
  SetSceneColor(*this, &KSceneParameters::AmbientColor, rgb, commit);
}
void KScene::SetAntialiasing(int value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::Antialiasing, value, commit, PageFlags);
}
void KScene::SetPlayAfterLoad(bool value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::PlayAfterLoad, value, commit, NotifyModified);
}
void KScene::SetLoopPlay(bool value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::LoopPlay, value, commit, NotifyModified);
}
void KScene::SetPlayOnMouseOver(bool value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::PlayOnMouseOver, value, commit, NotifyModified);
}
void KScene::SetEnableResizing(bool value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::EnableResizing, value, commit, NotifyModified);
}
void KScene::SetEnableMouseEvents(bool value, bool commit) {
  SetSceneParameter(*this, &KSceneParameters::EnableMouseEvents, value, commit, NotifyModified);
}

bool KScene::SetActiveCamera(unsigned id, KHistoryAction* action) {
  Record(history, action, MakeSceneItem(action, this, parameters));
  modified = true;
  parameters.ActiveCameraId = id;
  return true;
}

void KScene::SetCurrentMaterial(unsigned id, KHistoryAction* action) {
  if (id == parameters.CurrentMaterialId) return;
  Record(history, action, MakeSceneItem(action, this, parameters));
  modified = true;
  parameters.CurrentMaterialId = id;
  if (action == nullptr) Notify(this, NotifyModified | NotifyAnimation);
}

KMaterial* KScene::GetCurrentMaterial() const { return GetMaterial(parameters.CurrentMaterialId); }

bool KScene::GetViewportParameters(int index, KPoint& rotation, KVector& pan, float& zoom,
                                   unsigned& viewMode) const {
  auto it = viewports.find(static_cast<unsigned>(index));
  if (it == viewports.end()) return false;
  rotation = it->second.Rotation;
  pan = it->second.Pan;
  zoom = it->second.Zoom;
  viewMode = it->second.ViewMode;
  return true;
}

void KScene::SetViewportParameters(int index, const KPoint& rotation, const KVector& pan,
                                   float zoom, unsigned viewMode) {
  AllocateOrLog("KScene::SetViewportParameters Memory error", [&] {
    viewports[static_cast<unsigned>(index)] = ViewportParameters{rotation, pan, zoom, viewMode};
  });
}

void KScene::SetActiveViewport(int view, int four) {
  activeView = view;
  fourViews = four;
}

void KScene::GetActiveViewport(int& view, int& four) const {
  view = activeView;
  four = fourViews;
}
