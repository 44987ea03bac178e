/*
 * Checks how a text creator turns a string into letter resources in the scene and elements in an
 * array resource. Distinct characters get letter resources with ids that follow the text's own id,
 * while the array's elements refer to those ids and carry the pen offsets, so a repeated character
 * costs an element but no new letter. The fixture puts one text into a scene with a history; tests
 * change it through the setters and then read the elements, the scene's resources or the undo
 * count. The rest covers failed builds, clamping, undo and the saved record.
 */
#include "primitives/kgeometryresourcetextcreator.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "creatortestsupport.h"
#include "fonts/kfontdevice.h"
#include "mesh/kfontoutline.h"
#include "mesh/kgeometryresourcearray.h"
#include "primitives/kgeometryresourcefontcreator.h"
#include "support/logcapture.h"
#include "support/meshcheck.h"

namespace {

// The letters take the ids from kTextId + 1 to kTextId + 128, so other resources in these tests
// use ids outside that range unless a clash is intended.
constexpr unsigned kTextId = 0x200010;

class TextTest : public ::testing::Test {
 protected:
  // The scene takes ownership of the text; text and creator are plain pointers into it and live as
  // long as the scene does.
  TextTest() : scene(&history) {
    text = new KGeometryResourceArray(&scene, &history, kTextId, 5, CreatorTypeText, "Text 1", "");
    scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(text));
    creator = dynamic_cast<KGeometryResourceTextCreator*>(text->Creator.get());
  }

  // Sets the text without an undo step; the letters are rebuilt.
  void Show(const std::string& value) { creator->SetText(value, false); }

  // One id for each element in text order, so a shared letter appears as often as it is used.
  std::vector<unsigned> ElementIds() const {
    std::vector<unsigned> ids;
    for (const auto& element : text->Elements) ids.push_back(element.ResourceId);
    return ids;
  }
  std::vector<float> ElementOffsets() const {
    std::vector<float> xs;
    for (const auto& element : text->Elements) xs.push_back(element.Offset.x);
    return xs;
  }
  // The ids of the scene's resources other than the text itself.
  std::vector<unsigned> LetterIds() const {
    // The text is left out by address, but whatever else a test adds to the scene is included,
    // such as the neighbour in the reserved id test.
    std::vector<unsigned> ids;
    for (const auto& [id, resource] : scene.Objects().Resources())
      if (resource.get() != text) ids.push_back(id);
    return ids;
  }
  // Advance widths in outline units from the font the text selects.
  int Advance(unsigned code) {
    KFontDevice device;
    EXPECT_TRUE(device.SelectFont("Arial", 100));
    return KFontOutline::GetCharAdvance(device, code);
  }

  // The history is declared before the scene because the scene is constructed with its address; it
  // is also destroyed after the scene.
  KHistory history;
  KScene scene;
  KGeometryResourceArray* text = nullptr;
  KGeometryResourceTextCreator* creator = nullptr;
};

TEST_F(TextTest, DefaultTextIsBuiltWithTheDefaults) {
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(creator->GetChildResourceCount(), 128);
  EXPECT_EQ(text->GetChildResourceCount(), 128);
  // The factory's build ran before the resource was an array: nothing yet.
  EXPECT_TRUE(text->Elements.empty());
  ASSERT_TRUE(creator->Create());
  // "Text": T, e, x and t are four letters.
  EXPECT_EQ(ElementIds(),
            (std::vector<unsigned>{kTextId + 1, kTextId + 2, kTextId + 3, kTextId + 4}));
  KGeometryResource* letter = scene.GetGeometryResource(kTextId + 1);
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->GetCreatorType(), CreatorTypeLetter);
  // A letter has no history of its own: undo works on the text's parameters, and the letters are
  // rebuilt from them.
  EXPECT_EQ(letter->History, nullptr);
  EXPECT_EQ(letter->Surfaces[0]->MaterialId, 5u);
}

