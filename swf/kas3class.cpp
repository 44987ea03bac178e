/*
 * Looks up a class's namespaces by kind and name together, and creates the missing ones. The
 * vector owns what is created here, while the map holds plain pointers for the lookup.
 */
#include "swf/kas3class.h"

#include <new>

#include "core/klog.h"
#include "swf/kswfmemorybudget.h"

KAS3Namespace* KAS3Class::FindOrAddNewNamespace(const std::string& nsName, std::uint8_t kind,
                                                bool& added) {
  std::string key = KAS3Namespace::MakeKey(kind, nsName);
  auto it = namespaceMap.find(key);
  if (it != namespaceMap.end()) {
    added = false;
    return it->second;
  }
  // Set before the allocation, so it is also true when null is returned.
  added = true;
  std::unique_ptr<KAS3Namespace> ns = MakeCharged<KAS3Namespace>(nsName.size(), this);
  if (!ns) {
    WriteErrorLog("KAS3Class::FindOrAddNewNamespace Memory error");
    return nullptr;
  }
  ns->name = nsName;
  ns->kind = kind;
  // The pointer is taken now because ns is empty once it has been moved into the vector.
  KAS3Namespace* result = ns.get();
  namespaceMap.emplace(key, result);
  namespaces.push_back(std::move(ns));
  return result;
}

KAS3Namespace* KAS3Class::FindNamespace(const std::string& nsName, std::uint8_t kind) const {
  auto it = namespaceMap.find(KAS3Namespace::MakeKey(kind, nsName));
  return it == namespaceMap.end() ? nullptr : it->second;
}
