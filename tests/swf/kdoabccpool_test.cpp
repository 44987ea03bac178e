/*
 * Reads constant pools from hand-built bytes, writes them back and looks entries up. A pool holds
 * seven tables in a fixed order: integers, unsigned integers, doubles, strings, namespaces,
 * namespace sets and multinames, and later tables refer to earlier ones by index. Entry 0 of a
 * table is implied, so a stored count of 3 means two entries. A private namespace gets its number
 * only when a lookup asks for its name; the counter passed in hands the number out and the pool
 * remembers it.
 */
#include "swf/kdoabccpool.h"

#include <cstring>

#include "swf/kprivatenamespacecounter.h"
#include "swftestsupport.h"

namespace {

using swftest::AbcBytes;
using swftest::Bytes;

class CPoolTest : public swftest::SwfTest {
 protected:
  bool Read(KDoABCCPool& pool, const Bytes& bytes) {
    KSWFRAWData s;
    if (!s.Create(static_cast<std::uint32_t>(bytes.size())) ||
        !s.WriteBytes(static_cast<std::uint32_t>(bytes.size()), bytes.data())) {
      return false;
    }
    // Writing leaves the position at the end, so without the rewind the pool would find nothing to
    // read.
    s.Rewind();
    bool ok = pool.Read(s);
    left_ = s.GetRemaining();
    return ok;
  }
  Bytes Write(const KDoABCCPool& pool) {
    KSWFExtRAWData w;
    // The buffer starts at four bytes and the pools written here are longer, so the writer also
    // has to grow it.
    EXPECT_TRUE(w.Create(4));
    EXPECT_TRUE(KDoABCCPool::Write(w, pool, pool));
    return Bytes(w.GetData(), w.GetData() + w.GetSize());
  }
  std::uint32_t left_ = 0;
};

// A pool that uses every table and every accepted multiname kind.
Bytes FullPool() {
  AbcBytes b;
  b.U30(3).U30(0xFFFFFFFF).U30(42);                                // integers: -1 in five bytes, 42
  b.U30(2).U30(0x80000000);                                        // unsigned
  // Only the byte comparison after the round trip can show that the payload survived, as a NaN is
  // unequal even to itself.
  b.U30(2).Raw({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x7F});  // a NaN with a payload
  // The empty string is index 1, "flash.display" 2 and "Sprite" 3; multiname 1 below names
  // namespace 1 and string 3, and so means Sprite in flash.display.
  b.U30(4).Str("").Str("flash.display").Str("Sprite");             // strings
  b.U30(4).U8(0x16).U30(2).U8(0x05).U30(0).U8(0x05).U30(0);        // namespaces
  b.U30(2).U30(2).U30(1).U30(2);                                   // one set of two namespaces
  b.U30(10);
  b.U8(0x07).U30(1).U30(3);                // 1 QName
  b.U8(0x0D).U30(1).U30(3);                // 2 QNameA
  b.U8(0x0F).U30(3);                       // 3 RTQName
  b.U8(0x10).U30(3);                       // 4 RTQNameA
  b.U8(0x09).U30(3).U30(1);                // 5 Multiname
  b.U8(0x0E).U30(3).U30(1);                // 6 MultinameA
  b.U8(0x1B).U30(1);                       // 7 MultinameL
  b.U8(0x1C).U30(1);                       // 8 MultinameLA
  b.U8(0x1D).U30(1).U30(2).U30(1).U30(5);  // 9 TypeName of two parameters
  return b.Get();
}

TEST_F(CPoolTest, FullPoolRoundTrips) {
  KDoABCCPool pool;
  Bytes bytes = FullPool();
  ASSERT_TRUE(Read(pool, bytes));
  EXPECT_EQ(left_, 0u);
  EXPECT_EQ(Write(pool), bytes);
  ASSERT_EQ(pool.integers.size(), 3u);
  EXPECT_EQ(pool.integers[0], 0u);
  EXPECT_EQ(pool.integers[1], 0xFFFFFFFFu);
  EXPECT_EQ(pool.strings[0].value, "");
  EXPECT_EQ(pool.strings[3].value, "Sprite");
  // For a TypeName the name field holds the index of the base multiname, here 1, not a string
  // index.
  EXPECT_EQ(pool.multinames[9].name, 1u);
  EXPECT_EQ(pool.multinames[9].typeParameters, (std::vector<std::uint32_t>{1, 5}));
  EXPECT_EQ(pool.multinames[3].nameSpace, 0u);
  EXPECT_TRUE(Log().empty());
}

TEST_F(CPoolTest, EmptyTablesAreWrittenAsCountsOfZero) {
  // Counts 0 and 1 both mean a table without entries. Reading gives the table its entry 0 either
  // way, and writing picks 0, so a pool stored with ones does not come back byte for byte.
  for (std::uint8_t count : {0, 1}) {
    KDoABCCPool pool;
    ASSERT_TRUE(Read(pool, Bytes(7, count)));
    EXPECT_EQ(pool.integers.size(), 1u);
    EXPECT_EQ(pool.multinames.size(), 1u);
    EXPECT_EQ(pool.multinames[0].kind, 0);
    EXPECT_EQ(Write(pool), Bytes(7, 0));
  }
  // A new pool has no entries at all and writes the same.
  EXPECT_EQ(Write(KDoABCCPool()), Bytes(7, 0));
}

TEST_F(CPoolTest, ReadingFailures) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<std::string> log;
  };
  // Six zero counts skip to the multinames, where a count of 2 announces one entry.
  Bytes rtqNameL = AbcBytes().Raw(Bytes(6, 0)).U30(2).U8(0x11).Get();
  Bytes rtqNameLA = AbcBytes().Raw(Bytes(6, 0)).U30(2).U8(0x12).Get();
  // The huge rows claim about 268 million items with at most one byte behind them; reading must
  // end in a plain false, without a log line.
  const Case cases[] = {
      {"RTQNameL", rtqNameL, {"Unsupported multiname 0x11"}},
      {"RTQNameLA", rtqNameLA, {"Unsupported multiname 0x12"}},
      {"huge integer count", AbcBytes().U30(0x0FFFFFFF).U30(1).Get(), {}},
      {"huge string", AbcBytes().Raw({0, 0, 0}).U30(2).U30(0x0FFFFFFF).Get(), {}},
      {"huge set", AbcBytes().Raw({0, 0, 0, 0, 0}).U30(2).U30(0x0FFFFFFF).Get(), {}},
      {"huge type parameter count",
       AbcBytes().Raw(Bytes(6, 0)).U30(2).U8(0x1D).U30(1).U30(0x0FFFFFFF).Get(),
       {}},
      {"cut in the doubles", AbcBytes().U30(0).U30(0).U30(2).Raw({1, 2, 3}).Get(), {}},
      {"cut before the multinames", Bytes(6, 0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    KDoABCCPool pool;
    EXPECT_FALSE(Read(pool, c.bytes));
    EXPECT_EQ(Log(), c.log);
  }
  // Every cut of a full pool fails.
  Bytes full = FullPool();
  for (size_t n = 0; n < full.size(); n++) {
    KDoABCCPool pool;
    EXPECT_FALSE(Read(pool, Bytes(full.begin(), full.begin() + static_cast<long>(n)))) << n;
  }
}

TEST_F(CPoolTest, PrivateNamespacesKeepTheirIndexAndGetNumberedNames) {
  // Two private namespaces, the first with a name index it should not have.
  Bytes bytes = AbcBytes()
                    .Raw({0, 0, 0})
                    .U30(2)
                    .Str("x")
                    .U30(3)
                    .U8(0x05)
                    .U30(1)
                    .U8(0x05)
                    .U30(0)
                    .Raw({0, 0})
                    .Get();
  KDoABCCPool pool;
  ASSERT_TRUE(Read(pool, bytes));
  // The stray index is reported but kept, since dropping it would change the bytes written back.
  EXPECT_EQ(Log(), std::vector<std::string>{"Private namespace with name!"});
  EXPECT_EQ(pool.namespaces[1].name, 1u);
  EXPECT_EQ(Write(pool), bytes);

  // Each counter numbers from 1: the names do not depend on what was
  // prepared before in the same process.
  KPrivateNamespaceCounter privateNames;
  std::string first, second, again;
  std::uint8_t kind = 0;
  ASSERT_TRUE(pool.GetNamespace(1, privateNames, first, kind));
  EXPECT_EQ(kind, 0x05);
  ASSERT_TRUE(pool.GetNamespace(2, privateNames, second, kind));
  // Asking for namespace 1 again must reuse its stored number instead of taking 3 from the
  // counter.
  ASSERT_TRUE(pool.GetNamespace(1, privateNames, again, kind));
  EXPECT_EQ(pool.namespaces[1].privateNumber, 1);
  EXPECT_EQ(pool.namespaces[2].privateNumber, 2);
  EXPECT_EQ(first, "_prvNS$1nps_");
  EXPECT_EQ(second, "_prvNS$2nps_");
  EXPECT_EQ(again, first);
  // The numbers never reach the file.
  EXPECT_EQ(Write(pool), bytes);

  // A given number is used as it is and leaves the counter alone.
  std::string name;
  EXPECT_EQ(KDoABCCPool::MakePrivateNamespaceName(7, privateNames, name), 7);
  EXPECT_EQ(name, "_prvNS$7nps_");
  // Zero asks for a fresh number: 1 and 2 went to the lookups above, and the given 7 took none, so
  // 3 is next.
  EXPECT_EQ(KDoABCCPool::MakePrivateNamespaceName(0, privateNames, name), 3);
  KPrivateNamespaceCounter other;
  EXPECT_EQ(KDoABCCPool::MakePrivateNamespaceName(0, other, name), 1);
}

TEST_F(CPoolTest, Lookups) {
  KDoABCCPool pool;
  ASSERT_TRUE(Read(pool, FullPool()));
  KPrivateNamespaceCounter names;
  std::string ns, name;
  std::uint8_t kind = 0;
  ASSERT_TRUE(pool.GetQName(1, names, ns, name, kind));
  EXPECT_EQ(ns, "flash.display");
  EXPECT_EQ(name, "Sprite");
  EXPECT_EQ(kind, 0x16);
  // The table has entries 0 to 9, so 10 is the first index outside it. That failure is silent,
  // whereas a wrong kind logs the kind in decimal: 0x09 as 9 and 0x0D as 13.
  EXPECT_FALSE(pool.GetQName(10, names, ns, name, kind));
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(pool.GetQName(5, names, ns, name, kind));
  EXPECT_FALSE(pool.GetQName(2, names, ns, name, kind));
  EXPECT_EQ(Log(), (std::vector<std::string>{"9", "13"}));

  std::vector<std::uint32_t> set;
  ASSERT_TRUE(pool.GetMultiname(5, set, name));
  EXPECT_EQ(set, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_FALSE(pool.GetMultiname(6, set, name));  // MultinameA is refused
  EXPECT_FALSE(pool.GetMultiname(99, set, name));
  EXPECT_FALSE(pool.GetNamespaceSet(2, set));
  std::uint32_t base = 0;
  std::vector<std::uint32_t> parameters;
  ASSERT_TRUE(pool.GetTypeName(9, base, parameters));
  EXPECT_EQ(base, 1u);
  EXPECT_EQ(parameters, (std::vector<std::uint32_t>{1, 5}));
  EXPECT_FALSE(pool.GetTypeName(1, base, parameters));
  ASSERT_TRUE(pool.GetMultinameKind(8, kind));
  EXPECT_EQ(kind, 0x1C);
  EXPECT_FALSE(pool.GetMultinameKind(10, kind));
  EXPECT_EQ(Log().size(), 2u);

  // A name index out of range fails before the namespace is looked up, so
  // a private namespace is not numbered by it.
  pool.multinames[1].name = 50;
  // Namespace 2 is private and has no number yet, so a lookup that resolved it too early would
  // show as a nonzero privateNumber.
  pool.multinames[1].nameSpace = 2;
  EXPECT_FALSE(pool.GetQName(1, names, ns, name, kind));
  EXPECT_EQ(pool.namespaces[2].privateNumber, 0);
  pool.namespaces[1].name = 77;
  EXPECT_FALSE(pool.GetNamespace(1, names, ns, kind));
  EXPECT_FALSE(pool.GetNamespace(4, names, ns, kind));
}

}  // namespace
