#pragma once

#include <array>
#include <cstdint>
#include <set>

class KGeometryInstance;
class KGeometryGroup;
class KScene;

// What one publish takes from the scene: the resources that published
// instances show, the textures that textured materials name, and how often
// the written records use each creator method of the runtime.
class KPublishSelection {
 public:
  static constexpr int SlotCount = 100;
  // The last creator slot that may stand for a runtime method.
  static constexpr int LastMethodSlot = 21;

  // The runtime's creator method of a slot; null for a slot without one.
  static const char* CreatorMethodName(int slot);

  // An instance is published when hidden objects are exported, or when it
  // is visible and in no group or in a visible group chain.
  static bool IsInstancePublished(const KScene& scene, const KGeometryInstance& instance,
                                  bool exportHidden);
  // A group (or a light) is published when visible or when hidden objects
  // are exported; parent groups are not consulted.
  static bool IsGroupPublished(const KGeometryGroup& group, bool exportHidden);

  // Fills the used-resource and used-texture sets and clears the counts.
  void Build(const KScene& scene, bool exportHidden);
  void CountCreator(int slot) { ++creatorUses[static_cast<std::size_t>(slot)]; }

  std::array<int, SlotCount> creatorUses{};
  std::set<std::uint32_t> usedResources;
  std::set<std::uint32_t> usedTextures;
};
