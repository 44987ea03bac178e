/*
 * Holds the scene's objects in one id-keyed table per kind and lets ownership in and out through a
 * small set of template operations, written once and instantiated for the seven kinds. Steps that
 * may allocate run inside TryAllocate or AllocateOrLog, and objects are moved after their entry
 * exists, so running out of memory leaves the tables as they were. After a document is read,
 * LinkGroupMembers rebuilds the parent links from the groups' member lists and
 * RaiseCountersPastTables lifts the id counters over the ids found. Visibility, the shown counts
 * and ResolveGroupPick then walk those parent links upwards.
 */
#include "scene/ksceneobjects.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/klog.h"
#include "core/kmemory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "scene/ksceneselection.h"

KSceneObjects::KSceneObjects() = default;

KSceneObjects::~KSceneObjects() { Clear(); }

// The id counters keep their values here, so objects entered after a Clear do not start again at
// the first ids unless SetNextId is called.
void KSceneObjects::Clear() {
  auto release = [](auto& map) {
    std::remove_reference_t<decltype(map)> old;
    old.swap(map);
    for (auto& [id, object] : old) object.reset();
  };
  release(instances_);
  release(groups_);
  release(resources_);
  release(lights_);
  release(cameras_);
  release(textures_);
  release(materials_);
}

// The pointer is borrowed: the table keeps ownership, and the pointer dangles once the entry's
// object is replaced or destroyed.
template <class T>
T* KSceneObjects::Find(unsigned id) const {
  const Table<T>& map = TableOf<T>();
  auto it = map.find(id);
  return it != map.end() ? it->second.get() : nullptr;
}

// Tests the keys, so an entry counts even while its pointer is still empty.
bool KSceneObjects::IsIdInUse(unsigned id) const {
  return instances_.contains(id) || groups_.contains(id) || resources_.contains(id) ||
         lights_.contains(id) || cameras_.contains(id) || textures_.contains(id) ||
         materials_.contains(id);
}

template <class T>
bool KSceneObjects::Enter(std::unique_ptr<T>& object, const char* message) {
  Table<T>& map = MutableTable<T>();
  // The entry is found or made before the move assignment runs, so when memory runs out the object
  // is still in the caller's pointer. An object already under the id is destroyed by the
  // assignment. The object must not be null.
  if (TryAllocate([&] { map[object->Id] = std::move(object); })) return true;
  if (message != nullptr) WriteErrorLog("%s", message);
  return false;
}

template <class T>
bool KSceneObjects::EnterLoaded(std::unique_ptr<T> object, const char* reader) {
  Table<T>& map = MutableTable<T>();
  const unsigned id = object->Id;
  if (id == 0) {
    WriteErrorLog("%s object without an id dropped", reader);
    return true;
  }
  // An id already in this kind's own table passes and leads to a replacement below. If a light
  // holds id 5 and an instance with id 5 is read, the instance is dropped, which keeps ids unique
  // across kinds.
  if (!map.contains(id) && IsIdInUse(id)) {
    WriteErrorLog("%s id %#x is held by an object of another kind; dropped", reader, id);
    return true;
  }
  // Keeps the replaced object alive until the function returns, so its destructor runs when the
  // table already holds the new one.
  std::unique_ptr<T> old;
  if (!TryAllocate([&] {
        std::unique_ptr<T>& entry = map[id];
        old = std::move(entry);
        entry = std::move(object);
      })) {
    WriteErrorLog("%s Memory error", reader);
    return false;
  }
  return true;
}

