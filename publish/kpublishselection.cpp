#include "publish/kpublishselection.h"

#include "mesh/kgeometryresourcearray.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "publish/kscenerecordcodes.h"
#include "scene/kscene.h"

const char* KPublishSelection::CreatorMethodName(int slot) {
  if (slot < 0 || slot > LastMethodSlot) return nullptr;
  for (const KSceneRecordKind& kind : SceneRecordKinds)
    if (kind.creatorSlot == slot) return kind.creatorMethod;
  return nullptr;
}

bool KPublishSelection::IsInstancePublished(const KScene& scene, const KGeometryInstance& instance,
                                            bool exportHidden) {
  return exportHidden || scene.Objects().IsShown(instance);
}

bool KPublishSelection::IsGroupPublished(const KGeometryGroup& group, bool exportHidden) {
  return exportHidden || group.Parameters.Visible;
}

void KPublishSelection::Build(const KScene& scene, bool exportHidden) {
  creatorUses.fill(0);
  usedResources.clear();
  usedTextures.clear();
  for (const auto& [id, instance] : scene.Objects().Instances()) {
    if (!IsInstancePublished(scene, *instance, exportHidden)) continue;
    usedResources.insert(instance->ResourceId);
    if (const auto* array = dynamic_cast<const KGeometryResourceArray*>(
            scene.GetGeometryResource(instance->ResourceId)))
      for (const KGeometryResourceArrayElement& element : array->Elements)
        usedResources.insert(element.ResourceId);
  }
  for (const auto& [id, material] : scene.Objects().Materials()) {
    const KMaterialParameters& p = material->Parameters;
    if (p.FillShader != 3 || p.TextureId == 0) continue;
    const auto textureId = static_cast<std::uint32_t>(p.TextureId);
    if (scene.GetTexture(textureId) != nullptr) usedTextures.insert(textureId);
  }
}