TEST_F(TextTest, RepeatedCharactersShareOneLetter) {
  Show("AA");
  EXPECT_EQ(ElementIds(), (std::vector<unsigned>{kTextId + 1, kTextId + 1}));
  // The second A starts one advance width after the first, scaled by 0.001. The product is formed
  // in double and then narrowed, since the vectors are compared exactly.
  EXPECT_EQ(ElementOffsets(), (std::vector<float>{0.0f, static_cast<float>(Advance('A') * 0.001)}));
  EXPECT_EQ(LetterIds(), std::vector<unsigned>{kTextId + 1});

  // A space makes no letter and no element, but moves the pen.
  Show("A A");
  EXPECT_EQ(ElementIds(), (std::vector<unsigned>{kTextId + 1, kTextId + 1}));
  EXPECT_FLOAT_EQ(ElementOffsets()[1], static_cast<float>((Advance('A') + Advance(' ')) * 0.001));
}

TEST_F(TextTest, LettersAreReusedById) {
  Show("AB");
  KGeometryResource* first = scene.GetGeometryResource(kTextId + 1);
  KGeometryResource* second = scene.GetGeometryResource(kTextId + 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const int verticesA = first->GetVertexCount();
  const int verticesB = second->GetVertexCount();
  // The two glyphs must differ in vertex count, or the swap checked below could not be seen.
  ASSERT_NE(verticesA, verticesB);

  Show("ABA");
  EXPECT_EQ(ElementIds(), (std::vector<unsigned>{kTextId + 1, kTextId + 2, kTextId + 1}));
  // Ids go by first appearance in the text, so B now takes the first id and A the second.
  Show("BA");
  // The same two letters, rebuilt with each other's glyph; none removed.
  EXPECT_EQ(scene.GetGeometryResource(kTextId + 1), first);
  EXPECT_EQ(scene.GetGeometryResource(kTextId + 2), second);
  EXPECT_EQ(first->GetVertexCount(), verticesB);
  EXPECT_EQ(second->GetVertexCount(), verticesA);
  EXPECT_EQ(ElementIds(), (std::vector<unsigned>{kTextId + 1, kTextId + 2}));

  // A shorter text drops the surplus letter from the scene, so second is not used after this call.
  Show("B");
  EXPECT_EQ(LetterIds(), std::vector<unsigned>{kTextId + 1});
  Show("");
  EXPECT_TRUE(text->Elements.empty());
  EXPECT_TRUE(LetterIds().empty());
}

TEST_F(TextTest, ManyDistinctCharactersStayInTheReservedIds) {
  // Whatever lies past the reserved ids belongs to someone else.
  auto* neighbour =
      new KGeometryResource(&scene, &history, kTextId + 129, 0, CreatorTypePlane, "Plane", "");
  ASSERT_TRUE(scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(neighbour)));
  std::string all;
  // Codes 33 to 255 give 223 bytes, far more than the 128 letters there is room for.
  for (int code = 33; code < 256; ++code) all += static_cast<char>(code);
  ASSERT_GE(all.size(), 200u);
  creator->SetText(all, true);

  const std::vector<unsigned> ids = ElementIds();
  EXPECT_EQ(std::set<unsigned>(ids.begin(), ids.end()).size(), 128u);
  for (unsigned id : ids) {
    EXPECT_GT(id, kTextId);
    EXPECT_LE(id, kTextId + 128);
  }
  EXPECT_EQ(scene.GetGeometryResource(kTextId + 129), neighbour);
  EXPECT_EQ(neighbour->GetCreatorType(), CreatorTypePlane);
  EXPECT_EQ(LetterIds().size(), 129u);  // 128 letters and the neighbour
  // The characters past the 128th still advance the pen: the last element
  // stands where the 128th letter-making character stands.
  EXPECT_GT(ElementOffsets().back(), 0.0f);
}

TEST_F(TextTest, ForeignResourceUnderALetterIdIsReplaced) {
  auto* stranger =
      new KGeometryResource(&scene, &history, kTextId + 1, 0, CreatorTypePlane, "Plane", "");
  ASSERT_TRUE(scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(stranger)));
  Show("A");
  // The letter is looked up again by id, because stranger no longer stands for what the scene
  // holds there.
  KGeometryResource* letter = scene.GetGeometryResource(kTextId + 1);
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->GetCreatorType(), CreatorTypeLetter);
}

