#pragma once

// The documents the undo step checks compare: a scene's document bytes, and
// a document with every animated object's pose taken at frame 1 (the pose
// at the current frame follows the tracks, which a frame change moves
// without a step).

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "history/khistory.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"

namespace stepdocuments {

inline std::string Bytes(const KScene& scene) {
  std::ostringstream out;
  EXPECT_TRUE(KSceneDocumentWriter(scene).SaveDocument(out));
  return out.str();
}

inline std::string AtFirstFrame(const std::string& document) {
  KHistory history;
  KScene scene(&history);
  EXPECT_TRUE(scene.LoadDocument(document));
  for (const auto& [id, object] : scene.Objects().Groups()) object->SetFrame(1);
  for (const auto& [id, object] : scene.Objects().Instances()) object->SetFrame(1);
  for (const auto& [id, object] : scene.Objects().Lights()) object->SetFrame(1);
  for (const auto& [id, object] : scene.Objects().Cameras()) object->SetFrame(1);
  return Bytes(scene);
}

}  // namespace stepdocuments
