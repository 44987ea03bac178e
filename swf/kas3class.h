#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "swf/kas3interfacegroup.h"
#include "swf/kas3namespace.h"

class KSWFDictionaryElement;

// A class of the movie's code: its own namespaces (owned), the namespace
// map by key (which may also refer to the declaring script's private
// package, not owned), its interface references and its super class.
class KAS3Class {
 public:
  explicit KAS3Class(KAS3Namespace* ownerPackage) : package(ownerPackage) {}
  KAS3Class(const KAS3Class&) = delete;
  KAS3Class& operator=(const KAS3Class&) = delete;

  // The namespace of that name and kind, created when missing; `added`
  // tells which. Null when it cannot be allocated.
  KAS3Namespace* FindOrAddNewNamespace(const std::string& name, std::uint8_t kind, bool& added);
  // The namespace of that name and kind, or null.
  KAS3Namespace* FindNamespace(const std::string& name, std::uint8_t kind) const;

  std::vector<std::unique_ptr<KAS3Namespace>> namespaces;
  KAS3Namespace* package = nullptr;  // not owned
  std::uint8_t walkFlag = 0;
  std::map<std::string, KAS3Namespace*> namespaceMap;
  std::vector<std::unique_ptr<KAS3InterfaceGroup>> interfaceGroups;
  std::uint8_t interfaceFlag = 0;
  std::string name;
  KSWFDictionaryElement* dictionaryElement = nullptr;  // not owned
  std::uint8_t hasSuper = 0;
  KAS3Class* superClass = nullptr;  // not owned
  std::uint8_t superNamespaceKind = 0;
  std::string superName;
  std::string superNamespaceName;
};
