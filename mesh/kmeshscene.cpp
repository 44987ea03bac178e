/*
 * Answers instance lookups through the scene's geometry lookup.
 */
#include "mesh/kmeshscene.h"

#include "mesh/kgeometryresource.h"

KMeshScene::~KMeshScene() = default;

// The upcast needs KGeometryResource's full definition; null stays null.
KInstanceResource* KMeshScene::GetInstanceResource(unsigned id) const {
  return GetGeometryResource(id);
}
