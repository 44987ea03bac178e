#include <functional>
#include <set>

#include "abcwriter.h"
#include "obfuscator/kswfobfuscator.h"
#include "obfuscatortestsupport.h"
#include "swf/kswftagdoabc.h"

namespace {

using abctest::AbcWriter;
using abctest::ClassTrait;
using abctest::Member;
using abctest::Slot;
using obftest::Bytes;

class ClassTreeTest : public swftest::SwfTest {
 protected:
  // Loads and prepares a movie of the bytecode blocks.
  bool Prepare(obftest::Movie& movie, const std::vector<Bytes>& records) {
    // A load failure is recorded as a test failure of its own, so a test that expects false from
    // Prepare cannot pass merely because the bytes did not load.
    EXPECT_TRUE(movie.Load(obftest::MovieOf(records)));
    return movie.swf->Prepare();
  }
};

// A class "C" of the top-level package with the given traits, declared by
// a script, and the index of its records.
std::uint32_t TopClass(AbcWriter& abc, const std::string& name, std::uint32_t super,
                       const std::vector<abctest::Trait>& traits = {},
                       const std::vector<std::uint32_t>& interfaces = {}, std::uint8_t flags = 0) {
  std::uint32_t qname = abc.QName(abctest::Package, "", name);
  // The super class is only a name index, so it may name a class that is written later, one the
  // movie does not define, or nothing at all: interfaces pass 0.
  std::uint32_t index = abc.Class(qname, super, traits, {}, interfaces, flags);
  // The script trait is what declares the class. An instance written without one fails
  // preparation, as the "Orphan" case below shows, so tests that want that state call abc.Class
  // directly.
  abc.Script({ClassTrait(qname, index)});
  return index;
}

TEST_F(ClassTreeTest, BrokenBytecodeFailsWithItsMessage) {
  struct Case {
    const char* what;
    // Takes the writer as a parameter because every case gets a fresh one, and name indices made
    // by one writer mean nothing in another.
    std::function<void(AbcWriter&)> build;
    // The whole log expected, in order. An empty list means that preparation fails without a
    // message, as for the class index out of range.
    std::vector<std::string> log;
  };
  auto object = [](AbcWriter& abc) { return abc.QName(abctest::Package, "", "Object"); };
  // Takes the element as a name index, so the result of one call can be the element of another;
  // the Vector of Vector case is built that way.
  auto vectorOf = [](AbcWriter& abc, std::uint32_t element) {
    return abc.TypeName(abc.QName(abctest::Package, "__AS3__.vec", "Vector"), {element});
  };
  const Case cases[] = {
      {"a Vector of Vector",
       [&](AbcWriter& abc) {
         // The outer Vector's parameter is itself a parameterised type and not a plain qualified
         // name, so looking up its name and namespace fails.
         std::uint32_t type = vectorOf(abc, vectorOf(abc, abc.QName(abctest::Package, "", "int")));
         TopClass(abc, "C", object(abc), {Slot(abc.QName(abctest::Package, "", "grid"), type)});
       },
       {"29", "KSWFObfuscator::CreateAttribute Name and namespace name not found for type"}},
      {"a type named through a namespace set",
       [&](AbcWriter& abc) {
         // Even a set of a single namespace is refused for a slot's type. Interface references are
         // different: they are written with SetName throughout these tests.
         std::uint32_t type = abc.SetName("Thing", {abc.Namespace(abctest::Package, "")});
         TopClass(abc, "C", object(abc), {Slot(abc.QName(abctest::Package, "", "thing"), type)});
       },
       {"KSWFObfuscator::CreateAttribute unknown type"}},
      {"a class inside a class",
       [&](AbcWriter& abc) {
         // Inner has a proper class record; the fault lies in its declaring trait, which sits
         // among C's instance traits and not in a script.
         std::uint32_t inner = abc.Class(abc.QName(abctest::Package, "", "Inner"), object(abc));
         TopClass(abc, "C", object(abc),
                  {ClassTrait(abc.QName(abctest::Package, "", "Inner"), inner)});
       },
       {"KSWFObfuscator::AddTraitsToClass Class inside class"}},
      {"an instance claimed twice",
       [&](AbcWriter& abc) {
         std::uint32_t index =
             TopClass(abc, "First", object(abc), {Member(abc.QName(abctest::Package, "", "f"), 0)});
         // The name is new but the index is First's, so the clash is over the instance and not
         // over the name.
         abc.Script({ClassTrait(abc.QName(abctest::Package, "", "Second"), index)});
       },
       {"KSWFObfuscator::CreateClass Class used 2 times"}},
      {"one name declared twice",
       [&](AbcWriter& abc) {
         std::uint32_t index = TopClass(abc, "Twice", object(abc));
         // Both the name and the index repeat here, yet the one message expected is about the
         // name: the name clash ends the work before the second claim on the instance is reported.
         // The case above changes the name to reach the other message.
         abc.Script({ClassTrait(abc.QName(abctest::Package, "", "Twice"), index)});
       },
       {"KAS3Namespace::AddClass Class already definied"}},
      {"an unclaimed instance",
       [&](AbcWriter& abc) {
         TopClass(abc, "C", object(abc));
         abc.Class(abc.QName(abctest::Package, "", "Orphan"), object(abc));
       },
       {"KSWFObfuscator::CreateClassTree Undefinied class"}},
      {"an instance and a static member of one name",
       [&](AbcWriter& abc) {
         // One name index serves both trait lists. Instance and static members of a class share
         // the namespace object of their name, so the second f collides with the first.
         std::uint32_t f = abc.QName(abctest::Package, "", "f");
         std::uint32_t qname = abc.QName(abctest::Package, "", "C");
         std::uint32_t index = abc.Class(qname, object(abc), {Member(f, 0)}, {Member(f, 0)});
         abc.Script({ClassTrait(qname, index)});
       },
       {"KAS3Namespace::AddMethod Method already definied"}},
      {"a trait name out of range",
       [](AbcWriter& abc) { abc.Script({Member(999, abc.Method())}); },
       {"KSWFObfuscator::CreateClassTree Name and namespace name not found for trait"}},
      {"a class index out of range",
       [](AbcWriter& abc) { abc.Script({ClassTrait(abc.QName(abctest::Package, "", "C"), 5)}); },
       {}},
      {"a super class name out of range",
       [](AbcWriter& abc) { TopClass(abc, "C", 999); },
       {"KSWFObfuscator::CreateClass Super class name and namespace not found"}},
      {"a protected namespace out of range",
       [&](AbcWriter& abc) {
         std::uint32_t qname = abc.QName(abctest::Package, "", "C");
         // In the bytecode format the 0x08 flag announces a protected namespace, so the 999 after
         // it is read as that namespace's index.
         std::uint32_t index = abc.Class(qname, object(abc), {}, {}, {}, 0x08, 999);
         abc.Script({ClassTrait(qname, index)});
       },
       {"KSWFObfuscator::CreateClass ProtectedNS not found"}},
      {"an interface name out of range",
       [&](AbcWriter& abc) { TopClass(abc, "C", object(abc), {}, {999}); },
       {"KSWFObfuscator::CreateClass Multiname not found for interface"}},
      {"an interface namespace out of range",
       [&](AbcWriter& abc) { TopClass(abc, "C", object(abc), {}, {abc.SetName("I", {999})}); },
       {"KSWFObfuscator::CreateClass Namespace not found for interface"}},
      {"a slot type out of range",
       [&](AbcWriter& abc) {
         TopClass(abc, "C", object(abc), {Slot(abc.QName(abctest::Package, "", "s"), 999)});
       },
       {"KSWFObfuscator::CreateAttribute type not found"}},
      {"a method index out of range",
       [&](AbcWriter& abc) {
         TopClass(abc, "C", object(abc), {Member(abc.QName(abctest::Package, "", "f"), 999)});
       },
       {"KSWFObfuscator::CreateMethod Method not found"}},
      {"an instance trait name out of range",
       [&](AbcWriter& abc) { TopClass(abc, "C", object(abc), {Slot(999)}); },
       {"KSWFObfuscator::AddTraitsToClass Name and namespace name not found for trait"}},
      {"a class that is its own super class",
       [](AbcWriter& abc) { TopClass(abc, "Loop", abc.QName(abctest::Package, "", "Loop")); },
       {"KSWFObfuscator::MarkClassExternalNames Class Loop is its own ancestor"}},
      {"a cycle of super classes",
       [](AbcWriter& abc) {
         // B has no class record yet, which is fine because only its name is used. The loop closes
         // with the next line, and the message names A, the class written first.
         TopClass(abc, "A", abc.QName(abctest::Package, "", "B"));
         TopClass(abc, "B", abc.QName(abctest::Package, "", "A"));
       },
       {"KSWFObfuscator::MarkClassExternalNames Class A is its own ancestor"}},
      {"a cycle of interfaces",
       [](AbcWriter& abc) {
         // Interfaces have no super class (0) and carry the interface flag 0x04, so this cycle
         // runs through the interface lists alone. It shows that the ancestor check follows those
         // as well as super classes.
         std::uint32_t top = abc.Namespace(abctest::Package, "");
         TopClass(abc, "I", 0, {}, {abc.SetName("J", {top})}, 0x04);
         TopClass(abc, "J", 0, {}, {abc.SetName("I", {top})}, 0x04);
       },
       {"KSWFObfuscator::MarkClassExternalNames Class I is its own ancestor"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is compared whole below, so messages left from the previous case would make this one
    // fail.
    ClearLog();
    AbcWriter abc;
    c.build(abc);
    obftest::Movie movie;
    EXPECT_FALSE(Prepare(movie, {abc.Record()}));
    EXPECT_EQ(Log(), c.log);
  }
}

// Two classes claiming one instance: the second is refused before it
// touches the traits, and the first stays whole.
TEST_F(ClassTreeTest, ARefusedClassLeavesTheFirstIntact) {
  AbcWriter abc;
  std::uint32_t f = abc.QName(abctest::Package, "", "f");
  std::uint32_t index =
      TopClass(abc, "First", abc.QName(abctest::Package, "", "Object"), {Member(f, abc.Method())});
  // Claims index again under a second name. The model can still be inspected after the failed
  // Prepare, which the checks below depend on.
  abc.Script({ClassTrait(abc.QName(abctest::Package, "", "Second"), index)});
  obftest::Movie movie;
  EXPECT_FALSE(Prepare(movie, {abc.Record()}));
  KSWFObfuscator& obfuscator = movie.Obfuscator();
  KAS3Class* first = obfuscator.FindClass("", 0x16, "First");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(obfuscator.FindClass("", 0x16, "Second"), nullptr);
  auto& tag = dynamic_cast<KSWFTagDoABC&>(*movie.swf->GetTags()[0]);
  // The instance and class records of one index are claimed together, and both must still point at
  // First.
  EXPECT_EQ(tag.instances[0].claim, first);
  EXPECT_EQ(tag.classes[0].claim, first);
  ASSERT_NE(tag.instances[0].traits[0].memberMethod, nullptr);
  // The trait holds the method in a smart pointer while the namespace finds it by name; both must
  // lead to the same object, or the refusal has replaced or dropped First's method.
  EXPECT_EQ(first->FindNamespace("", 0x16)->FindMethod("f"),
            tag.instances[0].traits[0].memberMethod.get());
  // The refused class's namespaces are gone from the groups too.
  EXPECT_EQ(obfuscator.GetNamespaceGroups().at("")->namespaces.size(),
            2u);  // the package and First's namespace
}

TEST_F(ClassTreeTest, TheTreeOfHandWrittenBytecode) {
  AbcWriter abc;
  std::uint32_t top = abc.Namespace(abctest::Package, "");
  std::uint32_t object = abc.QName(abctest::Package, "", "Object");
  // A script without private traits; one whose traits use a private
  // namespace; a class whose super class comes later in the tag; an
  // interface reference over three namespaces, one of them the movie's; a
  // Vector slot; a getter and a setter of one name; a package function.
  std::uint32_t hidden = abc.Namespace(abctest::Private, "");
  // Kind 5 makes the trait a function, where the default makes a method. The two are stored apart,
  // which the checks on "helper" below rely on.
  abc.Script({Member(abc.QName(abctest::Package, "util", "helper"), abc.Method(), 5)});
  abc.Script(
      {Member(abc.QNameOf(hidden, "secret"), abc.Method()), Slot(abc.QNameOf(hidden, "count"))});
  std::uint32_t point = abc.QName(abctest::Package, "geo", "Point");
  std::uint32_t size = abc.QName(abctest::Package, "", "size");
  // Written before Late, IShape and Point, all of which it refers to, so those links can only be
  // right if they do not depend on the order of the records.
  std::uint32_t early = abc.Class(
      abc.QName(abctest::Package, "geo", "Early"), abc.QName(abctest::Package, "geo", "Late"),
      {Slot(abc.QName(abctest::Package, "", "points"),
            abc.TypeName(abc.QName(abctest::Package, "__AS3__.vec", "Vector"), {point})),
       Member(size, abc.Method(), 2), Member(size, abc.Method(), 3)},
      {},
      {abc.SetName("IShape", {abc.Namespace(abctest::Internal, "geo"),
                              abc.Namespace(abctest::Package, "geo"), top})});
  std::uint32_t late = abc.Class(abc.QName(abctest::Package, "geo", "Late"), object);
  std::uint32_t shape =
      abc.Class(abc.QName(abctest::Package, "geo", "IShape"), 0, {}, {}, {}, 0x04);
  std::uint32_t pt = abc.Class(point, object);
  // This third script declares all four classes, so its private package, scripts[2], is the one
  // that Early must reach.
  abc.Script({ClassTrait(abc.QName(abctest::Package, "geo", "Early"), early),
              ClassTrait(abc.QName(abctest::Package, "geo", "Late"), late),
              ClassTrait(abc.QName(abctest::Package, "geo", "IShape"), shape),
              ClassTrait(point, pt)});
  // A class in a later DoABC tag whose super class is in the first.
  AbcWriter more;
  // The second writer has its own constant pool, so Early is written again as a name; the link
  // across tags can only be made by package and name.
  std::uint32_t later = more.Class(more.QName(abctest::Package, "", "Later"),
                                   more.QName(abctest::Package, "geo", "Early"));
  more.Script({ClassTrait(more.QName(abctest::Package, "", "Later"), later)});

  obftest::Movie movie;
  ASSERT_TRUE(Prepare(movie, {abc.Record(), more.Record()}));
  EXPECT_TRUE(Log().empty());
  KSWFObfuscator& obfuscator = movie.Obfuscator();
  auto& tag = dynamic_cast<KSWFTagDoABC&>(*movie.swf->GetTags()[0]);

  // Every script has a private package of its own; the one with private
  // traits has the package of their namespace, which holds them.
  ASSERT_EQ(tag.scripts.size(), 3u);
  std::shared_ptr<KAS3Namespace> plain = tag.scripts[0].privatePackage;
  std::shared_ptr<KAS3Namespace> used = tag.scripts[1].privatePackage;
  ASSERT_TRUE(plain && used);
  EXPECT_NE(plain, used);
  EXPECT_EQ(plain->privateFlag, 1);
  EXPECT_EQ(used->kind, 0x05);
  EXPECT_NE(used->FindMethod("secret"), nullptr);
  EXPECT_EQ(used->attributes.count("count"), 1u);
  EXPECT_EQ(obfuscator.FindClass(used->name, 0x05, "x"), nullptr);
  // The index is keyed by kind and name together, so packages that share a name but differ in kind
  // stay separate entries.
  EXPECT_EQ(obfuscator.GetPackageIndex().at(KAS3Namespace::MakeKey(0x05, used->name)), used.get());
  KAS3Namespace* util = obfuscator.GetPackageIndex().at(KAS3Namespace::MakeKey(0x16, "util"));
  ASSERT_EQ(util->functions.count("helper"), 1u);
  EXPECT_EQ(util->functions.at("helper")->methodKind, KAS3Method::Function);
  // FindMethod passes over functions, so null is right here although "helper" is present in the
  // package's functions.
  EXPECT_EQ(obfuscator.FindMethod("util", 0x16, "helper"), nullptr);

  KAS3Class* e = obfuscator.FindClass("geo", 0x16, "Early");
  KAS3Class* l = obfuscator.FindClass("geo", 0x16, "Late");
  ASSERT_TRUE(e && l);
  EXPECT_EQ(e->superClass, l);
  EXPECT_EQ(e->hasSuper, 1);
  EXPECT_EQ(obfuscator.FindClass("", 0x16, "Later")->superClass, e);
  EXPECT_EQ(l->superClass, nullptr);  // Object is the player's
  // The class reaches the private package of the script that declares it.
  std::shared_ptr<KAS3Namespace> declaring = tag.scripts[2].privatePackage;
  EXPECT_EQ(e->namespaceMap.at(KAS3Namespace::MakeKey(0x05, declaring->name)), declaring.get());

  // One interface reference gives one group, with a candidate for each namespace of its set in the
  // order written: internal geo, package geo, top-level. Only the second matches a class. The
  // first has the right name but kind 0x17 where IShape is declared under 0x16, and the third
  // looks in a package without an IShape.
  ASSERT_EQ(e->interfaceGroups.size(), 1u);
  const auto& candidates = e->interfaceGroups[0]->interfaces;
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[0]->namespaceKind, 0x17);
  EXPECT_EQ(candidates[0]->cls, nullptr);
  EXPECT_EQ(candidates[1]->cls, obfuscator.FindClass("geo", 0x16, "IShape"));
  EXPECT_EQ(candidates[1]->cls->interfaceFlag, 1);
  EXPECT_EQ(candidates[2]->namespaceName, "");
  EXPECT_EQ(candidates[2]->cls, nullptr);

  KAS3Namespace* pub = e->FindNamespace("", 0x16);
  ASSERT_NE(pub, nullptr);
  KAS3Attribute* points = pub->attributes.at("points");
  // The slot's type is split: the Vector's own name is in type, and its element is in
  // typeParameters, where Point is also linked to the movie's class.
  EXPECT_EQ(points->type.name, "Vector");
  EXPECT_EQ(points->type.namespaceName, "__AS3__.vec");
  ASSERT_EQ(points->typeParameters.size(), 1u);
  EXPECT_EQ(points->typeParameters[0].name, "Point");
  EXPECT_EQ(points->typeParameters[0].cls, obfuscator.FindClass("geo", 0x16, "Point"));
  EXPECT_EQ(pub->getters.at("size")->methodKind, KAS3Method::Getter);
  EXPECT_EQ(pub->setters.at("size")->methodKind, KAS3Method::Setter);
  // Getters and setters have maps of their own, which lets both be called "size" without the clash
  // that two methods of one name give.
  EXPECT_EQ(pub->FindMethod("size"), nullptr);
  // Traits keep their written order: 0 is the slot "points", 1 the getter, 2 the setter.
  EXPECT_EQ(tag.instances[early].traits[1].memberMethod.get(), pub->getters.at("size"));
  EXPECT_EQ(pub->getters.at("size")->definingTag, &tag);

  // Every namespace is in the group of its name, packages and class
  // namespaces alike.
  const auto& geo = obfuscator.GetNamespaceGroups().at("geo")->namespaces;
  EXPECT_EQ(geo.size(), 1u);  // the package; "geo" names no class namespace
  EXPECT_EQ(obfuscator.GetNamespaceGroups().at(used->name)->namespaces,
            std::vector<KAS3Namespace*>{used.get()});

  // The private packages are named by the movie's own counter: the scripts
  // of both tags get distinct names, and the same bytes prepared again in
  // this process get the same names.
  auto privateNames = [](const obftest::Movie& m) {
    std::vector<std::string> names;
    for (const auto& t : m.swf->GetTags()) {
      if (auto* abcTag = dynamic_cast<KSWFTagDoABC*>(t.get())) {
        for (const KDoABCScript& script : abcTag->scripts)
          names.push_back(script.privatePackage->name);
      }
    }
    return names;
  };
  const std::vector<std::string> first = privateNames(movie);
  // Three scripts in the first tag and one in the second. The set below has the same size only if
  // no name repeats.
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 4u);
  obftest::Movie again;
  ASSERT_TRUE(Prepare(again, {abc.Record(), more.Record()}));
  EXPECT_EQ(privateNames(again), first);
}

}  // namespace
