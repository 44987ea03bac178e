/*
 * Returns the first pointer that is set, in Apply's order; an empty target falls through to the
 * null camera.
 */
#include "scene/kscenetarget.h"

#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"

KManipulable* KSceneTarget::Manipulable() const {
  if (instance != nullptr) return instance;
  if (group != nullptr) return group;
  if (light != nullptr) return light;
  return camera;
}
