#pragma once

#include <memory>

#include "core/kobject.h"
#include "objects/keditmode.h"

class KCamera;
class KGeometryGroup;
class KGeometryInstance;
class KInstanceResource;
class KLight;
class KMaterial;
class KTexture;

// The scene as the objects of this folder see it: the owner that their
// Notify passes change flags to (Notify, from KObject), and the keeper of
// the maps their undo items take them out of and put them back into. The
// scene (scene/) implements it; objects hold a KObjectScene* and never
// include the scene.
//
// What an object needs of its scene goes here as a pure virtual operation
// that KScene implements: the current frame, the edit mode and the auto-key
// flag for the animated objects, the lookups of instances and groups, and a
// Detach and Attach pair for each kind of object the scene keeps by id. An
// object that draws a mesh reaches it through an interface of this folder
// that the mesh implements, since the mesh lies above the objects.
class KObjectScene : public KObject {
 public:
  ~KObjectScene() override;

  // Sets the document's modified flag without telling the observers.
  virtual void MarkModified() = 0;

  // Takes the given object out of the scene's map of its kind and hands it
  // over; the object is neither deleted nor changed. Null when the map's
  // entry of its id is missing or is another object, which stays.
  virtual std::unique_ptr<KMaterial> Detach(const KMaterial& material) = 0;
  virtual std::unique_ptr<KTexture> Detach(const KTexture& texture) = 0;
  // Puts an object into the map of its kind under its id and returns null;
  // when the map holds another object under that id, that one stays and the
  // object given comes back to the caller.
  virtual std::unique_ptr<KMaterial> Attach(std::unique_ptr<KMaterial> material) = 0;
  virtual std::unique_ptr<KTexture> Attach(std::unique_ptr<KTexture> texture) = 0;
  virtual std::unique_ptr<KCamera> Detach(const KCamera& camera) = 0;
  virtual std::unique_ptr<KLight> Detach(const KLight& light) = 0;
  virtual std::unique_ptr<KCamera> Attach(std::unique_ptr<KCamera> camera) = 0;
  virtual std::unique_ptr<KLight> Attach(std::unique_ptr<KLight> light) = 0;
  virtual std::unique_ptr<KGeometryInstance> Detach(const KGeometryInstance& instance) = 0;
  virtual std::unique_ptr<KGeometryGroup> Detach(const KGeometryGroup& group) = 0;
  virtual std::unique_ptr<KGeometryInstance> Attach(
      std::unique_ptr<KGeometryInstance> instance) = 0;
  virtual std::unique_ptr<KGeometryGroup> Attach(std::unique_ptr<KGeometryGroup> group) = 0;

  // The instance or group of the id; null when the scene holds none.
  virtual KGeometryInstance* GetGeometryInstance(unsigned id) const = 0;
  virtual KGeometryGroup* GetGeometryGroup(unsigned id) const = 0;

  // The mesh resource of the id as an instance draws and bounds it; null
  // when the scene holds none. A scene without meshes keeps this default.
  virtual KInstanceResource* GetInstanceResource(unsigned id) const;

  // What the animated objects read at each use: the frame they are
  // evaluated and keyed at (1 or more), the edit mode and the auto-key
  // flag.
  virtual int GetCurrentFrame() const = 0;
  virtual KEditMode GetEditMode() const = 0;
  virtual bool GetAutoKey() const = 0;
};
