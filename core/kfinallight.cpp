/*
 * Makes directional and point lights and gives their four-float form. GetPosition goes by Kind
 * alone, so whoever changes Kind must also fill the matching Direction or Position.
 */
#include "core/kfinallight.h"

KFinalLight::KFinalLight(const KVector& direction, const KColor& color)
    : Direction(direction), Color(color), Kind(Directional) {}

KFinalLight::KFinalLight(const KPoint& position, const KColor& color)
    : Position(position), Color(color), Kind(Point) {}

void KFinalLight::GetPosition(float out[4]) const {
  if (Kind == Point) {
    out[0] = Position.x;
    out[1] = Position.y;
    out[2] = Position.z;
    out[3] = 1.0f;
  } else if (Kind == Directional) {
    out[0] = Direction.x;
    out[1] = Direction.y;
    out[2] = Direction.z;
    out[3] = 0.0f;
  }
}