bool KSceneObjects::EnterTogether(std::unique_ptr<KGeometryResource>& resource,
                                  std::unique_ptr<KGeometryInstance>& instance,
                                  std::unique_ptr<KMaterial>& material) {
  // The ids are copied out because the pointers are empty after the moves further down.
  const unsigned resourceId = resource->Id;
  const unsigned instanceId = instance->Id;
  const bool withMaterial = material != nullptr;
  const unsigned materialId = withMaterial ? material->Id : 0;
  // The entries are made first, empty, so that running out of memory
  // leaves no object half-entered.
  const bool entered = TryAllocate([&] {
    resources_[resourceId];
    instances_[instanceId];
    if (withMaterial) materials_[materialId];
  });
  if (!entered) {
    // Removes the placeholders made before the allocation failed. An entry that already held an
    // object is not null and stays.
    auto dropEmpty = [](auto& map, unsigned id) {
      auto it = map.find(id);
      if (it != map.end() && it->second == nullptr) map.erase(it);
    };
    dropEmpty(resources_, resourceId);
    dropEmpty(instances_, instanceId);
    if (withMaterial) dropEmpty(materials_, materialId);
    return false;
  }
  // The entries exist by now, so these lookups allocate nothing and the three moves cannot stop
  // halfway.
  resources_[resourceId] = std::move(resource);
  instances_[instanceId] = std::move(instance);
  if (withMaterial) materials_[materialId] = std::move(material);
  return true;
}

template <class T>
std::unique_ptr<T> KSceneObjects::Take(unsigned id) {
  Table<T>& map = MutableTable<T>();
  auto it = map.find(id);
  if (it == map.end()) return nullptr;
  // The object is moved out before the erase, which then destroys an empty pointer and leaves the
  // object alive for the caller.
  std::unique_ptr<T> object = std::move(it->second);
  map.erase(it);
  return object;
}

// Compares addresses as well as ids. An id the table lacks gives null without a log line; an id
// held by a different object gives null with one.
template <class T>
std::unique_ptr<T> KSceneObjects::Detach(const T& object) {
  const Table<T>& map = TableOf<T>();
  auto it = map.find(object.Id);
  if (it == map.end()) return nullptr;
  if (it->second.get() != &object) {
    WriteErrorLog("KSceneObjects::Detach object %u is not the one in the scene", object.Id);
    return nullptr;
  }
  return Take<T>(object.Id);
}

// Null is the success value here; a pointer that comes back was refused and still belongs to the
// caller. An empty entry under the id counts as free and is filled.
template <class T>
std::unique_ptr<T> KSceneObjects::Attach(std::unique_ptr<T> object) {
  if (object == nullptr) return nullptr;
  Table<T>& map = MutableTable<T>();
  const unsigned id = object->Id;
  auto it = map.find(id);
  if (it != map.end() && it->second != nullptr) {
    if (it->second == object) return nullptr;
    WriteErrorLog("KSceneObjects::Attach another object holds id %u", id);
    return object;
  }
  if (!AllocateOrLog("KSceneObjects::Attach Memory error", [&] { map[id] = std::move(object); })) {
    return object;
  }
  return nullptr;
}

bool KSceneObjects::AddResource(std::unique_ptr<KGeometryResource> resource) {
  if (resource == nullptr || resources_.contains(resource->Id)) return false;
  const unsigned id = resource->Id;
  return AllocateOrLog("KSceneObjects::AddResource Memory error",
                       [&] { resources_.emplace(id, std::move(resource)); });
}

void KSceneObjects::RemoveResourcesFrom(unsigned firstId) {
  // Searches afresh after each removal, because Take erases the entry the iterator stood on. With
  // firstId 0x200005, resources 0x200005 and 0x200007 go and 0x200004 stays.
  for (auto it = resources_.lower_bound(firstId); it != resources_.end();
       it = resources_.lower_bound(firstId))
    Take<KGeometryResource>(it->first);
}

void KSceneObjects::RaiseId(Counter counter, unsigned usedId) {
  // With the counter at 7, a used id of 9 raises it to 10, 7 raises it to 8, and 3 leaves it at 7.
  if (usedId >= next_[counter]) next_[counter] = usedId + 1;
}

