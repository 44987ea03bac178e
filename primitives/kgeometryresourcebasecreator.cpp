/*
 * Holds what the primitive creators share: the block of material, distortion and smoothing values,
 * the edits and history of that block, its record in a document, the helpers that fill a mesh, and
 * the table that makes a creator from its type. A setter goes through SetCommonField, which stores
 * the value and then has the surfaces refreshed or the mesh rebuilt. RebuildMesh moves the old
 * mesh aside first, so that a build that runs out of memory can be undone together with the edit.
 * A Create such as the arrow's puts its geometry in through AddVertex, AddFace and
 * ApplyCommonToSurface.
 */
#include "primitives/kgeometryresourcebasecreator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <list>
#include <memory>
#include <new>
#include <vector>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kstreamutils.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/kmeshscene.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourceclonecreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcefontcreator.h"
#include "primitives/kgeometryresourcegearcreator.h"
#include "primitives/kgeometryresourcegeometrycreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetextcreator.h"
#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "primitives/khistoryitemscenegeometryresourcecreatorblock.h"

namespace {

const char* const ClassName = "KGeometryResourceBaseCreator";

}  // namespace

KGeometryResourceBaseCreator::KGeometryResourceBaseCreator(KHistory* history,
                                                           KGeometryResource* resource,
                                                           int materialId)
    : History(history), Resource(resource) {
  Parameters.MaterialId = materialId;
  // Snapshot starts equal to the block, so the material given here does not look like a change
  // against it.
  Snapshot = Parameters;
}

KGeometryResourceBaseCreator::~KGeometryResourceBaseCreator() = default;

// Uses up the refresh flag and passes the rest on with the original sender. A rebuild flag is not
// acted on here but goes to the resource with the others. The sender test keeps a resource from
// being notified of its own message.
void KGeometryResourceBaseCreator::Notify(KObject* sender, int flags) {
  if (flags & NotifyCreatorRefresh) {
    ApplyCommonParameters();
    flags &= ~NotifyCreatorRefresh;
  }
  if (Resource != nullptr && Resource != sender) Resource->Notify(sender, flags);
}

// Carries out the refresh and rebuild flags and returns the ones left over, so that the caller
// does not pass on work already done. With both set, the surfaces are refreshed before the mesh is
// built again.
int KGeometryResourceBaseCreator::HandleCreatorFlags(int flags) {
  if (flags & NotifyCreatorRefresh) {
    ApplyCommonParameters();
    flags &= ~NotifyCreatorRefresh;
  }
  if (flags & NotifyRebuild) {
    RebuildMesh();
    flags &= ~NotifyRebuild;
  }
  return flags;
}

namespace {

// The mesh a rebuild replaces, held aside while the new one is built: moved
// out of the resource (and, for a text, out of its letters, whose element
// list goes aside too), so that holding it takes no memory, and moved back
// whole when the new mesh cannot be made.
class KeptMesh {
 public:
  // Must be made before Create runs, since Create clears the mesh. After a build that succeeds the
  // kept mesh is freed when this object goes out of scope.
  explicit KeptMesh(KGeometryResource& resource) : resource_(resource) {
    Take(resource_, own_);
    array_ = dynamic_cast<KGeometryResourceArray*>(&resource_);
    if (array_ == nullptr || array_->Scene == nullptr) return;
    elements_.swap(array_->Elements);
    // The letters are held in a fixed array, so the count is cut to its size. An id counted here
    // may have no resource yet; existed records that for Restore.
    children_ = std::clamp(resource_.GetChildResourceCount(), 0, MaxLetters);
    for (int i = 0; i < children_; ++i) {
      KGeometryResource* letter = array_->Scene->GetGeometryResource(LetterId(i));
      letters_[i].existed = letter != nullptr;
      if (letter != nullptr) Take(*letter, letters_[i]);
    }
  }

