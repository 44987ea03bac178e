#pragma once

#include <type_traits>

#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"

// What a page control edits: the one selected object (an instance, the
// creator of its geometry, a light or a camera), the scene's current surface
// or the scene's own settings.
enum class KPageSubject { Selection, Surface, Scene };

// The objects a page edits, found by their id: the instance, light or
// camera of a scene object's id, the creator of the instance's geometry
// resource (the base creator, or a creator class of its own: null when the
// instance's creator is of another class), and the surface of a surface id.
class KPageObjects {
 public:
  template <class T>
  static T* Find(const KScene& scene, unsigned id) {
    if constexpr (std::is_same_v<T, KMaterial>) {
      return scene.GetMaterial(id);
    } else if constexpr (std::is_same_v<T, KGeometryInstance>) {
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

  // The id of what the subject names now: the one selected object, the
  // current surface, or 0 for the scene's settings (always there); false
  // without a single selection or a current surface.
  static bool CurrentId(const KScene& scene, KPageSubject subject, unsigned& id) {
    switch (subject) {
      case KPageSubject::Selection:
        return SelectedId(scene, id);
      case KPageSubject::Surface:
        if (const KMaterial* surface = scene.GetCurrentMaterial()) {
          id = surface->Id;
          return true;
        }
        return false;
      case KPageSubject::Scene:
        id = 0;
        return true;
    }
    return false;
  }
};