namespace {

// A null resource or a negative child count reserves nothing, which keeps the conversion to
// unsigned from giving a huge number.
unsigned ReservedIds(KGeometryResource* resource) {
  const int children = resource != nullptr ? resource->GetChildResourceCount() : 0;
  return static_cast<unsigned>(children > 0 ? children : 0);
}

// The end is exclusive: for instances the range runs from 0x000001 to 0x1FFFFF, and 0x200000 is
// outside.
bool InRange(unsigned id, unsigned first) {
  return id >= first && id < KSceneObjects::IdRangeEnd(first);
}

// Raises a kind's counter past an id of its own range, never to or past
// the range's end (a counter there would hand out ids of the next kind);
// ids outside the range leave it alone.
void RaiseWithin(unsigned& counter, unsigned first, unsigned id, unsigned reserved) {
  if (!InRange(id, first)) return;
  const std::uint64_t last = KSceneObjects::IdRangeEnd(first) - 1;
  // The counter must skip the id and its reserved ids: resource 0x200003 with 4 children takes up
  // to 0x200007, so 0x200008 is wanted.
  std::uint64_t wanted = std::uint64_t{id} + reserved + 1;
  if (wanted > last) {
    WriteErrorLog("KSceneObjects::RaiseCountersPastTables id %#x is at the end of its range", id);
    wanted = last;
  }
  if (wanted > counter) counter = static_cast<unsigned>(wanted);
}

template <class Map>
void RaiseFor(const Map& map, unsigned& counter, unsigned first) {
  for (const auto& [id, object] : map) RaiseWithin(counter, first, id, 0);
}

}  // namespace

// Counts from the current counter and not from the resource's id, so call it once, right after
// making a resource with NextId. A null resource still uses up one id.
void KSceneObjects::AdvanceResourceId(KGeometryResource* resource) {
  next_[ResourceIds] += 1u + ReservedIds(resource);
}

void KSceneObjects::RaiseResourceId(KGeometryResource* resource) {
  if (resource == nullptr) return;
  // Works from the stored id, so repeating it changes nothing. Id 0x200010 with 3 children moves
  // the counter to at least 0x200014.
  RaiseId(ResourceIds, resource->Id + ReservedIds(resource));
}

void KSceneObjects::RaiseCountersPastTables() {
  RaiseFor(lights_, next_[LightIds], FirstLightId);
  RaiseFor(materials_, next_[MaterialIds], FirstMaterialId);
  RaiseFor(cameras_, next_[CameraIds], FirstCameraId);
  RaiseFor(instances_, next_[InstanceIds], FirstInstanceId);
  RaiseFor(textures_, next_[TextureIds], FirstTextureId);
  RaiseFor(groups_, next_[GroupIds], FirstGroupId);
  // Resources need their own loop because RaiseFor passes no reserved ids.
  for (const auto& [id, resource] : resources_)
    RaiseWithin(next_[ResourceIds], FirstResourceId, id, ReservedIds(resource.get()));
}

