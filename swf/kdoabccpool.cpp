#include "swf/kdoabccpool.h"

#include <cstdio>

#include "core/klog.h"
#include "swf/kswfrawdata.h"

namespace {

int32_t g_privateCounter = 1;

// Reads a table count and sizes the table to it (a count of 0 means one
// entry, the implied one). Every entry takes at least one byte, so a count
// beyond the bytes left is refused before anything is allocated.
template <typename T>
bool ReadCount(KSWFRAWData& s, std::vector<T>& table) {
  uint32_t count = 0;
  if (!s.ReadU30(count)) {
    return false;
  }
  if (count == 0) {
    count = 1;
  }
  if (count - 1 > s.GetRemaining()) {
    return false;
  }
  table.assign(count, T());
  return true;
}

template <typename T>
uint32_t WrittenCount(const std::vector<T>& table) {
  return table.size() <= 1 ? 0 : static_cast<uint32_t>(table.size());
}

}  // namespace

bool KDoABCCPool::Read(KSWFRAWData& s) {
  if (!ReadCount(s, integers)) {
    return false;
  }
  for (size_t i = 1; i < integers.size(); i++) {
    if (!s.ReadABCU32(integers[i])) {
      return false;
    }
  }
  if (!ReadCount(s, uintegers)) {
    return false;
  }
  for (size_t i = 1; i < uintegers.size(); i++) {
    if (!s.ReadEncodedU32(uintegers[i])) {
      return false;
    }
  }
  if (!ReadCount(s, doubles)) {
    return false;
  }
  for (size_t i = 1; i < doubles.size(); i++) {
    if (!s.ReadD64(doubles[i])) {
      return false;
    }
  }
  if (!ReadCount(s, strings)) {
    return false;
  }
  for (size_t i = 1; i < strings.size(); i++) {
    if (!s.ReadABCString(strings[i].value)) {
      return false;
    }
  }
  if (!ReadCount(s, namespaces)) {
    return false;
  }
  for (size_t i = 1; i < namespaces.size(); i++) {
    KDoABCCPoolNamespace& ns = namespaces[i];
    if (!s.ReadABCU8(ns.kind) || !s.ReadU30(ns.name)) {
      return false;
    }
    if (ns.kind == kPrivateNamespace && ns.name != 0) {
      // Noted, and kept: the name index goes back into the file unchanged.
      WriteErrorLog("Private namespace with name!");
    }
  }
  if (!ReadCount(s, namespaceSets)) {
    return false;
  }
  for (size_t i = 1; i < namespaceSets.size(); i++) {
    if (!s.ReadU30List(namespaceSets[i].namespaces)) {
      return false;
    }
  }
  if (!ReadCount(s, multinames)) {
    return false;
  }
  for (size_t i = 1; i < multinames.size(); i++) {
    KDoABCCPoolMultiname& m = multinames[i];
    if (!s.ReadABCU8(m.kind)) {
      return false;
    }
    bool ok = false;
    switch (m.kind) {
      case kQName:
      case kQNameA:
        ok = s.ReadU30(m.nameSpace) && s.ReadU30(m.name);
        break;
      case kRTQName:
      case kRTQNameA:
        ok = s.ReadU30(m.name);
        break;
      case kMultiname:
      case kMultinameA:
        ok = s.ReadU30(m.name) && s.ReadU30(m.namespaceSet);
        break;
      case kMultinameL:
      case kMultinameLA:
        ok = s.ReadU30(m.namespaceSet);
        break;
      case kTypeName:
        ok = s.ReadU30(m.name) && s.ReadU30List(m.typeParameters);
        break;
      default:
        WriteErrorLog("Unsupported multiname 0x%02x", m.kind);
        return false;
    }
    if (!ok) {
      return false;
    }
  }
  return true;
}

