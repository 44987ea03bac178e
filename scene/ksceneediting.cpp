// The editing operations of the scene that change its structure: grouping
// and ungrouping, deleting and cloning. Each is one undo step; objects that
// leave the scene are held by the step's items, never destroyed on the spot.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/klog.h"
#include "core/kmatrix.h"
#include "core/kmemory.h"
#include "core/kobject.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/khistoryitemscenecamera.h"
#include "objects/khistoryitemscenegeometrygroup.h"
#include "objects/khistoryitemscenegeometryinstance.h"
#include "objects/khistoryitemscenelight.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/khistoryitemscenegeometryresource.h"
#include "scene/khistoryitemsceneselection.h"
#include "scene/kscene.h"

namespace {

constexpr int EditFlags = NotifyRedraw | NotifyModified | NotifyAnimation;

std::unique_ptr<KHistoryAction> NewStep(KHistory* history) {
  return MakeUniqueOrLog<KHistoryAction>(nullptr, history);
}

// A finished step goes to the history; without one it is dropped, and the
// objects its items hold go with it.
void Finish(KHistory* history, std::unique_ptr<KHistoryAction> action) {
  if (history != nullptr && action != nullptr) history->AddAction(std::move(action));
}

// An operation called without its caller's action records into a step of
// its own, handed to the history (with the scene's notification) when the
// operation ends; a step that got no items is dropped.
class OwnStep {
 public:
  OwnStep(KScene& scene, KHistoryAction*& action) : scene_(scene) {
    if (action != nullptr) return;
    own_ = NewStep(scene.GetHistory());
    action = own_.get();
  }
  OwnStep(const OwnStep&) = delete;
  OwnStep& operator=(const OwnStep&) = delete;
  ~OwnStep() {
    if (own_ == nullptr || own_->IsEmpty()) return;
    Finish(scene_.GetHistory(), std::move(own_));
    scene_.Notify(&scene_, EditFlags);
  }

 private:
  KScene& scene_;
  std::unique_ptr<KHistoryAction> own_;
};

void Add(KHistoryAction* action, std::unique_ptr<KHistoryItem> item) {
  if (action != nullptr && item != nullptr) action->AddItem(std::move(item));
}

void AddSelection(KScene& scene, KHistoryAction* action) {
  if (action == nullptr) return;
  Add(action, MakeUniqueOrLog<KHistoryItemSceneSelection>(
                  nullptr, action, &scene, scene.Selection().HasSingle(), scene.Selection().GetId(),
                  scene.Selection().HasMulti(), scene.Selection().GetIds()));
}

// The item of an object that has just entered the scene; false when it
// cannot be made (an action is given).
template <class TItem, class T>
bool AddArrival(KScene& scene, KHistoryAction* action, T* object) {
  if (action == nullptr) return true;
  std::unique_ptr<TItem> item;
  if constexpr (std::is_same_v<TItem, KHistoryItemSceneGeometryResource>) {
    item = MakeUniqueOrLog<TItem>(nullptr, action, &scene, 1, object);
  } else {
    item = MakeUniqueOrLog<TItem>(nullptr, action, &scene, 1, object, nullptr);
  }
  return item != nullptr && action->AddItem(std::move(item));
}

// Takes the object of the id out of its table and hands it to an
// operation-0 item of the action; when no item can be made the object stays.
template <class TItem, class T>
void TakeIntoItem(KScene& scene, KSceneObjects& objects, unsigned id, KHistoryAction* action) {
  if (action == nullptr) return;
  std::unique_ptr<TItem> item;
  const bool taken = objects.HandOver<T>(id, [&](std::unique_ptr<T>& object) {
    item = MakeUniqueOrLog<TItem>(nullptr, action, &scene, std::move(object));
    return item != nullptr;
  });
  if (taken) action->AddItem(std::move(item));
}

std::vector<std::uint32_t> WithoutFirst(const std::vector<std::uint32_t>& ids, unsigned id) {
  std::vector<std::uint32_t> copy = ids;
  auto it = std::find(copy.begin(), copy.end(), id);
  if (it != copy.end()) copy.erase(it);
  return copy;
}

template <class T>
bool IsMemberOf(const T& object, unsigned groupId) {
  return object.Parameters.InGroup && object.Parameters.ParentGroupId == groupId;
}

// Calls f with each instance or group a list of ids names (over a copy of
// the list, which f may change); other ids are passed over.
template <class F>
void ForEachMember(KScene& scene, const std::vector<std::uint32_t>& ids, F&& f) {
  for (std::uint32_t id : std::vector<std::uint32_t>(ids)) {
    if (KGeometryInstance* instance = scene.GetGeometryInstance(id)) {
      f(*instance);
    } else if (KGeometryGroup* group = scene.GetGeometryGroup(id)) {
      f(*group);
    }
  }
}

// Takes a member out of its parent group, its link and the parent's list
// both recorded; the parent when that is left without members, else null.
template <class T>
KGeometryGroup* LeaveParent(KScene& scene, T& member, KHistoryAction* action) {
  KGeometryGroup* parent =
      member.Parameters.InGroup ? scene.GetGeometryGroup(member.Parameters.ParentGroupId) : nullptr;
  if (parent == nullptr) return nullptr;
  member.RemoveFromGroup(action);
  std::vector<std::uint32_t> rest = WithoutFirst(parent->Parameters.ChildIds, member.Id);
  const bool empty = rest.empty();
  parent->SetChildIds(rest, action);
  return empty ? parent : nullptr;
}

constexpr const char* CloneMemoryError = "KScene::CloneSelectedObject Memory error";

}  // namespace

