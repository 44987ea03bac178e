#pragma once

class KCamera;
class KGeometryGroup;
class KGeometryInstance;
class KLight;
class KManipulable;

// The selected object that a track, a manipulator, a mouse event or a key
// command goes to: at most one of the four is set. Each is a KManipulable
// for the manipulator; for the tracks the four kinds share the names of the
// operations, so Apply calls the same code on whichever is set.
struct KSceneTarget {
  KGeometryInstance* instance = nullptr;
  KGeometryGroup* group = nullptr;
  KLight* light = nullptr;
  KCamera* camera = nullptr;

  bool IsEmpty() const {
    return instance == nullptr && group == nullptr && light == nullptr && camera == nullptr;
  }

  // The object that is set as the manipulator's owner; null when none is.
  KManipulable* Manipulable() const;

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
