#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KPrivateNamespaceCounter;
class KSWFRAWData;

// A string of the pool: the bytes as stored (UTF-8, not validated).
struct KDoABCCPoolString {
  std::string value;
};

// A namespace of the pool: its kind and its name's string index as read.
// A private namespace has no usable name in the file; it is named by a
// number of its own, given at its first lookup, kept apart from the index
// so that the index is written back as it was read.
struct KDoABCCPoolNamespace {
  std::uint8_t kind = 0;
  std::uint32_t name = 0;
  std::int32_t privateNumber = 0;
};

struct KDoABCCPoolNamespaceSet {
  std::vector<std::uint32_t> namespaces;
};

// A multiname; the fields its kind does not carry stay 0. For a TypeName
// (0x1D) `name` holds the base multiname's index.
struct KDoABCCPoolMultiname {
  std::uint8_t kind = 0;
  std::uint32_t nameSpace = 0;
  std::uint32_t name = 0;
  std::uint32_t namespaceSet = 0;
  std::vector<std::uint32_t> typeParameters;
};

// The constant pool of an AVM2 bytecode block. After reading, every table
// holds its implied entry 0, which is never written.
class KDoABCCPool {
 public:
  static constexpr std::uint8_t PrivateNamespace = 0x05;
  static constexpr std::uint8_t QName = 0x07;
  static constexpr std::uint8_t QNameA = 0x0D;
  static constexpr std::uint8_t RTQName = 0x0F;
  static constexpr std::uint8_t RTQNameA = 0x10;
  static constexpr std::uint8_t Multiname = 0x09;
  static constexpr std::uint8_t MultinameA = 0x0E;
  static constexpr std::uint8_t MultinameL = 0x1B;
  static constexpr std::uint8_t MultinameLA = 0x1C;
  static constexpr std::uint8_t TypeName = 0x1D;

  KDoABCCPool() = default;
  KDoABCCPool(const KDoABCCPool&) = delete;
  KDoABCCPool& operator=(const KDoABCCPool&) = delete;

  // Fills the seven tables from the stream's position.
  bool Read(KSWFRAWData& reader);
  // Writes the number tables of `numbers` and the name tables of `names`.
  static bool Write(KSWFRAWData& writer, const KDoABCCPool& numbers, const KDoABCCPool& names);

  // A private namespace is named at its first lookup by the next number of
  // `privateNames`, and keeps that number in the pool from then on.
  bool GetQName(std::uint32_t index, KPrivateNamespaceCounter& privateNames,
                std::string& namespaceName, std::string& name, std::uint8_t& namespaceKind);
  bool GetNamespace(std::uint32_t index, KPrivateNamespaceCounter& privateNames, std::string& name,
                    std::uint8_t& kind);
  bool GetMultiname(std::uint32_t index, std::vector<std::uint32_t>& namespaceSet,
                    std::string& name);
  bool GetNamespaceSet(std::uint32_t index, std::vector<std::uint32_t>& namespaces) const;
  bool GetTypeName(std::uint32_t index, std::uint32_t& base,
                   std::vector<std::uint32_t>& parameters) const;
  bool GetMultinameKind(std::uint32_t index, std::uint8_t& kind) const;

  // Names a private namespace: a number of 0 takes the next value of the
  // counter; returns the number used.
  static std::int32_t MakePrivateNamespaceName(std::int32_t number,
                                               KPrivateNamespaceCounter& privateNames,
                                               std::string& name);

  std::vector<std::uint32_t> integers;
  std::vector<std::uint32_t> uintegers;
  std::vector<double> doubles;
  std::vector<KDoABCCPoolString> strings;
  std::vector<KDoABCCPoolNamespace> namespaces;
  std::vector<KDoABCCPoolNamespaceSet> namespaceSets;
  std::vector<KDoABCCPoolMultiname> multinames;
};
