#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/krecordreader.h"
#include "history/kparametersedit.h"
#include "mesh/kgeometryresourcecreator.h"
#include "primitives/kgeometryresourcebasecreatorparameters.h"

class KHistory;
class KMeshScene;
class KGeometryResource;
class KGeometrySurface;

// The id of the scene-document chunk that holds the parameters of a saved
// creator type (1 to 13): 0x6100 for type 1, 0x100 more for each next type.
constexpr int GetCreatorChunkId(KGeometryResourceCreatorType type) {
  return 0x6100 + (type - 1) * 0x100;
}

// The id of the chunk of the common block.
constexpr int CommonCreatorChunkId = 0x5F00;

// The base of the creators: the object that rebuilds a resource's mesh from a
// small block of parameters.
//
// It owns the block every creator has (distortion, material, smoothing
// angle), its change protocol with undo, its setters, its persistence (chunk
// 0x5F00) and the helpers the concrete creators build their meshes with.
//
// Change protocol: BeginChange takes a snapshot of the block when no change
// is pending; CommitChange records one undo item from that snapshot (when
// the creator has a history) and ends the change; CancelChange ends it
// without recording. A committing setter compares its value with the
// snapshot, so dragging a value through many steps (commit false) and then
// committing it (commit true) makes one undo step, and committing the value
// the change began with makes none.
//
// The KObject flag NotificationsSuspended is the creator's update lock:
// while it is set, the concrete creators ignore every Notify.
class KGeometryResourceBaseCreator : public KGeometryResourceCreator {
 public:
  KGeometryResourceBaseCreator(KHistory* history, KGeometryResource* resource, int materialId);
  ~KGeometryResourceBaseCreator() override;

  KGeometryResourceBaseCreator(const KGeometryResourceBaseCreator&) = delete;
  KGeometryResourceBaseCreator& operator=(const KGeometryResourceBaseCreator&) = delete;

  // While one is in force on this thread, CreateGeometryResourceCreator
  // leaves the mesh of a parametric creator (one whose build starts from an
  // empty mesh and reads nothing but the creator's blocks: every primitive
  // but the text, as the factory's table marks them) unbuilt: for a reader that sets the parameters
  // next and then builds, the build at the defaults would be thrown away.
  class DeferredBuilds {
   public:
    DeferredBuilds();
    ~DeferredBuilds();
    DeferredBuilds(const DeferredBuilds&) = delete;
    DeferredBuilds& operator=(const DeferredBuilds&) = delete;
    static bool InForce();
  };

  // Re-applies the common block on flag 32 and passes the remaining flags,
  // with the sender received, to the resource unless the resource is the
  // sender. The concrete creators override it with NotifyCreator.
  void Notify(KObject* sender, int flags) override;

  // The concrete creators give SaveData, LoadData and LoadParameters (their
  // own parameter record; LoadData fails with the numbered message when the
  // body is shorter than its fields and skips what follows them).
  bool Init() override { return true; }
  // Rebuilds the owning resource's mesh; the base builds nothing.
  bool Create() override { return true; }
  KGeometryResourceCreatorType GetType() override { return CreatorTypeNone; }
  int GetChildResourceCount() override { return 0; }
  bool SupportsTexture() override { return false; }
  // Copies the common block of other; returns other, or null for null or a
  // creator of no class of this folder. The concrete creators also copy the
  // parameter block of a creator of their own class and return it as that
  // class (null for another class).
  KGeometryResourceBaseCreator* Assign(KGeometryResourceCreator* other) override;
  bool StoresGeometry() override { return false; }
  int GetMaterialId() const override { return Parameters.MaterialId; }
  void StoreMaterialId(int materialId) override { Parameters.MaterialId = materialId; }

  // The creator of a resource as the base of this folder's creators; null
  // without a resource or a creator, or for a creator of another kind.
  static KGeometryResourceBaseCreator* Of(const KGeometryResource* resource);

  KMeshScene* GetScene() const;

  // Copies the common block into the owning resource's surfaces (for an
  // array resource: into the surfaces and creators of its elements).
  void ApplyCommonParameters();
  void ApplyCommonToSurface(KGeometrySurface* surface) const;

  // Turns off the edge flags of every face edge that another face shares, so
  // that a tiled mesh shows only the outlines of its built regions.
  void HideInnerEdges();

  // The change protocol of the common block.
  void BeginChange();
  void CommitChange();
  void CancelChange();

  // Setters of the common block. The first two always commit; none clamps.
  void SetDistortionType(int value);
  void SetMaterialId(int value);
  void SetDistortionMaxRange(float value, bool commit);
  void SetSmoothAngle(int value, bool commit);

