/*
 * Holds one instance record as numbers and trait lists, linked to the movie's class through a
 * pointer that it does not own.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "swf/kdoabctrait.h"

class KAS3Class;

// An instance record (instance_info); pairs with the class record at the
// same position.
struct KDoABCClassInstance {
  // Single bits that are combined in flags: 0x09 is Sealed with ProtectedNs.
  static constexpr std::uint8_t Sealed = 0x01;
  static constexpr std::uint8_t Final = 0x02;
  static constexpr std::uint8_t Interface = 0x04;
  static constexpr std::uint8_t ProtectedNs = 0x08;

  KDoABCClassInstance() = default;
  // Records can be moved but not copied, so a growing std::vector hands over their interface and
  // trait lists instead of duplicating them.
  KDoABCClassInstance(KDoABCClassInstance&&) noexcept = default;
  KDoABCClassInstance& operator=(KDoABCClassInstance&&) noexcept = default;
  KDoABCClassInstance(const KDoABCClassInstance&) = delete;
  KDoABCClassInstance& operator=(const KDoABCClassInstance&) = delete;

  std::uint32_t name = 0;
  std::uint32_t superName = 0;
  std::uint8_t flags = 0;
  // Carried by the bytecode only when flags has ProtectedNs.
  std::uint32_t protectedNamespace = 0;
  std::vector<std::uint32_t> interfaces;
  std::uint32_t initializer = 0;
  std::vector<KDoABCTrait> traits;
  KAS3Class* claim = nullptr;  // not owned
};