TEST_F(TextTest, LettersWithHolesAreClosedSolids) {
  for (int segments : {1, 3}) {
    creator->SetSegments(segments, false);
    Show("OB8");
    ASSERT_EQ(LetterIds().size(), 3u);
    for (unsigned id : LetterIds()) {
      SCOPED_TRACE(testing::Message() << "letter " << id - kTextId << ", segments " << segments);
      KGeometryResource* letter = scene.GetGeometryResource(id);
      EXPECT_GT(letter->GetFaceCount(), 0);
      EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*letter));
      // The counters were bridged into the outer contours.
      auto* font = dynamic_cast<KGeometryResourceFontCreator*>(letter->Creator.get());
      ASSERT_NE(font, nullptr);
      // Adding a comparison counts 0 or 1, so this totals the records with edgeFlag 0. The O has a
      // single hole and sets the lower limit of two; B and 8 have two holes each.
      int bridges = 0;
      for (const KContour& contour : font->Contours)
        for (const KEdgeVertex& record : contour) bridges += record.edgeFlag == 0;
      EXPECT_GE(bridges, 2);
    }
  }
  // Flat letters are one-sided faces in z = 0.
  creator->SetExtrude(false, false);
  // The text is still "OB8", so the first letter is the O, now rebuilt flat.
  KGeometryResource* o = scene.GetGeometryResource(kTextId + 1);
  EXPECT_GT(o->GetFaceCount(), 0);
  for (const KVertex& vertex : o->Vertices) EXPECT_EQ(vertex.Position.z, 0.0f);
}

// Two failures are told apart: a resource that is no array fails silently, while an array without
// a scene logs an error. The exact comparison with one line also shows that constructing the array
// logged nothing.
TEST_F(TextTest, WithoutAnArrayOrASceneNothingIsBuilt) {
  LogCapture log;
  KGeometryResource plain(&scene, &history, 0x200100, 0, CreatorTypeText, "", "");
  ASSERT_NE(plain.Creator, nullptr);
  EXPECT_FALSE(plain.Creator->Create());
  EXPECT_TRUE(log.Lines().empty());

  KGeometryResourceArray lonely(nullptr, &history, 0x200200, 0, CreatorTypeText, "", "");
  EXPECT_FALSE(lonely.Creator->Create());
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{"Internal error. Text creator needs parent scene"});
  EXPECT_TRUE(lonely.Elements.empty());
}

TEST_F(TextTest, SettersClampAndRecordOneStep) {
  struct Case {
    const char* name;
    std::function<void()> set;
    std::function<bool()> stored;
  };
  // A reference to the live parameters, so the stored checks see the value after the setter has
  // run. The lambdas capture it by reference as well and are called within this test.
  const auto& p = creator->GetParameters();
  // clang-format off
  const std::vector<Case> cases = {
      {"size below", [&] { creator->SetSize(0.5f, true); }, [&] { return p.Size == 1.0f; }},
      {"size above", [&] { creator->SetSize(80.0f, true); }, [&] { return p.Size == 50.0f; }},
      {"split size", [&] { creator->SetSplitSize(0.01f, true); }, [&] { return p.SplitSize == 0.1f; }},
      {"height", [&] { creator->SetHeight(0.0f, true); }, [&] { return p.Height == 0.01f; }},
      {"segments below", [&] { creator->SetSegments(0, true); }, [&] { return p.Segments == 1; }},
      {"segments above", [&] { creator->SetSegments(25, true); }, [&] { return p.Segments == 20; }},
      {"font", [&] { creator->SetFontName("DejaVu Serif", true); }, [&] { return p.FontName == "DejaVu Serif"; }},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A real copy, unlike p, to compare with after the setter has run.
    const KGeometryResourceTextCreatorParameters before = p;
    const size_t steps = history.GetUndoCount();
    c.set();
    EXPECT_TRUE(c.stored());
    // A step is expected just when the clamped value differs from the one before. A size of 80 is
    // stored as 50 and records one step, whereas a setter whose clamped value is already in force
    // records none.
    const bool changed = history.GetUndoCount() == steps + 1;
    EXPECT_EQ(changed, !(before.Size == p.Size && before.SplitSize == p.SplitSize &&
                         before.Height == p.Height && before.Segments == p.Segments &&
                         before.FontName == p.FontName));
  }

  // The text already in force records nothing, yet rebuilds.
  Show("Hi");
  creator->SetText("Hi", true);
  const size_t steps = history.GetUndoCount();
  // Emptying the elements by hand makes the rebuild visible: the two found afterwards can only
  // come from the second SetText.
  text->Elements.clear();
  creator->SetText("Hi", true);
  EXPECT_EQ(history.GetUndoCount(), steps);
  EXPECT_EQ(text->Elements.size(), 2u);
}

