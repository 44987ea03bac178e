#pragma once

class KCamera;
class KGeometryGroup;
class KGeometryInstance;
class KLight;

// The selected object that a track, a manipulator, a mouse event or a key
// command goes to: at most one of the four is set. The four kinds share the
// names of those operations, so Apply calls the same code on whichever is
// set.
struct KSceneTarget {
  KGeometryInstance* instance = nullptr;
  KGeometryGroup* group = nullptr;
  KLight* light = nullptr;
  KCamera* camera = nullptr;

  bool IsEmpty() const {
    return instance == nullptr && group == nullptr && light == nullptr && camera == nullptr;
  }

  // f(object) on the object that is set; fallback when none is.
  template <class R, class F>
  R Apply(F&& f, R fallback) const {
    if (instance != nullptr) return f(*instance);
    if (group != nullptr) return f(*group);
    if (light != nullptr) return f(*light);
    if (camera != nullptr) return f(*camera);
    return fallback;
  }
};
