#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "import/kimportscenebuilder.h"

class KGeometryInstance;
class KHistoryAction;
class KMaterial;
class KScene;

// The scene builder of an import: every object is made with the scene's
// creation calls and recorded in the import's action, and what the build
// made is kept for the shared step (KImport::CreateSceneObjects): the
// instances in creation order, the materials (also those the scene makes
// for a mesh given none) and the image names of the materials.
class KImportBuilder : public KImportSceneBuilder {
 public:
  KImportBuilder(KScene& scene, KHistoryAction& action);

  KMaterial* CreateMaterial(const std::string& name,
                            const std::function<void(KMaterialParameters&)>& apply) override;
  void AddTextureName(KMaterial* material, const std::string& fileName) override;
  bool CreateMeshInstance(const std::string& name,
                          const std::function<bool(KGeometryResource&)>& fill, KMaterial* material,
                          unsigned& id) override;
  bool CreateGroup(const std::string& name, const std::vector<unsigned>& memberIds,
                   const KMatrix& matrix, unsigned& id) override;
  bool CreateSharedInstance(unsigned instanceId, const std::string& name, unsigned& id) override;
  bool PlaceInstance(unsigned id, const KMatrix& matrix) override;

  // Whether a new instance is renamed to the mesh's name; otherwise it keeps
  // the name the scene gave it.
  bool namesInstancesAfterMeshes = true;
  std::vector<KGeometryInstance*> createdInstances;
  std::vector<KMaterial*> createdMaterials;
  std::map<KMaterial*, std::string> textureNames;

 private:
  // The instance of that id when this build made it; null otherwise.
  KGeometryInstance* MadeInstance(unsigned id) const;

  KScene& scene_;
  KHistoryAction& action_;
  std::unordered_set<unsigned> instanceIds_;
  std::unordered_set<const KMaterial*> materials_;
};
