#pragma once

// The documents the journeys start the program with, written with the
// model's own code, and what the program saved, read back the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kgeometryinstance.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "scene/kscene.h"
#include "support/scenedocument.h"

namespace journeydocument {

// A document of one box of the size, at the position.
inline bool WriteBox(const std::string& path, float size, const KPoint& position = KPoint()) {
  KHistory history;
  KScene scene(&history);
  KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeBox, "Box", "", nullptr, nullptr);
  if (instance == nullptr) {
    return false;
  }
  auto* creator = scene.GetSelected<KGeometryResourceBoxCreator>();
  if (creator == nullptr) return false;
  creator->SetSize(size, true);
  instance->SetPosition(position, false);
  instance->SetPosition(position, true);
  return scene.SaveAs(path);
}

// The name and the size of the document's first box; empty and -1 when the
// document cannot be read (not yet written whole) or holds no box.
struct Box {
  std::string name;
  float size = -1;
  KPoint position;
};
inline Box ReadBox(const std::string& path) {
  KHistory history;
  KScene scene(&history);
  if (!scene.Load(path) || scene.Objects().Instances().empty()) return {};
  const auto& [id, instance] = *scene.Objects().Instances().begin();
  scene.SelectObject(id, nullptr);
  const auto* creator = scene.GetSelected<KGeometryResourceBoxCreator>();
  return {instance->Parameters.Name, creator != nullptr ? creator->GetParameters().Size : -1.0f,
          instance->Parameters.BasePosition};
}

// The document of one object with a stored mesh of the faces (an imported
// model), written with the model's own code.
inline std::string BigMeshDocument(const std::string& path, int faces) {
  KScene scene(nullptr);
  KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeGeometry, "Model", "", nullptr, nullptr);
  EXPECT_NE(instance, nullptr);
  if (instance == nullptr) return path;
  scenedocument::FillMesh(*scene.GetGeometryResource(instance->ResourceId), faces);
  EXPECT_TRUE(scene.SaveAs(path));
  return path;
}

// The objects of a saved document and their faces; false when it does not
// load.
inline bool SavedFaces(const std::string& path, std::vector<int>& faces) {
  KHistory history;
  KScene scene(&history);
  if (!scene.Load(path)) return false;
  faces.clear();
  for (const auto& [id, instance] : scene.Objects().Instances()) {
    KGeometryResource* mesh = scene.GetGeometryResource(instance->ResourceId);
    faces.push_back(mesh != nullptr ? mesh->GetFaceCount() : -1);
  }
  return true;
}

}  // namespace journeydocument
