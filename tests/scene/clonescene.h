#pragma once

// The scene the cloning tests start from: boxes 1 and 2 share one resource
// and material, sphere 3 is alone in the inner group, and the outer group
// holds 1, the inner group and 2; the history emptied.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "history/khistory.h"
#include "scene/kscene.h"
#include "support/scenedump.h"

namespace clonescene {

constexpr unsigned R1 = 0x200001;  // box of 1, shared by 2
constexpr unsigned R2 = 0x200002;  // sphere of 3
constexpr unsigned M1 = 0xC00001;
constexpr unsigned M2 = 0xC00002;
constexpr unsigned Inner = 0xA00001;  // [3]
constexpr unsigned Outer = 0xA00002;  // [1, Inner, 2]
constexpr unsigned NextGroup = 0xA00003;

constexpr int Splines = KScene::CloneDuplicateSplines;
constexpr int Keys = KScene::CloneCurrentPositionKeys;
constexpr int Copy = KScene::CloneCopyGeometry;
constexpr int Share = KScene::CloneShareSurfaces;

inline std::vector<unsigned> Members(const KScene& scene, unsigned group) {
  const auto& ids = scene.GetGeometryGroup(group)->Parameters.ChildIds;
  return {ids.begin(), ids.end()};
}

inline unsigned MaterialOf(const KScene& scene, unsigned resource) {
  return static_cast<unsigned>(scene.GetGeometryResource(resource)->Creator->GetMaterialId());
}

struct Grouped {
  Grouped() : scene(&history) {
    scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                          nullptr);
    scene.CreateGeometryInstance(R1, "Copy", nullptr);
    scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeSphere, "Sphere", "", nullptr,
                                                          nullptr);
    scene.CreateGeometry("Inner", {3}, KMatrix(), nullptr);
    scene.CreateGeometry("Outer", {1, Inner, 2}, KMatrix(), nullptr);
    history.Clear();
  }
  // Selects the id, clones it and checks that one undo gives the scene
  // from before (counters apart) and one redo the scene after.
  bool CloneAndCheckUndo(unsigned id, const std::string& name, int flags) {
    scene.SelectObject(id, nullptr);
    history.Clear();
    const std::string before = DumpScene(scene);
    if (!scene.CloneSelectedObject(name, flags)) return false;
    const std::string after = DumpScene(scene);
    const std::size_t steps = history.GetUndoCount();
    for (std::size_t i = 0; i < steps; ++i) EXPECT_TRUE(history.Undo());
    EXPECT_EQ(DumpScene(scene), WithCountersOf(before, after));
    for (std::size_t i = 0; i < steps; ++i) EXPECT_TRUE(history.Redo());
    EXPECT_EQ(DumpScene(scene), after);
    return true;
  }
  KHistory history;
  KScene scene;
};

}  // namespace clonescene