  // The new mesh (as far as it was built) dropped and the kept one back.
  void Restore() {
    // The resource's own mesh goes back first, then the elements, then the letters. Letters are
    // looked up by id again, not through pointers kept from the constructor, because the build in
    // between may have replaced or removed them.
    Give(resource_, own_);
    if (array_ == nullptr || array_->Scene == nullptr) return;
    array_->Elements.swap(elements_);
    for (int i = 0; i < children_; ++i) {
      if (!letters_[i].existed) {
        // A letter the failed build added: no element names it.
        array_->Scene->RemoveGeometryResource(LetterId(i));
      } else if (KGeometryResource* letter = array_->Scene->GetGeometryResource(LetterId(i))) {
        Give(*letter, letters_[i]);
      }
    }
  }

 private:
  // A text has a letter resource for each of its first distinct letters,
  // up to the ids it owns.
  static constexpr int MaxLetters = KGeometryResourceTextCreator::LetterIds;
  struct Geometry {
    std::vector<KVertex> vertices;
    std::vector<std::unique_ptr<KGeometrySurface>> surfaces;
    bool existed = false;
  };

  // The target starts empty, so the swap leaves the resource with no vertices or surfaces and
  // allocates nothing, which matters when memory is what ran out.
  static void Take(KGeometryResource& resource, Geometry& into) {
    into.vertices.swap(resource.Vertices);
    into.surfaces.swap(resource.Surfaces);
  }
  // Clears the partly built mesh before swapping, so that it is freed at once and does not end up
  // in the kept object. The change mark is needed because the swaps alone tell the resource
  // nothing.
  static void Give(KGeometryResource& resource, Geometry& from) {
    resource.Surfaces.clear();
    resource.Vertices.clear();
    resource.Vertices.swap(from.vertices);
    resource.Surfaces.swap(from.surfaces);
    resource.MarkGeometryChanged();
  }
  // Letters take the ids right after the text's own: a text with id 100 has its first letter at
  // 101.
  unsigned LetterId(int i) const { return resource_.Id + static_cast<unsigned>(i) + 1; }

  KGeometryResource& resource_;
  KGeometryResourceArray* array_ = nullptr;
  int children_ = 0;
  Geometry own_;
  std::list<KGeometryResourceArrayElement> elements_;
  Geometry letters_[MaxLetters];
};

}  // namespace

// Returns false only when memory ran out. The result of Create is dropped, so true does not prove
// that a mesh was made.
bool KGeometryResourceBaseCreator::RebuildMesh() {
  if (Resource == nullptr || StoresGeometry()) {
    // A stored mesh is kept as it is: its rebuild only makes its normals
    // and buffers again.
    if (!RanOutOfMemory([this] { Create(); })) return true;
    WriteErrorLog("KGeometryResourceBaseCreator::RebuildMesh Memory error");
    return false;
  }
  // Reached only with a resource, as the branch above also takes the null case; the reference here
  // depends on that.
  KeptMesh kept(*Resource);
  if (!RanOutOfMemory([this] { Create(); })) return true;
  WriteErrorLog("KGeometryResourceBaseCreator::RebuildMesh Memory error");
  kept.Restore();
  return false;
}

// While notifications are suspended the flags are dropped, not queued, so a refresh or rebuild
// asked for then is not made up later. Otherwise the resource hears from this creator, not from
// the original sender.
void KGeometryResourceBaseCreator::NotifyCreator(KObject* sender, int flags) {
  if (NotificationsSuspended) return;
  flags = HandleCreatorFlags(flags);
  if (Resource != nullptr && Resource != sender) Resource->Notify(this, flags);
}

// Copies the common block only and neither refreshes nor rebuilds. A null or unrelated creator
// leaves the block as it was and gives null.
KGeometryResourceBaseCreator* KGeometryResourceBaseCreator::Assign(
    KGeometryResourceCreator* other) {
  auto* base = dynamic_cast<KGeometryResourceBaseCreator*>(other);
  if (base != nullptr) Parameters = base->Parameters;
  return base;
}

// Gives null for a null resource, one without a creator, and one whose creator is of another class
// family.
KGeometryResourceBaseCreator* KGeometryResourceBaseCreator::Of(const KGeometryResource* resource) {
  if (resource == nullptr) return nullptr;
  return dynamic_cast<KGeometryResourceBaseCreator*>(resource->Creator.get());
}

