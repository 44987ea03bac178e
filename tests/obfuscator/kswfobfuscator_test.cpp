/*
 * These tests write small movies by hand, load them from memory and check what the preparation
 * leaves behind: the packages and their indexes, the lifetime of a shared private package, the
 * stages that ran and the links of the bytecode side. Log lines gather over a test and are
 * compared as a whole, so a test that goes on after an expected message clears the log first.
 */
#include "obfuscator/kswfobfuscator.h"

#include "abcwriter.h"
#include "obfuscatortestsupport.h"
#include "swf/kswftagdoabc.h"

namespace {

using abctest::AbcWriter;
using obftest::Bytes;

class ObfuscatorTest : public swftest::SwfTest {};

TEST_F(ObfuscatorTest, PackagesAreMadeOnceAndIndexedByKindAndName) {
  KSWFObfuscator obfuscator;
  KAS3Namespace* pub = obfuscator.FindOrAndNewPackage("a.b", 0x16);
  ASSERT_NE(pub, nullptr);
  EXPECT_EQ(obfuscator.FindOrAndNewPackage("a.b", 0x16), pub);
  KAS3Namespace* internal = obfuscator.FindOrAndNewPackage("a.b", 0x17);
  KAS3Namespace* hidden = obfuscator.FindOrAndNewPackage("_prvNS$9999nps_", 0x05);
  EXPECT_NE(internal, pub);
  EXPECT_EQ(pub->name, "a.b");
  EXPECT_EQ(internal->kind, 0x17);

  // The list holds what the obfuscator owns: not the private package.
  std::vector<KAS3Namespace*> listed;
  for (const auto& p : obfuscator.GetPackages()) {
    listed.push_back(p.get());
  }
  EXPECT_EQ(listed, (std::vector<KAS3Namespace*>{pub, internal}));
  // Three keys against two listed packages, because the private one is indexed too. The count has
  // to be taken before the further package below is made.
  EXPECT_EQ(obfuscator.GetPackageIndex().size(), 3u);
  // Groups go by name alone, so both kinds of a.b share one, in the order they were made.
  EXPECT_EQ(obfuscator.GetNamespaceGroups().at("a.b")->namespaces,
            (std::vector<KAS3Namespace*>{pub, internal}));
  EXPECT_EQ(obfuscator.GetNamespaceGroups().at("_prvNS$9999nps_")->namespaces,
            std::vector<KAS3Namespace*>{hidden});

  // Lookups by package, kind and name; a method is found only as a method.
  KAS3Namespace* top = obfuscator.FindOrAndNewPackage("", 0x16);
  KAS3Class main(top);
  main.name = "Main";
  KAS3Class secret(hidden);
  secret.name = "Secret";
  ASSERT_TRUE(top->AddClass(&main));
  ASSERT_TRUE(hidden->AddClass(&secret));
  std::vector<std::unique_ptr<KAS3Method>> members;
  // Kind 1 goes to the public package as "run"; kinds 2, 3 and 5 all go to the internal one as
  // "only". That gives the lookups below a name that exists but belongs to no method.
  for (std::uint8_t kind : {1, 2, 3, 5}) {
    members.push_back(std::make_unique<KAS3Method>(kind == 1 ? pub : internal));
    members.back()->name = kind == 1 ? "run" : "only";
    ASSERT_TRUE(members.back()->nameSpace->AddMethod(members.back().get(), kind));
  }
  EXPECT_EQ(obfuscator.FindClass("", 0x16, "Main"), &main);
  EXPECT_EQ(obfuscator.FindClass("", 0x17, "Main"), nullptr);
  EXPECT_EQ(obfuscator.FindClass("_prvNS$9999nps_", 0x05, "Secret"), &secret);
  EXPECT_EQ(obfuscator.FindClass("nowhere", 0x16, "Main"), nullptr);
  // The failed lookup above must not have created the package, as FindOrAndNewPackage would.
  EXPECT_EQ(obfuscator.GetPackageIndex().count(KAS3Namespace::MakeKey(0x16, "nowhere")), 0u);
  EXPECT_EQ(obfuscator.FindMethod("a.b", 0x16, "run"), members[0].get());
  // Three members have this name here, but none was added with kind 1.
  EXPECT_EQ(obfuscator.FindMethod("a.b", 0x17, "only"), nullptr);
  // "run" exists under 0x16 only; the search does not move on to the other package of the same
  // name.
  EXPECT_EQ(obfuscator.FindMethod("a.b", 0x17, "run"), nullptr);
  EXPECT_TRUE(Log().empty());
}

// Two scripts whose first private trait names the same pool entry share
// one private package: it outlives whichever of its holders goes first and
// is deleted once, with the last.
TEST_F(ObfuscatorTest, APrivatePackageSharedByScriptsIsDeletedOnce) {
  AbcWriter abc;
  // Made once and used for both names. A second call would add another entry, and the scripts
  // would no longer name the same one.
  std::uint32_t hidden = abc.Namespace(abctest::Private, "");
  std::uint32_t f = abc.QNameOf(hidden, "f");
  std::uint32_t g = abc.QNameOf(hidden, "g");
  abc.Script({abctest::Member(f, abc.Method())});
  abc.Script({abctest::Member(g, abc.Method())});
  Bytes file = obftest::MovieOf({abc.Record()});
  // Both orders of destruction are tried, each on a movie loaded afresh from the same bytes.
  for (bool obfuscatorFirst : {true, false}) {
    SCOPED_TRACE(obfuscatorFirst);
    auto movie = std::make_unique<KSWF>();
    ASSERT_TRUE(movie->LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())));
    auto obfuscator = std::make_unique<KSWFObfuscator>();
    ASSERT_TRUE(obfuscator->Obfuscate(movie.get()));
    // The bytecode record is the movie's only one, so it is the first tag. The reference cast
    // throws if the tag has another type, and the reference is dead once the movie is reset.
    auto& scripts = dynamic_cast<KSWFTagDoABC&>(*movie->GetTags()[0]).scripts;
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].privatePackage, scripts[1].privatePackage);
    // A weak pointer watches the package without keeping it alive; a shared one here would hide
    // the moment of deletion.
    std::weak_ptr<KAS3Namespace> package = scripts[0].privatePackage;
    EXPECT_EQ(package.lock()->methods.size(), 2u);
    EXPECT_EQ(package.lock()->privateFlag, 1);
    if (obfuscatorFirst) {
      // The scripts in the movie still hold the package after this.
      obfuscator.reset();
      EXPECT_FALSE(package.expired());
      movie.reset();
    } else {
      movie.reset();
      EXPECT_FALSE(package.expired());
      obfuscator.reset();
    }
    EXPECT_TRUE(package.expired());
  }
}

