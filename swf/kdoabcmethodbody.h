/*
 * Holds one ABC method body as plain data: its limits, raw code bytes, exception ranges and
 * traits. It can be moved but not copied, because each trait owns its model objects through unique
 * pointers.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "swf/kdoabctrait.h"

// One exception_info entry; from, to and target are byte positions in the body's code.
struct KDoABCMethodException {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  std::uint32_t target = 0;
  std::uint32_t exceptionType = 0;
  std::uint32_t variableName = 0;
};

// A method body (method_body_info); the code stays the raw bytes read.
struct KDoABCMethodBody {
  KDoABCMethodBody() = default;
  KDoABCMethodBody(KDoABCMethodBody&&) noexcept = default;
  KDoABCMethodBody& operator=(KDoABCMethodBody&&) noexcept = default;
  KDoABCMethodBody(const KDoABCMethodBody&) = delete;
  KDoABCMethodBody& operator=(const KDoABCMethodBody&) = delete;

  std::uint32_t method = 0;
  std::uint32_t maxStack = 0;
  std::uint32_t localCount = 0;
  std::uint32_t initScopeDepth = 0;
  std::uint32_t maxScopeDepth = 0;
  std::vector<std::uint8_t> code;
  std::vector<KDoABCMethodException> exceptions;
  std::vector<KDoABCTrait> traits;
};
