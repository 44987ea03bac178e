#include "primitives/kgeometryresourcebasecreator.h"

#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "mesh/kgeometrysurface.h"
#include "scene/kscene.h"

KGeometryResourceBaseCreator::KGeometryResourceBaseCreator(KHistory* history,
                                                           KGeometryResource* resource,
                                                           int materialId)
    : History(history), Resource(resource) {
  Parameters.MaterialId = materialId;
  Snapshot = Parameters;
}

KGeometryResourceBaseCreator::~KGeometryResourceBaseCreator() = default;

void KGeometryResourceBaseCreator::Notify(KObject* sender, int flags) {
  if (flags & NotifyCreatorRefresh) {
    ApplyCommonParameters();
    flags &= ~NotifyCreatorRefresh;
  }
  if (Resource != nullptr && Resource != sender) Resource->Notify(sender, flags);
}

KGeometryResourceBaseCreator* KGeometryResourceBaseCreator::Assign(
    KGeometryResourceBaseCreator* other) {
  if (other == nullptr) return nullptr;
  Parameters = other->Parameters;
  return other;
}

KScene* KGeometryResourceBaseCreator::GetScene() const {
  return Resource != nullptr ? Resource->Scene : nullptr;
}

void KGeometryResourceBaseCreator::ApplyCommonToSurface(KGeometrySurface* surface) const {
  if (surface == nullptr) return;
  surface->MaterialId = static_cast<unsigned>(Parameters.MaterialId);
  surface->DistortionType = Parameters.DistortionType;
  surface->DistortionRange = Parameters.DistortionMaxRange;
  surface->SmoothAngle = Parameters.SmoothAngle;
}

void KGeometryResourceBaseCreator::ApplyCommonParameters() {
  if (Resource == nullptr) return;
  if (auto* array = dynamic_cast<KGeometryResourceArray*>(Resource)) {
    if (array->Scene == nullptr) return;
    for (const KGeometryResourceArrayElement& element : array->Elements) {
      KGeometryResource* part = array->Scene->GetGeometryResource(element.ResourceId);
      if (part == nullptr) continue;
      for (KGeometrySurface* surface : part->Surfaces) ApplyCommonToSurface(surface);
      if (part->Creator != nullptr && array->Creator != nullptr)
        part->Creator->Parameters = array->Creator->Parameters;
    }
    return;
  }
  for (KGeometrySurface* surface : Resource->Surfaces) ApplyCommonToSurface(surface);
}

KGeometryResourceBaseCreator* CreateGeometryResourceCreator(KGeometryResourceCreatorType type,
                                                            KHistory* history,
                                                            KGeometryResource* resource,
                                                            int materialId) {
  // The concrete creator classes are added here, one case per type id, as
  // they are built; until then every type yields no creator, which the
  // resource treats like an unknown type.
  (void)type;
  (void)history;
  (void)resource;
  (void)materialId;
  return nullptr;
}

bool IsTextCreatorType(KGeometryResourceCreatorType type) { return type == 8; }