// Fallback selection ----------------------------------------------------------

unsigned KScene::FallbackSelectionId() const {
  for (const auto& [id, instance] : objects_.Instances()) {
    if (!instance->Parameters.InGroup) return id;
  }
  if (!objects_.Groups().empty()) return objects_.Groups().begin()->first;
  if (!objects_.Lights().empty()) return objects_.Lights().begin()->first;
  if (!objects_.Cameras().empty()) return objects_.Cameras().begin()->first;
  return 0;
}

// Grouping --------------------------------------------------------------------

void KScene::GroupSelection() {
  // A member of a group would end up listed by two groups.
  if (!selection_.HasMulti() || !CanGroupSelection()) return;
  const unsigned id = objects_.NextId(KSceneObjects::GroupIds);
  std::unique_ptr<KGeometryGroup> group =
      MakeUniqueOrLog<KGeometryGroup>("KScene::pGeometryGroup Memory error", this, history_,
                                      "Group  " + std::to_string(id & 0xFFFFF), id, KMatrix());
  if (group == nullptr) return;
  std::unique_ptr<KHistoryAction> action = NewStep(history_);
  if (action == nullptr) return;
  KGeometryGroup* made = group.get();
  if (!objects_.Enter(group, "KScene::pGeometryGroup Memory error")) return;
  AddSelection(*this, action.get());
  if (!AddArrival<KHistoryItemSceneGeometryGroup>(*this, action.get(), made)) {
    objects_.Take<KGeometryGroup>(id);
    return;
  }

  KPoint pivotSum;
  KPoint basePivotSum;
  int count = 0;
  auto join = [&](auto& member) {
    member.SetParentGroup(id, action.get());
    pivotSum += member.Parameters.Pivot;
    basePivotSum += member.Parameters.BasePivot;
    ++count;
  };
  for (unsigned member : selection_.GetIds()) {
    if (KGeometryInstance* instance = GetGeometryInstance(member)) {
      join(*instance);
    } else if (KGeometryGroup* inner = GetGeometryGroup(member)) {
      join(*inner);
    }
  }
  made->SetChildIds(
      std::vector<std::uint32_t>(selection_.GetIds().begin(), selection_.GetIds().end()),
      action.get());
  if (count > 0) {
    const float factor = 1.0f / static_cast<float>(count);
    made->Parameters.Pivot = pivotSum * factor;
    made->Parameters.BasePivot = basePivotSum * factor;
  }
  objects_.CountId(KSceneObjects::GroupIds);
  Notify(this, EditFlags);
  SelectObject(id, action.get());
  Finish(history_, std::move(action));
}

