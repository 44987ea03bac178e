#pragma once

#include <array>
#include <map>
#include <memory>
#include <type_traits>

class KCamera;
class KGeometryGroup;
class KGeometryInstance;
class KGeometryResource;
class KLight;
class KSceneSelection;
class KMaterial;
class KTexture;

// The objects of a scene: one table a kind, keyed by id, and the counters
// that hand out the ids.
//
// Ids are unique across all kinds because each kind counts in a range of its
// own; counters only grow, so an id is never reused within one scene. A
// geometry resource also reserves the ids after its own for its child
// resources (the letters of a 3D text). Nothing here records undo or
// notifies: the scene's operations do.
class KSceneObjects {
 public:
  template <class T>
  using Table = std::map<unsigned, std::unique_ptr<T>>;

  // The counters, one a kind, and each kind's first id.
  enum Counter { InstanceIds, ResourceIds, LightIds, CameraIds, TextureIds, GroupIds, MaterialIds };
  static constexpr unsigned FirstInstanceId = 0x000001;
  static constexpr unsigned FirstResourceId = 0x200001;
  static constexpr unsigned FirstLightId = 0x400001;
  static constexpr unsigned FirstCameraId = 0x600001;
  static constexpr unsigned FirstTextureId = 0x800001;
  static constexpr unsigned FirstGroupId = 0xA00001;
  static constexpr unsigned FirstMaterialId = 0xC00001;
  static constexpr unsigned FirstId(Counter counter) { return FirstIds[counter]; }
  // The first id after a kind's range (the next kind's first id).
  static constexpr unsigned IdRangeEnd(unsigned firstId) { return firstId + 0x1FFFFF; }

  KSceneObjects();
  ~KSceneObjects();

  KSceneObjects(const KSceneObjects&) = delete;
  KSceneObjects& operator=(const KSceneObjects&) = delete;

  // Deletes every object and empties the tables. Resources first: their
  // creators may still look things up while they are destroyed, but never
  // the other way round; each table is emptied before its objects go, so
  // none of them finds itself in it.
  void Clear();

  const Table<KGeometryInstance>& Instances() const { return instances_; }
  const Table<KGeometryGroup>& Groups() const { return groups_; }
  const Table<KGeometryResource>& Resources() const { return resources_; }
  const Table<KLight>& Lights() const { return lights_; }
  const Table<KCamera>& Cameras() const { return cameras_; }
  const Table<KMaterial>& Materials() const { return materials_; }
  const Table<KTexture>& Textures() const { return textures_; }
  // The table of a kind, for code written once for several kinds.
  template <class T>
  const Table<T>& TableOf() const {
    return const_cast<KSceneObjects*>(this)->MutableTable<T>();
  }

  // The object of the id in its kind's table, or null.
  template <class T>
  T* Find(unsigned id) const;
  // Whether any table holds the id.
  bool IsIdInUse(unsigned id) const;

  // What a view shows of an instance: its visible flag, and the group
  // chain above it when it is in a group; of a group likewise.
  bool IsShown(const KGeometryInstance& instance) const;
  bool IsShown(const KGeometryGroup& group) const;
  // False when the group of the id, or a group above it reached through the
  // parents of groups in a group, is hidden; true otherwise, also for an id
  // that names no group. A chain that loops ends after every group was met.
  bool IsGroupChainVisible(unsigned id) const;
  // The instances showing the resource of the id.
  int CountInstancesOf(unsigned resourceId) const;
  // Over all instances, or over the shown ones only (whatever the view),
  // the faces and vertices of their resources, once per instance.
  int FaceCount() const;
  int ShownFaceCount() const;
  int VertexCount() const;
  int ShownVertexCount() const;
  // What a ctrl-click on the object of the id selects: the innermost group
  // of an instance, then one group further out per click (the group of the
  // chain that the selection holds, one further out), then the innermost
  // again; the id itself for an object in no group.
  unsigned ResolveGroupPick(unsigned id, const KSceneSelection& selection) const;

