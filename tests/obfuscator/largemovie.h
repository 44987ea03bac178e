#pragma once

// A large movie of bytecode, shaped like a big program: many classes in
// deep chains of super classes, each overriding members of its ancestors
// and implementing one of a set of interfaces that extend each other, every
// method with a body of code.

#include <string>

#include "abcwriter.h"

namespace abctest {

struct LargeMovieShape {
  std::uint32_t chains = 500;      // chains of classes
  std::uint32_t depth = 100;       // classes in a chain
  std::uint32_t interfaces = 100;  // interfaces, in chains of ten
  std::uint32_t bodyBytes = 160;   // code of each method body
};

// An uncompressed movie of one DoABC tag and an End record.
inline Bytes LargeMovie(const LargeMovieShape& shape = LargeMovieShape()) {
  AbcWriter abc;
  std::uint32_t object = abc.QName(Package, "", "Object");
  std::uint32_t f = abc.QName(Package, "", "f");
  std::uint32_t g = abc.QName(Package, "", "g");
  std::uint32_t type = abc.QName(Package, "", "int");
  std::vector<Trait> scriptTraits;
  std::vector<std::uint32_t> interfaceNames;
  for (std::uint32_t i = 0; i < shape.interfaces; i++) {
    std::string name = "I" + std::to_string(i);
    std::uint32_t qname = abc.QName(Package, "lib.api", name);
    std::uint32_t ns = abc.Namespace(NamespaceKind, "lib.api:" + name);
    std::vector<std::uint32_t> extends;
    if (i % 10 != 9) {
      extends.push_back(
          abc.SetName("I" + std::to_string(i + 1), {abc.Namespace(Package, "lib.api")}));
    }
    std::uint32_t index =
        abc.Class(qname, 0, {Member(abc.QNameOf(ns, "m" + std::to_string(i % 10)), abc.Method())},
                  {}, extends, 0x04);
    scriptTraits.push_back(ClassTrait(qname, index));
    interfaceNames.push_back(abc.SetName(name, {abc.Namespace(Package, "lib.api")}));
  }
  for (std::uint32_t chain = 0; chain < shape.chains; chain++) {
    std::string package = "app.part" + std::to_string(chain % 50);
    std::uint32_t super = abc.QName(Package, "flash.display", "Sprite");
    for (std::uint32_t level = 0; level < shape.depth; level++) {
      std::string name = "C" + std::to_string(chain) + "_" + std::to_string(level);
      std::uint32_t qname = abc.QName(Package, package, name);
      std::vector<Trait> members = {
          Member(f, abc.Method(), 1, true),
          Member(abc.QName(Package, "", "m" + std::to_string(level % 10)), abc.Method()),
          Member(abc.QName(Package, "", "own" + std::to_string(level)), abc.Method()),
          Slot(abc.QName(Package, "", "value"), type),
          Slot(abc.QName(0x05, "", "hidden"), super),
      };
      if (level == 0) {
        members.push_back(Member(g, abc.Method()));
      } else {
        members.push_back(Member(g, abc.Method(), 1, true));
      }
      std::uint32_t index =
          abc.Class(qname, super, members, {Member(abc.QName(Package, "", "create"), abc.Method())},
                    {interfaceNames[(chain + level) % shape.interfaces]});
      scriptTraits.push_back(ClassTrait(qname, index));
      super = qname;
    }
  }
  scriptTraits.push_back(Slot(abc.QName(Package, "", "unused"), object));
  abc.Script(scriptTraits);
  Bytes code(shape.bodyBytes, 0x02);  // nop, nop, ...
  code.back() = 0x47;                 // returnvoid
  for (std::uint32_t m = 0; m < abc.MethodCount(); m++) {
    abc.Body(m, code);
  }
  Bytes records = abc.Record();
  records.insert(records.end(), {0, 0});  // End
  Bytes movie = {'F', 'W', 'S', 11};
  PutU32(movie, static_cast<std::uint32_t>(records.size() + 8 + 5));
  Append(movie, {0x00, 0x00, 0x18, 0x01, 0x00});  // RECT of bit count 0, 24 fps, one frame
  Append(movie, records);
  return movie;
}

}  // namespace abctest