  const KGeometryResourceBaseCreatorParameters& GetCommonParameters() const { return Parameters; }
  // Swaps the common block with other, without notifying (undo items).
  void ExchangeCommonParameters(KGeometryResourceBaseCreatorParameters& other);

  // Chunk 0x5F00.
  bool SaveCommonData(std::ostream& out, int& size);
  bool LoadCommonData(std::istream& in, int size);

  // The version-0 stream readers.
  static bool LoadFromStream(std::istream& in, void* buffer, int n);
  static bool LoadBooleanFromStream(std::istream& in, bool& value);
  static bool LoadStringFromStream(std::istream& in, std::string& value);

  // Write into the vertex and face arrays sized beforehand: vertex number
  // count, face number count of the surface (edge bits 0, 1, 2 for the edges
  // first-second, second-third, third-first); each increments count. A
  // number outside the array writes nothing.
  void AddVertex(int& count, double x, double y, double z);
  void AddFace(KGeometrySurface* surface, int& count, int a, int b, int c, int edgeBits);

  // A count of vertices or faces computed in 64 bits; one that an int cannot
  // hold becomes -1, which the allocators refuse with their message.
  static int ToCount(std::int64_t count) {
    return count > INT32_MAX ? -1 : static_cast<int>(count);
  }

  KHistory* History;
  KGeometryResource* Resource;
  KGeometryResourceBaseCreatorParameters Parameters;
  KGeometryResourceBaseCreatorParameters Snapshot;
  bool ChangePending = false;

  // Create, for a rebuild after an edit: when memory runs out on the way
  // the mesh is put back whole as it was before the rebuild (a stored mesh
  // is never cleared), the line goes to the log and false comes back;
  // nothing is thrown.
  bool RebuildMesh();

 protected:
  // The Notify of the concrete creators: nothing while the update lock is
  // set; flag 32 re-applies the common block, flag 4 rebuilds, and the rest
  // goes to the resource (unless it is the sender) with this creator as
  // sender.
  void NotifyCreator(KObject* sender, int flags);
  // Its first part: re-applies the common block on flag 32 and rebuilds on
  // flag 4; returns the flags left to pass on.
  int HandleCreatorFlags(int flags);

  // The Assign of a concrete creator: the common block, then its own block
  // (the member given) from a creator of the same class, returned as that
  // class (null for another class).
  template <class TCreator, class TBlock>
  TCreator* AssignOwnBlock(KGeometryResourceCreator* other, TBlock TCreator::*block) {
    KGeometryResourceBaseCreator::Assign(other);
    auto* same = dynamic_cast<TCreator*>(other);
    if (same != nullptr) static_cast<TCreator*>(this)->*block = same->*block;
    return same;
  }

  // The message of a failed write of field n of a creator record.
  static std::string SavingMessage(const char* className, int field);

  // The version-0 parameter stream of a creator: raw little-endian fields
  // read as they come, each failure logged with the message of the
  // version-0 reader of its kind (LoadFromStream for four-byte fields,
  // LoadBooleanFromStream, LoadStringFromStream).
  class Version0Reader {
   public:
    explicit Version0Reader(std::istream& in);
    bool Read(std::int32_t& value);
    bool Read(float& value);
    bool Read(bool& value);
    bool Read(std::string& value);

   private:
    KRecordReader reader_;
  };

 private:
  // The change protocol of the common block (history/kparametersedit.h).
  KParametersEdit<KGeometryResourceBaseCreatorParameters> CommonEdit() {
    return {Parameters, Snapshot, ChangePending};
  }
  template <class T>
  void SetCommonField(T KGeometryResourceBaseCreatorParameters::*field, T value, bool commit,
                      int flags);
};

// Builds the creator of a type, runs its Init and Create (not for a
// parametric type while DeferredBuilds is in force) and returns it; null for
// a type that has no creator class (and, logged, when it cannot be
// allocated). Every creator type with a class has one row in the factory's
// table (kgeometryresourcebasecreator.cpp): its class and whether it is
// parametric.
std::unique_ptr<KGeometryResourceBaseCreator> CreateGeometryResourceCreator(
    KGeometryResourceCreatorType type, KHistory* history, KGeometryResource* resource,
    int materialId);

// Installs CreateGeometryResourceCreator as the factory of every geometry
// resource (KGeometryResource::InstallCreatorFactory). The program's entry
// calls it once at its start, before any scene is made; test programs, fuzz
// targets and benchmarks get the same call from
// tests/support/creatorsatstart.cpp.
void InstallGeometryResourceCreators();

// True exactly for the 3D text (type 8), whose resource is an array.
bool IsTextCreatorType(KGeometryResourceCreatorType type);
