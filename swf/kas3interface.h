#pragma once

#include <cstdint>
#include <string>

class KAS3Class;
class KAS3InterfaceGroup;

// One candidate of an interface reference: the reference's name in one
// namespace of its namespace set.
class KAS3Interface {
 public:
  explicit KAS3Interface(KAS3InterfaceGroup* owner) : group(owner) {}
  KAS3Interface(const KAS3Interface&) = delete;
  KAS3Interface& operator=(const KAS3Interface&) = delete;

  KAS3InterfaceGroup* group = nullptr;  // not owned
  std::string name;
  std::string namespaceName;
  std::uint8_t namespaceKind = 0;
  KAS3Class* cls = nullptr;  // not owned
};
