#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/kas3attribute.h"
#include "swf/kas3class.h"
#include "swf/kas3method.h"

// A trait (traits_info). Each field has a place of its own; the fields a
// trait type does not use stay 0. The model objects made from the trait
// belong to it.
struct KDoABCTrait {
  static constexpr uint8_t kSlot = 0;
  static constexpr uint8_t kMethod = 1;
  static constexpr uint8_t kGetter = 2;
  static constexpr uint8_t kSetter = 3;
  static constexpr uint8_t kClass = 4;
  static constexpr uint8_t kFunction = 5;
  static constexpr uint8_t kConst = 6;
  static constexpr uint8_t kHasMetadata = 0x40;
  static constexpr uint8_t kOverride = 0x20;
  static constexpr uint8_t kFinal = 0x10;

  KDoABCTrait() = default;
  KDoABCTrait(KDoABCTrait&&) noexcept = default;
  KDoABCTrait& operator=(KDoABCTrait&&) noexcept = default;
  KDoABCTrait(const KDoABCTrait&) = delete;
  KDoABCTrait& operator=(const KDoABCTrait&) = delete;

  uint8_t Type() const { return kind & 0x0F; }

  uint32_t name = 0;
  uint8_t kind = 0;
  std::vector<uint32_t> metadata;
  uint32_t slotId = 0;
  uint32_t typeName = 0;
  uint32_t valueIndex = 0;
  uint8_t valueKind = 0;
  uint32_t classIndex = 0;
  uint32_t function = 0;
  uint32_t dispId = 0;
  uint32_t method = 0;
  std::unique_ptr<KAS3Class> cls;
  std::unique_ptr<KAS3Attribute> attribute;
  std::unique_ptr<KAS3Method> memberMethod;
};
