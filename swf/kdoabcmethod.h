#pragma once

#include <cstdint>
#include <vector>

// An optional parameter's default: a constant index and its kind.
struct KDoABCMethodOptionalParameter {
  uint32_t value = 0;
  uint8_t kind = 0;
};

// A method signature (method_info); indices as read.
struct KDoABCMethod {
  static constexpr uint8_t kHasOptional = 0x08;
  static constexpr uint8_t kHasParamNames = 0x80;

  std::vector<uint32_t> parameterTypes;  // its length is the parameter count
  uint32_t returnType = 0;
  uint32_t name = 0;
  uint8_t flags = 0;
  std::vector<KDoABCMethodOptionalParameter> optionalParameters;
  std::vector<uint32_t> parameterNames;
};
