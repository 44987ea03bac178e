#include "obfuscator/kswfobfuscator.h"
#include "obfuscatortestsupport.h"
#include "swf/kswftagdefinesprite.h"
#include "swf/kswftagsymbolclass.h"

namespace {

using obftest::Bytes;
using obftest::Model;
using obftest::PlaceRecord;
using obftest::SpriteRecord;
using obftest::SymbolClassRecord;
using Lines = std::vector<std::string>;

class SymbolsTest : public swftest::SwfTest {
 protected:
  // Prepares a movie of the records over the model's classes.
  bool Prepare(Model& model, KSWF& movie, const std::vector<Bytes>& records) {
    Bytes file = obftest::MovieOf(records);
    EXPECT_TRUE(movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())));
    return model.obfuscator.Obfuscate(&movie);
  }
  const KSymbolClassSymbol& Symbol(KSWF& movie, std::size_t tag, std::size_t index) {
    return dynamic_cast<KSWFTagSymbolClass&>(*movie.GetTags()[tag]).symbols[index];
  }
};

TEST_F(SymbolsTest, NamesAreSplitAtTheirLastDot) {
  struct Case {
    const char* name;
    const char* package;
    const char* cls;
  };
  const Case cases[] = {{"Ombrisk3DSWF", "", "Ombrisk3DSWF"},
                        {"flash.Foo", "flash", "Foo"},
                        {"a.b.C", "a.b", "C"},
                        {".Foo", "", "Foo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model;
    KAS3Class* cls = model.Class(c.cls, nullptr, true, c.package);
    KSWF movie;
    ASSERT_TRUE(Prepare(model, movie, {SymbolClassRecord({{1, c.name}})}));
    EXPECT_EQ(Symbol(movie, 0, 0).linkedClass, cls);
    EXPECT_EQ(Symbol(movie, 0, 0).linkedMethod, nullptr);
    EXPECT_EQ(cls->dictionaryElement, nullptr);  // id 1 is no sprite
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(SymbolsTest, ClassesThenPackageMethodsAreLookedFor) {
  Model model;
  KAS3Class* internal = model.Class("Hidden", nullptr, true, "", 0x17);
  KAS3Method* method = model.PackageMethod("tools", 0x16, "run");
  KAS3Method* internalMethod = model.PackageMethod("tools", 0x17, "walk");
  model.PackageMethod("tools", 0x16, "getter", 2);
  model.PackageMethod("tools", 0x16, "function", 5);
  KSWF movie;
  ASSERT_TRUE(Prepare(model, movie,
                      {SymbolClassRecord({{0, "Hidden"}, {2, "tools.run"}, {3, "tools.walk"}})}));
  EXPECT_EQ(Symbol(movie, 0, 0).linkedClass, internal);
  EXPECT_EQ(internal->dictionaryElement, model.obfuscator.GetRootElement());
  EXPECT_EQ(model.obfuscator.GetRootElement()->cls, nullptr);
  EXPECT_EQ(Symbol(movie, 0, 1).linkedMethod, method);
  EXPECT_EQ(Symbol(movie, 0, 1).linkedClass, nullptr);
  EXPECT_EQ(Symbol(movie, 0, 2).linkedMethod, internalMethod);

  // Getters, setters and functions do not count; only the first failing
  // symbol is logged, and the links made before it stay.
  for (const char* name : {"tools.getter", "tools.function", "a.b.C", "Nothing"}) {
    SCOPED_TRACE(name);
    ClearLog();
    Model again;
    KAS3Class* ok = again.Class("Fine");
    again.PackageMethod("tools", 0x16, "getter", 2);
    again.PackageMethod("tools", 0x16, "function", 5);
    KSWF failing;
    EXPECT_FALSE(Prepare(again, failing,
                         {SymbolClassRecord({{5, "Fine"}, {1, name}, {2, "Never.Looked"}})}));
    std::string full = name;
    std::string::size_type dot = full.rfind('.');
    std::string first = dot == std::string::npos ? "." + full : full;
    EXPECT_EQ(Log(), (Lines{first, "Symbol class not found"}));
    EXPECT_EQ(Symbol(failing, 0, 0).linkedClass, ok);
    EXPECT_EQ(ok->walkFlag, 0);  // the walk never ran
  }
}

TEST_F(SymbolsTest, TheDictionaryHoldsTimelinesAndTheirPlacements) {
  Model model;
  KSWF movie;
  ASSERT_TRUE(Prepare(
      model, movie,
      {PlaceRecord(1, 4, "a"), SpriteRecord(9, {PlaceRecord(1, 4, "inner"), SpriteRecord(10, {})}),
       PlaceRecord(2, 0, "")}));
  const KSWFDictionaryElement* root = model.obfuscator.GetRootElement();
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_EQ(root->children[0]->characterId, 4);
  EXPECT_EQ(root->children[0]->name, "a");
  EXPECT_EQ(root->children[0]->tag, movie.GetTags()[0].get());
  EXPECT_EQ(root->children[1]->characterId, 0);  // a move: no character, no name
  EXPECT_EQ(root->children[1]->name, "");
  ASSERT_EQ(model.obfuscator.GetSpriteMap().size(), 1u);  // the nested sprite is passed over
  const KSWFDictionaryElement& sprite = *model.obfuscator.GetSpriteMap().at(9);
  EXPECT_EQ(sprite.tag, movie.GetTags()[1].get());
  EXPECT_EQ(sprite.characterId, 9);
  ASSERT_EQ(sprite.children.size(), 1u);
  EXPECT_EQ(sprite.children[0]->name, "inner");
  EXPECT_TRUE(sprite.children[0]->children.empty());

  // A second sprite of one id fails when it is reached; the first stays.
  Model twice;
  KSWF duplicate;
  EXPECT_FALSE(
      Prepare(twice, duplicate, {SpriteRecord(3, {PlaceRecord(1, 1, "x")}), SpriteRecord(3, {})}));
  EXPECT_EQ(Log(), Lines{"Character ID Duplicate"});
  ASSERT_EQ(twice.obfuscator.GetSpriteMap().size(), 1u);
  EXPECT_EQ(twice.obfuscator.GetSpriteMap().at(3)->children.size(), 1u);
}

// A timeline class's public attribute named like a placement of its
// timeline gets the class of the sprite placed there.
TEST_F(SymbolsTest, AttributesGetTheClassesPlacedUnderTheirNames) {
  Model model;
  KAS3Class* panel = model.Class("Panel");
  KAS3Attribute* btn = model.Attribute(panel, "btn");
  KAS3Attribute* plain = model.Attribute(panel, "plain");
  KAS3Attribute* shape = model.Attribute(panel, "shape");
  KAS3Attribute* bare = model.Attribute(panel, "bare");
  shape->placedClass = panel;  // left as it was: shape places no sprite
  bare->placedClass = panel;   // set to null: sprite 8 has no class
  KAS3Class* button = model.Class("Button");
  KAS3Class* inner = model.Class("Inner");  // its timeline class has only an internal namespace
  KAS3Attribute* hidden = model.Attribute(inner, "btn", 0x17);
  KSWF movie;
  ASSERT_TRUE(Prepare(
      model, movie,
      {SpriteRecord(7, {}), SpriteRecord(8, {}),
       SpriteRecord(6,
                    {PlaceRecord(1, 8, "btn"), PlaceRecord(2, 7, "btn"), PlaceRecord(3, 99, "btn"),
                     PlaceRecord(4, 99, "shape"), PlaceRecord(5, 8, "bare")}),
       SpriteRecord(5, {PlaceRecord(1, 7, "btn")}),
       SymbolClassRecord({{6, "Panel"}, {7, "Button"}, {5, "Inner"}, {6, "Panel"}})}));
  EXPECT_EQ(panel->dictionaryElement, model.obfuscator.GetSpriteMap().at(6).get());
  EXPECT_EQ(model.obfuscator.GetSpriteMap().at(7)->cls, button);
  EXPECT_EQ(btn->placedClass, button);  // the last placement that places a sprite
  EXPECT_EQ(plain->placedClass, nullptr);
  EXPECT_EQ(shape->placedClass, panel);
  EXPECT_EQ(bare->placedClass, nullptr);
  EXPECT_EQ(hidden->placedClass, button);

  // With a public namespace as well, the internal one is not looked at.
  Model both;
  KAS3Class* cls = both.Class("Both");
  both.Attribute(cls, "other");
  KAS3Attribute* internalOnly = both.Attribute(cls, "btn", 0x17);
  both.Class("Button");
  KSWF second;
  ASSERT_TRUE(Prepare(both, second,
                      {SpriteRecord(7, {}), SpriteRecord(5, {PlaceRecord(1, 7, "btn")}),
                       SymbolClassRecord({{5, "Both"}, {7, "Button"}})}));
  EXPECT_EQ(internalOnly->placedClass, nullptr);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