TEST_F(TextTest, UndoRebuildsTheLetters) {
  creator->SetText("AB", true);
  creator->SetText("C", true);
  // C takes over the first id and the second letter is gone, so the undo below has to create a
  // letter again, not just change one.
  EXPECT_EQ(LetterIds(), std::vector<unsigned>{kTextId + 1});
  history.Undo();
  EXPECT_EQ(creator->GetParameters().Text, "AB");
  EXPECT_EQ(LetterIds(), (std::vector<unsigned>{kTextId + 1, kTextId + 2}));
  history.Redo();
  EXPECT_EQ(ElementIds(), std::vector<unsigned>{kTextId + 1});

  // A new material reaches the letters without a rebuild.
  KGeometryResource* letter = scene.GetGeometryResource(kTextId + 1);
  KGeometrySurface* surface = letter->Surfaces[0].get();
  creator->SetMaterialId(9);
  // An unchanged surface address shows that the material was set in place.
  EXPECT_EQ(letter->Surfaces[0].get(), surface);
  EXPECT_EQ(surface->MaterialId, 9u);
}

TEST_F(TextTest, RecordRoundTripAndDamagedStrings) {
  creator->SetExtrude(false, false);
  creator->SetSize(12.5f, false);
  creator->SetSegments(3, false);
  // The text in memory is UTF-8, in the record one byte of the Western
  // code page a character.
  Show(std::string("caf\xC3\xA9"));
  const std::string bytes =
      RecordBytes([&](std::ostream& out, int& size) { return creator->SaveData(out, size); });
  // 17 fixed bytes come first, then the text length, the 4 text bytes, the font name length and
  // the 5 bytes of "Arial": 34 bytes. The text therefore starts at 17 + 4 = 21.
  EXPECT_EQ(bytes.size(), 1u + 4 * 4 + 4 + 4 + 4 + 5);
  EXPECT_EQ(bytes.substr(21, 4), "caf\xE9");

  KGeometryResourceArray copy(&scene, &history, 0x200300, 0, CreatorTypeText, "", "");
  auto* loaded = dynamic_cast<KGeometryResourceTextCreator*>(copy.Creator.get());
  std::istringstream in(bytes + "rest");
  // The size passed is two more than the record needs and the stream holds four further bytes;
  // loading must still succeed.
  ASSERT_TRUE(loaded->LoadData(in, static_cast<int>(bytes.size()) + 2));
  EXPECT_EQ(loaded->GetParameters().Text, "caf\xC3\xA9");
  EXPECT_EQ(loaded->GetParameters().FontName, "Arial");
  EXPECT_EQ(loaded->GetParameters().Size, 12.5f);
  EXPECT_EQ(loaded->GetParameters().Segments, 3);
  EXPECT_FALSE(loaded->GetParameters().Extrude);

  // A text length past the record fails before anything is allocated.
  std::string hostile = bytes.substr(0, 17);
  // Little-endian 0x7FFFFFFF, the largest positive 32-bit length, although just 64 bytes follow.
  // The explicit count of 4 fixes the string's size.
  hostile += std::string("\xFF\xFF\xFF\x7F", 4);
  LogCapture log;
  std::istringstream bad(hostile + std::string(64, 'x'));
  EXPECT_FALSE(loaded->LoadData(bad, static_cast<int>(hostile.size()) + 64));
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{"KGeometryResourceTextCreator Error during loading file (6)"});

  // The version-0 form: 16-bit string lengths.
  std::string v0 = bytes.substr(0, 17);
  // The count of 11 is needed because the literal contains zero bytes: 2 + 2 for "Hi" and 2 + 5
  // for "Arial". The literal is split before "Arial" because A is a hex digit and would otherwise
  // be read as part of the \x00 escape.
  v0 += std::string(
      "\x02\x00Hi\x05\x00"
      "Arial",
      11);
  std::istringstream old(v0);
  ASSERT_TRUE(loaded->LoadParameters(old));
  EXPECT_EQ(loaded->GetParameters().Text, "Hi");
}

}  // namespace