KMeshScene* KGeometryResourceBaseCreator::GetScene() const {
  return Resource != nullptr ? Resource->Scene : nullptr;
}

void KGeometryResourceBaseCreator::ApplyCommonToSurface(KGeometrySurface* surface) const {
  if (surface == nullptr) return;
  surface->MaterialId = static_cast<unsigned>(Parameters.MaterialId);
  surface->DistortionType = Parameters.DistortionType;
  surface->DistortionRange = Parameters.DistortionMaxRange;
  surface->SmoothAngle = Parameters.SmoothAngle;
}

// An array has its values put on the resources its elements name, not on surfaces of its own.
// Elements that name the same resource repeat the same assignment.
void KGeometryResourceBaseCreator::ApplyCommonParameters() {
  if (Resource == nullptr) return;
  if (auto* array = dynamic_cast<KGeometryResourceArray*>(Resource)) {
    if (array->Scene == nullptr) return;
    for (const KGeometryResourceArrayElement& element : array->Elements) {
      KGeometryResource* part = array->Scene->GetGeometryResource(element.ResourceId);
      if (part == nullptr) continue;
      for (const auto& surface : part->Surfaces) ApplyCommonToSurface(surface.get());
      KGeometryResourceBaseCreator* partCreator = Of(part);
      KGeometryResourceBaseCreator* arrayCreator = Of(array);
      // The part's own block follows as well; otherwise applying it later would put the old values
      // back on its surfaces.
      if (partCreator != nullptr && arrayCreator != nullptr)
        partCreator->Parameters = arrayCreator->Parameters;
    }
    return;
  }
  for (const auto& surface : Resource->Surfaces) ApplyCommonToSurface(surface.get());
}

// Clears the edge flag of an edge that more than one face uses, leaving the outline edges. Edges
// match by vertex index, so two faces that meet at equal positions but through different vertices
// do not share an edge. When the table cannot be allocated, the flags stay as they are.
void KGeometryResourceBaseCreator::HideInnerEdges() {
  if (Resource == nullptr) return;
  // Faces index the resource's own vertex array.
  const int vertexCount = static_cast<int>(Resource->Vertices.size());
  if (vertexCount <= 0) return;

  // Per vertex: up to eight neighbours, each with the number of directed uses
  // of the edge to it.
  struct Entry {
    unsigned char count;
    unsigned char uses[8];
    int neighbours[8];
  };
  std::vector<Entry> table;
  if (!TryAllocate([&] { table.assign(static_cast<size_t>(vertexCount), Entry{}); })) return;

  // Notes x as a neighbour of y. The count stops at 255, as wrapping round to 0 would make a much
  // used edge look unshared. A ninth distinct neighbour is not stored.
  auto record = [&table](int x, int y) {
    Entry& entry = table[static_cast<size_t>(y)];
    for (int k = 0; k < entry.count; ++k) {
      if (entry.neighbours[k] == x) {
        if (entry.uses[k] < 255) ++entry.uses[k];
        return;
      }
    }
    if (entry.count < 8) {
      entry.neighbours[entry.count] = x;
      entry.uses[entry.count] = 1;
      ++entry.count;
    }
  };
  auto shared = [&table](int x, int y) {
    const Entry& entry = table[static_cast<size_t>(y)];
    for (int k = 0; k < entry.count; ++k)
      if (entry.neighbours[k] == x) return entry.uses[k] > 1;
    return false;
  };
  // Both loops skip the same faces, and must, as an index outside the vertex array would also fall
  // outside the table.
  auto inRange = [vertexCount](const KFace& face) {
    return face.a >= 0 && face.a < vertexCount && face.b >= 0 && face.b < vertexCount &&
           face.c >= 0 && face.c < vertexCount;
  };

  for (const auto& surface : Resource->Surfaces) {
    if (surface == nullptr) continue;
    for (const KFace& face : surface->Faces) {
      if (!inRange(face)) continue;
      // A face records each of its edges at both ends, adding one use per end. Two triangles (0,
      // 1, 2) and (2, 1, 3) thus bring edge 1-2 to two uses, while edge 0-1 stays at one.
      record(face.b, face.a);
      record(face.a, face.b);
      record(face.c, face.b);
      record(face.b, face.c);
      record(face.a, face.c);
      record(face.c, face.a);
    }
    for (KFace& face : surface->Faces) {
      if (!inRange(face)) continue;
      // Asking at both ends makes up for the limit of eight. In a fan of twelve triangles the hub
      // keeps only eight neighbours, but the other spokes are still counted at their rim vertices.
      if (shared(face.b, face.a) || shared(face.a, face.b)) face.EdgeFlags[0] = 0;
      if (shared(face.c, face.b) || shared(face.b, face.c)) face.EdgeFlags[1] = 0;
      if (shared(face.a, face.c) || shared(face.c, face.a)) face.EdgeFlags[2] = 0;
    }
  }
}

