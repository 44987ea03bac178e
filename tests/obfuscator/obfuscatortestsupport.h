#pragma once

// Helpers of the preparation tests: movies prepared by their own
// obfuscator, and a dump of the prepared model to compare with.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "obfuscator/kswfobfuscator.h"
#include "swf/kas3attribute.h"
#include "swf/kas3interface.h"
#include "swf/kas3interfacegroup.h"
#include "swf/kswf.h"
#include "swf/swftestsupport.h"

namespace obftest {

using swftest::Bytes;

// A movie that owns its obfuscator.
struct Movie {
  std::unique_ptr<KSWF> swf = std::make_unique<KSWF>(std::make_unique<KSWFObfuscator>());
  KSWFObfuscator& Obfuscator() const { return *KSWFObfuscator::Of(*swf); }
  bool Load(const Bytes& file) const {
    return swf->LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size()));
  }
};

// An uncompressed movie of the given records and an End record.
inline Bytes MovieOf(const std::vector<Bytes>& records) {
  Bytes all;
  for (const Bytes& r : records) {
    swftest::Append(all, r);
  }
  swftest::Append(all, swftest::Record(0, {}));
  return swftest::FwsMovie(swftest::MovieBody(all));
}

// A SymbolClass record.
inline Bytes SymbolClassRecord(const std::vector<std::pair<std::uint16_t, std::string>>& symbols) {
  Bytes body;
  swftest::PutU16(body, static_cast<std::uint32_t>(symbols.size()));
  for (const auto& [id, name] : symbols) {
    swftest::PutU16(body, id);
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
  }
  return swftest::Record(76, body);
}

// A PlaceObject2 record placing a character under a name (an empty name
// and id 0 give a move-only placement).
inline Bytes PlaceRecord(std::uint16_t depth, std::uint16_t id, const std::string& name) {
  Bytes body = {static_cast<std::uint8_t>((id != 0 ? 0x02 : 0x01) | (name.empty() ? 0 : 0x20))};
  swftest::PutU16(body, depth);
  if (id != 0) {
    swftest::PutU16(body, id);
  }
  if (!name.empty()) {
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
  }
  return swftest::Record(26, body);
}

// A DefineSprite record of one frame around the given records.
inline Bytes SpriteRecord(std::uint16_t id, const std::vector<Bytes>& records) {
  Bytes body;
  swftest::PutU16(body, id);
  swftest::PutU16(body, 1);
  for (const Bytes& r : records) {
    swftest::Append(body, r);
  }
  swftest::Append(body, swftest::Record(0, {}));
  return swftest::Record(39, body);
}

// The members of a class as "namespace-key-kind:name(method kind) flags",
// one line each in member order; flags are "o" for override and "x" for
// an external name.
inline std::vector<std::string> Members(const KAS3Class& cls) {
  std::vector<std::string> lines;
  for (const auto& [key, ns] : cls.namespaceMap) {
    char kind[8];
    std::snprintf(kind, sizeof kind, "%02x",
                  static_cast<unsigned>(static_cast<std::uint8_t>(key[0])));
    std::string prefix = std::string(kind) + (ns->kind == 0x05 ? "" : ":" + ns->name);
    for (const auto* map : {&ns->methods, &ns->functions, &ns->getters, &ns->setters}) {
      for (const auto& [name, m] : *map) {
        static const char* kinds[] = {"method", "getter", "setter", "function"};
        std::string line = prefix + " " + name + " " + kinds[m->methodKind & 3];
        if (m->overrideFlag) {
          line += " o";
        }
        if (m->externalName) {
          line += " x";
        }
        lines.push_back(line);
      }
    }
  }
  return lines;
}

// A class model written directly, for the stages after the class tree: classes of the
// top-level package, their public members, super classes and interfaces.
// A null super class or interface stands for one of the player's library.
class Model {
 public:
  KAS3Class* Class(const std::string& name, KAS3Class* super = nullptr, bool hasSuper = true,
                   const std::string& package = "", std::uint8_t kind = 0x16) {
    KAS3Namespace* owner = obfuscator.FindOrAndNewPackage(package, kind);
    classes_.push_back(std::make_unique<KAS3Class>(owner));
    KAS3Class* cls = classes_.back().get();
    cls->name = name;
    cls->hasSuper = hasSuper ? 1 : 0;
    cls->superClass = super;
    EXPECT_TRUE(owner->AddClass(cls));
    return cls;
  }
  // A member of trait kind 1 (method), 2 (getter), 3 (setter) or 5
  // (function) in a namespace of the class (the public one by default).
  KAS3Method* Member(KAS3Class* cls, const std::string& name, std::uint8_t traitKind = 1,
                     bool override = false, std::uint8_t nsKind = 0x16,
                     const std::string& nsName = "") {
    bool added = false;
    KAS3Namespace* ns = cls->FindOrAddNewNamespace(nsName, nsKind, added);
    members_.push_back(std::make_unique<KAS3Method>(ns));
    KAS3Method* m = members_.back().get();
    m->name = name;
    m->overrideFlag = override ? 1 : 0;
    EXPECT_TRUE(ns->AddMethod(m, traitKind));
    return m;
  }
  // One interface reference of candidates (null: a library interface).
  void Implements(KAS3Class* cls, const std::vector<KAS3Class*>& candidates) {
    cls->interfaceGroups.push_back(std::make_unique<KAS3InterfaceGroup>(cls));
    for (KAS3Class* c : candidates) {
      cls->interfaceGroups.back()->interfaces.push_back(
          std::make_unique<KAS3Interface>(cls->interfaceGroups.back().get()));
      cls->interfaceGroups.back()->interfaces.back()->cls = c;
    }
  }
  // A private package entry in the class's namespace map, as the script
  // that declares a class gives it.
  KAS3Namespace* ScriptPackage(KAS3Class* cls, const std::string& name) {
    KAS3Namespace* ns = obfuscator.FindOrAndNewPackage(name, 0x05);
    cls->namespaceMap[KAS3Namespace::MakeKey(0x05, name)] = ns;
    return ns;
  }
  KAS3Method* PackageFunction(KAS3Namespace* ns, const std::string& name,
                              std::uint8_t traitKind = 5) {
    members_.push_back(std::make_unique<KAS3Method>(ns));
    members_.back()->name = name;
    EXPECT_TRUE(ns->AddMethod(members_.back().get(), traitKind));
    return members_.back().get();
  }

  KAS3Attribute* Attribute(KAS3Class* cls, const std::string& name, std::uint8_t nsKind = 0x16) {
    bool added = false;
    KAS3Namespace* ns = cls->FindOrAddNewNamespace("", nsKind, added);
    attributes_.push_back(std::make_unique<KAS3Attribute>(ns));
    attributes_.back()->name = name;
    EXPECT_TRUE(ns->AddAttribute(attributes_.back().get()));
    return attributes_.back().get();
  }
  KAS3Method* PackageMethod(const std::string& package, std::uint8_t kind, const std::string& name,
                            std::uint8_t traitKind = 1) {
    return PackageFunction(obfuscator.FindOrAndNewPackage(package, kind), name, traitKind);
  }

  KSWFObfuscator obfuscator;

 private:
  std::vector<std::unique_ptr<KAS3Class>> classes_;
  std::vector<std::unique_ptr<KAS3Method>> members_;
  std::vector<std::unique_ptr<KAS3Attribute>> attributes_;
};

}  // namespace obftest
