#pragma once

#include <cstdint>
#include <vector>

#include "swf/kdoabctrait.h"

class KAS3Class;

// A class record (class_info): the static side of the instance record at
// the same position.
struct KDoABCClass {
  KDoABCClass() = default;
  KDoABCClass(KDoABCClass&&) noexcept = default;
  KDoABCClass& operator=(KDoABCClass&&) noexcept = default;
  KDoABCClass(const KDoABCClass&) = delete;
  KDoABCClass& operator=(const KDoABCClass&) = delete;

  std::uint32_t initializer = 0;
  std::vector<KDoABCTrait> traits;
  KAS3Class* claim = nullptr;  // not owned
};
