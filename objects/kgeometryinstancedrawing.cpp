/*
 * Places one instance of a scene resource for drawing, culling and bounds. The resource is looked
 * up through the scene on each call, so when that yields null nothing is drawn, the instance is
 * not transparent and its box is a default one.
 */
#include <GL/gl.h>

#include <algorithm>

#include "core/kpoint.h"
#include "core/kprojectioninfo.h"
#include "objects/kgeometryinstance.h"
#include "objects/kinstanceresource.h"
#include "objects/kobjectscene.h"

KInstanceResource* KGeometryInstance::GetResource() const {
  return Scene != nullptr ? Scene->GetInstanceResource(ResourceId) : nullptr;
}

void KGeometryInstance::Draw(const KProjectionInfo& projection, int lightCount,
                             bool wireframe) const {
  KMatrix m;
  MultFullMatrix(m, true);
  glPushMatrix();
  glMultMatrixd(m.e);
  if (KInstanceResource* resource = GetResource())
    resource->Draw(projection, lightCount, wireframe);
  glPopMatrix();
}

bool KGeometryInstance::IsResourceTransparent(const KProjectionInfo& projection) const {
  KInstanceResource* resource = GetResource();
  return resource != nullptr && resource->IsTransparent(projection);
}

bool KGeometryInstance::IsInView(const KProjectionInfo& projection) {
  if (Scene == nullptr) return true;
  if (GetResource() == nullptr) {
    // Zeroed so that no depth range from an earlier call survives; the branch without a scene
    // leaves both fields untouched.
    ViewDepthMax = 0.0f;
    ViewDepthMin = 0.0f;
    return true;
  }
  KMatrix p = projection.ProjectedViewMatrix;
  // The local matrix is left out because GetBoundBox applies it to the corners; adding it here
  // would apply it twice.
  MultParentMatrix(p, true);
  MultAnimatedMatrix(p, true);
  KPoint corners[8];
  GetBoundBox(KMatrix()).GetCorners(corners);
  KPoint lo = corners[0].Transform(p);
  KPoint hi = lo;
  for (int i = 1; i < 8; ++i) {
    const KPoint c = corners[i].Transform(p);
    lo = KPoint(std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z));
    hi = KPoint(std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z));
  }
  ViewDepthMax = hi.z;
  ViewDepthMin = lo.z;
  // Only x and y decide: a box from -3 to 3 stays, one starting at 1.2 is out.
  return !(lo.x > 1.0f || hi.x < -1.0f || lo.y > 1.0f || hi.y < -1.0f);
}

KBoundBox KGeometryInstance::GetBoundBox(KMatrix matrix) const {
  KInstanceResource* resource = GetResource();
  if (resource == nullptr) return KBoundBox();
  MultLocalMatrix(matrix, true);
  return boxCache_.Get(*resource, matrix);
}
