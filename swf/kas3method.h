#pragma once

#include <cstdint>
#include <string>

class KAS3Namespace;
class KSWFTagDoABC;

// A method, function, getter or setter filed in a namespace.
class KAS3Method {
 public:
  // Method kinds (they differ from the trait kinds of the bytecode).
  static constexpr std::uint8_t Method = 0;
  static constexpr std::uint8_t Getter = 1;
  static constexpr std::uint8_t Setter = 2;
  static constexpr std::uint8_t Function = 3;

  explicit KAS3Method(KAS3Namespace* ns) : nameSpace(ns) {}
  KAS3Method(const KAS3Method&) = delete;
  KAS3Method& operator=(const KAS3Method&) = delete;

  KAS3Namespace* nameSpace = nullptr;  // where it was created; not owned
  std::string name;
  std::uint8_t methodKind = Method;
  std::uint8_t overrideFlag = 0;
  std::uint8_t externalName = 0;
  std::uint32_t methodIndex = 0;
  KSWFTagDoABC* definingTag = nullptr;  // not owned
};
