/*
 * The pool methods append encoded entries to tables and return the index by which later entries
 * and records name them, while the class, script and body methods append finished bytes to one
 * buffer per kind of record. Block() joins tables and buffers in the order the AVM2 format fixes,
 * and Record() puts the tag header in front; neither changes the writer, so one instance can
 * supply several movies. An entry or method has to exist before the record that names it, because
 * a record is encoded at once with the number it is given.
 */
#pragma once

// Writes AVM2 bytecode by hand for the preparation tests: a constant pool
// whose entries are made on demand, and the records that name them. The
// result is the bytes of a DoABC tag, so the tests read it the way a movie
// is read.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace abctest {

using Bytes = std::vector<std::uint8_t>;

// The two arguments must be different vectors, since a vector cannot insert a range of its own
// elements.
inline void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Lowest byte first, as SWF stores its fixed 32-bit fields: 300 becomes 2C 01 00 00.
inline void PutU32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; i++) {
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}

constexpr std::uint8_t Private = 0x05;
constexpr std::uint8_t NamespaceKind = 0x08;
constexpr std::uint8_t Package = 0x16;
constexpr std::uint8_t Internal = 0x17;

// The low four bits of the kind byte select the type of trait and the high bits hold attributes,
// so 0x21 is an overriding method. The type decides what the two numbers after it mean.
struct Trait {
  std::uint32_t name = 0;
  std::uint8_t kind = 0;     // the whole kind byte
  std::uint32_t first = 0;   // slot id or disp id
  std::uint32_t second = 0;  // type name, class index, function or method index
};

// Slot id 0 leaves the position to the player, and type name 0 means any type.
inline Trait Slot(std::uint32_t name, std::uint32_t type = 0) { return {name, 0, 0, type}; }
// Kind 1 is a method, 2 a getter and 3 a setter. The disp id stays 0, which assigns none.
inline Trait Member(std::uint32_t name, std::uint32_t method, std::uint8_t kind = 1,
                    bool override = false) {
  return {name, static_cast<std::uint8_t>(kind | (override ? 0x20 : 0)), 0, method};
}
// The index is the number that Class() returned; a script needs this trait to declare the class.
inline Trait ClassTrait(std::uint32_t name, std::uint32_t index) { return {name, 4, 0, index}; }

// Pool indices start at 1, because the format implies entry 0 and does not store it. Method and
// class indices start at 0.
class AbcWriter {
 public:
  std::uint32_t String(const std::string& s) {
    return Intern(strings_, s, [&] { return Str(s); });
  }
  std::uint32_t Namespace(std::uint8_t kind, const std::string& name) {
    // The name argument is ignored here: the entry carries name index 0 and gets no key in
    // namespaceIndex_, so two calls give two different numbers. To put several names in one
    // private namespace, keep the number and pass it to QNameOf().
    if (kind == Private) {
      // Each private namespace is its own entry.
      namespaces_.push_back(Bytes{kind, 0});
      return static_cast<std::uint32_t>(namespaces_.size());
    }
    std::uint32_t n = String(name);
    return Intern(namespaceIndex_, std::make_tuple(kind, n), namespaces_, [&] {
      Bytes b = {kind};
      U30(b, n);
      return b;
    });
  }
  // Sets are not looked up first, so equal sets get separate entries.
  std::uint32_t NamespaceSet(const std::vector<std::uint32_t>& set) {
    Bytes b;
    U30(b, static_cast<std::uint32_t>(set.size()));
    for (std::uint32_t ns : set) {
      U30(b, ns);
    }
    sets_.push_back(b);
    return static_cast<std::uint32_t>(sets_.size());
  }
  std::uint32_t QNameOf(std::uint32_t ns, const std::string& name) {
    std::uint32_t n = String(name);
    return Intern(qnameIndex_, std::make_tuple(ns, n), multinames_, [&] {
      Bytes b = {0x07};
      U30(b, ns);
      U30(b, n);
      return b;
    });
  }
  std::uint32_t QName(std::uint8_t kind, const std::string& ns, const std::string& name) {
    return QNameOf(Namespace(kind, ns), name);
  }
  // A multiname with a namespace set (kind 0x09).
  std::uint32_t SetName(const std::string& name, const std::vector<std::uint32_t>& namespaces) {
    std::uint32_t set = NamespaceSet(namespaces);
    Bytes b = {0x09};
    U30(b, String(name));
    U30(b, set);
    return Multiname(b);
  }
  // A generic type applied to its parameters, such as a vector of some class; the base and the
  // parameters are multiname indices.
  std::uint32_t TypeName(std::uint32_t base, const std::vector<std::uint32_t>& parameters) {
    Bytes b = {0x1D};
    U30(b, base);
    U30(b, static_cast<std::uint32_t>(parameters.size()));
    for (std::uint32_t p : parameters) {
      U30(b, p);
    }
    return Multiname(b);
  }
  std::uint32_t Multiname(const Bytes& entry) {
    multinames_.push_back(entry);
    return static_cast<std::uint32_t>(multinames_.size());
  }

