/*
 * Builds small scenes and checks which resources and textures a publish selects from them.
 * Resources are reached through instances, subject to the visibility of the instance and its chain
 * of groups, while textures are reached through materials. The last test pins the table that maps
 * slots to creator method names.
 */
#include "publish/kpublishselection.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "scenetestsupport.h"

namespace {

constexpr unsigned kRes = 0x200001;

TEST(KPublishSelection, PublishedInstancesGiveTheirResources) {
  // Groups: 1 visible at the top, 2 hidden, 3 visible inside 2, 4 visible
  // inside 3. Instance n shows resource kRes + n.
  PublishScene s;
  s.AddGroup(0xA00001);
  s.AddGroup(0xA00002)->Parameters.Visible = false;
  s.AddGroup(0xA00003, 0xA00002);
  s.AddGroup(0xA00004, 0xA00003);
  struct Case {
    const char* name;
    bool visible;
    unsigned group;
    bool published;
  };
  const std::vector<Case> cases = {
      {"visible, no group", true, 0, true},
      {"hidden, no group", false, 0, false},
      {"in a visible group", true, 0xA00001, true},
      {"in a hidden group", true, 0xA00002, false},
      {"below a hidden parent", true, 0xA00003, false},
      {"two levels below a hidden parent", true, 0xA00004, false},
      {"in a group the scene lacks", true, 0xA00009, true},
      {"hidden in a visible group", false, 0xA00001, false},
  };
  // Each case gets a resource of its own, kRes + i, so its presence in the set tells whether that
  // one instance was published.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    s.AddInstance(static_cast<unsigned>(i + 1), kRes + static_cast<unsigned>(i), cases[i].group)
        ->Parameters.Visible = cases[i].visible;
  }
  for (bool exportHidden : {false, true}) {
    KPublishSelection selection;
    selection.Build(s.scene, exportHidden);
    for (std::size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(selection.usedResources.count(kRes + static_cast<unsigned>(i)) == 1,
                exportHidden || cases[i].published)
          << cases[i].name << (exportHidden ? " (hidden exported)" : "");
    // The total catches resources that no case asked for. Three of the eight cases are published
    // normally: no group, a visible group and a group the scene lacks.
    EXPECT_EQ(selection.usedResources.size(), exportHidden ? cases.size() : 3u);
  }
}

// The two groups are each other's parent, so a walk up the chain goes 1, 2, 1 and must stop by
// itself. While both are visible the instance is published; hiding group 2 hides the instance in
// group 1 through the parent link.
TEST(KPublishSelection, GroupChainsThatLoopEnd) {
  PublishScene s;
  s.AddGroup(0xA00001, 0xA00002);
  s.AddGroup(0xA00002, 0xA00001);
  s.AddInstance(1, kRes, 0xA00001);
  s.AddInstance(2, kRes + 1, 0xA00009);  // a group nobody has
  // Holds the scene by reference and builds a new selection per call, so the second call sees the
  // group hidden in between and no earlier results.
  const auto published = [&s] {
    KPublishSelection selection;
    selection.Build(s.scene, false);
    return selection.usedResources;
  };
  EXPECT_EQ(published(), (std::set<std::uint32_t>{kRes, kRes + 1}));
  s.scene.Objects().Groups().at(0xA00002)->Parameters.Visible = false;
  EXPECT_EQ(published(), (std::set<std::uint32_t>{kRes + 1}));
}

TEST(KPublishSelection, ArraysBringTheirElementsOnly) {
  PublishScene s;
  KGeometryResourceArray* text = s.AddArray(kRes);
  text->Elements.push_back({kRes + 1, KVector()});
  text->Elements.push_back({kRes + 2, KVector()});
  s.AddResource(kRes + 1, 0);
  s.AddResource(kRes + 5, 0);  // in the scene, used by nobody
  s.AddInstance(1, kRes);
  s.AddInstance(2, kRes + 7);  // a resource the scene lacks still counts
  KPublishSelection selection;
  selection.Build(s.scene, false);
  // kRes + 2 is listed by the array though no such resource was added, and still counts. kRes + 5
  // exists but is reached by no instance or array, so it stays out.
  EXPECT_EQ(selection.usedResources, (std::set<std::uint32_t>{kRes, kRes + 1, kRes + 2, kRes + 7}));
}

TEST(KPublishSelection, TexturesOfTexturedMaterials) {
  PublishScene s;
  s.AddTexture(0x800001, {});
  s.AddTexture(0x800002, {});
  s.AddTexture(0x800003, {});
  struct Case {
    int fillShader;
    int textureId;
  };
  // Textured and used by nobody; texture id 0; a texture the scene lacks;
  // a solid fill that names a texture; a cartoon that names one.
  const std::vector<Case> cases = {
      {3, 0x800001}, {3, 0}, {3, 0x800009}, {1, 0x800002}, {2, 0x800003}};
  unsigned id = 0xC00001;
  for (const Case& c : cases) {
    KMaterial* material = s.AddMaterial(id++);
    material->Parameters.FillShader = c.fillShader;
    material->Parameters.TextureId = c.textureId;
  }
  KPublishSelection selection;
  selection.Build(s.scene, false);
  // Only the first material passes: its fill shader is 3 and its texture exists. 0x800009 is left
  // out because the scene lacks it, unlike a missing resource, which an instance still brings in.
  // No instance is needed for a material to count.
  EXPECT_EQ(selection.usedTextures, (std::set<std::uint32_t>{0x800001}));
}

TEST(KPublishSelection, CreatorMethodNames) {
  std::vector<std::string> names;
  // Slots without a creator method give nullptr and are skipped, so the list proves the order of
  // the names but not their slot numbers.
  for (int slot = 0; slot < KPublishSelection::SlotCount; ++slot)
    if (const char* name = KPublishSelection::CreatorMethodName(slot)) names.emplace_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "CreateRadialExtrude", "CreateLinearExtrude", "CreateTorus",
                       "CreateTiledTorus", "CreateFullCylinder", "CreateSlicedCylinder",
                       "CreateSphere", "CreateTiledSphere", "CreatePlane", "CreateTiledPlane",
                       "CreateGear", "CreateArrow", "CreateExtrudedSphere", "CreateBox",
                       "CreateSegmentedBox", "CreateTilledBox", "CreateSkewTilledBox"}));
  // Ties a name to its slot: CreateGear is eleventh in the list but sits in slot 14, as four slots
  // before it, slot 4 among them, have no method.
  EXPECT_STREQ(KPublishSelection::CreatorMethodName(14), "CreateGear");
  EXPECT_EQ(KPublishSelection::CreatorMethodName(4), nullptr);
}

}  // namespace