void KScene::UngroupGeometryGroup(unsigned id, KHistoryAction* action) {
  if (GetGeometryGroup(id) == nullptr) return;
  const OwnStep own(*this, action);
  if (action == nullptr) return;
  // The group leaves the table at once; its item holds it while its members
  // and its parent are unlinked.
  std::unique_ptr<KHistoryItemSceneGeometryGroup> item;
  const bool taken = objects_.HandOver<KGeometryGroup>(id, [&](auto& held) {
    item = MakeUniqueOrLog<KHistoryItemSceneGeometryGroup>(nullptr, action, this, std::move(held));
    return item != nullptr;
  });
  if (!taken) return;
  KGeometryGroup* group = item->GetObject();
  // A list without room destroys the item, and the group with it.
  if (!action->AddItem(std::move(item))) return;

  // Only the members linked to this group: one claimed by another group
  // stays with it.
  ForEachMember(*this, group->Parameters.ChildIds, [&](auto& member) {
    if (IsMemberOf(member, id)) member.RemoveFromGroup(action);
  });
  if (KGeometryGroup* emptied = LeaveParent(*this, *group, action))
    UngroupGeometryGroup(emptied->Id, action);
}

void KScene::UngroupSelection() {
  if (!selection_.HasSingle() || GetGeometryGroup(selection_.GetId()) == nullptr) return;
  std::unique_ptr<KHistoryAction> action = NewStep(history_);
  if (action == nullptr) return;
  AddSelection(*this, action.get());
  UngroupGeometryGroup(selection_.GetId(), action.get());
  SelectObject(FallbackSelectionId(), action.get());
  Finish(history_, std::move(action));
  Notify(this, EditFlags);
}

void KScene::SetSelectedGroupMembers(const std::vector<unsigned>& ids) {
  KGeometryGroup* group = GetSelected<KGeometryGroup>();
  if (group == nullptr) return;
  const unsigned groupId = group->Id;
  const std::vector<std::uint32_t>& members = group->Parameters.ChildIds;
  auto listed = [](const auto& list, unsigned id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  std::vector<std::uint32_t> toAdd;
  std::vector<std::uint32_t> toRemove;
  for (unsigned id : ids)
    if (!listed(members, id)) toAdd.push_back(id);
  for (std::uint32_t id : members)
    if (!listed(ids, id)) toRemove.push_back(id);
  if (toAdd.empty() && toRemove.empty()) return;

  // The list must leave the group structure a forest: no id twice, neither
  // the group nor one of its ancestors, no member of another group.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (std::find(ids.begin() + static_cast<std::ptrdiff_t>(i) + 1, ids.end(), ids[i]) !=
        ids.end()) {
      WriteErrorLog("KScene::SetSelectedGroupMembers member %u is listed twice", ids[i]);
      return;
    }
  }
  const std::vector<const KGeometryGroup*> ancestors = group->GetParentChain();
  for (unsigned id : toAdd) {
    const bool ancestor = std::any_of(ancestors.begin(), ancestors.end(),
                                      [id](const KGeometryGroup* g) { return g->Id == id; });
    if (id == groupId || ancestor) {
      WriteErrorLog("KScene::SetSelectedGroupMembers group %u cannot contain group %u", groupId,
                    id);
      return;
    }
    bool elsewhere = false;
    if (const KGeometryInstance* instance = GetGeometryInstance(id)) {
      elsewhere = instance->Parameters.InGroup && !IsMemberOf(*instance, groupId);
    } else if (const KGeometryGroup* inner = GetGeometryGroup(id)) {
      elsewhere = inner->Parameters.InGroup && !IsMemberOf(*inner, groupId);
    }
    if (elsewhere) {
      WriteErrorLog("KScene::SetSelectedGroupMembers member %u belongs to another group", id);
      return;
    }
  }

  std::unique_ptr<KHistoryAction> action = NewStep(history_);
  if (action == nullptr) return;
  ForEachMember(*this, toAdd, [&](auto& member) { member.SetParentGroup(groupId, action.get()); });
  ForEachMember(*this, toRemove, [&](auto& member) {
    if (IsMemberOf(member, groupId)) member.RemoveFromGroup(action.get());
  });
  std::vector<std::uint32_t> list;
  for (unsigned id : ids)
    if (GetGeometryInstance(id) != nullptr) list.push_back(id);
  for (unsigned id : ids)
    if (GetGeometryInstance(id) == nullptr) list.push_back(id);
  group->SetChildIds(list, action.get());
  Finish(history_, std::move(action));
  Notify(this, EditFlags);
}

