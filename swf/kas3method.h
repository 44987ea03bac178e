#pragma once

#include <cstdint>
#include <string>

class KAS3Namespace;
class KSWFTagDoABC;

// A method, function, getter or setter filed in a namespace.
class KAS3Method {
 public:
  // Method kinds (they differ from the trait kinds of the bytecode).
  static constexpr uint8_t kMethod = 0;
  static constexpr uint8_t kGetter = 1;
  static constexpr uint8_t kSetter = 2;
  static constexpr uint8_t kFunction = 3;

  explicit KAS3Method(KAS3Namespace* ns) : nameSpace(ns) {}
  KAS3Method(const KAS3Method&) = delete;
  KAS3Method& operator=(const KAS3Method&) = delete;

  KAS3Namespace* nameSpace = nullptr;  // where it was created; not owned
  std::string name;
  uint8_t methodKind = kMethod;
  uint8_t overrideFlag = 0;
  uint8_t externalName = 0;
  uint32_t methodIndex = 0;
  KSWFTagDoABC* definingTag = nullptr;  // not owned
};
