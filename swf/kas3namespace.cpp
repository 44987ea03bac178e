/*
 * Files classes, attributes and methods under their names in the maps of a namespace, refusing a
 * name that its map already holds. The maps copy the name when an object is filed, so it must be
 * set beforehand and a later rename is not followed.
 */
#include "swf/kas3namespace.h"

#include "core/klog.h"
#include "swf/kas3attribute.h"
#include "swf/kas3class.h"
#include "swf/kas3method.h"

std::string KAS3Namespace::MakeKey(std::uint8_t kind, const std::string& name) {
  // The kind byte keeps equal names of different kinds apart: kind 0x05 with "a" gives the two
  // bytes 0x05 and 'a'.
  std::string key(1, static_cast<char>(kind));
  key += name;
  return key;
}

bool KAS3Namespace::AddClass(KAS3Class* cls) {
  // On a duplicate name emplace changes nothing, so the class filed first stays.
  if (!classes.emplace(cls->name, cls).second) {
    WriteErrorLog("KAS3Namespace::AddClass Class already definied");
    return false;
  }
  return true;
}

bool KAS3Namespace::AddAttribute(KAS3Attribute* attribute) {
  if (!attributes.emplace(attribute->name, attribute).second) {
    WriteErrorLog("KAS3Namespace::AddAttribute Attribute already definied");
    return false;
  }
  return true;
}

bool KAS3Namespace::AddMethod(KAS3Method* method, std::uint8_t traitKind) {
  std::map<std::string, KAS3Method*>* map = nullptr;
  const char* message = nullptr;
  // The high four bits are ignored: 0x12 is filed as a getter, like 0x02. Separate maps let a
  // getter and a setter share one name.
  switch (traitKind & 0x0F) {
    case 1:
      method->methodKind = KAS3Method::Method;
      map = &methods;
      message = "KAS3Namespace::AddMethod Method already definied";
      break;
    case 5:
      method->methodKind = KAS3Method::Function;
      map = &functions;
      message = "KAS3Namespace::AddMethod Function already definied";
      break;
    case 2:
      method->methodKind = KAS3Method::Getter;
      map = &getters;
      message = "KAS3Namespace::AddMethod Getter already definied";
      break;
    case 3:
      method->methodKind = KAS3Method::Setter;
      map = &setters;
      message = "KAS3Namespace::AddMethod Setter already definied";
      break;
    default:
      // Other trait kinds are refused without a log entry, and the method is left untouched.
      return false;
  }
  // The method kind is already set here, even if the name turns out to be taken.
  if (!map->emplace(method->name, method).second) {
    WriteErrorLog("%s", message);
    return false;
  }
  return true;
}

KAS3Method* KAS3Namespace::FindMethod(const std::string& methodName) const {
  auto it = methods.find(methodName);
  return it == methods.end() ? nullptr : it->second;
}
