/*
 * Checks the in-memory model of a script namespace and the class around it: what is filed where,
 * what is refused and who deletes what. The tests build objects by hand, file them through the Add
 * methods and look straight into the public maps. A refused duplicate also leaves a line in the
 * log. The methods, attributes and classes filed here belong to the test, on the stack or in its
 * smart pointers, and the maps only point to them.
 */
#include "swf/kas3namespace.h"

#include "swf/kas3attribute.h"
#include "swf/kas3class.h"
#include "swf/kas3method.h"
#include "swf/kas3namespacegroup.h"
#include "swftestsupport.h"

namespace {

class NamespaceTest : public swftest::SwfTest {};

TEST_F(NamespaceTest, AddMethodFilesByTraitKind) {
  struct Case {
    std::uint8_t traitKind;
    bool filed;
    std::uint8_t methodKind;
    std::map<std::string, KAS3Method*> KAS3Namespace::*map;
  };
  // The low four bits of the trait kind choose the map and the high bits carry attributes: 0x21 &
  // 0x0F is 1, a method, and 0x52 & 0x0F is 2, a getter. The refused rows have low bits 0, 4, 6, 7
  // and 15, which belong to no map.
  const Case cases[] = {
      {0x01, true, KAS3Method::Method, &KAS3Namespace::methods},
      {0x21, true, KAS3Method::Method, &KAS3Namespace::methods},  // override attribute
      {0x52, true, KAS3Method::Getter, &KAS3Namespace::getters},
      {0x03, true, KAS3Method::Setter, &KAS3Namespace::setters},
      {0x05, true, KAS3Method::Function, &KAS3Namespace::functions},
      {0x00, false, 9, nullptr},
      {0x04, false, 9, nullptr},
      {0x06, false, 9, nullptr},
      {0x07, false, 9, nullptr},
      {0x0F, false, 9, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.traitKind));
    KAS3Namespace ns;
    KAS3Method method(&ns);
    method.name = "run";
    // 9 is a marker that AddMethod must overwrite on success; a refused kind has to leave it
    // standing.
    method.methodKind = 9;
    EXPECT_EQ(ns.AddMethod(&method, c.traitKind), c.filed);
    EXPECT_EQ(method.methodKind, c.methodKind);
    size_t filed = ns.methods.size() + ns.getters.size() + ns.setters.size() + ns.functions.size();
    EXPECT_EQ(filed, c.filed ? 1u : 0u);
    if (c.filed) {
      EXPECT_EQ((ns.*c.map).at("run"), &method);
    }
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(NamespaceTest, OneNamePerMapAndSideBySideAcrossMaps) {
  KAS3Namespace ns;
  KAS3Method getter(&ns), setter(&ns), method(&ns), function(&ns), twin(&ns);
  for (KAS3Method* m : {&getter, &setter, &method, &function, &twin}) {
    m->name = "size";
  }
  EXPECT_TRUE(ns.AddMethod(&getter, 2));
  EXPECT_TRUE(ns.AddMethod(&setter, 3));
  EXPECT_TRUE(ns.AddMethod(&method, 1));
  EXPECT_TRUE(ns.AddMethod(&function, 5));
  twin.methodKind = 7;
  // The duplicate is refused, yet its methodKind changes from 7 to Method: the kind is set before
  // the name is checked, so a false return does not mean an untouched method.
  EXPECT_FALSE(ns.AddMethod(&twin, 1));
  EXPECT_EQ(twin.methodKind, KAS3Method::Method);
  EXPECT_EQ(ns.FindMethod("size"), &method);
  EXPECT_FALSE(ns.AddMethod(&twin, 2));
  EXPECT_FALSE(ns.AddMethod(&twin, 3));
  EXPECT_FALSE(ns.AddMethod(&twin, 5));

  KAS3Attribute a(&ns), b(&ns);
  a.name = b.name = "size";
  EXPECT_TRUE(ns.AddAttribute(&a));
  EXPECT_FALSE(ns.AddAttribute(&b));
  EXPECT_EQ(ns.attributes.at("size"), &a);

  KAS3Class c1(&ns), c2(&ns);
  c1.name = c2.name = "Box";
  EXPECT_TRUE(ns.AddClass(&c1));
  EXPECT_FALSE(ns.AddClass(&c2));
  EXPECT_EQ(ns.classes.at("Box"), &c1);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "KAS3Namespace::AddMethod Method already definied",
                       "KAS3Namespace::AddMethod Getter already definied",
                       "KAS3Namespace::AddMethod Setter already definied",
                       "KAS3Namespace::AddMethod Function already definied",
                       "KAS3Namespace::AddAttribute Attribute already definied",
                       "KAS3Namespace::AddClass Class already definied",
                   }));
}

TEST_F(NamespaceTest, FindMethodSeesOnlyMethods) {
  KAS3Namespace ns;
  KAS3Method getter(&ns), function(&ns);
  getter.name = "a";
  function.name = "b";
  ns.AddMethod(&getter, 2);
  ns.AddMethod(&function, 5);
  // Both names are filed, but in the getters and functions maps, which FindMethod does not search;
  // "c" is in no map and gives the same null pointer.
  EXPECT_EQ(ns.FindMethod("a"), nullptr);
  EXPECT_EQ(ns.FindMethod("b"), nullptr);
  EXPECT_EQ(ns.FindMethod("c"), nullptr);
}

