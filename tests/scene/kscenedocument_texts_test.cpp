// The texts of the scene document: names, a 3D text and a link address
// with any character survive saving and opening; texts the Western code
// page holds are written, and written again, as they always were.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcetextcreator.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentids.h"
#include "scene/kscenedocumentwriter.h"
#include "support/scenedocument.h"

namespace {

// Polish and Cyrillic letters, in UTF-8: "Łódź" and "Ж".
const std::string LodzText =
    "\xC5\x81\xC3\xB3"
    "d\xC5\xBA";
const std::string ZheText = "\xD0\x96";

std::string SavedBytes(const KScene& scene) {
  std::ostringstream out;
  EXPECT_TRUE(KSceneDocumentWriter(scene).SaveDocument(out));
  return out.str();
}

std::vector<DocumentChunk> TextChunks(const std::string& bytes) {
  bool ok = false;
  std::vector<DocumentChunk> chunks = WalkDocument(bytes, ok);
  EXPECT_TRUE(ok);
  return chunks;
}

int CountTextChunks(const std::string& bytes, std::uint32_t id) {
  int count = 0;
  for (const DocumentChunk& c : TextChunks(bytes)) count += c.id == id ? 1 : 0;
  return count;
}

// The body of the first sub-chunk of id.
std::string SubBody(const std::string& bytes, std::uint32_t id) {
  for (const DocumentChunk& c : TextChunks(bytes))
    if (c.id == id && c.depth == 1) return bytes.substr(c.offset + 8, c.size);
  ADD_FAILURE() << "no sub-chunk " << std::hex << id;
  return {};
}

KGeometryResourceTextCreator* TextCreatorOf(KScene& scene, const KGeometryInstance& instance) {
  KGeometryResource* resource = scene.GetGeometryResource(instance.ResourceId);
  return resource != nullptr ? dynamic_cast<KGeometryResourceTextCreator*>(resource->Creator.get())
                             : nullptr;
}

// The face count of each letter of a text, in the order of its elements'
// first occurrence.
std::vector<int> TextLetterFaces(KScene& scene, const KGeometryInstance& instance) {
  std::vector<int> faces;
  std::set<unsigned> seen;
  auto* array =
      dynamic_cast<KGeometryResourceArray*>(scene.GetGeometryResource(instance.ResourceId));
  if (array == nullptr) return faces;
  for (const auto& element : array->Elements) {
    if (!seen.insert(element.ResourceId).second) continue;
    KGeometryResource* letter = scene.GetGeometryResource(element.ResourceId);
    faces.push_back(letter != nullptr ? letter->GetFaceCount() : -1);
  }
  return faces;
}

// A scene with a 3D text and named objects of every kind that has a name.
struct NamedTextScene {
  KHistory history;
  KScene scene{&history};
  KGeometryInstance* text = nullptr;

  explicit NamedTextScene(const std::string& word) {
    text = scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeText, "Text", "",
                                                                 nullptr, nullptr);
    EXPECT_NE(text, nullptr);
    KGeometryResourceTextCreator* creator = TextCreatorOf(scene, *text);
    EXPECT_NE(creator, nullptr);
    creator->SetFontName("DejaVu Sans", false);
    creator->SetText(word, false);
    text->SetName(word + " 1", false);
    text->SetLinkURL("http://example.com/" + word, false);
    scene.CreateLight(0, "Light")->SetName("Light " + word, false);
    scene.CreateCamera(0, "Camera")->SetName("Camera " + word, false);
    scene.CreateMaterial("Surface " + word, nullptr);
  }
};

