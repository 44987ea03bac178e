/*
 * Assigns member by member, so a field added to KFace is assigned only once it is listed here.
 */
#include "core/kface.h"

KFace& KFace::operator=(const KFace& other) {
  if (this == &other) return *this;
  a = other.a;
  b = other.b;
  c = other.c;
  for (int i = 0; i < 3; ++i) {
    uv[i] = other.uv[i];
    EdgeFlags[i] = other.EdgeFlags[i];
  }
  ShadingFlags = other.ShadingFlags;
  FaceNormal = other.FaceNormal;
  return *this;
}