void KGeometryResourceBaseCreator::BeginChange() { CommonEdit().Begin(); }

// The history item is made from the snapshot that End hands over, not from the current block.
void KGeometryResourceBaseCreator::CommitChange() {
  CommonEdit().End(History, nullptr,
                   [this](KHistoryAction*, const KGeometryResourceBaseCreatorParameters& snapshot) {
                     return MakeUniqueOrLog<KHistoryItemSceneGeometryResourceBaseCreator>(
                         nullptr, nullptr, 0, this, &snapshot);
                   });
}

void KGeometryResourceBaseCreator::CancelChange() { CommonEdit().Cancel(); }

template <class T>
void KGeometryResourceBaseCreator::SetCommonField(T KGeometryResourceBaseCreatorParameters::*field,
                                                  T value, bool commit, int flags) {
  // Without a rebuild, or while notifications are suspended, there is no build that could fail, so
  // the change is recorded at once. A rebuild flag then stays in flags and goes on through Notify.
  if ((flags & NotifyRebuild) == 0 || NotificationsSuspended) {
    if (CommonEdit().Set(field, value, commit)) CommitChange();
    Notify(this, flags);
    return;
  }
  // The mesh is rebuilt before the change is recorded; a rebuild that runs
  // out of memory keeps the mesh it had, and the block and its change go
  // back to where they were.
  const KGeometryResourceBaseCreatorParameters before = Parameters;
  // Set may open or close a change as well as store the value, so the snapshot and the pending
  // state are saved with the block. Putting back the block alone would leave the edit half open.
  const KGeometryResourceBaseCreatorParameters snapshot = Snapshot;
  const bool pending = ChangePending;
  const bool record = CommonEdit().Set(field, value, commit);
  if (!RebuildMesh()) {
    Parameters = before;
    Snapshot = snapshot;
    ChangePending = pending;
    // The block is back at its old values, so only a redraw is asked for and nothing is reported
    // as modified.
    Notify(this, NotifyRedraw);
    return;
  }
  if (record) CommitChange();
  // The rebuild flag is taken out because the mesh has just been built; left in, it would be
  // passed on to the resource.
  Notify(this, flags & ~NotifyRebuild);
}

// Refreshes the surfaces in place, as the value does not alter vertices or faces. It has no commit
// argument, so each call is a finished change.
void KGeometryResourceBaseCreator::SetDistortionType(int value) {
  SetCommonField(&KGeometryResourceBaseCreatorParameters::DistortionType, value, true,
                 NotifyCreatorRefresh | NotifyRedraw | NotifyModified);
}

void KGeometryResourceBaseCreator::SetMaterialId(int value) {
  SetCommonField(&KGeometryResourceBaseCreatorParameters::MaterialId, value, true,
                 NotifyCreatorRefresh | NotifyRedraw | NotifyModified);
}

void KGeometryResourceBaseCreator::SetDistortionMaxRange(float value, bool commit) {
  SetCommonField(&KGeometryResourceBaseCreatorParameters::DistortionMaxRange, value, commit,
                 NotifyCreatorRefresh | NotifyRedraw | NotifyModified);
}

