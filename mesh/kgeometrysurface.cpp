#include "mesh/kgeometrysurface.h"

#include <new>

#include "core/klog.h"

KGeometrySurface::KGeometrySurface(KGeometryResource* owner) : Owner(owner) {}

KGeometrySurface::~KGeometrySurface() = default;

bool KGeometrySurface::CreateFaces(int count) {
  if (count < 0 || static_cast<size_t>(count) > Faces.max_size()) {
    WriteErrorLog("KGeometrySurface::CreateFaces Memory allocation error");
    return false;
  }
  try {
    Faces.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    WriteErrorLog("KGeometrySurface::CreateFaces Memory allocation error");
    return false;
  }
  return true;
}
