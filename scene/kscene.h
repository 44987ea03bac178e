#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/kfinallight.h"
#include "mesh/kmeshscene.h"

class KCamera;
class KHistory;
class KGeometryResource;
class KLight;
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
  std::unique_ptr<KCamera> Detach(const KCamera& camera) override;
  std::unique_ptr<KLight> Detach(const KLight& light) override;
  void Attach(std::unique_ptr<KCamera> camera) override;
  void Attach(std::unique_ptr<KLight> light) override;

  // The frame, edit mode and auto-key flag the objects read.
  int GetCurrentFrame() const override { return currentFrame; }
  int GetEditMode() const override { return editMode; }
  bool GetAutoKey() const override { return autoKey; }
  // Stores the frame; no undo step, no notification, no range check. The
  // caller follows it with ApplyCurrentFrame.
  void SetCurrentFrame(int frame) { currentFrame = frame; }
  // Stores the flag and notifies 1.
  void SetAutoKey(bool value);
  // On a frame change: every animated object records its pending pose
  // change into one shared undo step (made only when something was
  // pending), then is evaluated at currentFrame.
  void ApplyCurrentFrame();

  KCamera* GetCamera(unsigned id) const;
  KLight* GetLight(unsigned id) const;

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
  std::map<unsigned, std::unique_ptr<KLight>> lights;
  std::map<unsigned, std::unique_ptr<KCamera>> cameras;
  std::vector<KSceneObserver*> observers;
  bool modified = false;
  std::string path;
  int currentFrame = 1;
  int editMode = 2;  // 1 select, 2 move, 3 scale, 4 rotate, 5 move pivot
  bool autoKey = false;
};