// Asks for a rebuild where the other common setters ask for a refresh, so running out of memory
// here also takes the new angle back.
void KGeometryResourceBaseCreator::SetSmoothAngle(int value, bool commit) {
  SetCommonField(&KGeometryResourceBaseCreatorParameters::SmoothAngle, value, commit,
                 NotifyRebuild | NotifyRedraw | NotifyModified);
}

// Swaps the two blocks, so a second call with the same argument brings both back. The surfaces are
// not touched; the caller has to see to a refresh or rebuild.
void KGeometryResourceBaseCreator::ExchangeCommonParameters(
    KGeometryResourceBaseCreatorParameters& other) {
  const KGeometryResourceBaseCreatorParameters current = Parameters;
  Parameters = other;
  other = current;
  // An open change's snapshot is of the block that went.
  CommonEdit().Cancel();
}

// Field 3 of the arrow gives "KGeometryResourceArrowCreator Error during saving file (3)", so the
// number tells which write failed.
std::string KGeometryResourceBaseCreator::SavingMessage(const char* className, int field) {
  return std::string(className) + " Error during saving file (" + std::to_string(field) + ")";
}

// LoadCommonData reads these four in this order. The smoothing angle has to stay last, because the
// loader tells a shorter block by what remains after the material.
bool KGeometryResourceBaseCreator::SaveCommonData(std::ostream& out, int& size) {
  if (!KStreamUtils::Save(out, size, Parameters.DistortionType,
                          SavingMessage(ClassName, 1).c_str()))
    return false;
  if (!KStreamUtils::Save(out, size, Parameters.DistortionMaxRange,
                          SavingMessage(ClassName, 2).c_str()))
    return false;
  if (!KStreamUtils::Save(out, size, Parameters.MaterialId, SavingMessage(ClassName, 3).c_str()))
    return false;
  if (!KStreamUtils::Save(out, size, static_cast<unsigned>(Parameters.SmoothAngle),
                          SavingMessage(ClassName, 4).c_str()))
    return false;
  return true;
}

bool KGeometryResourceBaseCreator::LoadCommonData(std::istream& in, int size) {
  KRecordReader reader(in, size, ClassName);
  // Read into a local first, so a failed read leaves the distortion type as it was.
  std::int32_t distortionType = 0;
  if (!reader.Read(distortionType, 1)) return false;
  Parameters.DistortionType = distortionType;
  if (!reader.Read(Parameters.DistortionMaxRange, 2) || !reader.Read(Parameters.MaterialId, 3))
    return false;
  // Older documents end the block after the material: the smoothing angle
  // then keeps its value. It is stored as uint32; its bits go into the int.
  if (reader.Remaining() >= 4 && !reader.Read(Parameters.SmoothAngle, 4)) return false;
  return reader.SkipRest(26);
}

namespace {

const char* const FromStreamMessage =
    "KGeometryResourceBaseCreator::LoadFromStream Error during loading data";
const char* const BooleanFromStreamMessage =
    "KGeometryResourceBaseCreator::LoadBooleanFromStream Error during loading data";

}  // namespace

// Takes no record size, unlike the reader in LoadCommonData, so the order of the Read calls alone
// decides what is read.
KGeometryResourceBaseCreator::Version0Reader::Version0Reader(std::istream& in)
    : reader_(in, "KGeometryResourceBaseCreator::LoadStringFromStream") {}

bool KGeometryResourceBaseCreator::Version0Reader::Read(std::int32_t& value) {
  return reader_.Read(value, FromStreamMessage);
}

bool KGeometryResourceBaseCreator::Version0Reader::Read(float& value) {
  return reader_.Read(value, FromStreamMessage);
}

bool KGeometryResourceBaseCreator::Version0Reader::Read(bool& value) {
  return reader_.Read(value, BooleanFromStreamMessage);
}

