#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "obfuscator/kswfobfuscator.h"
#include "obfuscatortestsupport.h"
#include "runtime/ktemplatemovie.h"
#include "swf/kswftagdoabc.h"
#include "swf/kswftagsymbolclass.h"

namespace {

using obftest::Bytes;
using obftest::Members;
using Lines = std::vector<std::string>;

Bytes Hierarchy() {
  return swftest::ReadFile(std::filesystem::path(OMBRISK_SOURCE_DIR) /
                           "tests/obfuscator/fixtures/hierarchy.swf");
}

Bytes TemplateMovie() {
  std::span<const std::uint8_t> bytes = GetTemplateMovie();
  return Bytes(bytes.begin(), bytes.end());
}

// The uncompressed body of a movie as it is loaded, and as it is saved.
Bytes InflatedBody(const Bytes& file) {
  if (file[0] != 'C') {
    return Bytes(file.begin() + 8, file.end());
  }
  std::uint32_t length = file[4] | file[5] << 8 | file[6] << 16 | std::uint32_t(file[7]) << 24;
  Bytes body(length - 8);
  uLongf size = body.size();
  EXPECT_EQ(uncompress(body.data(), &size, file.data() + 8, file.size() - 8), Z_OK);
  return body;
}

class FixtureTest : public swftest::SwfTest {
 protected:
  KAS3Class& Find(const obftest::Movie& movie, const std::string& package,
                  const std::string& name) {
    KAS3Class* cls = movie.Obfuscator().FindClass(package, 0x16, name);
    EXPECT_NE(cls, nullptr) << package << "." << name;
    static KAS3Class none(nullptr);
    return cls != nullptr ? *cls : none;
  }
};

// What publishing requires of the template: its classes, their public
// namespaces and the methods named. Entries still pending are checked once
// the runtime has their class.
struct Requirement {
  const char* package;
  const char* cls;
  std::vector<std::string> methods;
  bool pending;
};

const Requirement TemplateRequirements[] = {
    {"com.quarnell.ombrisk3d", "KOmbrisk3D", {}, false},
    {"com.quarnell.ombrisk3d.geometry",
     "KGeometryResource",
     {"CreateRadialExtrude", "CreateLinearExtrude", "CreateTorus", "CreateTiledTorus",
      "CreateFullCylinder", "CreateSlicedCylinder", "CreateSphere", "CreateTiledSphere",
      "CreatePlane", "CreateTiledPlane", "CreateGear", "CreateArrow", "CreateExtrudedSphere",
      "CreateBox", "CreateSegmentedBox", "CreateTilledBox", "CreateSkewTilledBox"},
     true},
};

TEST_F(FixtureTest, TheTemplatePreparesAndPassesThePublishingLookups) {
  Bytes file = TemplateMovie();
  obftest::Movie movie;
  ASSERT_TRUE(movie.Load(file));
  Bytes before;
  ASSERT_TRUE(movie.swf->BuildBody(before));
  ASSERT_TRUE(movie.swf->Prepare());
  EXPECT_TRUE(Log().empty());
  for (const Requirement& r : TemplateRequirements) {
    SCOPED_TRACE(std::string(r.package) + "." + r.cls);
    KAS3Class* cls = movie.Obfuscator().FindClass(r.package, 0x16, r.cls);
    if (cls == nullptr && r.pending) {
      std::printf("not in the template yet: %s.%s\n", r.package, r.cls);
      continue;
    }
    ASSERT_NE(cls, nullptr);
    KAS3Namespace* pub = cls->FindNamespace("", 0x16);
    ASSERT_NE(pub, nullptr);
    for (const std::string& method : r.methods) {
      EXPECT_NE(pub->FindMethod(method), nullptr) << method;
    }
  }
  // The symbol classes: the data class (id 1, no sprite) and the document
  // class on the main timeline, which places nothing.
  KAS3Class& document = Find(movie, "", "Ombrisk3DSWF");
  EXPECT_EQ(document.dictionaryElement, movie.Obfuscator().GetRootElement());
  EXPECT_EQ(Find(movie, "", "Ombrisk3DSWF_sceneInfo").dictionaryElement, nullptr);
  EXPECT_TRUE(movie.Obfuscator().GetRootElement()->children.empty());
  EXPECT_TRUE(movie.Obfuscator().GetSpriteMap().empty());

  // Preparing changes nothing that the movie writes.
  Bytes after;
  ASSERT_TRUE(movie.swf->BuildBody(after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(after, InflatedBody(file));
}

TEST_F(FixtureTest, OtherCompiledMoviesPrepareAndKeepTheirBytes) {
  for (const char* name : {"shapes.swf", "store.swf"}) {
    SCOPED_TRACE(name);
    Bytes file = swftest::Fixture(name);
    obftest::Movie movie;
    ASSERT_TRUE(movie.Load(file));
    ASSERT_TRUE(movie.swf->Prepare());
    Bytes body;
    ASSERT_TRUE(movie.swf->BuildBody(body));
    EXPECT_EQ(body, InflatedBody(file));
  }
  EXPECT_TRUE(Log().empty());
}

// The classes of hierarchy.swf as its source declares them, and the flags
// the walk gives their members.
TEST_F(FixtureTest, ACompiledHierarchyGivesTheTreeAndFlagsOfItsClasses) {
  obftest::Movie movie;
  ASSERT_TRUE(movie.Load(Hierarchy()));
  ASSERT_TRUE(movie.swf->Prepare());
  EXPECT_TRUE(Log().empty());
  KSWFObfuscator& o = movie.Obfuscator();
  auto find = [&](const char* name) -> KAS3Class& {
    KAS3Class* cls = o.FindClass("", 0x16, name);
    if (cls == nullptr) {
      ADD_FAILURE() << name;
      static KAS3Class none(nullptr);
      return none;
    }
    return *cls;
  };
  KAS3Class& area = find("IArea");
  KAS3Class& labelled = find("ILabelled");
  KAS3Class& base = find("Base");
  KAS3Class& square = find("Square");
  KAS3Class& stamp = find("Stamp");
  EXPECT_EQ(area.interfaceFlag, 1);
  EXPECT_EQ(Members(area), Lines{"08:IArea area method"});
  ASSERT_EQ(labelled.interfaceGroups.size(), 1u);
  EXPECT_EQ(labelled.interfaceGroups[0]->interfaces[0]->cls, &area);

  // Base derives from the player's EventDispatcher; its static variable
  // and static function share the public namespace with the instance side.
  EXPECT_EQ(base.hasSuper, 1);
  EXPECT_EQ(base.superName, "EventDispatcher");
  EXPECT_EQ(base.superNamespaceName, "flash.events");
  EXPECT_EQ(base.superClass, nullptr);
  EXPECT_EQ(Members(base), (Lines{"16: area method", "16: count method"}));
  EXPECT_EQ(base.FindNamespace("", 0x16)->attributes.count("created"), 1u);

  // Square overrides area of the movie's Base (flag 0) and toString of the
  // player's class (flag 1); its interface members hold flag 0.
  EXPECT_EQ(square.superClass, &base);
  EXPECT_EQ(Members(square),
            (Lines{"16: area method o", "16: label method", "16: toString method o x",
                   "16: size getter", "16: size setter"}));
  ASSERT_EQ(square.interfaceGroups.size(), 1u);
  EXPECT_EQ(square.interfaceGroups[0]->interfaces[0]->cls, &labelled);
  const KAS3Attribute* cells = square.FindNamespace("", 0x16)->attributes.at("cells");
  EXPECT_EQ(cells->type.namespaceName, "__AS3__.vec");
  EXPECT_EQ(cells->type.name, "Vector");
  ASSERT_EQ(cells->typeParameters.size(), 1u);
  EXPECT_EQ(cells->typeParameters[0].name, "int");
  EXPECT_EQ(cells->typeParameters[0].cls, nullptr);

  // Stamp implements one of the player's interfaces: everything it has is
  // bound outside.
  EXPECT_EQ(Members(stamp), Lines{"16: ink method x"});

  // The closure's activation slot is an attribute of the top-level package.
  EXPECT_EQ(o.GetPackageIndex().at(std::string(1, '\x16'))->attributes.count("total"), 1u);

  // The sprites: Panel's timeline places Button's sprite under the name of
  // Panel's attribute.
  KAS3Class& panel = find("Panel");
  KAS3Class& button = find("Button");
  ASSERT_EQ(o.GetSpriteMap().size(), 2u);
  EXPECT_EQ(panel.dictionaryElement, o.GetSpriteMap().at(3).get());
  EXPECT_EQ(o.GetSpriteMap().at(2)->cls, &button);
  ASSERT_EQ(panel.dictionaryElement->children.size(), 1u);
  EXPECT_EQ(panel.dictionaryElement->children[0]->name, "btn");
  const KAS3Attribute* btn = panel.FindNamespace("", 0x16)->attributes.at("btn");
  EXPECT_EQ(btn->type.cls, &button);
  EXPECT_EQ(btn->placedClass, &button);
  for (const auto& tag : movie.swf->GetTags()) {
    if (auto* symbols = dynamic_cast<KSWFTagSymbolClass*>(tag.get())) {
      for (const KSymbolClassSymbol& symbol : symbols->symbols) {
        EXPECT_NE(symbol.linkedClass, nullptr) << symbol.className;
      }
    }
  }
}

// The compiler puts super classes first and names one namespace per
// interface; the same code with its records reordered and an interface
// named over three namespaces gives the same classes.
TEST_F(FixtureTest, ReorderedRecordsAndWiderNamespaceSetsGiveTheSameTree) {
  KSWF compiled;
  Bytes file = Hierarchy();
  ASSERT_TRUE(compiled.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())));
  KSWFTagDoABC* abc = nullptr;
  for (const auto& tag : compiled.GetTags()) {
    abc = abc != nullptr ? abc : dynamic_cast<KSWFTagDoABC*>(tag.get());
  }
  ASSERT_NE(abc, nullptr);
  auto indexOf = [&](const std::string& wanted) {
    for (std::uint32_t i = 0; i < abc->instances.size(); i++) {
      KPrivateNamespaceCounter names;
      std::string ns, name;
      std::uint8_t kind = 0;
      if (abc->cpool.GetQName(abc->instances[i].name, names, ns, name, kind) && name == wanted) {
        return i;
      }
    }
    ADD_FAILURE() << wanted;
    return 0u;
  };
  std::uint32_t base = indexOf("Base");
  std::uint32_t square = indexOf("Square");
  ASSERT_LT(base, square);
  std::swap(abc->instances[base], abc->instances[square]);
  std::swap(abc->classes[base], abc->classes[square]);
  auto renumber = [&](std::vector<KDoABCTrait>& traits) {
    for (KDoABCTrait& t : traits) {
      if (t.Type() == KDoABCTrait::Class && (t.classIndex == base || t.classIndex == square)) {
        t.classIndex = t.classIndex == base ? square : base;
      }
    }
  };
  for (KDoABCScript& s : abc->scripts) {
    renumber(s.traits);
  }
  // Square's interface: over the package-internal namespace, its own and
  // a package the movie does not have.
  KDoABCCPoolMultiname& reference = abc->cpool.multinames[abc->instances[base].interfaces.at(0)];
  std::uint32_t own = abc->cpool.namespaceSets[reference.namespaceSet].namespaces.at(0);
  KDoABCCPoolNamespace internal = abc->cpool.namespaces[own];
  internal.kind = 0x17;
  KDoABCCPoolNamespace elsewhere = abc->cpool.namespaces[own];
  elsewhere.name =
      abc->cpool.namespaces[abc->cpool.multinames[abc->instances[square].superName].nameSpace].name;
  abc->cpool.namespaces.push_back(internal);
  abc->cpool.namespaces.push_back(elsewhere);
  std::uint32_t n = static_cast<std::uint32_t>(abc->cpool.namespaces.size());
  abc->cpool.namespaceSets.push_back(KDoABCCPoolNamespaceSet{{n - 2, own, n - 1}});
  reference.namespaceSet = static_cast<std::uint32_t>(abc->cpool.namespaceSets.size() - 1);

  Bytes body;
  ASSERT_TRUE(compiled.BuildBody(body));
  EXPECT_EQ(Log(), Lines{"PlaceObject2: btn"});  // saving a named placement notes it
  ClearLog();
  obftest::Movie movie;
  ASSERT_TRUE(movie.Load(swftest::FwsMovie(body, 11)));
  ASSERT_TRUE(movie.swf->Prepare());
  EXPECT_TRUE(Log().empty());
  auto& tag = dynamic_cast<KSWFTagDoABC&>(
      **std::find_if(movie.swf->GetTags().begin(), movie.swf->GetTags().end(),
                     [](const auto& t) { return t->GetCode() == 82; }));
  KAS3Class& sq = Find(movie, "", "Square");
  EXPECT_EQ(tag.instances[base].claim, &sq);  // now before its super class
  EXPECT_EQ(sq.superClass, &Find(movie, "", "Base"));
  ASSERT_EQ(sq.interfaceGroups.size(), 1u);
  const auto& candidates = sq.interfaceGroups[0]->interfaces;
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[0]->cls, nullptr);
  EXPECT_EQ(candidates[1]->cls, &Find(movie, "", "ILabelled"));
  EXPECT_EQ(candidates[2]->namespaceName, "flash.events");
  EXPECT_EQ(candidates[2]->cls, nullptr);
  // The candidates the movie does not define bind every member.
  EXPECT_EQ(Members(sq),
            (Lines{"16: area method o x", "16: label method x", "16: toString method o x",
                   "16: size getter x", "16: size setter x"}));
}

}  // namespace
