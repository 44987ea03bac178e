#pragma once

#include <memory>

#include "objects/kobjectscene.h"

class KGeometryResource;
class KMaterial;
class KTexture;

// The scene as the meshes and their creators see it: it receives their
// notifications (Notify), lends them its materials and textures by id, and
// holds the resources by id (the elements of an array resource, the letters
// of a text). The scene (scene/) implements it; a resource holds a
// KMeshScene* and never includes the scene.
class KMeshScene : public KObjectScene {
 public:
  ~KMeshScene() override;

  // The object of the id, or null when the scene has none.
  virtual KMaterial* GetMaterial(unsigned id) const = 0;
  virtual KTexture* GetTexture(unsigned id) const = 0;
  virtual KGeometryResource* GetGeometryResource(unsigned id) const = 0;
  // The resource of GetGeometryResource, as the instances see it.
  KInstanceResource* GetInstanceResource(unsigned id) const final;

  // Takes a resource over under its id; false for null or an id already
  // there, and the resource refused is destroyed. No undo is recorded.
  virtual bool AddGeometryResource(std::unique_ptr<KGeometryResource> resource) = 0;
  // Erases the entry of an id and hands its resource back (null when there
  // is none). No undo is recorded.
  virtual std::unique_ptr<KGeometryResource> RemoveGeometryResource(unsigned id) = 0;
};
