#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "scene/kscene.h"
#include "ui/pages/kpageobjects.h"

// A value read from a page control or an object: a number (float, int,
// colour 0xRRGGBB, flag, item id) or a text (a list's: the item's caption).
struct KPageValue {
  double number = 0;
  std::string text;

  template <class V>
  V As() const {
    if constexpr (std::is_same_v<V, std::string>) {
      return text;
    } else if constexpr (std::is_same_v<V, bool>) {
      return number != 0;
    } else if constexpr (std::is_floating_point_v<V>) {
      return static_cast<V>(number);
    } else {
      return static_cast<V>(std::llround(number));
    }
  }
  template <class V>
  static KPageValue From(const V& value) {
    KPageValue result;
    if constexpr (std::is_convertible_v<V, std::string>) {
      result.text = value;
    } else {
      result.number = static_cast<double>(value);
    }
    return result;
  }
};

// What a page control edits: its subject (the selected object, the current
// surface or the scene's settings), whether the object of an id is of the
// row's kind, its value there, the setter the change protocol calls (commit
// false while the value changes, true when the entry ends), the rule that
// enables the row's control and what the page shows after the setter ran.
// Each part may be empty: a row without a setter only shows, one without a
// getter is not refreshed. The id is the selected object's, the current
// surface's or 0 for the scene's settings (KPageObjects::CurrentId).
//
// The getter gives the value the control shows, which the page's refresh
// writes into it (KPropertyPage::RefreshRows, RefreshBindings): a radio
// button is checked exactly while it equals the button's own value, so a
// getter that maps stored values onto the buttons (any other mode shows
// the last button) decides which one a stored value checks.
struct KPageBinding {
  KPageSubject subject = KPageSubject::Selection;
  std::function<bool(const KScene& scene, unsigned id)> has;
  std::function<KPageValue(const KScene& scene, unsigned id)> get;
  std::function<void(KScene& scene, unsigned id, const KPageValue& value, bool commit)> set;
  std::function<bool(const KScene& scene, unsigned id)> enabled;
  std::function<void()> after;
  // The page shows the value itself (a list it fills before it picks, a
  // pick by caption): the refresh of the bindings leaves the control's
  // value, and the getter serves the change protocol alone.
  bool shownByPage = false;

  // The setter of T with a commit flag, and the getter of the shown value
  // (any callable taking const T&). A surface's setter edits the current
  // surface, any other the selected object (or the creator of its
  // geometry).
  template <class T, class V, class G>
  static KPageBinding Of(void (T::*setter)(V, bool), G getter) {
    KPageBinding binding = Read<T>(getter);
    binding.set = [setter](KScene& scene, unsigned id, const KPageValue& value, bool commit) {
      if (T* object = KPageObjects::Find<T>(scene, id)) {
        (object->*setter)(value.As<std::decay_t<V>>(), commit);
      }
    };
    return binding;
  }
  // A setter that records its step at once (a list's pick); the commit flag
  // is not passed on.
  template <class T, class V, class G>
  static KPageBinding Of(void (T::*setter)(V), G getter) {
    KPageBinding binding = Read<T>(getter);
    binding.set = [setter](KScene& scene, unsigned id, const KPageValue& value, bool) {
      if (T* object = KPageObjects::Find<T>(scene, id)) {
        (object->*setter)(value.As<std::decay_t<V>>());
      }
    };
    return binding;
  }
  // A creator's setter and the getter of a field of its parameter block
  // (any callable taking the block).
  template <class T, class V, class G>
  static KPageBinding OfParameter(void (T::*setter)(V, bool), G getter) {
    return Of(setter, [getter](const T& creator) { return getter(creator.GetParameters()); });
  }
  // A field of the scene's settings, shown as it is and stored through the
  // scene's setting setter.
  template <class T>
  static KPageBinding OfSetting(T KSceneParameters::*field) {
    KPageBinding binding = OfScene([field](const KSceneParameters& p) { return p.*field; });
    binding.set = [field](KScene& scene, unsigned, const KPageValue& value, bool commit) {
      scene.SetSetting(field, value.As<T>(), commit);
    };
    return binding;
  }
  // Only the getter of the scene's settings.
  template <class G>
  static KPageBinding OfScene(G getter) {
    KPageBinding binding;
    binding.subject = KPageSubject::Scene;
    binding.has = [](const KScene&, unsigned) { return true; };
    binding.get = [getter](const KScene& scene, unsigned) {
      return KPageValue::From(getter(scene.GetParameters()));
    };
    return binding;
  }
  // Only the getter (a row that shows a value).
  template <class T, class G>
  static KPageBinding Read(G getter) {
    KPageBinding binding;
    if constexpr (std::is_same_v<T, KMaterial>) {
      binding.subject = KPageSubject::Surface;
    }
    binding.has = [](const KScene& scene, unsigned id) {
      return KPageObjects::Find<T>(scene, id) != nullptr;
    };
    binding.get = [getter](const KScene& scene, unsigned id) {
      const T* object = KPageObjects::Find<T>(scene, id);
      return object != nullptr ? KPageValue::From(getter(*object)) : KPageValue();
    };
    return binding;
  }
  // The enabling rule: a predicate on const T&.
  template <class T, class P>
  KPageBinding& EnabledWhen(P predicate) {
    enabled = [predicate](const KScene& scene, unsigned id) {
      const T* object = KPageObjects::Find<T>(scene, id);
      return object != nullptr && predicate(*object);
    };
    return *this;
  }
  // What the page shows after each call of the setter (beyond the control).
  KPageBinding& Then(std::function<void()> show) {
    after = std::move(show);
    return *this;
  }
  // The page shows the control's value itself.
  KPageBinding& ShownByPage() {
    shownByPage = true;
    return *this;
  }
};
