/*
 * Reads the constant pool into seven tables, writes it back and follows the indexes that tie the
 * tables together. A multiname refers to strings, namespaces and namespace sets, and a namespace
 * refers to a string. Read stores these indexes unchecked; a getter compares an index with the
 * table size when it follows it, and returns false if it is out of range. The implied entry 0 is
 * kept in memory so that positions in the tables equal the indexes in the file. The first lookup
 * of a private namespace changes the pool, because its number is stored in the entry.
 */
#include "swf/kdoabccpool.h"

#include <cstdio>

#include "core/klog.h"
#include "swf/kprivatenamespacecounter.h"
#include "swf/kswfmemorybudget.h"
#include "swf/kswfrawdata.h"

namespace {

// Reads a table: its count (0 means one entry, the implied one), the implied
// entry, then each entry the bytes give, appended one by one.
template <typename T, typename ReadEntry>
bool ReadTable(KSWFRAWData& s, std::vector<T>& table, ReadEntry readEntry) {
  // Clearing first lets the same pool be read again without old entries shifting the indexes.
  table.clear();
  std::uint32_t count = 0;
  // The implied entry is appended whatever the count says, so a table that was read has at least
  // one element.
  if (!s.ReadU30(count) || !AppendReadElement(table)) {
    return false;
  }
  // The count includes the implied entry: a count of 3 is followed by two entries, which become 1
  // and 2.
  for (std::uint32_t i = 1; i < count; i++) {
    if (!AppendReadElement(table) || !readEntry(table.back())) {
      return false;
    }
  }
  return true;
}

// The count to write, which includes the implied entry: a table of 3 gives 3 and two entries
// follow, while a table holding just the implied entry gives 0. Read turns both 0 and 1 into the
// same one-entry table.
template <typename T>
std::uint32_t WrittenCount(const std::vector<T>& table) {
  return table.size() <= 1 ? 0 : static_cast<std::uint32_t>(table.size());
}

bool ReadNamespace(KSWFRAWData& s, KDoABCCPoolNamespace& ns) {
  if (!s.ReadABCU8(ns.kind) || !s.ReadU30(ns.name)) {
    return false;
  }
  if (ns.kind == KDoABCCPool::PrivateNamespace && ns.name != 0) {
    // Noted, and kept: the name index goes back into the file unchanged.
    WriteErrorLog("Private namespace with name!");
  }
  return true;
}

// The kind byte decides which fields follow and in what order: a QName has its namespace before
// its name, a Multiname its name before its namespace set.
bool ReadMultiname(KSWFRAWData& s, KDoABCCPoolMultiname& m) {
  if (!s.ReadABCU8(m.kind)) {
    return false;
  }
  switch (m.kind) {
    case KDoABCCPool::QName:
    case KDoABCCPool::QNameA:
      return s.ReadU30(m.nameSpace) && s.ReadU30(m.name);
    case KDoABCCPool::RTQName:
    case KDoABCCPool::RTQNameA:
      return s.ReadU30(m.name);
    case KDoABCCPool::Multiname:
    case KDoABCCPool::MultinameA:
      return s.ReadU30(m.name) && s.ReadU30(m.namespaceSet);
    case KDoABCCPool::MultinameL:
    case KDoABCCPool::MultinameLA:
      return s.ReadU30(m.namespaceSet);
    case KDoABCCPool::TypeName:
      return s.ReadU30(m.name) && s.ReadU30List(m.typeParameters);
    default:
      // Without a known layout the end of this entry cannot be found, so the whole read has to
      // stop here.
      WriteErrorLog("Unsupported multiname 0x%02x", m.kind);
      return false;
  }
}

}  // namespace

// The tables follow each other without markers, so this order is fixed and must match the one in
// Write. The chain stops at the first failure, leaving the tables read so far filled.
bool KDoABCCPool::Read(KSWFRAWData& s) {
  return ReadTable(s, integers, [&s](std::uint32_t& v) { return s.ReadABCU32(v); }) &&
         ReadTable(s, uintegers, [&s](std::uint32_t& v) { return s.ReadEncodedU32(v); }) &&
         ReadTable(s, doubles, [&s](double& v) { return s.ReadD64(v); }) &&
         ReadTable(s, strings, [&s](KDoABCCPoolString& v) { return s.ReadABCString(v.value); }) &&
         ReadTable(s, namespaces,
                   [&s](KDoABCCPoolNamespace& ns) { return ReadNamespace(s, ns); }) &&
         ReadTable(s, namespaceSets,
                   [&s](KDoABCCPoolNamespaceSet& v) { return s.ReadU30List(v.namespaces); }) &&
         ReadTable(s, multinames, [&s](KDoABCCPoolMultiname& m) { return ReadMultiname(s, m); });
}

