#include "scene/kscene.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "core/kfileutils.h"
#include "core/klog.h"
#include "core/kmatrix.h"
#include "core/kmemory.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "history/kparametersedit.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/khistoryitemscenecamera.h"
#include "objects/khistoryitemscenegeometrygroup.h"
#include "objects/khistoryitemscenegeometryinstance.h"
#include "objects/khistoryitemscenelight.h"
#include "objects/khistoryitemscenematerial.h"
#include "objects/khistoryitemscenetexture.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcegearcreator.h"
#include "primitives/kgeometryresourcegeometrycreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetextcreator.h"
#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "scene/khistoryitemscene.h"
#include "scene/khistoryitemscenegeometryresource.h"
#include "scene/khistoryitemsceneselection.h"
#include "scene/ksceneobserver.h"

KScene::KScene(KHistory* history) : history(history) {}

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

void KScene::NotifySelectionChanged() {
  for (KSceneObserver* observer : observers) observer->OnSelectionChanged(this);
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
  // The flags are set again from the member lists alone; a flag the lists
  // do not back is stale.
  std::vector<unsigned> flagged;
  for (auto& [id, instance] : geometryInstances) {
    if (instance->Parameters.InGroup) flagged.push_back(id);
    instance->Parameters.InGroup = false;
    instance->Parameters.ParentGroupId = 0;
  }
  for (auto& [id, group] : geometryGroups) {
    if (group->Parameters.InGroup) flagged.push_back(id);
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
  // A refused member also leaves the list, so that the list and the
  // member's flags agree.
  for (auto& entry : geometryGroups) {
    const unsigned groupId = entry.first;
    KGeometryGroup* group = entry.second.get();
    std::vector<std::uint32_t>& members = group->Parameters.ChildIds;
    std::erase_if(members, [&](std::uint32_t member) {
      if (KGeometryInstance* instance = GetGeometryInstance(member)) {
        if (instance->Parameters.InGroup) {
          WriteErrorLog("KScene::LinkGroupMembers member %u of group %u is in another group",
                        member, groupId);
          return true;
        }
        instance->Parameters.InGroup = true;
        instance->Parameters.ParentGroupId = groupId;
      } else if (KGeometryGroup* child = GetGeometryGroup(member)) {
        if (child->Parameters.InGroup || closesCycle(group, child)) {
          WriteErrorLog("KScene::LinkGroupMembers group %u refused as a member of group %u", member,
                        groupId);
          return true;
        }
        child->Parameters.InGroup = true;
        child->Parameters.ParentGroupId = groupId;
      }
      return false;
    });
  }
  for (unsigned id : flagged) {
    const KGeometryInstance* instance = GetGeometryInstance(id);
    const KGeometryGroup* group = GetGeometryGroup(id);
    if ((instance != nullptr && !instance->Parameters.InGroup) ||
        (group != nullptr && !group->Parameters.InGroup))
      WriteErrorLog("KScene::LinkGroupMembers %u is in no group's member list; its flag is cleared",
                    id);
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

// Creation ------------------------------------------------------------------

namespace {

constexpr int CreationFlags = NotifyRedraw | NotifyModified | NotifyAnimation;

// "<prefix> <sequence number>": the id's low 20 bits in decimal.
std::string NumberedName(const std::string& prefix, unsigned id) {
  return prefix + " " + std::to_string(id & 0xFFFFF);
}

// The undo step of an operation called without its caller's action; none
// without a history (or memory), and the operation goes on unrecorded.
std::unique_ptr<KHistoryAction> MakeOwnStep(KHistory* history) {
  if (history == nullptr) return nullptr;
  return MakeUniqueOrLog<KHistoryAction>(nullptr, history);
}

void AddToStep(KHistoryAction* action, std::unique_ptr<KHistoryItem> item) {
  if (action != nullptr && item != nullptr) action->AddItem(std::move(item));
}

template <class TItem, class TObject>
void RecordArrival(KHistoryAction* action, KScene* scene, TObject* object) {
  if (action == nullptr) return;
  if constexpr (std::is_same_v<TItem, KHistoryItemSceneGeometryResource>) {
    AddToStep(action, MakeUniqueOrLog<TItem>(nullptr, action, scene, 1, object));
  } else {
    AddToStep(action, MakeUniqueOrLog<TItem>(nullptr, action, scene, 1, object, nullptr));
  }
}

// The scene's selection as it is now, into the action or as a step of its
// own.
void RecordSelection(KScene& scene, KHistoryAction* action) {
  std::unique_ptr<KHistoryItem> item = MakeUniqueOrLog<KHistoryItemSceneSelection>(
      nullptr, action, &scene, scene.singleSelection, scene.selectedId, scene.multiSelection,
      scene.selectedIds);
  Record(scene.history, action, std::move(item));
}

// Enters a new object under its id; false (nothing entered, the message
// logged) when memory runs out.
template <class T>
bool Enter(std::map<unsigned, std::unique_ptr<T>>& map, std::unique_ptr<T>& object,
           const char* message) {
  return AllocateOrLog(message, [&] { map[object->Id] = std::move(object); });
}

}  // namespace

KMaterial* KScene::CreateMaterial(const std::string& name, KHistoryAction* action) {
  std::unique_ptr<KHistoryAction> own;
  std::unique_ptr<KMaterial> material =
      MakeUniqueOrLog<KMaterial>("KScene::CreateMaterial Memory error (material)", history, this,
                                 nextMaterialId, name.empty() ? "Unnamed surface" : name);
  if (material == nullptr) return nullptr;
  KMaterial* made = material.get();
  if (!Enter(materials, material, "KScene::CreateMaterial Memory error (material)")) return nullptr;
  const bool ownStep = action == nullptr;
  if (ownStep) {
    own = MakeOwnStep(history);
    action = own.get();
  }
  RecordArrival<KHistoryItemSceneMaterial>(action, this, made);
  SetCurrentMaterial(made->Id, action);
  ++nextMaterialId;
  if (ownStep) {
    if (own != nullptr) history->AddAction(std::move(own));
    Notify(this, CreationFlags);
  }
  return made;
}

void KScene::CloneSelectedMaterial(const std::string& name) {
  const KMaterial* current = GetCurrentMaterial();
  if (current == nullptr) return;
  std::unique_ptr<KMaterial> material = MakeUniqueOrLog<KMaterial>(
      "KScene::CloneSelectedMaterial Memory error (material)", history, this, nextMaterialId, name);
  if (material == nullptr) return;
  material->Assign(*current);
  KMaterial* made = material.get();
  if (!Enter(materials, material, "KScene::CloneSelectedMaterial Memory error (material)")) return;
  std::unique_ptr<KHistoryAction> own = MakeOwnStep(history);
  RecordArrival<KHistoryItemSceneMaterial>(own.get(), this, made);
  SetCurrentMaterial(made->Id, own.get());
  ++nextMaterialId;
  if (own != nullptr) history->AddAction(std::move(own));
  Notify(this, CreationFlags);
}

bool KScene::CanRemoveCurrentMaterial() const {
  const KMaterial* current = GetCurrentMaterial();
  if (current == nullptr) return false;
  return std::none_of(geometryResources.begin(), geometryResources.end(), [&](const auto& entry) {
    const KGeometryResourceCreator* creator = entry.second->Creator.get();
    return creator != nullptr && static_cast<unsigned>(creator->GetMaterialId()) == current->Id;
  });
}

void KScene::RemoveCurrentMaterial() {
  if (!CanRemoveCurrentMaterial()) return;
  std::unique_ptr<KMaterial> removed = Take(materials, parameters.CurrentMaterialId);
  std::unique_ptr<KHistoryAction> own = MakeOwnStep(history);
  if (own != nullptr) {
    std::unique_ptr<KHistoryItemSceneMaterial> item =
        MakeUniqueOrLog<KHistoryItemSceneMaterial>(nullptr, own.get(), this, std::move(removed));
    // Without an item to hold it the material is deleted here, unrecorded.
    AddToStep(own.get(), std::move(item));
  }
  removed.reset();
  SetCurrentMaterial(materials.empty() ? 0 : materials.begin()->first, own.get());
  if (own != nullptr) history->AddAction(std::move(own));
  Notify(this, CreationFlags);
}

KGeometryInstance* KScene::CreateGeometryInstanceWithGeometryResourceArray(
    int creatorType, const std::string& name, const std::string& secondName, KHistoryAction* action,
    KMaterial* material) {
  const bool ownStep = action == nullptr;
  const bool makesMaterial = material == nullptr;
  std::unique_ptr<KMaterial> ownMaterial;
  if (makesMaterial) {
    ownMaterial = MakeUniqueOrLog<KMaterial>(
        "KScene::CreateGeometryInstanceWithGeometryResourceArray Memory error (material)", history,
        this, nextMaterialId, NumberedName("Surface", nextMaterialId));
    if (ownMaterial == nullptr) return nullptr;
    material = ownMaterial.get();
  }
  const unsigned resourceId = nextResourceId;
  const int materialId = static_cast<int>(material->Id);
  std::unique_ptr<KGeometryResource> resource;
  if (IsTextCreatorType(creatorType)) {
    resource = MakeUniqueOrLog<KGeometryResourceArray>(
        "KScene::CreateGeometryInstanceWithGeometryResourceArray Memory error", this, history,
        resourceId, materialId, creatorType, name, secondName);
    // The creator ran inside the base constructor, before the array was
    // complete: once more now.
    KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(resource.get());
    if (resource == nullptr || (creator != nullptr && !creator->RebuildMesh())) {
      // Letters made before memory ran out are taken out again: every id
      // from the counter on was free before.
      for (auto it = geometryResources.lower_bound(resourceId); it != geometryResources.end();
           it = geometryResources.lower_bound(resourceId))
        RemoveGeometryResource(it->first);
      return nullptr;
    }
  } else {
    resource = MakeUniqueOrLog<KGeometryResource>(
        "KScene::CreateGeometryInstanceWithGeometryResource Memory error", this, history,
        resourceId, materialId, creatorType, name, secondName);
  }
  if (resource == nullptr) return nullptr;
  // A text has registered its letters under the ids it reserves; a failure
  // from here on takes them out again.
  auto dropLetters = [&] {
    const int children = resource->GetChildResourceCount();
    for (int i = 1; i <= children; ++i)
      RemoveGeometryResource(resourceId + static_cast<unsigned>(i));
  };
  std::unique_ptr<KGeometryInstance> instance = MakeUniqueOrLog<KGeometryInstance>(
      "KScene::CreateGeometryInstanceWithGeometryResource Memory error", this, history,
      NumberedName(name, nextInstanceId), nextInstanceId, resourceId);
  if (instance == nullptr) {
    dropLetters();
    return nullptr;
  }
  KGeometryResource* madeResource = resource.get();
  KGeometryInstance* made = instance.get();
  // The entries are made first, empty, so that running out of memory
  // leaves no object half-entered.
  auto dropEntries = [&] {
    auto dropEmpty = [](auto& map, unsigned id) {
      auto it = map.find(id);
      if (it != map.end() && it->second == nullptr) map.erase(it);
    };
    dropEmpty(geometryResources, resourceId);
    dropEmpty(geometryInstances, made->Id);
    if (makesMaterial) dropEmpty(materials, material->Id);
  };
  const bool entered = TryAllocate([&] {
    geometryResources[resourceId];
    geometryInstances[made->Id];
    if (makesMaterial) materials[material->Id];
  });
  if (!entered) {
    WriteErrorLog("KScene::CreateGeometryInstanceWithGeometryResource Memory error");
    dropEntries();
    dropLetters();
    return nullptr;
  }
  geometryResources[resourceId] = std::move(resource);
  geometryInstances[made->Id] = std::move(instance);
  if (makesMaterial) materials[material->Id] = std::move(ownMaterial);

  std::unique_ptr<KHistoryAction> own;
  if (ownStep) {
    own = MakeOwnStep(history);
    action = own.get();
  }
  RecordArrival<KHistoryItemSceneGeometryInstance>(action, this, made);
  RecordArrival<KHistoryItemSceneGeometryResource>(action, this, madeResource);
  if (makesMaterial) RecordArrival<KHistoryItemSceneMaterial>(action, this, material);
  ++nextInstanceId;
  AdvanceResourceId(madeResource);
  if (makesMaterial) ++nextMaterialId;
  if (ownStep) {
    SelectObject(made->Id, action);
    SetCurrentMaterial(material->Id, action);
    Notify(this, CreationFlags);
    if (own != nullptr) history->AddAction(std::move(own));
  }
  return made;
}

KGeometryGroup* KScene::CreateGeometry(const std::string& name,
                                       const std::vector<unsigned>& childIds,
                                       const KMatrix& placement, KHistoryAction* action) {
  const bool ownStep = action == nullptr;
  std::unique_ptr<KGeometryGroup> group = MakeUniqueOrLog<KGeometryGroup>(
      "KScene::CreateGeometry Memory error", this, history, name, nextGroupId, placement);
  if (group == nullptr) return nullptr;
  KGeometryGroup* made = group.get();
  if (!Enter(geometryGroups, group, "KScene::CreateGeometry Memory error")) return nullptr;
  std::unique_ptr<KHistoryAction> own;
  if (ownStep) {
    own = MakeOwnStep(history);
    action = own.get();
    if (action != nullptr) RecordSelection(*this, action);
  }
  RecordArrival<KHistoryItemSceneGeometryGroup>(action, this, made);
  for (unsigned id : childIds) {
    if (KGeometryInstance* instance = GetGeometryInstance(id)) {
      instance->SetParentGroup(made->Id, action);
    } else if (KGeometryGroup* member = GetGeometryGroup(id)) {
      member->SetParentGroup(made->Id, action);
    }
  }
  made->SetChildIds(std::vector<std::uint32_t>(childIds.begin(), childIds.end()), action);
  made->UpdateFromChildren();
  ++nextGroupId;
  if (ownStep) {
    Notify(this, CreationFlags);
    SelectObject(made->Id, action);
    if (own != nullptr) history->AddAction(std::move(own));
  }
  return made;
}

namespace {

// A light or a camera: made, entered, recorded and counted, then announced
// and selected in its own step; finish adds what the kind adds to it.
template <class TItem, class T, class Finish>
T* CreateSelectable(KScene& scene, std::map<unsigned, std::unique_ptr<T>>& map, unsigned& counter,
                    const char* message, int type, const std::string& prefix, Finish&& finish) {
  std::unique_ptr<T> object = MakeUniqueOrLog<T>(message, &scene, scene.history,
                                                 NumberedName(prefix, counter), counter, type);
  if (object == nullptr) return nullptr;
  T* made = object.get();
  if (!Enter(map, object, message)) return nullptr;
  std::unique_ptr<KHistoryAction> own = MakeOwnStep(scene.history);
  RecordArrival<TItem>(own.get(), &scene, made);
  ++counter;
  scene.Notify(&scene, CreationFlags);
  scene.SelectObject(made->Id, own.get());
  finish(made, own.get());
  if (own != nullptr) scene.history->AddAction(std::move(own));
  return made;
}

}  // namespace

KLight* KScene::CreateLight(int type, const std::string& prefix) {
  return CreateSelectable<KHistoryItemSceneLight>(*this, lights, nextLightId,
                                                  "KScene::CreateLight Memory error", type, prefix,
                                                  [](KLight*, KHistoryAction*) {});
}

KCamera* KScene::CreateCamera(int type, const std::string& prefix) {
  return CreateSelectable<KHistoryItemSceneCamera>(
      *this, cameras, nextCameraId, "KScene::CreateCamera Memory error", type, prefix,
      [this](KCamera* camera, KHistoryAction* action) {
        // The scene's first camera is the one the camera view shows.
        if (cameras.size() == 1) SetActiveCamera(camera->Id, action);
      });
}

KGeometryInstance* KScene::CreateGeometryInstance(unsigned resourceId, const std::string& prefix,
                                                  KHistoryAction* action) {
  std::unique_ptr<KGeometryInstance> instance = MakeUniqueOrLog<KGeometryInstance>(
      "KScene::CreateGeometryInstance Memory error", this, history,
      NumberedName(prefix, nextInstanceId), nextInstanceId, resourceId);
  if (instance == nullptr) return nullptr;
  KGeometryInstance* made = instance.get();
  if (!Enter(geometryInstances, instance, "KScene::CreateGeometryInstance Memory error"))
    return nullptr;
  const bool ownStep = action == nullptr;
  std::unique_ptr<KHistoryAction> own;
  if (ownStep) {
    own = MakeOwnStep(history);
    action = own.get();
  }
  RecordArrival<KHistoryItemSceneGeometryInstance>(action, this, made);
  ++nextInstanceId;
  if (ownStep) {
    SelectObject(made->Id, action);
    Notify(this, CreationFlags);
    if (own != nullptr) history->AddAction(std::move(own));
  }
  return made;
}

KTexture* KScene::CreateTexture(const std::string& path, std::string& error,
                                std::string& information) {
  // The file's name first, then its extension: a dot in a folder's name
  // must not cut the name of a file that has none.
  std::unique_ptr<KTexture> texture =
      MakeUniqueOrLog<KTexture>("KScene::CreateTexture Memory error", this, history,
                                RemoveFileExtension(GetFileNameFromPath(path)), nextTextureId);
  if (texture == nullptr) return nullptr;
  if (!texture->LoadImageFile(path, error, information)) return nullptr;
  KTexture* made = texture.get();
  if (!Enter(textures, texture, "KScene::CreateTexture Memory error")) return nullptr;
  std::unique_ptr<KHistoryAction> own = MakeOwnStep(history);
  if (own != nullptr) {
    AddToStep(own.get(), MakeUniqueOrLog<KHistoryItemSceneTexture>(nullptr, own.get(), this, 1,
                                                                   made, nullptr));
    history->AddAction(std::move(own));
  }
  ++nextTextureId;
  return made;
}

void KScene::DeleteTexture(unsigned id) {
  KTexture* texture = GetTexture(id);
  if (texture == nullptr) return;
  texture->DeleteGLTexture();
  std::unique_ptr<KTexture> removed = Take(textures, id);
  std::unique_ptr<KHistoryAction> own = MakeOwnStep(history);
  if (own != nullptr) {
    // Without an item to hold it the texture is deleted here, unrecorded.
    AddToStep(own.get(), MakeUniqueOrLog<KHistoryItemSceneTexture>(nullptr, own.get(), this,
                                                                   std::move(removed)));
    history->AddAction(std::move(own));
  }
}

// Selection -----------------------------------------------------------------

bool KScene::SelectObject(unsigned id, KHistoryAction* action) {
  pivotCenterPicking = 0;
  if (id == 0 && !singleSelection && !multiSelection && selectedId == 0) return false;
  if (id != 0 && id == selectedId && singleSelection) return false;
  const bool found =
      id != 0 && (GetGeometryInstance(id) != nullptr || GetGeometryGroup(id) != nullptr ||
                  GetLight(id) != nullptr || GetCamera(id) != nullptr);
  const bool newSingle = found;
  const unsigned newId = found ? id : 0;
  if (id != 0 && newSingle == singleSelection && newId == selectedId) return true;

  std::unique_ptr<KHistoryAction> own;
  if (action == nullptr) {
    own = MakeOwnStep(history);
    action = own.get();
  }
  if (action != nullptr) RecordSelection(*this, action);
  if (const KGeometryInstance* instance = GetGeometryInstance(newId)) {
    if (const KGeometryResource* resource = GetGeometryResource(instance->ResourceId)) {
      if (resource->Creator != nullptr) {
        SetCurrentMaterial(static_cast<unsigned>(resource->Creator->GetMaterialId()), action);
      }
    }
  }
  if (own != nullptr) history->AddAction(std::move(own));
  multiSelection = false;
  selectedIds.clear();
  singleSelection = newSingle;
  selectedId = newId;
  NotifySelectionChanged();
  return true;
}

bool KScene::AddToSelection(unsigned id, KHistoryAction* action) {
  auto groupable = [this](unsigned candidate) {
    return GetGeometryInstance(candidate) != nullptr || GetGeometryGroup(candidate) != nullptr;
  };
  if (!groupable(id)) return false;
  if (multiSelection) {
    if (std::find(selectedIds.begin(), selectedIds.end(), id) != selectedIds.end()) return false;
    RecordSelection(*this, action);
    selectedIds.push_back(id);
    NotifySelectionChanged();
    return true;
  }
  if (!singleSelection) return SelectObject(id, action);
  if (!groupable(selectedId) || id == selectedId) return false;
  RecordSelection(*this, action);
  multiSelection = true;
  selectedIds = {selectedId, id};
  singleSelection = false;
  selectedId = 0;
  NotifySelectionChanged();
  return true;
}

bool KScene::RemoveFromSelection(unsigned id, KHistoryAction* action) {
  if ((GetGeometryInstance(id) == nullptr && GetGeometryGroup(id) == nullptr) || !multiSelection) {
    return false;
  }
  auto it = std::find(selectedIds.begin(), selectedIds.end(), id);
  if (it == selectedIds.end()) return false;
  RecordSelection(*this, action);
  selectedIds.erase(it);
  if (selectedIds.size() == 1) {
    singleSelection = true;
    selectedId = selectedIds.front();
    selectedIds.clear();
    multiSelection = false;
  }
  NotifySelectionChanged();
  return true;
}

bool KScene::CanGroupSelection() const {
  if (!multiSelection || selectedIds.size() < 2) return false;
  for (unsigned id : selectedIds) {
    if (const KGeometryInstance* instance = GetGeometryInstance(id)) {
      if (instance->Parameters.InGroup) return false;
    } else if (const KGeometryGroup* group = GetGeometryGroup(id)) {
      if (group->Parameters.InGroup) return false;
    }
  }
  return true;
}

bool KScene::IsObjectSelected(unsigned id) const {
  if (singleSelection) return id == selectedId;
  return std::find(selectedIds.begin(), selectedIds.end(), id) != selectedIds.end();
}

KGeometryInstance* KScene::GetSelectedGeometryInstance() const {
  return singleSelection ? GetGeometryInstance(selectedId) : nullptr;
}

KGeometryGroup* KScene::GetSelectedGeometryGroup() const {
  return singleSelection ? GetGeometryGroup(selectedId) : nullptr;
}

KLight* KScene::GetSelectedLight() const {
  return singleSelection ? GetLight(selectedId) : nullptr;
}

KCamera* KScene::GetSelectedCamera() const {
  return singleSelection ? GetCamera(selectedId) : nullptr;
}

KGeometryResourceBaseCreator* KScene::GetSelectedGeometryResourceCreator() const {
  const KGeometryInstance* instance = GetSelectedGeometryInstance();
  if (instance == nullptr) return nullptr;
  const KGeometryResource* resource = GetGeometryResource(instance->ResourceId);
  if (resource == nullptr) return nullptr;
  return dynamic_cast<KGeometryResourceBaseCreator*>(resource->Creator.get());
}

namespace {

template <class T>
T* SelectedCreatorAs(const KScene& scene) {
  return dynamic_cast<T*>(scene.GetSelectedGeometryResourceCreator());
}

}  // namespace

KGeometryResourceGeometryCreator* KScene::GetSelectedGeometryCreator() const {
  return SelectedCreatorAs<KGeometryResourceGeometryCreator>(*this);
}
KGeometryResourceTorusCreator* KScene::GetSelectedTorusCreator() const {
  return SelectedCreatorAs<KGeometryResourceTorusCreator>(*this);
}
KGeometryResourceBoxCreator* KScene::GetSelectedBoxCreator() const {
  return SelectedCreatorAs<KGeometryResourceBoxCreator>(*this);
}
KGeometryResourcePlaneCreator* KScene::GetSelectedPlaneCreator() const {
  return SelectedCreatorAs<KGeometryResourcePlaneCreator>(*this);
}
KGeometryResourceTexturedPlaneCreator* KScene::GetSelectedTexturedPlaneCreator() const {
  return SelectedCreatorAs<KGeometryResourceTexturedPlaneCreator>(*this);
}
KGeometryResourceCylinderCreator* KScene::GetSelectedCylinderCreator() const {
  return SelectedCreatorAs<KGeometryResourceCylinderCreator>(*this);
}
KGeometryResourceGearCreator* KScene::GetSelectedGearCreator() const {
  return SelectedCreatorAs<KGeometryResourceGearCreator>(*this);
}
KGeometryResourceArrowCreator* KScene::GetSelectedArrowCreator() const {
  return SelectedCreatorAs<KGeometryResourceArrowCreator>(*this);
}
KGeometryResourceTextCreator* KScene::GetSelectedTextCreator() const {
  return SelectedCreatorAs<KGeometryResourceTextCreator>(*this);
}
KGeometryResourceExtrudeCreator* KScene::GetSelectedExtrudeCreator() const {
  return SelectedCreatorAs<KGeometryResourceExtrudeCreator>(*this);
}
KGeometryResourceSphereCreator* KScene::GetSelectedSphereCreator() const {
  return SelectedCreatorAs<KGeometryResourceSphereCreator>(*this);
}
KGeometryResourceExtrudedSphereCreator* KScene::GetSelectedExtrudedSphereCreator() const {
  return SelectedCreatorAs<KGeometryResourceExtrudedSphereCreator>(*this);
}