TEST_F(ObfuscatorTest, TheEntryRunsTheStagesOnceInOrder) {
  KSWFObfuscator obfuscator;
  EXPECT_FALSE(obfuscator.Obfuscate(nullptr));
  EXPECT_EQ(obfuscator.GetMovie(), nullptr);
  EXPECT_TRUE(Log().empty());

  // A SymbolClass name the code does not declare stops the preparation at
  // the symbol classes: the walk does not run.
  AbcWriter abc;
  std::uint32_t lib = abc.QName(0x16, "flash.display", "MovieClip");
  // toString is method 0, since it is made before the call; the two initializers of the class take
  // 1 and 2, and the script's initializer below takes 3.
  std::uint32_t cls =
      abc.Class(abc.QName(0x16, "", "Root"), lib,
                {abctest::Member(abc.QName(0x16, "", "toString"), abc.Method(), 1, true)});
  abc.Script({abctest::ClassTrait(abc.QName(0x16, "", "Root"), cls)});
  obftest::Movie bad;
  ASSERT_TRUE(
      bad.Load(obftest::MovieOf({abc.Record(), obftest::SymbolClassRecord({{0, "Missing"}})})));
  EXPECT_FALSE(bad.swf->Prepare());
  EXPECT_EQ(Log(), (std::vector<std::string>{".Missing", "Symbol class not found"}));
  // The class can be found although the preparation failed, so the declarations were read before
  // the symbol classes were checked. Its walk flag is still 0.
  KAS3Class* root = bad.Obfuscator().FindClass("", 0x16, "Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->walkFlag, 0);
  // The bytecode side is not linked to the movie either, as that happens only in a preparation
  // that gets past this point.
  EXPECT_EQ(bad.Obfuscator().GetAVM2().GetMovie(), nullptr);

  // The same code bound to its own name prepares; a second preparation of
  // the same movie is refused.
  ClearLog();
  obftest::Movie good;
  ASSERT_TRUE(
      good.Load(obftest::MovieOf({abc.Record(), obftest::SymbolClassRecord({{0, "Root"}})})));
  ASSERT_TRUE(good.swf->Prepare());
  EXPECT_EQ(good.Obfuscator().GetMovie(), good.swf.get());
  EXPECT_EQ(good.Obfuscator().GetAVM2().GetMovie(), good.swf.get());
  EXPECT_EQ(good.Obfuscator().GetAVM2().GetOwner(), &good.Obfuscator());
  EXPECT_TRUE(good.Obfuscator().GetAVM2().GetOperations().empty());
  root = good.Obfuscator().FindClass("", 0x16, "Root");
  // The flag that stayed 0 in the failed movie is now set, which shows that the walk ran.
  EXPECT_EQ(root->walkFlag, 1);
  EXPECT_EQ(obftest::Members(*root), std::vector<std::string>{"16: toString method o x"});
  // The refusal comes with a message, and it is the only one since the log was cleared, so the
  // first preparation logged nothing.
  EXPECT_FALSE(good.swf->Prepare());
  EXPECT_EQ(Log(), std::vector<std::string>{"KSWFObfuscator::Obfuscate Movie already prepared"});

  // A new load replaces the tags and with them the prepared model, which
  // may then be built again.
  ClearLog();
  // The root pointer belongs to the old model from here on, so the class is looked up again below.
  ASSERT_TRUE(good.Load(obftest::MovieOf({abc.Record()})));
  EXPECT_EQ(good.Obfuscator().GetMovie(), nullptr);
  EXPECT_TRUE(good.Obfuscator().GetPackageIndex().empty());
  ASSERT_TRUE(good.swf->Prepare());
  EXPECT_NE(good.Obfuscator().FindClass("", 0x16, "Root"), nullptr);
  EXPECT_TRUE(Log().empty());

  // A movie without a preparation cannot be prepared.
  KSWF plain;
  EXPECT_FALSE(plain.Prepare());
  EXPECT_EQ(Log(), std::vector<std::string>{"Movie preparation missing"});
}

TEST_F(ObfuscatorTest, TheBytecodeSideNeedsBothLinks) {
  KSWF movie;
  KSWFObfuscator obfuscator;
  KAVM2Obfuscator avm2;
  // A failed call must store neither link, not even the valid one it was given; the two null
  // checks below depend on that.
  EXPECT_FALSE(avm2.Init(nullptr, &obfuscator));
  EXPECT_FALSE(avm2.Init(&movie, nullptr));
  EXPECT_EQ(avm2.GetMovie(), nullptr);
  EXPECT_EQ(avm2.GetOwner(), nullptr);
  EXPECT_TRUE(avm2.Init(&movie, &obfuscator));
  EXPECT_EQ(avm2.GetMovie(), &movie);
  EXPECT_EQ(avm2.GetOwner(), &obfuscator);
}

}  // namespace
