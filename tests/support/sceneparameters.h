#pragma once

#include <utility>

#include "scene/kscene.h"
#include "scene/ksceneparameters.h"

// Changes a scene's settings record in place, with no undo step and no
// notification, as a scene built by hand sets it.
template <class Change>
void ChangeParameters(KScene& scene, Change&& change) {
  KSceneParameters parameters = scene.GetParameters();
  std::forward<Change>(change)(parameters);
  scene.SetParameters(parameters);
}
