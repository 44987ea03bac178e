#pragma once

#include <cstdint>
#include <map>
#include <string>

class KAS3Attribute;
class KAS3Class;
class KAS3Method;

// A package, or one namespace of a class, with the name maps of what is
// filed in it. The maps only refer: they own nothing.
class KAS3Namespace {
 public:
  // Namespace kinds of the bytecode.
  static constexpr std::uint8_t Private = 0x05;
  static constexpr std::uint8_t Namespace = 0x08;
  static constexpr std::uint8_t Package = 0x16;
  static constexpr std::uint8_t PackageInternal = 0x17;
  static constexpr std::uint8_t Protected = 0x18;
  static constexpr std::uint8_t Explicit = 0x19;
  static constexpr std::uint8_t StaticProtected = 0x1A;

  // A package.
  KAS3Namespace() = default;
  // A namespace of a class.
  explicit KAS3Namespace(KAS3Class* owner) : ownerClass(owner) {}
  KAS3Namespace(const KAS3Namespace&) = delete;
  KAS3Namespace& operator=(const KAS3Namespace&) = delete;

  // The key of a namespace: its kind byte followed by its name.
  static std::string MakeKey(std::uint8_t kind, const std::string& name);

  bool AddClass(KAS3Class* cls);
  bool AddAttribute(KAS3Attribute* attribute);
  // Files the method in the map of its trait kind (the low four bits: 1
  // method, 2 getter, 3 setter, 5 function) and sets its method kind.
  bool AddMethod(KAS3Method* method, std::uint8_t traitKind);
  // A method (not a function, getter or setter) of that name, or null.
  KAS3Method* FindMethod(const std::string& name) const;

  KAS3Class* ownerClass = nullptr;  // null for a package
  std::map<std::string, KAS3Class*> classes;
  std::map<std::string, KAS3Attribute*> attributes;
  std::map<std::string, KAS3Method*> methods;
  std::map<std::string, KAS3Method*> functions;
  std::map<std::string, KAS3Method*> getters;
  std::map<std::string, KAS3Method*> setters;
  std::string name;
  std::uint8_t kind = 0;
  std::uint8_t privateFlag = 0;
};