void KSceneObjects::LinkGroupMembers() {
  // The flags are set again from the member lists alone; a flag the lists
  // do not back is stale.
  std::vector<unsigned> flagged;
  // Both passes must finish before any linking, since the linking below reads InGroup as "already
  // claimed by a list". The ids whose flag was set are remembered for the report at the end.
  for (auto& [id, instance] : instances_) {
    if (instance->Parameters.InGroup) flagged.push_back(id);
    instance->Parameters.InGroup = false;
    instance->Parameters.ParentGroupId = 0;
  }
  for (auto& [id, group] : groups_) {
    if (group->Parameters.InGroup) flagged.push_back(id);
    group->Parameters.InGroup = false;
    group->Parameters.ParentGroupId = 0;
  }
  // Whether linking child under parent would close a cycle: walking up from
  // the parent must not reach the child, within the depth the chain walk
  // follows.
  auto closesCycle = [&](const KGeometryGroup* parent, const KGeometryGroup* child) {
    // If group 1 lists 2 and group 2 lists 1, the first link is made; for the second, the walk
    // from 2 reaches 1 and refuses it. A group listing itself is refused at the first step. The
    // count starts with the parent, so a parent chain of MaxGroupDepth groups is refused too.
    int depth = 0;
    for (const KGeometryGroup* g = parent; g != nullptr;
         g = g->Parameters.InGroup ? Find<KGeometryGroup>(g->Parameters.ParentGroupId) : nullptr) {
      if (g == child || ++depth >= KGeometryGroup::MaxGroupDepth) return true;
    }
    return false;
  };
  // A refused member also leaves the list, so that the list and the
  // member's flags agree.
  for (auto& entry : groups_) {
    const unsigned groupId = entry.first;
    KGeometryGroup* group = entry.second.get();
    std::vector<std::uint32_t>& members = group->Parameters.ChildIds;
    // The predicate also sets the links, so the first list to name a member, in group id order,
    // keeps it. A second mention in the same list is removed as well. An id that names neither an
    // instance nor a group stays in the list.
    std::erase_if(members, [&](std::uint32_t member) {
      if (KGeometryInstance* instance = Find<KGeometryInstance>(member)) {
        if (instance->Parameters.InGroup) {
          WriteErrorLog("KSceneObjects::LinkGroupMembers member %u of group %u is in another group",
                        member, groupId);
          return true;
        }
        instance->Parameters.InGroup = true;
        instance->Parameters.ParentGroupId = groupId;
      } else if (KGeometryGroup* child = Find<KGeometryGroup>(member)) {
        if (child->Parameters.InGroup || closesCycle(group, child)) {
          WriteErrorLog("KSceneObjects::LinkGroupMembers group %u refused as a member of group %u",
                        member, groupId);
          return true;
        }
        child->Parameters.InGroup = true;
        child->Parameters.ParentGroupId = groupId;
      }
      return false;
    });
  }
  // Runs after all lists are linked, because a later group may still back a flag. A flagged group
  // refused above is reported here too if no other list claimed it.
  for (unsigned id : flagged) {
    const KGeometryInstance* instance = Find<KGeometryInstance>(id);
    const KGeometryGroup* group = Find<KGeometryGroup>(id);
    if ((instance != nullptr && !instance->Parameters.InGroup) ||
        (group != nullptr && !group->Parameters.InGroup))
      WriteErrorLog(
          "KSceneObjects::LinkGroupMembers %u is in no group's member list; its flag is cleared",
          id);
  }
}

// The table operations of every kind.
#define KSCENEOBJECTS_INSTANTIATE(T)                                            \
  template T* KSceneObjects::Find<T>(unsigned) const;                           \
  template bool KSceneObjects::Enter<T>(std::unique_ptr<T>&, const char*);      \
  template bool KSceneObjects::EnterLoaded<T>(std::unique_ptr<T>, const char*); \
  template std::unique_ptr<T> KSceneObjects::Take<T>(unsigned);                 \
  template std::unique_ptr<T> KSceneObjects::Detach<T>(const T&);               \
  template std::unique_ptr<T> KSceneObjects::Attach<T>(std::unique_ptr<T>);

// The template bodies are in this source file and the header just declares them, so a kind left
// out here would fail to link where other files use it.
KSCENEOBJECTS_INSTANTIATE(KGeometryInstance)
KSCENEOBJECTS_INSTANTIATE(KGeometryGroup)
KSCENEOBJECTS_INSTANTIATE(KGeometryResource)
KSCENEOBJECTS_INSTANTIATE(KLight)
KSCENEOBJECTS_INSTANTIATE(KCamera)
KSCENEOBJECTS_INSTANTIATE(KMaterial)
KSCENEOBJECTS_INSTANTIATE(KTexture)

#undef KSCENEOBJECTS_INSTANTIATE

bool KSceneObjects::IsShown(const KGeometryInstance& instance) const {
  const KGeometryInstanceParameters& p = instance.Parameters;
  // ParentGroupId is consulted only while InGroup is set.
  return p.Visible && (!p.InGroup || IsGroupChainVisible(p.ParentGroupId));
}

