#include "primitives/kgeometryresourcegeometrycreator.h"

#include <istream>
#include <ostream>

#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"

namespace {

const char* const kClassName = "KGeometryResourceGeometryCreator";

}  // namespace

KGeometryResourceGeometryCreator::KGeometryResourceGeometryCreator(KHistory* history,
                                                                   KGeometryResource* resource,
                                                                   int materialId)
    : KGeometryResourceBaseCreator(history, resource, materialId) {}

bool KGeometryResourceGeometryCreator::Create() {
  if (Resource == nullptr) return false;
  for (KGeometrySurface* surface : Resource->Surfaces) {
    if (surface == nullptr) continue;
    ApplyCommonToSurface(surface);
    surface->HasTextureCoordinates = CreatorParameters.Textured;
    // The stored mesh is kept, so its buffers must be built again.
    surface->Invalidate();
  }
  Resource->UpdateNormals();
  return true;
}

KGeometryResourceGeometryCreator* KGeometryResourceGeometryCreator::Assign(
    KGeometryResourceBaseCreator* other) {
  return AssignOwnBlock(other, &KGeometryResourceGeometryCreator::CreatorParameters);
}

bool KGeometryResourceGeometryCreator::SaveData(std::ostream& out, int& size) {
  return KStreamUtils::Save(out, size, CreatorParameters.Reserved,
                            SavingMessage(kClassName, 1).c_str()) &&
         KStreamUtils::Save(out, size, CreatorParameters.Textured,
                            SavingMessage(kClassName, 2).c_str());
}

bool KGeometryResourceGeometryCreator::LoadData(std::istream& in, int size) {
  int count = 0;
  if (!LoadBoundedField(in, count, size, CreatorParameters.Reserved, LoadingMessage(kClassName, 1)))
    return false;
  if (count >= size) {
    // Documents whose record ends here were written before the flag existed;
    // their meshes carry texture coordinates.
    CreatorParameters.Textured = true;
  } else if (!LoadBoundedField(in, count, size, CreatorParameters.Textured,
                               LoadingMessage(kClassName, 2))) {
    return false;
  }
  return SkipRest(in, count, size,
                  std::string(kClassName) + " Error during loading file (skip)");
}

bool KGeometryResourceGeometryCreator::LoadParameters(std::istream& in) {
  bool ignored = false;
  return LoadFromStream(in, &CreatorParameters.Reserved, 4) && LoadBooleanFromStream(in, ignored);
}
