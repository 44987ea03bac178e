#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mesh/kfinallight.h"
#include "mesh/kmeshscene.h"

class KHistory;
class KGeometryResource;
class KMaterial;
class KTexture;
class KSceneObserver;

// The scene document: the owner of everything a scene consists of, the
// source of the objects' ids, and the one that tells its observers what
// changed.
//
// Ids are unique across all kinds because each kind counts in a range of its
// own; counters only grow, so an id is never reused within one scene. A
// geometry resource also reserves the ids after its own for its child
// resources (the letters of a 3D text).
class KScene : public KMeshScene {
 public:
  static constexpr unsigned FirstInstanceId = 0x000001;
  static constexpr unsigned FirstResourceId = 0x200001;
  static constexpr unsigned FirstLightId = 0x400001;
  static constexpr unsigned FirstCameraId = 0x600001;
  static constexpr unsigned FirstTextureId = 0x800001;
  static constexpr unsigned FirstGroupId = 0xA00001;
  static constexpr unsigned FirstMaterialId = 0xC00001;

  // Installs the creators of primitives/ as the factory of the geometry
  // resources (InstallGeometryResourceCreators).
  explicit KScene(KHistory* history);
  ~KScene() override;

  KScene(const KScene&) = delete;
  KScene& operator=(const KScene&) = delete;

  // Flag 1: every observer's redraw notice; flag 2: modified, then every
  // observer's modified notice; flag 8: modified, then every observer's
  // animation notice. Other flags are not the scene's.
  void Notify(KObject* sender, int flags) override;

  // Appends an observer (not owned); null is ignored.
  void AddObserver(KSceneObserver* observer);

  // Deletes every object the scene owns and empties its maps.
  void Clear();

  // KObjectScene: the modified flag and the maps of materials and textures.
  void MarkModified() override;
  std::unique_ptr<KMaterial> Detach(const KMaterial& material) override;
  std::unique_ptr<KTexture> Detach(const KTexture& texture) override;
  void Attach(std::unique_ptr<KMaterial> material) override;
  void Attach(std::unique_ptr<KTexture> texture) override;

  // The lookups and the resource map of KMeshScene.
  KGeometryResource* GetGeometryResource(unsigned id) const override;
  KMaterial* GetMaterial(unsigned id) const override;
  KTexture* GetTexture(unsigned id) const override;
  bool AddGeometryResource(std::unique_ptr<KGeometryResource> resource) override;
  std::unique_ptr<KGeometryResource> RemoveGeometryResource(unsigned id) override;

  // After a resource was made with nextResourceId: moves the counter past
  // its id and the ids it reserves for its child resources.
  void AdvanceResourceId(KGeometryResource* resource);
  // After an object was read from a document: raises a counter past the id
  // it was stored with. A counter never moves down.
  static void RaiseIdCounter(unsigned& counter, unsigned usedId);
  // The same for a resource, past its child resources' ids too.
  void RaiseResourceIdCounter(KGeometryResource* resource);

  std::vector<KFinalLight> frameLights;
  unsigned nextResourceId = FirstResourceId;
  unsigned nextInstanceId = FirstInstanceId;
  unsigned nextLightId = FirstLightId;
  unsigned nextCameraId = FirstCameraId;
  unsigned nextTextureId = FirstTextureId;
  unsigned nextGroupId = FirstGroupId;
  unsigned nextMaterialId = FirstMaterialId;
  KHistory* history;
  // Keyed by id.
  std::map<unsigned, std::unique_ptr<KGeometryResource>> geometryResources;
  std::map<unsigned, std::unique_ptr<KTexture>> textures;
  std::map<unsigned, std::unique_ptr<KMaterial>> materials;
  std::vector<KSceneObserver*> observers;
  bool modified = false;
  std::string path;
};