TEST_F(NamespaceTest, ClassNamespacesByKey) {
  KAS3Namespace package;
  package.name = "pkg";
  package.kind = KAS3Namespace::Package;
  KAS3Class cls(&package);
  // A plain lookup on an empty class gives null and adds nothing, or the next call would not
  // report added as true.
  EXPECT_EQ(cls.FindNamespace("", KAS3Namespace::Package), nullptr);

  bool added = false;
  KAS3Namespace* pub = cls.FindOrAddNewNamespace("", KAS3Namespace::Package, added);
  ASSERT_NE(pub, nullptr);
  EXPECT_TRUE(added);
  EXPECT_EQ(pub->ownerClass, &cls);
  EXPECT_EQ(pub->kind, KAS3Namespace::Package);
  EXPECT_EQ(pub->privateFlag, 0);
  // added is still true from the call before, so the check below proves that a hit writes false
  // instead of leaving the flag alone.
  EXPECT_EQ(cls.FindOrAddNewNamespace("", KAS3Namespace::Package, added), pub);
  EXPECT_FALSE(added);
  KAS3Namespace* internal = cls.FindOrAddNewNamespace("", KAS3Namespace::PackageInternal, added);
  EXPECT_TRUE(added);
  EXPECT_NE(internal, pub);
  EXPECT_EQ(cls.FindNamespace("", KAS3Namespace::Package), pub);
  EXPECT_EQ(cls.namespaces.size(), 2u);
  // The public namespace's key is the kind byte alone.
  EXPECT_EQ(cls.namespaceMap.begin()->first, std::string(1, '\x16'));

  // The script's private package, reached through the map only, is found
  // and not added to the class's own list.
  KAS3Namespace privatePackage;
  privatePackage.kind = KAS3Namespace::Private;
  privatePackage.name = "_prvNS$5nps_";
  cls.namespaceMap[KAS3Namespace::MakeKey(KAS3Namespace::Private, privatePackage.name)] =
      &privatePackage;
  EXPECT_EQ(cls.FindOrAddNewNamespace("_prvNS$5nps_", KAS3Namespace::Private, added),
            &privatePackage);
  EXPECT_FALSE(added);
  EXPECT_EQ(cls.namespaces.size(), 2u);
  EXPECT_TRUE(Log().empty());
}

TEST_F(NamespaceTest, OwnershipOfTheModel) {
  // A class deletes its own namespaces and interface groups (with their
  // interfaces), never the objects they only point to.
  KAS3Namespace package;
  KAS3Namespace privatePackage;
  auto member = std::make_unique<KAS3Method>(&package);
  member->name = "go";
  auto other = std::make_unique<KAS3Class>(&package);
  KAS3NamespaceGroup group;
  {
    KAS3Class cls(&package);
    bool added = false;
    KAS3Namespace* pub = cls.FindOrAddNewNamespace("", KAS3Namespace::Package, added);
    ASSERT_TRUE(pub->AddMethod(member.get(), 1));
    // This map entry points to a stack object. If the class deleted through namespaceMap rather
    // than its own list, the end of the inner scope would free memory that was never on the heap.
    cls.namespaceMap["\x05private"] = &privatePackage;
    // group outlives cls, so after the inner scope this pointer refers to a deleted namespace; the
    // destructor of group must not follow it.
    group.namespaces.push_back(pub);
    group.namespaces.push_back(&privatePackage);
    auto interfaces = std::make_unique<KAS3InterfaceGroup>(&cls);
    for (const char* ns : {"a", "b", "c"}) {
      auto candidate = std::make_unique<KAS3Interface>(interfaces.get());
      candidate->name = "IShape";
      candidate->namespaceName = ns;
      // Three interfaces share one class here, so deleting it from an interface would free it
      // three times.
      candidate->cls = other.get();
      interfaces->interfaces.push_back(std::move(candidate));
    }
    // The back pointer has to be checked now: the move below leaves interfaces null.
    EXPECT_EQ(interfaces->interfaces[2]->group, interfaces.get());
    cls.interfaceGroups.push_back(std::move(interfaces));
  }
  // Still alive and usable.
  EXPECT_EQ(member->name, "go");
  EXPECT_EQ(other->package, &package);
  privatePackage.name = "still here";

  // An attribute of a generic type holds its parameters by value.
  KAS3Attribute attribute(&package);
  EXPECT_EQ(attribute.type.cls, nullptr);
  EXPECT_EQ(attribute.type.namespaceKind, 0);
  EXPECT_TRUE(attribute.typeParameters.empty());
  attribute.type.name = "Vector";
  attribute.type.namespaceName = "__AS3__.vec";
  KAS3Type element;
  element.name = "Shape";
  element.cls = other.get();
  // push_back copies element, but the copy's cls still points to the object that other owns.
  attribute.typeParameters.push_back(element);
  EXPECT_EQ(attribute.typeParameters[0].cls, other.get());
}

}  // namespace
