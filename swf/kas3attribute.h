#pragma once

#include <string>
#include <vector>

#include "swf/kas3type.h"

class KAS3Class;
class KAS3Namespace;

// A slot or constant filed in a namespace.
class KAS3Attribute {
 public:
  explicit KAS3Attribute(KAS3Namespace* ns) : nameSpace(ns) {}
  KAS3Attribute(const KAS3Attribute&) = delete;
  KAS3Attribute& operator=(const KAS3Attribute&) = delete;

  KAS3Namespace* nameSpace = nullptr;  // where it was created; not owned
  std::string name;
  KAS3Type type;                         // empty for an untyped slot
  std::vector<KAS3Type> typeParameters;  // the parameters of a generic type
  KAS3Class* placedClass = nullptr;      // not owned
};