bool KSceneObjects::IsShown(const KGeometryGroup& group) const {
  const KGeometryGroupParameters& p = group.Parameters;
  return p.Visible && (!p.InGroup || IsGroupChainVisible(p.ParentGroupId));
}

bool KSceneObjects::IsGroupChainVisible(unsigned id) const {
  // Every link leads to a group of the map, so a chain longer than the map
  // has looped and met all its groups already.
  std::size_t links = 0;
  // The body moves group upwards while the header counts links. With 3 groups the body runs at
  // most 4 times, enough to meet each one even in a loop.
  for (const KGeometryGroup* group = Find<KGeometryGroup>(id);
       group != nullptr && links <= groups_.size(); ++links) {
    if (!group->Parameters.Visible) return false;
    if (!group->Parameters.InGroup) break;
    group = Find<KGeometryGroup>(group->Parameters.ParentGroupId);
  }
  return true;
}

int KSceneObjects::CountInstancesOf(unsigned resourceId) const {
  // Dereferences every entry, so the empty placeholders of EnterTogether must not outlive that
  // call.
  return static_cast<int>(std::count_if(
      instances_.begin(), instances_.end(),
      [resourceId](const auto& entry) { return entry.second->ResourceId == resourceId; }));
}

namespace {

// The sum over the instances (the shown ones only, when asked) of what
// count gives for an instance's resource.
template <class Count>
int SumOverInstances(const KSceneObjects& objects, bool shownOnly, Count count) {
  // A 100-face resource with three instances, one of them hidden, gives 300 faces in all and 200
  // shown. An instance whose resource is not found adds nothing.
  int total = 0;
  for (const auto& [id, instance] : objects.Instances()) {
    if (shownOnly && !objects.IsShown(*instance)) continue;
    if (KGeometryResource* resource = objects.Find<KGeometryResource>(instance->ResourceId)) {
      total += count(*resource);
    }
  }
  return total;
}

int Faces(KGeometryResource& resource) { return resource.GetFaceCount(); }
int Vertices(KGeometryResource& resource) { return resource.GetVertexCount(); }

}  // namespace

int KSceneObjects::FaceCount() const { return SumOverInstances(*this, false, Faces); }
int KSceneObjects::ShownFaceCount() const { return SumOverInstances(*this, true, Faces); }
int KSceneObjects::VertexCount() const { return SumOverInstances(*this, false, Vertices); }
int KSceneObjects::ShownVertexCount() const { return SumOverInstances(*this, true, Vertices); }

unsigned KSceneObjects::ResolveGroupPick(unsigned id, const KSceneSelection& selection) const {
  const KGeometryInstance* instance = Find<KGeometryInstance>(id);
  const KGeometryGroup* group = nullptr;
  if (instance != nullptr) {
    if (!instance->Parameters.InGroup) return id;
    // A selected instance steps out to its innermost group without looking at the rest of the
    // chain.
    if (selection.Contains(id)) return instance->Parameters.ParentGroupId;
    group = Find<KGeometryGroup>(instance->Parameters.ParentGroupId);
  } else {
    group = Find<KGeometryGroup>(id);
  }
  // One level further out than the selected group of the chain; a chain
  // longer than the map has looped.
  for (std::size_t links = 0; group != nullptr && links <= groups_.size(); ++links) {
    // This test comes before the selection test, so a selected outermost group ends the walk and
    // the pick wraps round. For an instance in group A, itself in B: with nothing selected the
    // result is A, with A selected it is B, with B selected it is A again.
    if (!group->Parameters.InGroup) break;
    if (selection.Contains(group->Id)) return group->Parameters.ParentGroupId;
    group = Find<KGeometryGroup>(group->Parameters.ParentGroupId);
  }
  // For a group's id the fallback is the group itself, and an id of another kind comes back
  // unchanged.
  return instance != nullptr ? instance->Parameters.ParentGroupId : id;
}