// Strings, namespaces, sets and multinames refer to each other by index, so all four come from the
// same pool; the number tables refer to nothing and can come from another. Passing one pool for
// both writes it whole. On failure, what has been written so far stays in the writer.
bool KDoABCCPool::Write(KSWFRAWData& w, const KDoABCCPool& numbers, const KDoABCCPool& names) {
  if (!w.WriteU30(WrittenCount(numbers.integers))) {
    return false;
  }
  // Starts at 1, as do the loops below, because entry 0 is implied by the format.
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
    // The field order for each kind has to mirror ReadMultiname.
    switch (m.kind) {
      case QName:
      case QNameA:
        ok = w.WriteU30(m.nameSpace) && w.WriteU30(m.name);
        break;
      case RTQName:
      case RTQNameA:
        ok = w.WriteU30(m.name);
        break;
      case Multiname:
      case MultinameA:
        ok = w.WriteU30(m.name) && w.WriteU30(m.namespaceSet);
        break;
      case MultinameL:
      case MultinameLA:
        ok = w.WriteU30(m.namespaceSet);
        break;
      case TypeName:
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

// Resolves a multiname of kind QName to its name and its namespace's name and kind; other kinds,
// QNameA among them, are logged and refused. The name is stored before the namespace is looked up,
// so it may have changed even when the result is false.
bool KDoABCCPool::GetQName(std::uint32_t index, KPrivateNamespaceCounter& privateNames,
                           std::string& namespaceName, std::string& name,
                           std::uint8_t& namespaceKind) {
  if (index >= multinames.size()) {
    return false;
  }
  const KDoABCCPoolMultiname& m = multinames[index];
  if (m.kind != QName) {
    WriteErrorLog("%d", m.kind);
    return false;
  }
  if (m.name >= strings.size()) {
    return false;
  }
  name = strings[m.name].value;
  return GetNamespace(m.nameSpace, privateNames, namespaceName, namespaceKind);
}

bool KDoABCCPool::GetNamespace(std::uint32_t index, KPrivateNamespaceCounter& privateNames,
                               std::string& name, std::uint8_t& kind) {
  if (index >= namespaces.size()) {
    return false;
  }
  // A reference, not a copy, so that the number given below stays in the pool and later lookups
  // return the same name.
  KDoABCCPoolNamespace& ns = namespaces[index];
  kind = ns.kind;
  // Tested before the string index, which is not used for a private namespace and may even be out
  // of range.
  if (ns.kind == PrivateNamespace) {
    ns.privateNumber = MakePrivateNamespaceName(ns.privateNumber, privateNames, name);
    return true;
  }
  if (ns.name >= strings.size()) {
    return false;
  }
  name = strings[ns.name].value;
  return true;
}

// Gives the name and the candidate namespaces of a multiname of kind Multiname. The list holds
// namespace indexes, each still to be resolved with GetNamespace.
bool KDoABCCPool::GetMultiname(std::uint32_t index, std::vector<std::uint32_t>& namespaceSet,
                               std::string& name) {
  if (index >= multinames.size() || multinames[index].kind != Multiname) {
    return false;
  }
  const KDoABCCPoolMultiname& m = multinames[index];
  if (m.name >= strings.size()) {
    return false;
  }
  name = strings[m.name].value;
  return GetNamespaceSet(m.namespaceSet, namespaceSet);
}

bool KDoABCCPool::GetNamespaceSet(std::uint32_t index, std::vector<std::uint32_t>& list) const {
  if (index >= namespaceSets.size()) {
    return false;
  }
  list = namespaceSets[index].namespaces;
  return true;
}

// Both outputs are indexes and not names: the base is a position in the multiname table and needs
// a lookup of its own.
bool KDoABCCPool::GetTypeName(std::uint32_t index, std::uint32_t& base,
                              std::vector<std::uint32_t>& parameters) const {
  if (index >= multinames.size() || multinames[index].kind != TypeName) {
    return false;
  }
  base = multinames[index].name;
  parameters = multinames[index].typeParameters;
  return true;
}

// The kind tells which getter fits the entry: GetQName, GetMultiname or GetTypeName. Entry 0
// reports kind 0, which none of them accepts.
bool KDoABCCPool::GetMultinameKind(std::uint32_t index, std::uint8_t& kind) const {
  if (index >= multinames.size()) {
    return false;
  }
  kind = multinames[index].kind;
  return true;
}

std::int32_t KDoABCCPool::MakePrivateNamespaceName(std::int32_t number,
                                                   KPrivateNamespaceCounter& privateNames,
                                                   std::string& name) {
  // 0 means that no number has been given yet; another value is used again without touching the
  // counter. Number 7 gives "_prvNS$7nps_".
  if (number == 0) {
    number = privateNames.Take();
  }
  // The longest text, with an 11-character negative number, takes 23 bytes including the
  // terminator.
  char text[40];
  std::snprintf(text, sizeof text, "_prvNS$%dnps_", number);
  name = text;
  return number;
}
