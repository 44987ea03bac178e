#pragma once

// Helpers of the preparation tests: movies prepared by their own
// obfuscator, and a dump of the prepared model to compare with.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "obfuscator/kswfobfuscator.h"
#include "swf/kas3attribute.h"
#include "swf/kas3interface.h"
#include "swf/kswf.h"
#include "swf/swftestsupport.h"

namespace obftest {

using swftest::Bytes;

// A movie that owns its obfuscator.
struct Movie {
  std::unique_ptr<KSWF> swf = std::make_unique<KSWF>(std::make_unique<KSWFObfuscator>());
  KSWFObfuscator& Obfuscator() const { return *KSWFObfuscator::Of(*swf); }
  bool Load(const Bytes& file) const { return swf->LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())); }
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
    std::snprintf(kind, sizeof kind, "%02x", static_cast<unsigned>(static_cast<std::uint8_t>(key[0])));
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

}  // namespace obftest