TEST(KSceneDocumentTexts, LettersBeyondTheWesternCodePageSurviveSavingAndOpening) {
  const std::string word = LodzText + ZheText;
  NamedTextScene made(word);
  const std::string bytes = SavedBytes(made.scene);

  // The bodies hold what a reader of the code page alone can show; the
  // texts sub-chunks hold the rest, one in each container with such a text.
  const std::string fallback =
      "?\xF3"
      "d??";
  EXPECT_NE(SubBody(bytes, 0x6800).find(fallback), std::string::npos);
  EXPECT_NE(SubBody(bytes, DocInstanceBody).find(fallback + " 1"), std::string::npos);
  EXPECT_EQ(CountTextChunks(bytes, DocTexts), 5) << "instance, resource, light, camera, material";

  KHistory history;
  KScene loaded(&history);
  ASSERT_TRUE(loaded.LoadDocument(bytes));
  ASSERT_EQ(loaded.Objects().Instances().size(), 1u);
  KGeometryInstance& text = *loaded.Objects().Instances().begin()->second;
  EXPECT_EQ(text.Parameters.Name, word + " 1");
  EXPECT_EQ(text.Parameters.LinkURL, "http://example.com/" + word);
  ASSERT_NE(TextCreatorOf(loaded, text), nullptr);
  EXPECT_EQ(TextCreatorOf(loaded, text)->GetParameters().Text, word);
  EXPECT_EQ(loaded.Objects().Lights().begin()->second->Parameters.Name, "Light " + word);
  EXPECT_EQ(loaded.Objects().Cameras().begin()->second->Parameters.Name, "Camera " + word);
  bool material = false;
  for (const auto& [id, m] : loaded.Objects().Materials())
    material = material || m->Parameters.Name == "Surface " + word;
  EXPECT_TRUE(material);

  // Every letter has an outline of its own: five letters, each with faces,
  // and the L with stroke and the ZheText are not the Latin L nor the box of a
  // character the font lacks.
  const std::vector<int> faces = TextLetterFaces(loaded, text);
  ASSERT_EQ(faces.size(), 5u);
  for (int f : faces) EXPECT_GT(f, 0);
  NamedTextScene latin("L" + std::string("\xC3\xB3") + "dz" + "\xF4\x8F\xBF\xBD");  // U+10FFFD
  const std::vector<int> latinFaces = TextLetterFaces(latin.scene, *latin.text);
  ASSERT_EQ(latinFaces.size(), 5u);
  EXPECT_NE(faces[0], latinFaces[0]) << "the L with stroke is meshed as an L";
  EXPECT_EQ(faces[1], latinFaces[1]);
  EXPECT_EQ(faces[2], latinFaces[2]);
  EXPECT_NE(faces[3], latinFaces[3]) << "the z with acute is meshed as a z";
  EXPECT_NE(faces[4], latinFaces[4]) << "the ZheText is meshed as a missing character";

  // What the editor saves, it opens and saves again to the same bytes.
  EXPECT_EQ(SavedBytes(loaded), bytes);
}

TEST(KSceneDocumentTexts, WesternTextsAreWrittenAsTheyAlwaysWere) {
  // The names and the text a user typed before (as the Western code page's
  // bytes), now held as UTF-8.
  const std::string word = "M\xC3\xBCller \xE2\x82\xAC";  // "Müller €"
  NamedTextScene made(word);
  const std::string bytes = SavedBytes(made.scene);
  EXPECT_EQ(CountTextChunks(bytes, DocTexts), 0);
  const std::string western = "M\xFCller \x80";
  EXPECT_NE(SubBody(bytes, 0x6800).find(western), std::string::npos);
  EXPECT_NE(SubBody(bytes, DocInstanceBody).find(western + " 1"), std::string::npos);
  EXPECT_NE(SubBody(bytes, DocLightBody).find("Light " + western), std::string::npos);

  KScene loaded(nullptr);
  ASSERT_TRUE(loaded.LoadDocument(bytes));
  KGeometryInstance& text = *loaded.Objects().Instances().begin()->second;
  EXPECT_EQ(text.Parameters.Name, word + " 1");
  EXPECT_EQ(TextCreatorOf(loaded, text)->GetParameters().Text, word);
  EXPECT_EQ(SavedBytes(loaded), bytes);
}

TEST(KSceneDocumentTexts, AnOlderDocumentOpensAndSavesToTheSameBytes) {
  // A document the program wrote before, its light renamed with a letter of
  // the code page, as a user typed it then ("Light 1" to "L\xEFght 1", one
  // byte for one).
  std::ifstream in(std::string(OMBRISK_SOURCE_DIR) + "/fuzz/corpus/scene_document/every_kind.omb",
                   std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  std::string bytes = read.str();
  const std::size_t at = bytes.find("Light 1");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 1] = '\xEF';

  KScene loaded(nullptr);
  ASSERT_TRUE(loaded.LoadDocument(bytes));
  bool found = false;
  for (const auto& [id, light] : loaded.Objects().Lights())
    found = found || light->Parameters.Name == "L\xC3\xAFght 1";
  EXPECT_TRUE(found);
  EXPECT_TRUE(SavedBytes(loaded) == bytes);
}

TEST(KSceneDocumentTexts, ABodyChangedByAnotherProgramKeepsItsText) {
  NamedTextScene made(LodzText);
  std::string bytes = SavedBytes(made.scene);
  // Another program renamed the instance in its body ("?" to "X") and kept
  // the texts sub-chunk it did not read: the body's name stands.
  const std::size_t at = bytes.find(
      "?\xF3"
      "d? 1");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';
  KScene loaded(nullptr);
  ASSERT_TRUE(loaded.LoadDocument(bytes));
  EXPECT_EQ(loaded.Objects().Instances().begin()->second->Parameters.Name,
            "X\xC3\xB3"
            "d? 1");

  // A texts sub-chunk cut inside an entry is damage, as any other.
  std::string cut = SavedBytes(made.scene);
  for (const DocumentChunk& c : TextChunks(cut)) {
    if (c.id != DocTexts) continue;
    // The entry's text length grows past the sub-chunk.
    cut[c.offset + 16] = static_cast<char>(0x7F);
    break;
  }
  KScene damaged(nullptr);
  EXPECT_FALSE(damaged.LoadDocument(cut));
}

}  // namespace
