
#include "obfuscator/kswfobfuscator.h"
#include "obfuscatortestsupport.h"
#include "support/processortime.h"

namespace {

using obftest::Members;
using obftest::Model;
using Lines = std::vector<std::string>;

class WalkTest : public swftest::SwfTest {};

TEST_F(WalkTest, OverridesTakeTheFlagOfTheNearestMemberOfTheirKind) {
  {
    Model empty;
    EXPECT_TRUE(empty.obfuscator.MarkExternalNames());
  }
  Model m;
  // B derives from a library class and overrides f; C derives from B and
  // overrides f again: both are bound outside. D overrides g of B, whose
  // own g does not override: D keeps 0 although the chain ends in the
  // library. E overrides the getter f: B has only a method f, so the
  // getter reaches the library. F has f without override: never looked up.
  KAS3Class* b = m.Class("B");
  m.Member(b, "f", 1, true);
  m.Member(b, "g");
  KAS3Class* c = m.Class("C", b);
  m.Member(c, "f", 1, true);
  KAS3Class* d = m.Class("D", b);
  m.Member(d, "g", 1, true);
  KAS3Class* e = m.Class("E", c);
  m.Member(e, "f", 2, true);
  KAS3Class* f = m.Class("F", b);
  m.Member(f, "f");
  ASSERT_TRUE(m.obfuscator.MarkExternalNames());
  EXPECT_EQ(Members(*b), (Lines{"16: f method o x", "16: g method"}));
  EXPECT_EQ(Members(*c), Lines{"16: f method o x"});
  EXPECT_EQ(Members(*d), Lines{"16: g method o"});
  EXPECT_EQ(Members(*e), Lines{"16: f getter o x"});
  EXPECT_EQ(Members(*f), Lines{"16: f method"});
  for (KAS3Class* cls : {b, c, d, e, f}) {
    EXPECT_EQ(cls->walkFlag, 1);
  }
  // A second walk over the finished model changes nothing.
  ASSERT_TRUE(m.obfuscator.MarkExternalNames());
  EXPECT_EQ(Members(*c), Lines{"16: f method o x"});
  EXPECT_TRUE(Log().empty());
}

TEST_F(WalkTest, InterfacesBindTheMembersTheyReach) {
  Model m;
  // I: a movie interface extending nothing, holding f (flag 0).
  KAS3Class* i = m.Class("I", nullptr, false);
  m.Member(i, "f", 1, false, 0x08, "I");
  // J: a movie interface extending a library interface.
  KAS3Class* j = m.Class("J", nullptr, false);
  m.Implements(j, {nullptr});
  m.Member(j, "h", 1, false, 0x08, "J");

  KAS3Class* own = m.Class("Own", nullptr, false);  // implements I only
  m.Implements(own, {i});
  m.Member(own, "f");
  m.Member(own, "other");
  KAS3Class* viaLibrary = m.Class("ViaLibrary", nullptr, false);  // implements J
  m.Implements(viaLibrary, {j});
  m.Member(viaLibrary, "h");
  m.Member(viaLibrary, "k", 3);
  KAS3Class* library = m.Class("Library", nullptr, false);  // implements a library interface
  m.Implements(library, {nullptr});
  m.Member(library, "a");
  m.Member(library, "b", 2);
  m.Member(library, "c", 1, false, 0x18, "Library");
  KAS3Namespace* script = m.ScriptPackage(library, "_prvNS$7777nps_");
  m.PackageFunction(script, "helper");
  KAS3Class* several = m.Class("Several", nullptr, false);  // one reference over three namespaces
  m.Implements(several, {nullptr, i, nullptr});
  m.Member(several, "f");

  ASSERT_TRUE(m.obfuscator.MarkExternalNames());
  EXPECT_EQ(Members(*own), (Lines{"16: f method", "16: other method"}));
  EXPECT_EQ(Members(*j), Lines{"08:J h method x"});
  EXPECT_EQ(Members(*viaLibrary), (Lines{"16: h method x", "16: k setter x"}));
  EXPECT_EQ(Members(*library), (Lines{"05 helper function x", "16: a method x", "16: b getter x",
                                      "18:Library c method x"}));
  EXPECT_EQ(Members(*several), Lines{"16: f method x"});
  EXPECT_EQ(Members(*i), Lines{"08:I f method"});
}

TEST_F(WalkTest, DeepHierarchiesNeedNoRecursion) {
  // 100,000 classes in one chain, each overriding f of the next, the last
  // deriving from a library class; and interfaces 100,000 deep.
  Model m;
  constexpr int Depth = 100000;
  std::vector<KAS3Class*> chain(Depth);
  std::vector<KAS3Class*> interfaces(Depth);
  for (int k = Depth - 1; k >= 0; k--) {
    chain[k] = m.Class("C" + std::to_string(k), k + 1 < Depth ? chain[k + 1] : nullptr);
    m.Member(chain[k], "f", 1, true);
    interfaces[k] = m.Class("I" + std::to_string(k), nullptr, false);
    m.Implements(interfaces[k], {k + 1 < Depth ? interfaces[k + 1] : nullptr});
  }
  KAS3Class* user = m.Class("User", nullptr, false);
  m.Implements(user, {interfaces[0]});
  m.Member(user, "g");
  // The walk's work stays linear: a bound on its processor time, generous
  // for the sanitizers.
  const double start = ProcessorSeconds();
  ASSERT_TRUE(m.obfuscator.MarkExternalNames());
  EXPECT_LT(ProcessorSeconds() - start, 20.0);
  EXPECT_EQ(Members(*chain[0]), Lines{"16: f method o x"});
  EXPECT_EQ(Members(*user), Lines{"16: g method x"});
}

TEST_F(WalkTest, CyclesAndHierarchiesBeyondTheWalksReachFailCleanly) {
  {
    Model m;
    KAS3Class* a = m.Class("A");
    KAS3Class* b = m.Class("B", a);
    a->superClass = b;
    m.Member(a, "f", 1, true);
    EXPECT_FALSE(m.obfuscator.MarkExternalNames());
    EXPECT_EQ(Log(), Lines{"KSWFObfuscator::MarkClassExternalNames Class A is its own ancestor"});
  }
  {
    // An interface reached twice over different paths is no cycle.
    ClearLog();
    Model m;
    KAS3Class* base = m.Class("Base", nullptr, false);
    KAS3Class* left = m.Class("Left", nullptr, false);
    KAS3Class* right = m.Class("Right", nullptr, false);
    m.Implements(left, {base});
    m.Implements(right, {base});
    KAS3Class* both = m.Class("Both", nullptr, false);
    m.Implements(both, {left});
    m.Implements(both, {right});
    m.Member(both, "f");
    EXPECT_TRUE(m.obfuscator.MarkExternalNames());
    EXPECT_EQ(Members(*both), Lines{"16: f method"});
  }
  {
    // A chain of classes each overriding a name no ancestor has: every
    // lookup climbs the whole chain, more than the walk may search.
    ClearLog();
    Model m;
    constexpr int Depth = 4000;
    KAS3Class* next = nullptr;
    for (int k = 0; k < Depth; k++) {
      next = m.Class("C" + std::to_string(k), next);
      m.Member(next, "f" + std::to_string(k), 1, true);
    }
    const double start = ProcessorSeconds();
    EXPECT_FALSE(m.obfuscator.MarkExternalNames());
    EXPECT_LT(ProcessorSeconds() - start, 20.0);
    EXPECT_EQ(Log(), Lines{"KSWFObfuscator::CountWalkStep Class hierarchy too large"});
  }
}

}  // namespace
