#pragma once

// An observer of a scene that writes down what it hears, one word a call:
// "redraw", "modified", "selection", "animation".

#include <string>
#include <vector>

#include "scene/ksceneobserver.h"

struct SceneCalls : KSceneObserver {
  using List = std::vector<std::string>;
  void OnSceneRedraw(KScene*) override { calls.push_back("redraw"); }
  void OnSceneModified(KScene*) override { calls.push_back("modified"); }
  void OnSelectionChanged(KScene*) override { calls.push_back("selection"); }
  void OnAnimationChanged(KScene*) override { calls.push_back("animation"); }
  List calls;
};
