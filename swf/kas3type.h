#pragma once

#include <cstdint>
#include <string>

class KAS3Class;

// The declared type of an attribute, or one parameter of a generic type: a
// qualified name, and the class of that name when the movie defines it.
struct KAS3Type {
  KAS3Class* cls = nullptr;  // not owned
  std::uint8_t namespaceKind = 0;
  std::string name;
  std::string namespaceName;
};