// Deleting --------------------------------------------------------------------

bool KScene::DeleteSelection() {
  std::unique_ptr<KHistoryAction> action = NewStep(history_);
  if (action == nullptr) return false;
  AddSelection(*this, action.get());
  auto objectCount = [this] {
    return objects_.Instances().size() + objects_.Groups().size() + objects_.Lights().size() +
           objects_.Cameras().size();
  };
  const std::size_t before = objectCount();

  if (selection_.HasMulti()) {
    for (unsigned id : std::vector<unsigned>(selection_.GetIds())) {
      if (GetGeometryInstance(id) != nullptr) DeleteGeometryInstance(id, action.get());
      if (GetGeometryGroup(id) != nullptr) DeleteGeometryGroup(id, action.get());
    }
  } else if (selection_.HasSingle()) {
    const unsigned id = selection_.GetId();
    if (GetGeometryInstance(id) != nullptr) {
      DeleteGeometryInstance(id, action.get());
    } else if (GetGeometryGroup(id) != nullptr) {
      DeleteGeometryGroup(id, action.get());
    } else if (objects_.Find<KLight>(id) != nullptr) {
      TakeIntoItem<KHistoryItemSceneLight, KLight>(*this, objects_, id, action.get());
    } else if (objects_.Find<KCamera>(id) != nullptr) {
      TakeIntoItem<KHistoryItemSceneCamera, KCamera>(*this, objects_, id, action.get());
      if (objects_.Cameras().empty()) {
        SetActiveCamera(0, action.get());
      } else if (settings_.Get().ActiveCameraId == id) {
        SetActiveCamera(objects_.Cameras().begin()->first, action.get());
      }
    }
  }
  if (objectCount() == before) return false;

  SelectObject(FallbackSelectionId(), action.get());
  Finish(history_, std::move(action));
  Notify(this, EditFlags);
  return true;
}

void KScene::DeleteGeometryInstance(unsigned id, KHistoryAction* action) {
  KGeometryInstance* instance = GetGeometryInstance(id);
  if (instance == nullptr) return;
  const OwnStep own(*this, action);
  if (action == nullptr) return;
  const unsigned resourceId = instance->ResourceId;
  KGeometryResource* resource = GetGeometryResource(resourceId);
  const bool resourceGoes = resource != nullptr && objects_.CountInstancesOf(resourceId) == 1;
  // The child resources (a text's letters) go to the resource's item, which
  // puts them back before the text is rebuilt.
  std::vector<std::unique_ptr<KGeometryResource>> children;
  if (resourceGoes) {
    const int count = resource->GetChildResourceCount();
    for (int i = 1; i <= count; ++i) {
      std::unique_ptr<KGeometryResource> child =
          RemoveGeometryResource(resourceId + static_cast<unsigned>(i));
      if (child != nullptr) TryAllocate([&] { children.push_back(std::move(child)); });
    }
  }

  if (KGeometryGroup* emptied = LeaveParent(*this, *instance, action))
    DeleteGeometryGroup(emptied->Id, action);

  TakeIntoItem<KHistoryItemSceneGeometryInstance, KGeometryInstance>(*this, objects_, id, action);
  if (resourceGoes) {
    std::unique_ptr<KGeometryResource> taken = RemoveGeometryResource(resourceId);
    if (taken != nullptr) {
      Add(action, MakeUniqueOrLog<KHistoryItemSceneGeometryResource>(
                      nullptr, action, this, std::move(taken), std::move(children)));
    }
  }
}

