#pragma once

#include <memory>
#include <vector>

#include "swf/kas3interface.h"

class KAS3Class;

// One entry of a class's interface list: a name that may live in any of
// several namespaces, one candidate each. Owns its candidates.
class KAS3InterfaceGroup {
 public:
  explicit KAS3InterfaceGroup(KAS3Class* owner) : cls(owner) {}
  KAS3InterfaceGroup(const KAS3InterfaceGroup&) = delete;
  KAS3InterfaceGroup& operator=(const KAS3InterfaceGroup&) = delete;

  KAS3Class* cls = nullptr;  // the implementing class; not owned
  std::vector<std::unique_ptr<KAS3Interface>> interfaces;
};
