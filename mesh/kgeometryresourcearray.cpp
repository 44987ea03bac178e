/*
 * Answers a resource's questions from other resources of the same scene, without holding a mesh.
 * Each element is only an id and an offset, and the id is looked up in the scene at every call, so
 * no pointer can go stale and an element whose resource is gone is passed over. Boxes, drawing and
 * picking shift the caller's matrix by the element's offset before handing the work on. The
 * geometry version works by comparison: a snapshot of the elements is kept between calls and
 * checked against their present state.
 */
#include "mesh/kgeometryresourcearray.h"

#include <GL/gl.h>

#include <algorithm>
#include <utility>

#include "mesh/kmeshscene.h"

// The base constructor builds the creator before Elements exists. Until it returns, virtual calls
// on this object reach KGeometryResource's versions and not the overrides below.
KGeometryResourceArray::KGeometryResourceArray(KMeshScene* scene, KHistory* history, unsigned id,
                                               int materialId, int creatorType,
                                               const std::string& name,
                                               const std::string& secondName)
    : KGeometryResource(scene, history, id, materialId, creatorType, name, secondName) {}

KGeometryResourceArray::~KGeometryResourceArray() { Clear(); }

void KGeometryResourceArray::Clear() { Elements.clear(); }

// Refuses, as CreateSurface does with null, so that code trying to build a mesh here gets a
// failure and no vertices of the array's own appear.
bool KGeometryResourceArray::CreateVertices(int /*count*/) { return false; }

KGeometrySurface* KGeometryResourceArray::CreateSurface() { return nullptr; }

namespace {

// The sum of a count over the resources the elements name; elements whose
// resource is not in the scene count nothing.
int SumOverElements(const KMeshScene* scene,
                    const std::list<KGeometryResourceArrayElement>& elements,
                    int (KGeometryResource::*count)()) {
  if (scene == nullptr) return 0;
  int total = 0;
  for (const KGeometryResourceArrayElement& element : elements) {
    // The call through the member pointer is still virtual, so an element naming another array
    // adds that array's own sum. A resource named by two elements counts twice: 100 faces placed
    // twice give 200.
    if (KGeometryResource* part = scene->GetGeometryResource(element.ResourceId))
      total += (part->*count)();
  }
  return total;
}

}  // namespace

int KGeometryResourceArray::GetFaceCount() {
  return SumOverElements(Scene, Elements, &KGeometryResource::GetFaceCount);
}

int KGeometryResourceArray::GetVertexCount() {
  return SumOverElements(Scene, Elements, &KGeometryResource::GetVertexCount);
}

KBoundBox KGeometryResourceArray::GetBoundBox(const KMatrix& matrix) {
  KBoundBox box;
  if (Scene == nullptr) return box;
  bool first = true;
  for (const KGeometryResourceArrayElement& element : Elements) {
    KGeometryResource* part = Scene->GetGeometryResource(element.ResourceId);
    if (part == nullptr) continue;
    // Each element starts from a fresh copy of the matrix, so offsets do not add up: offsets of 10
    // and 25 place the second part at 25, not 35.
    KMatrix placed = matrix;
    placed.Translate(element.Offset.x, element.Offset.y, element.Offset.z);
    const KBoundBox partBox = part->GetBoundBox(placed);
    // The first box found replaces the default one instead of being added to it, which keeps the
    // default box's own extent out of the union.
    if (first) {
      box = partBox;
      first = false;
    } else {
      box.Add(partBox);
    }
  }
  return box;
}

bool KGeometryResourceArray::GetFinitePositionBox(KBoundBox& /*box*/) { return false; }

void KGeometryResourceArray::Draw(const KProjectionInfo& projection, int lightCount,
                                  bool wireframe) {
  for (const KGeometryResourceArrayElement& element : Elements) {
    glPushMatrix();
    glTranslatef(element.Offset.x, element.Offset.y, element.Offset.z);
    KGeometryResource* part =
        Scene != nullptr ? Scene->GetGeometryResource(element.ResourceId) : nullptr;
    // An element naming the array itself would draw it without end.
    if (part != nullptr && part != this) part->Draw(projection, lightCount, wireframe);
    glPopMatrix();
  }
}

bool KGeometryResourceArray::HitTest(const KMouseInfo& mouse, const KProjectionInfo& projection,
                                     const KMatrix& matrix, float& depth, bool wireframe) {
  if (Scene == nullptr) return false;
  for (const KGeometryResourceArrayElement& element : Elements) {
    KGeometryResource* part = Scene->GetGeometryResource(element.ResourceId);
    if (part == nullptr) continue;
    KMatrix placed = matrix;
    placed.Translate(element.Offset.x, element.Offset.y, element.Offset.z);
    // The search ends here, so depth is the nearest hit within this one resource; later elements
    // are not compared with it.
    if (part->HitTest(mouse, projection, placed, depth, wireframe)) return true;
  }
  return false;
}

bool KGeometryResourceArray::IsTransparent(const KProjectionInfo& projection) {
  if (Elements.empty() || Scene == nullptr) return false;
  KGeometryResource* first = Scene->GetGeometryResource(Elements.front().ResourceId);
  return first != nullptr && first->IsTransparent(projection);
}

std::uint64_t KGeometryResourceArray::GetGeometryVersion() {
  std::vector<ElementState> seen;
  seen.reserve(Elements.size());
  for (const KGeometryResourceArrayElement& element : Elements) {
    KGeometryResource* part =
        Scene != nullptr ? Scene->GetGeometryResource(element.ResourceId) : nullptr;
    // An element naming the array itself adds nothing that could change.
    const std::uint64_t version = part == nullptr || part == this ? 0 : part->GetGeometryVersion();
    seen.push_back({element.ResourceId, element.Offset, version});
  }
  // The sizes are compared first because this form of std::equal reads as many entries from the
  // second range as the first one has, and would run past a shorter snapshot.
  const bool same = seen.size() == seenElements_.size() &&
                    std::equal(seen.begin(), seen.end(), seenElements_.begin(),
                               [](const ElementState& a, const ElementState& b) {
                                 return a.ResourceId == b.ResourceId && a.Version == b.Version &&
                                        a.Offset.x == b.Offset.x && a.Offset.y == b.Offset.y &&
                                        a.Offset.z == b.Offset.z;
                               });
  if (!same) {
    // Keeping the new snapshot lets the next call compare equal, so the version then stands still
    // until an id, an offset, a part's version or the order of the elements changes.
    seenElements_ = std::move(seen);
    MarkGeometryChanged();
  }
  return KGeometryResource::GetGeometryVersion();
}
