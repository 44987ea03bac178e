#pragma once

#include "core/kobject.h"

// The scene as the objects of this folder see it: the owner that their
// Notify passes change flags to (Notify, from KObject). The scene (scene/)
// implements it; objects hold a KObjectScene* and never include the scene.
//
// What an object needs of its scene beyond notifications goes here as a pure
// virtual operation that KScene implements, named as the Parts name the
// scene's operation: the current frame, the edit mode and the auto-key flag
// for the animated objects; the scene's maps of cameras, lights, instances,
// groups, materials and textures for the undo items that take an object out
// of the scene and put it back. An object that draws a mesh reaches it
// through an interface of this folder that the mesh implements, since the
// mesh lies above the objects.
class KObjectScene : public KObject {
 public:
  ~KObjectScene() override;
};
