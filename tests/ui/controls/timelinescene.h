#pragma once

// A small scene for the timeline's tests, built through the scene's own
// calls: objects of every kind with their tracks emptied, keys set without
// undo steps, and the saved document bytes to compare undo with.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "core/kpoint.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "objects/kbezierspline.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"

struct TimelineScene {
  std::unique_ptr<KHistory> history = std::make_unique<KHistory>();
  std::unique_ptr<KScene> scene = std::make_unique<KScene>(history.get());

  static void Empty(KBezierSpline* track) {
    if (track == nullptr) return;
    KHistoryAction scratch(nullptr);
    track->DeleteAllKeys(&scratch);
  }
  template <class T>
  static T* Emptied(T* object) {
    if (object == nullptr) return nullptr;
    Empty(object->PositionSpline.get());
    Empty(object->RotationSpline.get());
    if constexpr (requires { object->ScaleSpline; }) Empty(object->ScaleSpline.get());
    if constexpr (requires { object->GetTargetSpline(); }) Empty(object->GetTargetSpline());
    return object;
  }

  // Each call is an undo step of the scene's; Done forgets them.
  KGeometryInstance* Box(const std::string& name) {
    return Emptied(scene->CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, name, "",
                                                                          nullptr, nullptr));
  }
  KGeometryGroup* Group(const std::string& name, const std::vector<unsigned>& members) {
    return Emptied(scene->CreateGeometry(name, members, KMatrix(), nullptr));
  }
  KLight* Light(int type) { return Emptied(scene->CreateLight(type, "Light")); }
  KCamera* Camera(int type) { return Emptied(scene->CreateCamera(type, "Camera")); }
  void Done() { history->Clear(); }

  static void Key(KBezierSpline* track, int frame, const KPoint& value, bool selected = false) {
    KHistoryAction scratch(nullptr);
    track->SetKey(frame, value, &scratch);
    for (int i = 0; i < track->GetKeyCount(); ++i) {
      if (track->GetKeyFrame(i) == frame) track->SetKeySelected(i, selected, &scratch);
    }
  }

  std::string Bytes() const {
    std::ostringstream out;
    KSceneDocumentWriter(*scene).SaveDocument(out);
    return out.str();
  }
};
