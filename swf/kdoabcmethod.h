#pragma once

#include <cstdint>
#include <vector>

// An optional parameter's default: a constant index and its kind.
struct KDoABCMethodOptionalParameter {
  std::uint32_t value = 0;
  std::uint8_t kind = 0;
};

// A method signature (method_info); indices as read.
struct KDoABCMethod {
  static constexpr std::uint8_t HasOptional = 0x08;
  static constexpr std::uint8_t HasParamNames = 0x80;

  std::vector<std::uint32_t> parameterTypes;  // its length is the parameter count
  std::uint32_t returnType = 0;
  std::uint32_t name = 0;
  std::uint8_t flags = 0;
  std::vector<KDoABCMethodOptionalParameter> optionalParameters;
  std::vector<std::uint32_t> parameterNames;
};
