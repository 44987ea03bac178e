/*
 * Exercises the tag that holds an ABC block: a header and constant pool, then methods, metadata,
 * instances, classes, scripts and method bodies, in that order. Blocks are assembled by hand or
 * taken from fixture movies, parsed into the model and prepared again; an unchanged model has to
 * yield the very bytes it was read from, so field order and optional fields are pinned in both
 * directions. Other tests change the model before preparing, cut or corrupt a block to pin the
 * exact log, or check who owns the objects hung on the records.
 */
#include "swf/kswftagdoabc.h"

#include <type_traits>

#include "swftestsupport.h"

namespace {

using swftest::AbcBytes;
using swftest::Bytes;
using swftest::DoAbcBody;
using swftest::EmptyPool;
using swftest::ParseRecord;
using swftest::Record;

class DoAbcTest : public swftest::SwfTest {
 protected:
  // The DoABC tag of a body, or null when it fails to load.
  std::unique_ptr<KSWFTagDoABC> Parse(const Bytes& body) {
    std::unique_ptr<KSWFTag> tag = ParseRecord(Record(82, body, true));
    return std::unique_ptr<KSWFTagDoABC>(dynamic_cast<KSWFTagDoABC*>(tag.release()));
  }
  // Rebuilds the body from the model and copies it out. The tag's own body is replaced by this, so
  // bytes wanted for comparison must be copied before the call.
  Bytes Prepared(KSWFTagDoABC& tag) {
    EXPECT_TRUE(tag.PrepareRawData());
    return Bytes(tag.GetBody().GetData(), tag.GetBody().GetData() + tag.GetBodySize());
  }
};

// The records after the pool: every record kind and every trait kind.
Bytes Records() {
  // These records follow an empty pool, so indices such as 7 or 9 point at nothing there. Loading
  // keeps them as plain numbers, which lets the values differ from field to field and show up a
  // swapped pair.
  AbcBytes b;
  b.U30(4);                                // methods
  // Optional parts exist only under their flag: 0x08 brings an option count even when it is 0,
  // while 0x80 brings one name per parameter and so no byte at all when there are none.
  b.U30(0).U30(0).U30(0).U8(0x08).U30(0);  // HAS_OPTIONAL with no options
  b.U30(0).U30(0).U30(0).U8(0x80);         // HAS_PARAM_NAMES without parameters
  // In order: 2 parameters, return type 1, parameter types 2 and 3, name 4, flags 0x80 + 0x08, one
  // option of value 5 and kind 3, then parameter names 6 and 7.
  b.U30(2)
      .U30(1)
      .U30(2)
      .U30(3)
      .U30(4)
      .U8(0x88)  // two parameters, one option, names
      .U30(1)
      .U30(5)
      .U8(0x03)
      .U30(6)
      .U30(7);
  b.U30(0).U30(0).U30(0).U8(0x24);                              // other flag bits are carried
  b.U30(1).U30(1).U30(2).U30(2).U30(3).U30(4).U30(5);           // metadata with two items
  b.U30(2);                                                     // two instances ...
  // Flag 0x08 is what makes the protected namespace 3 present; the second instance, with 0x04,
  // goes straight from its flags to the interface count.
  b.U30(1).U30(2).U8(0x08).U30(3).U30(2).U30(4).U30(5).U30(0);  // protected ns, two interfaces
  b.U30(0);                                                     //   and no traits
  b.U30(6).U30(0).U8(0x04).U30(0).U30(1).U30(3);                // an interface with three traits
  b.U30(1).U8(0x00).U30(1).U30(2).U30(0);                //   slot, value index 0: no kind byte
  b.U30(3).U8(0x06).U30(2).U30(2).U30(3).U8(0x03);       //   const with value index 3 and kind
  // The low four bits of a trait's kind byte give its type, the high four its attributes: 0x42 is
  // a getter (2) with metadata (4), so a metadata count and list follow; 0x23 further down is a
  // setter (3) with override (2).
  b.U30(4).U8(0x42).U30(1).U30(2).U30(2).U30(0).U30(0);  //   getter with two metadata
  // As many classes are read as there were instances: initializer 2 without traits, then
  // initializer 3 with the one setter.
  b.U30(2).U30(0);                                       // ... then two classes, no count between
  b.U30(3).U30(1).U30(7).U8(0x23).U30(1).U30(0);         //   an override setter
  b.U30(1);                                              // scripts
  b.U30(0).U30(2).U30(8).U8(0x04).U30(1).U30(0).U30(9).U8(0x05).U30(2).U30(1);  // class, function
  b.U30(2);                                                                     // method bodies
  b.U30(0)
      .U30(1)
      .U30(2)
      .U30(3)
      .U30(4)
      .U30(3)
      .Raw({0xD0, 0x30, 0x47})  // code of three bytes
      .U30(1)
      .U30(0)
      .U30(1)
      .U30(2)
      .U30(3)
      .U30(4)  // one exception
      .U30(1)
      .U30(5)
      .U8(0x00)
      .U30(1)
      .U30(0)
      .U30(0);                                                // an activation slot
  b.U30(1).U30(0).U30(0).U30(0).U30(0).U30(0).U30(0).U30(0);  // empty code is accepted
  return b.Get();
}

Bytes FullBlock() {
  Bytes block = EmptyPool();
  swftest::Append(block, Records());
  return block;
}

TEST_F(DoAbcTest, EveryRecordRoundTrips) {
  Bytes body = DoAbcBody(FullBlock());
  auto tag = Parse(body);
  ASSERT_TRUE(tag);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(tag->flags, 1u);
  EXPECT_EQ(tag->name, "frame1");
  EXPECT_EQ(tag->minorVersion, 16);
  EXPECT_EQ(tag->majorVersion, 46);
  ASSERT_EQ(tag->methods.size(), 4u);
  EXPECT_TRUE(tag->methods[0].optionalParameters.empty());
  EXPECT_TRUE(tag->methods[1].parameterNames.empty());
  EXPECT_EQ(tag->methods[2].returnType, 1u);
  EXPECT_EQ(tag->methods[2].parameterTypes, (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(tag->methods[2].optionalParameters[0].kind, 0x03);
  EXPECT_EQ(tag->methods[2].parameterNames, (std::vector<std::uint32_t>{6, 7}));
  ASSERT_EQ(tag->metadata.size(), 1u);
  EXPECT_EQ(tag->metadata[0].items[1].key, 4u);
  EXPECT_EQ(tag->metadata[0].items[1].value, 5u);
  ASSERT_EQ(tag->instances.size(), 2u);
  ASSERT_EQ(tag->classes.size(), 2u);
  EXPECT_EQ(tag->instances[0].protectedNamespace, 3u);
  EXPECT_EQ(tag->instances[0].interfaces, (std::vector<std::uint32_t>{4, 5}));
  const std::vector<KDoABCTrait>& traits = tag->instances[1].traits;
  ASSERT_EQ(traits.size(), 3u);
  EXPECT_EQ(traits[0].valueKind, 0);
  EXPECT_EQ(traits[1].valueIndex, 3u);
  EXPECT_EQ(traits[1].valueKind, 0x03);
  EXPECT_EQ(traits[2].Type(), KDoABCTrait::Getter);
  EXPECT_EQ(traits[2].metadata, (std::vector<std::uint32_t>{0, 0}));
  EXPECT_EQ(tag->classes[1].traits[0].Type(), KDoABCTrait::Setter);
  EXPECT_EQ(tag->scripts[0].traits[1].slotId, 2u);
  EXPECT_EQ(tag->scripts[0].traits[1].function, 1u);
  EXPECT_EQ(tag->methodBodies[0].code, (Bytes{0xD0, 0x30, 0x47}));
  EXPECT_EQ(tag->methodBodies[0].exceptions[0].variableName, 4u);
  EXPECT_TRUE(tag->methodBodies[1].code.empty());
  EXPECT_EQ(Prepared(*tag), body);
  EXPECT_EQ(Prepared(*tag), body);  // repeatable
}

TEST_F(DoAbcTest, FixtureBlocksRoundTrip) {
  for (const char* name : {"shapes.swf", "store.swf"}) {
    SCOPED_TRACE(name);
    Bytes file = swftest::Fixture(name);
    KSWF movie;
    ASSERT_TRUE(movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())));
    int found = 0;
    for (auto& t : movie.GetTags()) {
      auto* abc = dynamic_cast<KSWFTagDoABC*>(t.get());
      if (abc == nullptr) {
        continue;
      }
      found++;
      Bytes before(abc->GetBody().GetData(), abc->GetBody().GetData() + abc->GetBodySize());
      EXPECT_TRUE(abc->trailing.empty());
      EXPECT_EQ(abc->majorVersion, 46);
      EXPECT_GT(abc->instances.size(), 5u);
      EXPECT_GT(abc->methodBodies.size(), 20u);
      EXPECT_GT(abc->cpool.multinames.size(), 20u);
      EXPECT_EQ(Prepared(*abc), before);
    }
    EXPECT_EQ(found, 1);
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(DoAbcTest, BytesLeftAfterTheBlockAreKept) {
  Bytes body = DoAbcBody(FullBlock());
  swftest::Append(body, {0xAB, 0xCD, 0xEF});
  auto tag = Parse(body);
  ASSERT_TRUE(tag);
  EXPECT_EQ(Log(), std::vector<std::string>{"DoABC not fully read [left: 3 bytes]"});
  EXPECT_EQ(tag->trailing, (Bytes{0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(Prepared(*tag), body);
}

TEST_F(DoAbcTest, BrokenBlocksFailWithTheirMessage) {
  Bytes full = DoAbcBody(FullBlock());
  // Four flag bytes, "frame1" with its zero (7) and two 2-byte versions make 15. The cuts at 12
  // and 14 therefore leave a single byte of the minor and of the major version.
  const size_t header = 15;  // flags, name, versions
  Bytes badTrait = DoAbcBody(EmptyPool());
  // No methods, metadata or instances, then one script whose only trait has kind 0x47: type 7 is
  // the unsupported part, 0x40 is just the metadata attribute.
  swftest::Append(badTrait,
                  AbcBytes().U30(0).U30(0).U30(0).U30(1).U30(0).U30(1).U30(1).U8(0x47).Get());
  // Six empty tables, then a multiname count of 2, which means one stored entry because index 0 is
  // implied.
  Bytes badMultiname = DoAbcBody(AbcBytes().Raw(Bytes(6, 0)).U30(2).U8(0x12).Get());
  Bytes hugeCode = DoAbcBody(EmptyPool());
  // One method body claims 268435455 code bytes with none behind it, as the method count below
  // does for records. Both must be refused for want of bytes: the expected logs hold no
  // memory-limit line.
  swftest::Append(hugeCode,
                  AbcBytes().Raw({0, 0, 0, 0}).U30(1).Raw({0, 0, 0, 0, 0}).U30(0x0FFFFFFF).Get());
  Bytes hugeMethods = DoAbcBody(EmptyPool());
  swftest::Append(hugeMethods, AbcBytes().U30(0x0FFFFFFF).Get());
  struct Case {
    const char* what;
    Bytes body;
    std::vector<std::string> log;
  };
  // The specific message comes before the one naming the failed section, and the order is
  // compared. The cut in the methods keeps the 7 pool bytes and 10 more: the count, method 0 in 5
  // bytes and method 1 in 4, so method 2 fails at its first byte.
  const Case cases[] = {
      {"empty", {}, {"KSWFTagDoABC::Create Flags not found"}},
      {"no name", {1, 0, 0, 0, 'a'}, {"KSWFTagDoABC::Create Name not found"}},
      {"no minor",
       Bytes(full.begin(), full.begin() + 12),
       {"KSWFTagDoABC::Create Minor version not found"}},
      {"no major",
       Bytes(full.begin(), full.begin() + 14),
       {"KSWFTagDoABC::Create Major version not found"}},
      {"cut in the pool",
       Bytes(full.begin(), full.begin() + header + 3),
       {"KSWFTagDoABC::Create CPool not found"}},
      {"cut in the methods",
       Bytes(full.begin(), full.begin() + header + 7 + 10),
       {"KSWFTagDoABC::Create Methods not found"}},
      {"huge method count", hugeMethods, {"KSWFTagDoABC::Create Methods not found"}},
      {"multiname 0x12",
       badMultiname,
       {"Unsupported multiname 0x12", "KSWFTagDoABC::Create CPool not found"}},
      {"trait 0x47", badTrait, {"Unsupported trait 0x47", "KSWFTagDoABC::Create Script not found"}},
      {"huge code length", hugeCode, {"KSWFTagDoABC::Create Method body not found"}},
      {"cut in the last body",
       Bytes(full.begin(), full.end() - 1),
       {"KSWFTagDoABC::Create Method body not found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    EXPECT_FALSE(Parse(c.body));
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(DoAbcTest, ObfuscatedPoolReplacesTheNameTables) {
  Bytes pool = AbcBytes()
                   .U30(2)
                   .U30(5)
                   .Raw({0, 0})
                   .U30(2)
                   .Str("main")
                   .Raw({0, 0})
                   .U30(2)
                   .U8(0x0F)
                   .U30(1)
                   .Get();
  Bytes block = pool;
  swftest::Append(block, Bytes(6, 0));  // no records
  auto tag = Parse(DoAbcBody(block));
  ASSERT_TRUE(tag);
  // One multiname (the implied one) in the obfuscated pool: the main pool
  // is written.
  tag->obfuscatedCPool.multinames.resize(1);
  EXPECT_EQ(Prepared(*tag), DoAbcBody(block));
  tag->obfuscatedCPool.strings.resize(2);
  tag->obfuscatedCPool.strings[1].value = "other";
  tag->obfuscatedCPool.multinames.resize(2);
  tag->obfuscatedCPool.multinames[1].kind = 0x0F;
  tag->obfuscatedCPool.multinames[1].name = 1;
  Bytes expected = AbcBytes()
                       .U30(2)
                       .U30(5)
                       .Raw({0, 0})
                       .U30(2)
                       .Str("other")
                       .Raw({0, 0})
                       .U30(2)
                       .U8(0x0F)
                       .U30(1)
                       .Get();
  swftest::Append(expected, Bytes(6, 0));
  EXPECT_EQ(Prepared(*tag), DoAbcBody(expected));
}

TEST_F(DoAbcTest, RecordsOwnTheirModelObjectsOnce) {
  // Checked at compile time: the records hold owning pointers to model objects, so vectors of them
  // have to move their elements instead of copying.
  static_assert(!std::is_copy_constructible_v<KDoABCTrait>);
  static_assert(!std::is_copy_constructible_v<KDoABCScript>);
  static_assert(!std::is_copy_constructible_v<KDoABCClassInstance>);
  static_assert(!std::is_copy_constructible_v<KDoABCClass>);
  static_assert(!std::is_copy_constructible_v<KDoABCMethodBody>);
  static_assert(!std::is_copy_constructible_v<KSWFTagDoABC>);
  static_assert(!std::is_copy_constructible_v<KDoABCCPool>);

  // Two scripts share one private package: it lives while either does and
  // is destroyed once (the sanitizers see a second delete).
  std::weak_ptr<KAS3Namespace> watch;
  {
    auto tag = Parse(DoAbcBody(FullBlock()));
    ASSERT_TRUE(tag);
    tag->scripts.resize(2);
    auto package = std::make_shared<KAS3Namespace>();
    package->kind = KAS3Namespace::Private;
    tag->scripts[0].privatePackage = package;
    tag->scripts[1].privatePackage = package;
    // Once the local handle is dropped below, the two scripts are the only shared owners, so the
    // weak pointer reports on them alone.
    watch = package;
    package.reset();
    KDoABCTrait& trait = tag->scripts[0].traits[0];
    trait.cls = std::make_unique<KAS3Class>(tag->scripts[0].privatePackage.get());
    bool added = false;
    KAS3Namespace* ns = trait.cls->FindOrAddNewNamespace("", KAS3Namespace::Package, added);
    ASSERT_TRUE(added);
    auto& slot = tag->instances[1].traits[0];
    slot.attribute = std::make_unique<KAS3Attribute>(ns);
    slot.attribute->name = "x";
    EXPECT_TRUE(ns->AddAttribute(slot.attribute.get()));
    // The second script moves into the first one's place, and the first one's traits are destroyed
    // with the class made above, so `trait` must not be used past here. The package keeps one
    // owner until the tag goes at the end of the block.
    tag->scripts.erase(tag->scripts.begin());
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
}

TEST_F(DoAbcTest, KeptHeaderFormIsLongWhenTheBodyNeedsIt) {
  // A short DoABC record (legal for a tiny block) that grows past 62 bytes
  // is written with the long header.
  Bytes block =
      AbcBytes().U30(0).U30(0).U30(0).U30(2).Str("a").Raw({0, 0, 0}).Raw(Bytes(6, 0)).Get();
  // 15 header bytes and a 15-byte block make 30, which fits the short form. With the 100-character
  // name the stored string grows from 2 to 101 bytes and the body to 129, so the header must turn
  // long.
  Bytes body = DoAbcBody(block);
  std::unique_ptr<KSWFTag> tag = ParseRecord(Record(82, body, false));
  ASSERT_TRUE(tag);
  EXPECT_EQ(swftest::WriteRecord(*tag), Record(82, body, false));
  auto& abc = dynamic_cast<KSWFTagDoABC&>(*tag);
  abc.cpool.strings[1].value = std::string(100, 'z');
  Bytes grown = DoAbcBody(AbcBytes()
                              .U30(0)
                              .U30(0)
                              .U30(0)
                              .U30(2)
                              .Str(std::string(100, 'z'))
                              .Raw({0, 0, 0})
                              .Raw(Bytes(6, 0))
                              .Get());
  EXPECT_EQ(swftest::WriteRecord(*tag), Record(82, grown, true));
}

}  // namespace