void KScene::DeleteGeometryGroup(unsigned id, KHistoryAction* action) {
  KGeometryGroup* group = GetGeometryGroup(id);
  if (group == nullptr) return;
  // A member list that leads back to a group being deleted is not followed.
  if (std::find(groupsBeingDeleted_.begin(), groupsBeingDeleted_.end(), id) !=
      groupsBeingDeleted_.end())
    return;
  const OwnStep own(*this, action);
  if (action == nullptr) return;
  if (!AllocateOrLog("KScene::DeleteGeometryGroup Memory error",
                     [&] { groupsBeingDeleted_.push_back(id); }))
    return;

  if (KGeometryGroup* emptied = LeaveParent(*this, *group, action))
    DeleteGeometryGroup(emptied->Id, action);

  // A member linked to another group leaves that one as it goes.
  ForEachMember(*this, group->Parameters.ChildIds, [&](auto& member) {
    if (IsMemberOf(member, id)) member.RemoveFromGroup(action);
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, KGeometryInstance>) {
      DeleteGeometryInstance(member.Id, action);
    } else {
      DeleteGeometryGroup(member.Id, action);
    }
  });

  TakeIntoItem<KHistoryItemSceneGeometryGroup, KGeometryGroup>(*this, objects_, id, action);
  groupsBeingDeleted_.pop_back();
}

// Cloning ---------------------------------------------------------------------

namespace {

// The letters a text's copy registered under the ids after its own, before
// the copy itself entered the scene.
void RemoveCopiedLetters(KScene& scene, unsigned id, int count) {
  for (int i = 1; i <= count; ++i) scene.RemoveGeometryResource(id + static_cast<unsigned>(i));
}

// A copied resource's mesh given another material.
void UseMaterial(KGeometryResource& resource, int materialId) {
  if (resource.Creator == nullptr) return;
  resource.Creator->StoreMaterialId(materialId);
  if (KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(&resource))
    creator->ApplyCommonParameters();
}

}  // namespace

std::unique_ptr<KGeometryResource> KScene::CopyGeometryResource(KGeometryResource* source,
                                                                int materialId) {
  const KGeometryResourceCreatorType type = source->GetCreatorType();
  std::unique_ptr<KGeometryResource> copy;
  // The constructor sets its creator up (an extrusion's profile with it);
  // memory that runs out there leaves a copy that is no copy.
  const bool madeWhole = !RanOutOfMemory([&] {
    if (IsTextCreatorType(type)) {
      copy = MakeUniqueOrLog<KGeometryResourceArray>(CloneMemoryError, this, history_,
                                                     objects_.NextId(KSceneObjects::ResourceIds),
                                                     materialId, type, "", "");
    } else {
      copy = MakeUniqueOrLog<KGeometryResource>(CloneMemoryError, this, history_,
                                                objects_.NextId(KSceneObjects::ResourceIds),
                                                materialId, type, "", "");
    }
  });
  if (copy == nullptr) return nullptr;
  // A copy without its creator (which could not be made), or whose mesh
  // could not be made whole, would enter the scene empty: the clone is
  // refused instead, and the letters a text's copy registered go with it.
  if (!madeWhole || (source->Creator != nullptr && copy->Creator == nullptr) ||
      !copy->CloneFrom(source, materialId)) {
    WriteErrorLog("%s", CloneMemoryError);
    RemoveCopiedLetters(*this, copy->Id, copy->GetChildResourceCount());
    return nullptr;
  }
  return copy;
}

