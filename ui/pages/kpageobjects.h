#pragma once

#include <type_traits>

#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"

// The objects a page edits, found by the id of a scene object: the
// instance, light or camera of that id, and the creator of the instance's
// geometry resource (the base creator, or a creator class of its own:
// null when the instance's creator is of another class).
class KPageObjects {
 public:
  template <class T>
  static T* Find(const KScene& scene, unsigned id) {
    if constexpr (std::is_same_v<T, KGeometryInstance>) {
      return scene.GetGeometryInstance(id);
    } else if constexpr (std::is_same_v<T, KLight>) {
      return scene.Objects().Find<KLight>(id);
    } else if constexpr (std::is_same_v<T, KCamera>) {
      return scene.Objects().Find<KCamera>(id);
    } else {
      static_assert(std::is_base_of_v<KGeometryResourceBaseCreator, T>,
                    "a page edits instances, lights, cameras and creators");
      const KGeometryInstance* instance = scene.GetGeometryInstance(id);
      if (instance == nullptr) {
        return nullptr;
      }
      KGeometryResourceBaseCreator* creator =
          KGeometryResourceBaseCreator::Of(scene.GetGeometryResource(instance->ResourceId));
      if constexpr (std::is_same_v<T, KGeometryResourceBaseCreator>) {
        return creator;
      } else {
        return dynamic_cast<T*>(creator);
      }
    }
  }

  // The id of the one selected object; false without a single selection.
  static bool SelectedId(const KScene& scene, unsigned& id) {
    if (!scene.Selection().HasSingle()) {
      return false;
    }
    id = scene.Selection().GetId();
    return true;
  }
};
