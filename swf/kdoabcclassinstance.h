#pragma once

#include <cstdint>
#include <vector>

#include "swf/kdoabctrait.h"

class KAS3Class;

// An instance record (instance_info); pairs with the class record at the
// same position.
struct KDoABCClassInstance {
  static constexpr uint8_t kSealed = 0x01;
  static constexpr uint8_t kFinal = 0x02;
  static constexpr uint8_t kInterface = 0x04;
  static constexpr uint8_t kProtectedNs = 0x08;

  KDoABCClassInstance() = default;
  KDoABCClassInstance(KDoABCClassInstance&&) noexcept = default;
  KDoABCClassInstance& operator=(KDoABCClassInstance&&) noexcept = default;
  KDoABCClassInstance(const KDoABCClassInstance&) = delete;
  KDoABCClassInstance& operator=(const KDoABCClassInstance&) = delete;

  uint32_t name = 0;
  uint32_t superName = 0;
  uint8_t flags = 0;
  uint32_t protectedNamespace = 0;
  std::vector<uint32_t> interfaces;
  uint32_t initializer = 0;
  std::vector<KDoABCTrait> traits;
  KAS3Class* claim = nullptr;  // not owned
};