namespace {

// A new object entered and its arrival recorded in the action; null, and
// the object gone, when memory runs out for either, so that rolling the
// action back leaves nothing of it.
template <class TItem, class T>
T* EnterRecorded(KScene& scene, KSceneObjects& objects, std::unique_ptr<T>& object,
                 KHistoryAction* action) {
  T* made = object.get();
  if (!objects.Enter(object, CloneMemoryError)) return nullptr;
  if (!AddArrival<TItem>(scene, action, made)) {
    objects.Take<T>(made->Id);
    return nullptr;
  }
  return made;
}

// The child resources (a text's letters) registered under the ids after a
// resource's own, taken out of the scene.
void RemoveChildResources(KScene& scene, unsigned id, int count) {
  for (int i = 1; i <= count; ++i) scene.RemoveGeometryResource(id + static_cast<unsigned>(i));
}

// A copied resource into the resource map. When it cannot go in it is
// destroyed, and the letters a copied text registered go with it.
bool EnterResourceCopy(KScene& scene, std::unique_ptr<KGeometryResource> copy) {
  const unsigned id = copy->Id;
  const int children = copy->GetChildResourceCount();
  if (scene.AddGeometryResource(std::move(copy))) return true;
  WriteErrorLog("%s", CloneMemoryError);
  RemoveChildResources(scene, id, children);
  return false;
}

// A resource copy that entered the scene taken out again, its children
// with it.
void RemoveResourceCopy(KScene& scene, unsigned id) {
  std::unique_ptr<KGeometryResource> copy = scene.RemoveGeometryResource(id);
  if (copy != nullptr) RemoveChildResources(scene, id, copy->GetChildResourceCount());
}

// A new member appended to its parent's list; nothing when the parent id
// names no group.
template <class T>
void JoinParentList(KScene& scene, const T& member, KHistoryAction* action) {
  KGeometryGroup* parent = scene.GetGeometryGroup(member.Parameters.ParentGroupId);
  if (parent == nullptr) return;
  std::vector<std::uint32_t> list = parent->Parameters.ChildIds;
  list.push_back(member.Id);
  parent->SetChildIds(list, action);
}

int CreatorMaterialId(const KGeometryResource& resource) {
  return resource.Creator != nullptr ? resource.Creator->GetMaterialId() : 0;
}

// A light or a camera duplicated under the counter of its kind.
template <class TItem, class T>
bool CloneSelectable(KScene& scene, KSceneObjects& objects, KSceneObjects::Counter counter,
                     const T& source, const std::string& name, int flags) {
  KHistory* const history = scene.GetHistory();
  std::unique_ptr<T> copy = MakeUniqueOrLog<T>("KScene::Clone Memory error", &scene, history, name,
                                               objects.NextId(counter), source.Parameters.Type);
  if (copy == nullptr) return false;
  // Their clone takes one mode: 1 wins over 2, and the geometry flags are
  // not theirs.
  copy->Clone(&source, (flags & 1) != 0 ? 1 : (flags & 2) != 0 ? 2 : 0);
  T* made = copy.get();
  if (!objects.Enter(copy, "KScene::Clone Memory error")) return false;
  std::unique_ptr<KHistoryAction> action = NewStep(history);
  AddArrival<TItem>(scene, action.get(), made);
  objects.CountId(counter);
  scene.Notify(&scene, EditFlags);
  scene.SelectObject(made->Id, action.get());
  Finish(history, std::move(action));
  return true;
}

}  // namespace