  // Enters a new object under its id; false (nothing entered, the message
  // logged unless it is null) when memory runs out.
  template <class T>
  bool Enter(std::unique_ptr<T>& object, const char* message);
  // Enters an object read from a document. An object of the same kind under
  // its id is replaced (the later chunk wins); an object without an id, or
  // one whose id an object of another kind holds, is dropped with a log line
  // and true. False (with a log line) only when memory runs out.
  template <class T>
  bool EnterLoaded(std::unique_ptr<T> object, const char* reader);
  // Enters a new resource, its instance and, when not null, its material
  // under their ids, all or none: false when memory runs out, with nothing
  // entered and the objects still the caller's.
  bool EnterTogether(std::unique_ptr<KGeometryResource>& resource,
                     std::unique_ptr<KGeometryInstance>& instance,
                     std::unique_ptr<KMaterial>& material);
  // Erases the entry of the id and hands its object back (null when there
  // is none).
  template <class T>
  std::unique_ptr<T> Take(unsigned id);
  // Takes the very object out: null, with a log line, when another object
  // holds its id, so that an undo item never takes over an object that the
  // scene holds under the same id.
  template <class T>
  std::unique_ptr<T> Detach(const T& object);
  // Puts the object back under its id; an entry of another object under the
  // id stays and the object given goes back to the caller (null when taken).
  template <class T>
  std::unique_ptr<T> Attach(std::unique_ptr<T> object);
  // Offers the object of the id to hand (a callable taking the table's
  // std::unique_ptr<T>&), which moves it away and gives true, or leaves it
  // and gives false; the entry goes only when the object was taken. False
  // for an id the table does not hold.
  template <class T, class Hand>
  bool HandOver(unsigned id, Hand&& hand) {
    Table<T>& map = MutableTable<T>();
    auto it = map.find(id);
    if (it == map.end() || !hand(it->second)) return false;
    map.erase(it);
    return true;
  }
  // Takes a resource over under its id; false for null or an id already
  // there, and the resource refused is destroyed.
  bool AddResource(std::unique_ptr<KGeometryResource> resource);
  // Destroys every resource from the id on (letters a failed build left).
  void RemoveResourcesFrom(unsigned firstId);

  // The next id of a kind; CountId moves past it once it is used.
  unsigned NextId(Counter counter) const { return next_[counter]; }
  void CountId(Counter counter) { ++next_[counter]; }
  void SetNextId(Counter counter, unsigned id) { next_[counter] = id; }
  // Raises a counter past an id it was stored with; never moves it down.
  void RaiseId(Counter counter, unsigned usedId);
  // After a resource was made with the next resource id: moves the counter
  // past its id and the ids it reserves for its child resources.
  void AdvanceResourceId(KGeometryResource* resource);
  // The same after reading a resource, never moving the counter down.
  void RaiseResourceId(KGeometryResource* resource);
  // After a document was read: every counter past the ids of its kind's
  // range that its table holds (a resource's reserved ids included), never
  // to or past the range's end; ids outside the range leave it alone.
  void RaiseCountersPastTables();

  // After a document was read: every member named in a group's member list
  // is linked to that group (instances and groups alike). A link that would
  // make a group its own ancestor, a member already claimed by another group
  // and a group nested deeper than the chain allows are refused with a log
  // line and taken out of the list, and the member stays at the top level;
  // an in-group flag that no list backs is cleared, with a log line.
  void LinkGroupMembers();

 private:
  static constexpr std::array<unsigned, 7> FirstIds = {
      FirstInstanceId, FirstResourceId, FirstLightId,   FirstCameraId,
      FirstTextureId,  FirstGroupId,    FirstMaterialId};

  template <class T>
  Table<T>& MutableTable() {
    if constexpr (std::is_same_v<T, KGeometryInstance>) {
      return instances_;
    } else if constexpr (std::is_same_v<T, KGeometryGroup>) {
      return groups_;
    } else if constexpr (std::is_same_v<T, KGeometryResource>) {
      return resources_;
    } else if constexpr (std::is_same_v<T, KLight>) {
      return lights_;
    } else if constexpr (std::is_same_v<T, KCamera>) {
      return cameras_;
    } else if constexpr (std::is_same_v<T, KMaterial>) {
      return materials_;
    } else {
      static_assert(std::is_same_v<T, KTexture>, "not a kind of the scene's objects");
      return textures_;
    }
  }

  Table<KGeometryResource> resources_;
  Table<KTexture> textures_;
  Table<KMaterial> materials_;
  Table<KLight> lights_;
  Table<KCamera> cameras_;
  Table<KGeometryInstance> instances_;
  Table<KGeometryGroup> groups_;
  std::array<unsigned, 7> next_ = FirstIds;
};
