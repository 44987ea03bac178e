/*
 * Looks after a mesh that already exists instead of generating one. Create passes the common block
 * and the texture flag to each surface through RefreshSurfaces and then updates the normals. The
 * remaining methods copy, save and load the small parameter block, whose texture flag reaches the
 * surfaces only at the next refresh.
 */
#include "primitives/kgeometryresourcegeometrycreator.h"

#include <istream>
#include <ostream>

#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"

namespace {

const char* const ClassName = "KGeometryResourceGeometryCreator";

}  // namespace

KGeometryResourceGeometryCreator::KGeometryResourceGeometryCreator(KHistory* history,
                                                                   KGeometryResource* resource,
                                                                   int materialId)
    : KGeometryResourceBaseCreator(history, resource, materialId) {}

bool KGeometryResourceGeometryCreator::Create() {
  // A missing resource ends the call here, before Resource is used.
  if (!RefreshSurfaces()) return false;
  Resource->UpdateNormals();
  return true;
}

bool KGeometryResourceGeometryCreator::RefreshSurfaces() {
  if (Resource == nullptr) return false;
  for (const auto& surface : Resource->Surfaces) {
    // Empty slots in the list are passed over, and a resource without surfaces still counts as
    // refreshed.
    if (surface == nullptr) continue;
    ApplyCommonToSurface(surface.get());
    surface->HasTextureCoordinates = CreatorParameters.Textured;
    // The stored mesh is kept, so its buffers must be built again.
    surface->Invalidate();
  }
  return true;
}

KGeometryResourceGeometryCreator* KGeometryResourceGeometryCreator::Assign(
    KGeometryResourceCreator* other) {
  return AssignOwnBlock(other, &KGeometryResourceGeometryCreator::CreatorParameters);
}

bool KGeometryResourceGeometryCreator::SaveData(std::ostream& out, int& size) {
  // LoadData relies on this order: the flag comes last, so a record may end before it.
  return KStreamUtils::Save(out, size, CreatorParameters.Reserved,
                            SavingMessage(ClassName, 1).c_str()) &&
         KStreamUtils::Save(out, size, CreatorParameters.Textured,
                            SavingMessage(ClassName, 2).c_str());
}

bool KGeometryResourceGeometryCreator::LoadData(std::istream& in, int size) {
  KRecordReader reader(in, size, ClassName);
  if (!reader.Read(CreatorParameters.Reserved, 1)) return false;
  // A record of just the 4 bytes of Reserved ends up here.
  if (reader.Remaining() <= 0) {
    // Documents whose record ends here were written before the flag existed;
    // their meshes carry texture coordinates.
    CreatorParameters.Textured = true;
  } else if (!reader.Read(CreatorParameters.Textured, 2)) {
    return false;
  }
  return reader.SkipRest("KGeometryResourceGeometryCreator Error during loading file (skip)");
}

bool KGeometryResourceGeometryCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  // The flag is read only to move the stream past it; Textured keeps the value it had.
  bool ignored = false;
  return v0.Read(CreatorParameters.Reserved) && v0.Read(ignored);
}