bool KDoABCCPool::Write(KSWFRAWData& w, const KDoABCCPool& numbers, const KDoABCCPool& names) {
  if (!w.WriteU30(WrittenCount(numbers.integers))) {
    return false;
  }
  for (size_t i = 1; i < numbers.integers.size(); i++) {
    if (!w.WriteABCU32(numbers.integers[i])) {
      return false;
    }
  }
  if (!w.WriteU30(WrittenCount(numbers.uintegers))) {
    return false;
  }
  for (size_t i = 1; i < numbers.uintegers.size(); i++) {
    if (!w.WriteEncodedU32(numbers.uintegers[i])) {
      return false;
    }
  }
  if (!w.WriteU30(WrittenCount(numbers.doubles))) {
    return false;
  }
  for (size_t i = 1; i < numbers.doubles.size(); i++) {
    if (!w.WriteD64(numbers.doubles[i])) {
      return false;
    }
  }
  if (!w.WriteU30(WrittenCount(names.strings))) {
    return false;
  }
  for (size_t i = 1; i < names.strings.size(); i++) {
    if (!w.WriteABCString(names.strings[i].value)) {
      return false;
    }
  }
  if (!w.WriteU30(WrittenCount(names.namespaces))) {
    return false;
  }
  for (size_t i = 1; i < names.namespaces.size(); i++) {
    if (!w.WriteABCU8(names.namespaces[i].kind) || !w.WriteU30(names.namespaces[i].name)) {
      return false;
    }
  }
  if (!w.WriteU30(WrittenCount(names.namespaceSets))) {
    return false;
  }
  for (size_t i = 1; i < names.namespaceSets.size(); i++) {
    if (!w.WriteU30List(names.namespaceSets[i].namespaces)) {
      return false;
    }
  }
  if (!w.WriteU30(WrittenCount(names.multinames))) {
    return false;
  }
  for (size_t i = 1; i < names.multinames.size(); i++) {
    const KDoABCCPoolMultiname& m = names.multinames[i];
    if (!w.WriteABCU8(m.kind)) {
      return false;
    }
    bool ok = true;
    switch (m.kind) {
      case kQName:
      case kQNameA:
        ok = w.WriteU30(m.nameSpace) && w.WriteU30(m.name);
        break;
      case kRTQName:
      case kRTQNameA:
        ok = w.WriteU30(m.name);
        break;
      case kMultiname:
      case kMultinameA:
        ok = w.WriteU30(m.name) && w.WriteU30(m.namespaceSet);
        break;
      case kMultinameL:
      case kMultinameLA:
        ok = w.WriteU30(m.namespaceSet);
        break;
      case kTypeName:
        ok = w.WriteU30(m.name) && w.WriteU30List(m.typeParameters);
        break;
      default:
        break;  // the kind byte alone
    }
    if (!ok) {
      return false;
    }
  }
  return true;
}

bool KDoABCCPool::GetQName(uint32_t index, std::string& namespaceName, std::string& name, uint8_t& namespaceKind) {
  if (index >= multinames.size()) {
    return false;
  }
  const KDoABCCPoolMultiname& m = multinames[index];
  if (m.kind != kQName) {
    WriteErrorLog("%d", m.kind);
    return false;
  }
  if (m.name >= strings.size()) {
    return false;
  }
  name = strings[m.name].value;
  return GetNamespace(m.nameSpace, namespaceName, namespaceKind);
}

bool KDoABCCPool::GetNamespace(uint32_t index, std::string& name, uint8_t& kind) {
  if (index >= namespaces.size()) {
    return false;
  }
  KDoABCCPoolNamespace& ns = namespaces[index];
  kind = ns.kind;
  if (ns.kind == kPrivateNamespace) {
    ns.privateNumber = MakePrivateNamespaceName(ns.privateNumber, name);
    return true;
  }
  if (ns.name >= strings.size()) {
    return false;
  }
  name = strings[ns.name].value;
  return true;
}

bool KDoABCCPool::GetMultiname(uint32_t index, std::vector<uint32_t>& namespaceSet, std::string& name) {
  if (index >= multinames.size() || multinames[index].kind != kMultiname) {
    return false;
  }
  const KDoABCCPoolMultiname& m = multinames[index];
  if (m.name >= strings.size()) {
    return false;
  }
  name = strings[m.name].value;
  return GetNamespaceSet(m.namespaceSet, namespaceSet);
}

bool KDoABCCPool::GetNamespaceSet(uint32_t index, std::vector<uint32_t>& list) const {
  if (index >= namespaceSets.size()) {
    return false;
  }
  list = namespaceSets[index].namespaces;
  return true;
}

bool KDoABCCPool::GetTypeName(uint32_t index, uint32_t& base, std::vector<uint32_t>& parameters) const {
  if (index >= multinames.size() || multinames[index].kind != kTypeName) {
    return false;
  }
  base = multinames[index].name;
  parameters = multinames[index].typeParameters;
  return true;
}

bool KDoABCCPool::GetMultinameKind(uint32_t index, uint8_t& kind) const {
  if (index >= multinames.size()) {
    return false;
  }
  kind = multinames[index].kind;
  return true;
}

int32_t KDoABCCPool::MakePrivateNamespaceName(int32_t number, std::string& name) {
  if (number == 0) {
    number = g_privateCounter++;
  }
  char text[40];
  std::snprintf(text, sizeof text, "_prvNS$%dnps_", number);
  name = text;
  return number;
}
