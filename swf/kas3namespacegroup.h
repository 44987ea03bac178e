#pragma once

#include <vector>

class KAS3Namespace;

// The namespaces (packages and class namespaces) that bear one name, in the
// order they were registered. Owns none of them.
class KAS3NamespaceGroup {
 public:
  KAS3NamespaceGroup() = default;
  KAS3NamespaceGroup(const KAS3NamespaceGroup&) = delete;
  KAS3NamespaceGroup& operator=(const KAS3NamespaceGroup&) = delete;

  std::vector<KAS3Namespace*> namespaces;
};