bool KScene::CloneSelectedObject(const std::string& name, int flags) {
  std::map<unsigned, unsigned> resourceMap;
  std::map<unsigned, unsigned> materialMap;

  if (KGeometryGroup* source = GetSelected<KGeometryGroup>()) {
    std::unique_ptr<KHistoryAction> action = NewStep(history_);
    if (action == nullptr) return false;
    KGeometryGroup* parent =
        source->Parameters.InGroup ? GetGeometryGroup(source->Parameters.ParentGroupId) : nullptr;
    KGeometryGroup* made = nullptr;
    if (!AllocateOrLog(CloneMemoryError, [&] {
          made = CloneGeometryGroup(source, parent, name, flags, action.get(), resourceMap,
                                    materialMap);
        }))
      made = nullptr;
    if (made == nullptr) {
      // Nothing of a half-made duplicate stays: the step is undone, and
      // dropping it deletes what its items took back.
      action->Rollback();
      return false;
    }
    SelectObject(made->Id, action.get());
    Finish(history_, std::move(action));
    Notify(this, EditFlags);
    return true;
  }

  if (KGeometryInstance* source = GetSelected<KGeometryInstance>()) {
    unsigned resourceId = source->ResourceId;
    std::unique_ptr<KGeometryResource> resource;
    // The copied material's step, its own and before the clone's; a clone
    // refused after it takes it back.
    std::unique_ptr<KHistoryAction> materialStep;
    const auto refuse = [&materialStep] {
      if (materialStep != nullptr) materialStep->Rollback();
      return false;
    };
    if ((flags & CloneCopyGeometry) != 0) {
      KGeometryResource* original = GetGeometryResource(source->ResourceId);
      if (original == nullptr) return false;
      const int materialId = CreatorMaterialId(*original);
      const KMaterial* material = GetMaterial(static_cast<unsigned>(materialId));
      // The mesh is copied first: a copy that memory does not allow is
      // refused before anything else is made.
      resource = CopyGeometryResource(original, materialId);
      if (resource == nullptr) return false;
      resourceId = resource->Id;
      if ((flags & CloneShareSurfaces) == 0 && material != nullptr) {
        materialStep = NewStep(history_);
        KMaterial* copy = materialStep != nullptr
                              ? CreateMaterial(name + " surface", materialStep.get())
                              : nullptr;
        if (copy == nullptr) {
          RemoveCopiedLetters(*this, resourceId, resource->GetChildResourceCount());
          return refuse();
        }
        copy->Assign(*material);
        UseMaterial(*resource, static_cast<int>(copy->Id));
      }
    }
    std::unique_ptr<KGeometryInstance> instance =
        MakeUniqueOrLog<KGeometryInstance>(CloneMemoryError, this, history_, name,
                                           objects_.NextId(KSceneObjects::InstanceIds), resourceId);
    std::unique_ptr<KHistoryAction> action = NewStep(history_);
    const bool copied = resource != nullptr;
    if (instance == nullptr || action == nullptr) {
      if (copied) RemoveChildResources(*this, resourceId, resource->GetChildResourceCount());
      return refuse();
    }
    instance->Clone(source, static_cast<unsigned>(flags));
    KGeometryInstance* made = instance.get();
    KGeometryResource* madeResource = resource.get();
    if (copied && !EnterResourceCopy(*this, std::move(resource))) return refuse();
    if (!objects_.Enter(instance, CloneMemoryError)) {
      if (copied) RemoveResourceCopy(*this, resourceId);
      return refuse();
    }
    if (!AddArrival<KHistoryItemSceneGeometryInstance>(*this, action.get(), made) ||
        (copied &&
         !AddArrival<KHistoryItemSceneGeometryResource>(*this, action.get(), madeResource))) {
      // What was recorded goes back with the step; the rest is taken out.
      action->Rollback();
      objects_.Take<KGeometryInstance>(made->Id);
      if (copied) RemoveResourceCopy(*this, resourceId);
      return refuse();
    }
    Finish(history_, std::move(materialStep));
    JoinParentList(*this, *made, action.get());
    objects_.CountId(KSceneObjects::InstanceIds);
    if (copied) objects_.AdvanceResourceId(madeResource);
    Notify(this, EditFlags);
    SelectObject(made->Id, action.get());
    Finish(history_, std::move(action));
    return true;
  }

  if (const KCamera* source = GetSelected<KCamera>()) {
    return CloneSelectable<KHistoryItemSceneCamera, KCamera>(
        *this, objects_, KSceneObjects::CameraIds, *source, name, flags);
  }
  if (const KLight* source = GetSelected<KLight>()) {
    return CloneSelectable<KHistoryItemSceneLight, KLight>(*this, objects_, KSceneObjects::LightIds,
                                                           *source, name, flags);
  }
  return false;
}

