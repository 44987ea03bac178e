/*
 * Provides bindings that work for an instance, a light or a camera alike. They are put together by
 * hand because KPageBinding::Of is tied to one type, whereas here the type is known only once the
 * id has been looked up. The generic lambdas are compiled for all three types, so each needs the
 * same members and setters.
 */
#include "ui/pages/kobjectbindings.h"

#include "scene/kscene.h"

namespace {

// Calls the action with the instance, light or camera of the id; false when
// there is none.
template <class F>
bool WithObject(const KScene& scene, unsigned id, F action) {
  // The kinds are tried in turn and the first match ends the search, so the action runs at most
  // once.
  if (KGeometryInstance* instance = scene.GetGeometryInstance(id)) {
    action(*instance);
    return true;
  }
  if (KLight* light = scene.Objects().Find<KLight>(id)) {
    action(*light);
    return true;
  }
  if (KCamera* camera = scene.Objects().Find<KCamera>(id)) {
    action(*camera);
    return true;
  }
  return false;
}

}  // namespace

KPageBinding KObjectBindings::Name() {
  KPageBinding binding;
  // The empty action turns the lookup into a plain test of whether the id names an object.
  binding.has = [](const KScene& scene, unsigned id) {
    return WithObject(scene, id, [](auto&) {});
  };
  binding.get = [](const KScene& scene, unsigned id) {
    KPageValue value;
    // If nothing matches, the value keeps its empty text.
    WithObject(scene, id, [&value](auto& object) { value.text = object.Parameters.Name; });
    return value;
  };
  binding.set = [](const KScene& scene, unsigned id, const KPageValue& value, bool commit) {
    WithObject(scene, id, [&](auto& object) { object.SetName(value.text, commit); });
  };
  return binding;
}

KPageBinding KObjectBindings::Visible() {
  KPageBinding binding;
  binding.has = [](const KScene& scene, unsigned id) {
    return WithObject(scene, id, [](auto&) {});
  };
  binding.get = [](const KScene& scene, unsigned id) {
    KPageValue value;
    // The flag travels as a number, 1 or 0, and the setter below reads any nonzero number as
    // visible.
    WithObject(scene, id,
               [&value](auto& object) { value.number = object.Parameters.Visible ? 1 : 0; });
    return value;
  };
  binding.set = [](const KScene& scene, unsigned id, const KPageValue& value, bool commit) {
    WithObject(scene, id, [&](auto& object) { object.SetVisible(value.number != 0, commit); });
  };
  return binding;
}