  // A method of no parameters; its index.
  std::uint32_t Method() { return methods_++; }
  std::uint32_t MethodCount() const { return methods_; }
  // A class (instance and class records); its index.
  std::uint32_t Class(std::uint32_t name, std::uint32_t super,
                      const std::vector<Trait>& instanceTraits = {},
                      const std::vector<Trait>& staticTraits = {},
                      const std::vector<std::uint32_t>& interfaces = {}, std::uint8_t flags = 0,
                      std::uint32_t protectedNs = 0) {
    Bytes& i = instances_;
    U30(i, name);
    U30(i, super);
    i.push_back(flags);
    // The protected namespace is present only under this flag. Writing it without the flag would
    // shift every field that follows.
    if (flags & 0x08) {
      U30(i, protectedNs);
    }
    U30(i, static_cast<std::uint32_t>(interfaces.size()));
    for (std::uint32_t x : interfaces) {
      U30(i, x);
    }
    // The instance initializer takes its number here and the class initializer the next one.
    // Methods made in the caller's trait arguments come before both, since arguments are evaluated
    // before the call.
    U30(i, Method());
    Traits(i, instanceTraits);
    U30(classes_, Method());
    Traits(classes_, staticTraits);
    // Both buffers gain one record per call, so the nth instance record pairs with the nth class
    // record and a single count serves for the two.
    return classCount_++;
  }
  void Script(const std::vector<Trait>& traits) {
    U30(scripts_, Method());
    Traits(scripts_, traits);
    scriptCount_++;
  }
  void Body(std::uint32_t method, const Bytes& code, const std::vector<Trait>& traits = {}) {
    Bytes& b = bodies_;
    // The method, then a stack of 1, one local register, scope depths 0 to 1 and the code length.
    for (std::uint32_t v : {method, 1u, 1u, 0u, 1u, static_cast<std::uint32_t>(code.size())}) {
      U30(b, v);
    }
    Append(b, code);
    U30(b, 0);  // no exceptions
    Traits(b, traits);
    bodyCount_++;
  }

  // The bytecode block: pool and records.
  Bytes Block() const {
    Bytes b = {0, 0, 0};  // integers, unsigned integers, doubles
    Table(b, stringTable_);
    Table(b, namespaces_);
    Table(b, sets_);
    Table(b, multinames_);
    U30(b, methods_);
    for (std::uint32_t m = 0; m < methods_; m++) {
      // No parameters, return type 0, name 0 and flags 0, the same for every method.
      b.insert(b.end(), {0, 0, 0, 0});
    }
    U30(b, 0);  // metadata
    U30(b, classCount_);
    Append(b, instances_);
    Append(b, classes_);
    U30(b, scriptCount_);
    Append(b, scripts_);
    U30(b, bodyCount_);
    Append(b, bodies_);
    return b;
  }
  // The DoABC record: flags 1, name "frame1", version 16/46, the block.
  Bytes Record() const {
    Bytes block = Block();
    // 82 << 6 | 0x3F is 0x14BF, stored low byte first; the 0x3F says that a 32-bit length follows.
    Bytes out = {0xBF, 0x14};  // code 82, long form
    // The 15 bytes are four of flags, seven of name with its closing zero, and four of version.
    // The header itself is not counted.
    PutU32(out, static_cast<std::uint32_t>(block.size() + 15));
    Append(out, {1, 0, 0, 0, 'f', 'r', 'a', 'm', 'e', '1', 0, 16, 0, 46, 0});
    Append(out, block);
    return out;
  }

  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
  // The loop tests at its end so that 0 still writes one byte.
  static void U30(Bytes& out, std::uint32_t v) {
    do {
      std::uint8_t b = v & 0x7F;
      v >>= 7;
      out.push_back(static_cast<std::uint8_t>(b | (v ? 0x80 : 0)));
    } while (v);
  }

 private:
  static Bytes Str(const std::string& s) {
    Bytes b;
    U30(b, static_cast<std::uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return b;
  }
  // The entry is built only when the key is new. The size is read after the push, which makes the
  // first index 1.
  template <class Key, class Make>
  static std::uint32_t Intern(std::map<Key, std::uint32_t>& index, const Key& key,
                              std::vector<Bytes>& table, Make make) {
    auto found = index.find(key);
    if (found != index.end()) {
      return found->second;
    }
    table.push_back(make());
    return index[key] = static_cast<std::uint32_t>(table.size());
  }
  template <class Make>
  std::uint32_t Intern(std::map<std::string, std::uint32_t>& index, const std::string& key,
                       Make make) {
    return Intern(index, key, stringTable_, make);
  }
  static void Table(Bytes& out, const std::vector<Bytes>& table) {
    // The stored count includes the implied entry 0, so three entries are written as 4, while an
    // empty table is written as 0.
    U30(out, table.empty() ? 0 : static_cast<std::uint32_t>(table.size() + 1));
    for (const Bytes& entry : table) {
      Append(out, entry);
    }
  }
  static void Traits(Bytes& out, const std::vector<Trait>& traits) {
    U30(out, static_cast<std::uint32_t>(traits.size()));
    for (const Trait& t : traits) {
      U30(out, t.name);
      out.push_back(t.kind);
      U30(out, t.first);
      U30(out, t.second);
      // Slots (0) and constants (6) end with a value index. Index 0 is not followed by a value
      // kind byte, so one byte completes the trait.
      if ((t.kind & 0x0F) == 0 || (t.kind & 0x0F) == 6) {
        U30(out, 0);  // no value
      }
    }
  }

  std::map<std::string, std::uint32_t> strings_;
  std::vector<Bytes> stringTable_;
  std::map<std::tuple<std::uint8_t, std::uint32_t>, std::uint32_t> namespaceIndex_;
  std::vector<Bytes> namespaces_;
  std::vector<Bytes> sets_;
  std::map<std::tuple<std::uint32_t, std::uint32_t>, std::uint32_t> qnameIndex_;
  std::vector<Bytes> multinames_;
  std::uint32_t methods_ = 0;
  Bytes instances_;
  Bytes classes_;
  std::uint32_t classCount_ = 0;
  Bytes scripts_;
  std::uint32_t scriptCount_ = 0;
  Bytes bodies_;
  std::uint32_t bodyCount_ = 0;
};

}  // namespace abctest