KGeometryGroup* KScene::CloneGeometryGroup(KGeometryGroup* source, KGeometryGroup* parent,
                                           const std::string& name, int flags,
                                           KHistoryAction* action,
                                           std::map<unsigned, unsigned>& resourceMap,
                                           std::map<unsigned, unsigned>& materialMap) {
  if (source == nullptr) return nullptr;
  std::unique_ptr<KGeometryGroup> group = MakeUniqueOrLog<KGeometryGroup>(
      CloneMemoryError, this, history_, name, objects_.NextId(KSceneObjects::GroupIds), KMatrix());
  if (group == nullptr) return nullptr;
  KGeometryGroup* made =
      EnterRecorded<KHistoryItemSceneGeometryGroup>(*this, objects_, group, action);
  if (made == nullptr) return nullptr;
  objects_.CountId(KSceneObjects::GroupIds);
  made->Clone(source, static_cast<unsigned>(flags));
  if (parent != nullptr) {
    std::vector<std::uint32_t> list = parent->Parameters.ChildIds;
    list.push_back(made->Id);
    parent->SetChildIds(list, action);
    made->SetParentGroup(parent->Id, action);
  }

  // The instances first, in the source's order.
  std::vector<std::uint32_t> members;
  for (std::uint32_t member : source->Parameters.ChildIds) {
    const KGeometryInstance* original = GetGeometryInstance(member);
    if (original == nullptr) continue;
    std::unique_ptr<KGeometryInstance> instance = MakeUniqueOrLog<KGeometryInstance>(
        CloneMemoryError, this, history_, original->Parameters.Name,
        objects_.NextId(KSceneObjects::InstanceIds), original->ResourceId);
    if (instance == nullptr) return nullptr;
    instance->Clone(original, static_cast<unsigned>(flags));
    KGeometryInstance* copy =
        EnterRecorded<KHistoryItemSceneGeometryInstance>(*this, objects_, instance, action);
    if (copy == nullptr) return nullptr;
    objects_.CountId(KSceneObjects::InstanceIds);
    copy->SetParentGroup(made->Id, action);
    if (!TryAllocate([&] { members.push_back(copy->Id); })) return nullptr;

    if ((flags & CloneCopyGeometry) == 0) continue;
    if (auto mapped = resourceMap.find(original->ResourceId); mapped != resourceMap.end()) {
      copy->ResourceId = mapped->second;
      continue;
    }
    KGeometryResource* resource = GetGeometryResource(original->ResourceId);
    if (resource == nullptr) continue;
    int materialId = CreatorMaterialId(*resource);
    if ((flags & CloneShareSurfaces) == 0) {
      const unsigned sourceMaterial = static_cast<unsigned>(materialId);
      if (auto mapped = materialMap.find(sourceMaterial); mapped != materialMap.end()) {
        materialId = static_cast<int>(mapped->second);
      } else if (const KMaterial* material = GetMaterial(sourceMaterial)) {
        KMaterial* surface = CreateMaterial(name + " surface", action);
        if (surface == nullptr) return nullptr;
        surface->Assign(*material);
        if (!TryAllocate([&] { materialMap[sourceMaterial] = surface->Id; })) return nullptr;
        materialId = static_cast<int>(surface->Id);
      }
    }
    std::unique_ptr<KGeometryResource> resourceCopy = CopyGeometryResource(resource, materialId);
    if (resourceCopy == nullptr) return nullptr;
    KGeometryResource* madeResource = resourceCopy.get();
    const unsigned copyId = madeResource->Id;
    if (!AllocateOrLog(CloneMemoryError, [&] { resourceMap[original->ResourceId] = copyId; }) ||
        !EnterResourceCopy(*this, std::move(resourceCopy)))
      return nullptr;
    copy->ResourceId = copyId;
    if (!AddArrival<KHistoryItemSceneGeometryResource>(*this, action, madeResource)) {
      RemoveResourceCopy(*this, copyId);
      return nullptr;
    }
    objects_.AdvanceResourceId(madeResource);
  }
  made->SetChildIds(members, action);

  // Then the nested groups, each appending itself to the new group's list.
  for (std::uint32_t member : std::vector<std::uint32_t>(source->Parameters.ChildIds)) {
    // Only groups linked to the source: a damaged list cannot lead round.
    KGeometryGroup* inner = GetGeometryGroup(member);
    if (inner == nullptr || !IsMemberOf(*inner, source->Id)) continue;
    if (CloneGeometryGroup(inner, made, inner->Parameters.Name, flags, action, resourceMap,
                           materialMap) == nullptr)
      return nullptr;
  }
  return made;
}