bool KGeometryResourceBaseCreator::Version0Reader::Read(std::string& value) {
  // The only texts of the creators are the document's (the 3D text's).
  return reader_.ReadDocumentText16(
      value, "KGeometryResourceBaseCreator::LoadStringFromStream Error during loading string (1)",
      "KGeometryResourceBaseCreator::LoadStringFromStream Error during loading string (2)",
      "KGeometryResourceBaseCreator::LoadStringFromStream memory error");
}

bool KGeometryResourceBaseCreator::LoadFromStream(std::istream& in, void* buffer, int n) {
  KRecordReader reader(in, "KGeometryResourceBaseCreator::LoadFromStream");
  // A null buffer fails even when n is 0. The test of n must come before the vector, where a
  // negative count would turn into a huge size.
  if (n < 0 || buffer == nullptr) return reader.Fail(FromStreamMessage);
  // The target is left as it was when the bytes are not all there.
  std::vector<char> bytes(static_cast<std::size_t>(n));
  if (!reader.ReadBytes(bytes.data(), bytes.size(), FromStreamMessage)) return false;
  if (n > 0) std::memcpy(buffer, bytes.data(), bytes.size());
  return true;
}

bool KGeometryResourceBaseCreator::LoadBooleanFromStream(std::istream& in, bool& value) {
  return Version0Reader(in).Read(value);
}

bool KGeometryResourceBaseCreator::LoadStringFromStream(std::istream& in, std::string& value) {
  return Version0Reader(in).Read(value);
}

// A position outside the array is not written, but count still goes up, so the indices a caller
// works out from its own numbering keep their meaning.
void KGeometryResourceBaseCreator::AddVertex(int& count, double x, double y, double z) {
  if (Resource != nullptr && count >= 0 && static_cast<size_t>(count) < Resource->Vertices.size()) {
    Resource->Vertices[static_cast<size_t>(count)].Position =
        KPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  }
  ++count;
}

// Bits 0, 1 and 2 go to edges a-b, b-c and c-a: 5 marks a-b and c-a and leaves b-c unmarked. As in
// AddVertex, count goes up even when nothing is written.
void KGeometryResourceBaseCreator::AddFace(KGeometrySurface* surface, int& count, int a, int b,
                                           int c, int edgeBits) {
  if (surface != nullptr && count >= 0 && count < surface->GetFaceCount()) {
    KFace& face = surface->Faces[static_cast<size_t>(count)];
    face.a = a;
    face.b = b;
    face.c = c;
    face.EdgeFlags[0] = static_cast<unsigned char>(edgeBits & 1);
    face.EdgeFlags[1] = static_cast<unsigned char>((edgeBits >> 1) & 1);
    face.EdgeFlags[2] = static_cast<unsigned char>((edgeBits >> 2) & 1);
  }
  ++count;
}

