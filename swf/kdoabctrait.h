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
  static constexpr std::uint8_t Slot = 0;
  static constexpr std::uint8_t Method = 1;
  static constexpr std::uint8_t Getter = 2;
  static constexpr std::uint8_t Setter = 3;
  static constexpr std::uint8_t Class = 4;
  static constexpr std::uint8_t Function = 5;
  static constexpr std::uint8_t Const = 6;
  static constexpr std::uint8_t HasMetadata = 0x40;
  static constexpr std::uint8_t Override = 0x20;
  static constexpr std::uint8_t Final = 0x10;

  KDoABCTrait() = default;
  KDoABCTrait(KDoABCTrait&&) noexcept = default;
  KDoABCTrait& operator=(KDoABCTrait&&) noexcept = default;
  KDoABCTrait(const KDoABCTrait&) = delete;
  KDoABCTrait& operator=(const KDoABCTrait&) = delete;

  std::uint8_t Type() const { return kind & 0x0F; }

  std::uint32_t name = 0;
  std::uint8_t kind = 0;
  std::vector<std::uint32_t> metadata;
  std::uint32_t slotId = 0;
  std::uint32_t typeName = 0;
  std::uint32_t valueIndex = 0;
  std::uint8_t valueKind = 0;
  std::uint32_t classIndex = 0;
  std::uint32_t function = 0;
  std::uint32_t dispId = 0;
  std::uint32_t method = 0;
  std::unique_ptr<KAS3Class> cls;
  std::unique_ptr<KAS3Attribute> attribute;
  std::unique_ptr<KAS3Method> memberMethod;
};
