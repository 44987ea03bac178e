/*
 * Turns the build requests of a reader into scene creation calls, handing the import's action to
 * each object it asks for. Two sets run beside the public lists: materials_ decides which
 * materials may go on a mesh or take an image, and instanceIds_ decides which instances may be
 * shared or placed. So a material has to be created before the mesh that uses it, and an instance
 * before it is shared or placed. A call that fails returns false or null and leaves in the lists
 * what it had already recorded.
 */
#include "import/kimportbuilder.h"

#include "core/klog.h"
#include "mesh/kgeometryresource.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"

KImportBuilder::KImportBuilder(KScene& scene, KHistoryAction& action)
    : scene_(scene), action_(action) {}

KMaterial* KImportBuilder::CreateMaterial(const std::string& name,
                                          const std::function<void(KMaterialParameters&)>& apply) {
  KMaterial* material = scene_.CreateMaterial(name, &action_);
  if (material == nullptr) return nullptr;
  apply(material->Parameters);
  createdMaterials.push_back(material);
  materials_.insert(material);
  return material;
}

void KImportBuilder::AddTextureName(KMaterial* material, const std::string& fileName) {
  // Only a material of this build takes an image.
  if (material != nullptr && materials_.count(material) != 0) textureNames[material] = fileName;
}

bool KImportBuilder::CreateMeshInstance(const std::string& name,
                                        const std::function<bool(KGeometryResource&)>& fill,
                                        KMaterial* material, unsigned& id) {
  if (material != nullptr && materials_.count(material) == 0) {
    WriteErrorLog("KImportBuilder::CreateMeshInstance material not made by the import");
    return false;
  }
  KGeometryInstance* instance = scene_.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeGeometry, name, "", &action_, material);
  if (instance == nullptr) return false;
  // The instance is recorded in the action from here on, so a failure below
  // is taken back with the rest of the import.
  instanceIds_.insert(instance->Id);
  createdInstances.push_back(instance);
  if (namesInstancesAfterMeshes) instance->Parameters.Name = name;
  KGeometryResource* resource = scene_.GetGeometryResource(instance->ResourceId);
  if (resource == nullptr || resource->Creator == nullptr) return false;
  if (material == nullptr) {
    // The scene made the mesh a material of its own: the import's options
    // reach it too.
    KMaterial* own = scene_.GetMaterial(static_cast<unsigned>(resource->Creator->GetMaterialId()));
    if (own != nullptr) {
      createdMaterials.push_back(own);
      materials_.insert(own);
    }
  }
  // id is written only after the fill succeeded. On a failure the caller's id keeps its value,
  // although createdInstances already holds the instance.
  if (!fill(*resource)) return false;
  id = instance->Id;
  return true;
}

bool KImportBuilder::CreateGroup(const std::string& name, const std::vector<unsigned>& memberIds,
                                 const KMatrix& matrix, unsigned& id) {
  // The member ids go to the scene without a look at instanceIds_, because a member may itself be
  // a group, and group ids are not kept there.
  KGeometryGroup* group = scene_.CreateGeometry(name, memberIds, matrix, &action_);
  if (group == nullptr) return false;
  id = group->Id;
  return true;
}

bool KImportBuilder::CreateSharedInstance(unsigned instanceId, const std::string& name,
                                          unsigned& id) {
  const KGeometryInstance* first = MadeInstance(instanceId);
  if (first == nullptr) return false;
  // The new instance names the first one's resource, so nothing is filled here and no material is
  // added to createdMaterials a second time.
  KGeometryInstance* instance = scene_.CreateGeometryInstance(first->ResourceId, name, &action_);
  if (instance == nullptr) return false;
  instanceIds_.insert(instance->Id);
  createdInstances.push_back(instance);
  if (namesInstancesAfterMeshes) instance->Parameters.Name = name;
  id = instance->Id;
  return true;
}

bool KImportBuilder::PlaceInstance(unsigned id, const KMatrix& matrix) {
  KGeometryInstance* instance = MadeInstance(id);
  if (instance == nullptr) return false;
  instance->ApplyImportMatrix(matrix, &action_);
  return true;
}

KGeometryInstance* KImportBuilder::MadeInstance(unsigned id) const {
  // The set is asked first: an id this build did not record gives null even if the scene knows an
  // instance by it.
  return instanceIds_.count(id) != 0 ? scene_.GetGeometryInstance(id) : nullptr;
}