namespace {

// A count, not a flag, so that scopes can nest, and one per thread, so that deferring on one
// thread leaves builds on another alone.
thread_local int deferredBuilds = 0;

template <class TCreator, class... Args>
std::unique_ptr<KGeometryResourceBaseCreator> MakeCreator(Args&&... args) {
  return MakeUniqueOrLog<TCreator>("CreateGeometryResourceCreator Memory allocation error",
                                   std::forward<Args>(args)...);
}

using CreatorFactory = std::unique_ptr<KGeometryResourceBaseCreator> (*)(
    KHistory* history, KGeometryResource* resource, int materialId);

template <class TCreator>
std::unique_ptr<KGeometryResourceBaseCreator> Make(KHistory* history, KGeometryResource* resource,
                                                   int materialId) {
  return MakeCreator<TCreator>(history, resource, materialId);
}

// Radial is a template argument because the table's function type has no parameter for it; one
// class thus serves two entries.
template <bool Radial>
std::unique_ptr<KGeometryResourceBaseCreator> MakeExtrude(KHistory* history,
                                                          KGeometryResource* resource,
                                                          int materialId) {
  return MakeCreator<KGeometryResourceExtrudeCreator>(history, resource, materialId, Radial);
}

// Every creator type that has a class: the class it is made as, and whether
// it is parametric (its Create clears the mesh first and builds it from its
// blocks alone, so that DeferredBuilds may leave it unbuilt).
struct CreatorKind {
  KGeometryResourceCreatorType type;
  CreatorFactory make;
  bool parametric;
};
// The text, geometry, letter and clone entries are not parametric, so their Create runs even while
// builds are deferred. A new type needs an entry here, or it gets no creator.
constexpr CreatorKind CreatorKinds[] = {
    {CreatorTypeRadialExtrude, &MakeExtrude<true>, true},
    {CreatorTypeLinearExtrude, &MakeExtrude<false>, true},
    {CreatorTypeTorus, &Make<KGeometryResourceTorusCreator>, true},
    {CreatorTypeCylinder, &Make<KGeometryResourceCylinderCreator>, true},
    {CreatorTypeBox, &Make<KGeometryResourceBoxCreator>, true},
    {CreatorTypeSphere, &Make<KGeometryResourceSphereCreator>, true},
    {CreatorTypePlane, &Make<KGeometryResourcePlaneCreator>, true},
    {CreatorTypeText, &Make<KGeometryResourceTextCreator>, false},
    {CreatorTypeGear, &Make<KGeometryResourceGearCreator>, true},
    {CreatorTypeArrow, &Make<KGeometryResourceArrowCreator>, true},
    {CreatorTypeExtrudedSphere, &Make<KGeometryResourceExtrudedSphereCreator>, true},
    {CreatorTypeTexturedPlane, &Make<KGeometryResourceTexturedPlaneCreator>, true},
    {CreatorTypeGeometry, &Make<KGeometryResourceGeometryCreator>, false},
    {CreatorTypeLetter, &Make<KGeometryResourceFontCreator>, false},
    {CreatorTypeClone, &Make<KGeometryResourceCloneCreator>, false},
};

}  // namespace

// Returns null for a type outside the table or when the creator cannot be allocated. A Create that
// fails still returns the creator, since its result is not looked at.
std::unique_ptr<KGeometryResourceBaseCreator> CreateGeometryResourceCreator(
    KGeometryResourceCreatorType type, KHistory* history, KGeometryResource* resource,
    int materialId) {
  const CreatorKind* kind = nullptr;
  for (const CreatorKind& entry : CreatorKinds) {
    if (entry.type == type) kind = &entry;
  }
  // No creator class: the resource reports what it does with that.
  if (kind == nullptr) return nullptr;
  std::unique_ptr<KGeometryResourceBaseCreator> creator = kind->make(history, resource, materialId);
  if (creator == nullptr) return nullptr;
  // Init has to come before Create and also runs when the build is deferred, so a creator left
  // unbuilt is still set up.
  creator->Init();
  if (!(KGeometryResourceBaseCreator::DeferredBuilds::InForce() && kind->parametric))
    creator->Create();
  return creator;
}

// Builds stay deferred until the last open scope on the thread ends: with two nested, the count
// falls from 2 to 1 after the inner one and InForce still holds. A scope must end on the thread
// that opened it.
KGeometryResourceBaseCreator::DeferredBuilds::DeferredBuilds() { ++deferredBuilds; }

KGeometryResourceBaseCreator::DeferredBuilds::~DeferredBuilds() { --deferredBuilds; }

bool KGeometryResourceBaseCreator::DeferredBuilds::InForce() { return deferredBuilds > 0; }

void InstallGeometryResourceCreators() {
  // The lambda gives the factory its return type: the pointer to the base creator converts to one
  // to KGeometryResourceCreator on return. It captures nothing, so nothing has to outlive this
  // call.
  KGeometryResource::InstallCreatorFactory(
      [](KGeometryResourceCreatorType type, KHistory* history, KGeometryResource* resource,
         int materialId) -> std::unique_ptr<KGeometryResourceCreator> {
        return CreateGeometryResourceCreator(type, history, resource, materialId);
      });
}

// True for the whole text only; the letter type gives false.
bool IsTextCreatorType(KGeometryResourceCreatorType type) { return type == CreatorTypeText; }
