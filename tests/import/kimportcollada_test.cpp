/*
 * Feeds small Collada documents, put together by the daefixtures helpers, to KImportCollada and
 * checks what it holds after the read: mesh parts, materials and an ordered list of steps for the
 * scene. Read passes a document in from memory, and Kinds turns the steps into a string of letters
 * that states a whole scene. A failing document is paired with the log line it must leave. The
 * number readers are compared with from_chars, also under a German locale, which is process-wide
 * and has to be put back afterwards.
 */
#include "import/kimportcollada.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "daefixtures.h"
#include "objects/kmaterialparameters.h"
#include "support/logcapture.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using Kind = KImportCollada::KColladaStep::Kind;
using Number = KImportCollada::Number;
using namespace daefixtures;

// The last argument is the name the reader uses for the document. It turns up in the message for a
// document that cannot be parsed, and as the name of the scene group when the document names none.
bool Read(KImportCollada& reader, const std::string& document) {
  return reader.ReadBuffer(document.data(), document.size(), "model");
}

// Each step adds one letter in the order of the list: "IGIS" is an instance, a node group, another
// instance and the scene group. The group of a mesh is a small m because the capital stands for a
// material. The switch has no default, so a kind without a case here would add no letter and the
// strings would hide it.
std::string Kinds(const KImportCollada& reader) {
  std::string kinds;
  for (const auto& step : reader.Steps()) {
    switch (step.kind) {
      case Kind::Material:
        kinds += 'M';
        break;
      case Kind::Instance:
        kinds += 'I';
        break;
      case Kind::MeshGroup:
        kinds += 'm';
        break;
      case Kind::NodeGroup:
        kinds += 'G';
        break;
      case Kind::SceneGroup:
        kinds += 'S';
        break;
    }
  }
  return kinds;
}

// The process id in the name keeps test processes that run side by side from writing the same
// file. The stream is a temporary that closes at the end of its statement, so the file is complete
// when the path is returned. Removing it is left to the caller.
std::filesystem::path WriteTemp(const std::string& name, const std::string& bytes) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("kimportcollada_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The root name is compared without regard to case and by its first seven letters only: "collada"
// and "COLLADAX" pass, while "COLLAD" is one letter short. A good name is not enough, though. The
// document with an unclosed element has the right root and is still refused, because the check
// parses the whole text.
TEST(KImportColladaFormat, RootNameDecidesAndTheCheckedDocumentIsRead) {
  struct Case {
    std::string bytes;
    bool accepted;
  };
  const std::string square = Geometries(SquareGeometry());
  const std::vector<Case> cases = {
      {Document(square, ""), true},
      {Document(square, "", "collada"), true},
      {Document(square, "", "COLLADAX"), true},
      {Document(square, "", "COLLAD"), false},
      {"<COLLADA><unclosed></COLLADA>", false},
      {"not xml at all", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto path = WriteTemp("format.dae", c.bytes);
    KImportCollada reader;
    EXPECT_EQ(reader.CheckFormat(path.string()), c.accepted);
    std::filesystem::remove(path);
    // The accepted document was kept: reading it needs the file no more.
    if (c.accepted) EXPECT_TRUE(reader.Read(path.string()));
  }
  KImportCollada reader;
  EXPECT_FALSE(reader.CheckFormat("/no/such/file.dae"));
  // This path can be opened but gives no bytes, so it is refused like the empty file above.
  EXPECT_FALSE(reader.CheckFormat("/dev/null"));
  LogCapture log;
  // The checks before this one were refused and left no document behind, so Read has to open the
  // path itself and reports why the system would not.
  EXPECT_FALSE(reader.Read("/no/such/file.dae"));
  EXPECT_THAT(
      log.Lines(),
      Contains("KImportCollada Can not open file /no/such/file.dae: No such file or directory"));
}

// Each case gets one stage further than the one before: text that does not parse, text without a
// root element, a root of the wrong name, and a proper root without a scene. The messages differ,
// so a log line tells how far the read came.
TEST(KImportColladaFormat, ReadRefusesWhatIsNoColladaDocument) {
  struct Case {
    std::string bytes;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"<?xml version=\"1.0\"?><COLLADA>", "KImportCollada Can not open file model"},
      {"<?xml version=\"1.0\"?><!-- nothing -->", "KImportCollada root element not found"},
      {"<COLLAD></COLLAD>", "KImportCollada XML is not collada file"},
      {"<COLLADA/>", "KImportCollada Scene element not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    LogCapture log;
    KImportCollada reader;
    EXPECT_FALSE(Read(reader, c.bytes));
    EXPECT_THAT(log.Lines(), Contains(c.line));
  }
}

// A number ends at the first character that cannot belong to it, and the rest of its token is
// dropped: "7.5abc" gives 7.5 and then the end, and "1,5" gives 1 and then the end. "1e39" would
// fit a double but lies above the largest float, about 3.4e38, so it is Bad like nan and inf.
TEST(KImportColladaNumbers, TokensAreReadInTheCLocaleFormAndBadOnesRefused) {
  struct Case {
    const char* text;
    std::vector<float> values;  // read before the end
    bool bad;                   // the read after them is Bad, not End
  };
  const std::vector<Case> cases = {
      {"  1.5  2", {1.5f, 2.0f}, false},
      {"  \t\n ", {}, false},
      {"+3 -0.25 1e3 7.5abc", {3.0f, -0.25f, 1000.0f, 7.5f}, false},
      {"1 nan", {1.0f}, true},
      {"inf", {}, true},
      {"1e39", {}, true},
      {"abc", {}, true},
      {"1,5", {1.0f}, false},  // the comma ends the number, as in the C locale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* position = c.text;
    std::vector<float> read;
    float value = -7.0f;
    Number result;
    // The loop leaves result at the first outcome that is not a value, so the check after it can
    // tell a list that ran out from one that was broken.
    while ((result = KImportCollada::ReadFloat(position, value)) == Number::Value)
      read.push_back(value);
    EXPECT_EQ(read, c.values);
    EXPECT_EQ(result, c.bad ? Number::Bad : Number::End);
  }
  // The position moves on with each read. 2147483648 is one more than an int can hold, so the
  // third read is Bad and value still has the -4 of the read before.
  const char* position = "12 -4 2147483648 3.9";
  int value = 0;
  EXPECT_EQ(KImportCollada::ReadInt(position, value), Number::Value);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(KImportCollada::ReadInt(position, value), Number::Value);
  EXPECT_EQ(value, -4);
  EXPECT_EQ(KImportCollada::ReadInt(position, value), Number::Bad);  // past int
  EXPECT_EQ(value, -4);
}

// Integer tokens read as from_chars reads the token (its leading digits,
// Bad past int or without a digit), in their short and long forms.
TEST(KImportColladaNumbers, IntegerTokensReadAsFromChars) {
  // Space-separated: no token holds a space.
  std::istringstream list(
      "0 -0 7 007 -12 123456789 -123456789 999999999 1234567890 2147483647 2147483648 "
      "-2147483648 -2147483649 0000000000012 12abc 1.5 - + +5 --5 -+5 5- 99999999999999999999 "
      "1e3 0x1F \xff\x39");
  // Every word of the list is checked alone, and the expected outcome is worked out in the loop,
  // so a new form can be added to the list without writing down its result.
  for (std::string word; list >> word;) {
    const char* token = word.c_str();
    SCOPED_TRACE(token);
    // Blanks before the token show that they are skipped, and the 4 behind it shows where the
    // reader stopped. For "12abc" the first read gives 12 and the second has to give 4, which
    // works only if the letters were passed over with their token.
    const std::string text = std::string(" \t") + token + "\n 4";
    const char* begin = text.c_str() + 2;
    const char* end = begin + std::strlen(token);
    // from_chars takes no leading plus while ReadInt does, so the plus is stepped over here. A
    // lone plus stays and is refused by both, and so is "-+5", where the plus is not in front.
    if (*begin == '+' && end - begin > 1) ++begin;
    // The wider type lets 2147483648 be parsed and then refused by the range test. The token of
    // twenty nines is too large even for this type and is caught by the error code instead.
    long long expected = 0;
    const auto parsed = std::from_chars(begin, end, expected);
    const bool good = parsed.ec == std::errc{} && expected >= INT_MIN && expected <= INT_MAX;
    const char* position = text.c_str();
    // No token in the list stands for -99, so finding it afterwards proves that the reader did not
    // write to value.
    int value = -99;
    ASSERT_EQ(KImportCollada::ReadInt(position, value), good ? Number::Value : Number::Bad);
    // A refused token leaves both value and position as they were. The position is still at the
    // very start of the text, before the blanks, so a caller can look at the same token again.
    if (!good) {
      EXPECT_EQ(value, -99);
      EXPECT_EQ(position, text.c_str());
      continue;
    }
    EXPECT_EQ(value, expected);
    EXPECT_EQ(KImportCollada::ReadInt(position, value), Number::Value);
    EXPECT_EQ(value, 4);
  }
}

// Puts the numbers of a German locale (decimal commas) in force, made once
// in a folder of its own where it is not installed; false when there is
// none. LeaveGermanNumbers goes back to the C locale.
bool UseGermanNumbers() {
  // An installed locale is taken as it is, and the steps below run only when there is none.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return true;
  const auto folder = std::filesystem::temp_directory_path() / "kimportcollada_locales";
  std::filesystem::create_directories(folder);
  const std::string command =
      "localedef -i de_DE -f UTF-8 " + (folder / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
  // The folder's name holds no process id, so a locale built by an earlier run is found and
  // localedef is not started again. A command that is missing or fails returns a value other than
  // zero, and the caller then skips its test.
  if (!std::filesystem::exists(folder / "de_DE.UTF-8") && std::system(command.c_str()) != 0)
    return false;
  // The C library looks for locales in the folder named by LOCPATH, so the variable has to be set
  // before the second setlocale.
  setenv("LOCPATH", folder.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

// Only the number category was changed, so only that one is put back. Removing LOCPATH does no
// harm when the installed locale was used and the variable was not set here.
void LeaveGermanNumbers() {
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
}

// Random float tokens of every form (signs, points, exponents, many digits,
// suffixes, specials) read as from_chars reads the token to a double then
// narrowed, bit for bit, in the C and a German locale.
TEST(KImportColladaNumbers, FloatTokensReadAsFromChars) {
  // The seed is fixed and the generator's sequence is laid down by the standard, so each run makes
  // the same tokens and a failing one can be found again.
  std::mt19937 random(31);
  // Gives a number from 0 to n - 1, so n must be above zero. A test like pick(3) == 0 is true
  // about one time in three.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Makes exactly n digits with leading zeros allowed, and an empty string for 0, so a token can
  // lack the digits before or after its point.
  auto digits = [&](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>('0' + pick(10));
    return out;
  };
  // These stand at the edges of exact arithmetic. 9007199254740993 is 2 to the power 53 plus one,
  // which a double cannot hold, and 1e22 is the largest power of ten that a double holds exactly.
  // 3.4028235e38 already lies a little above the largest float, 3.40282346...e38, so it is
  // expected to be Bad like the one after it. 1e-46 narrows to zero and is still a value.
  std::vector<std::string> tokens = {"0",
                                     "-0",
                                     "-0.0",
                                     ".5",
                                     "-.5",
                                     "5.",
                                     ".",
                                     "-",
                                     "1e",
                                     "1e+",
                                     "1E-05",
                                     "1e22",
                                     "1e-22",
                                     "1e23",
                                     "1e-23",
                                     "9007199254740993",
                                     "9007199254740992",
                                     "0.1",
                                     "3.4028235e38",
                                     "3.4028236e38",
                                     "1e-46",
                                     "1.5x",
                                     "1e0004",
                                     "1e00004",
                                     "nan",
                                     "inf"};
  // A token has up to 11 digits, often a point with up to 13 more, sometimes an exponent of up to
  // three digits, and rarely a letter at its end. With the digits missing this also yields bare
  // signs, lone points and an exponent letter with nothing behind it.
  for (int i = 0; i < 20000; ++i) {
    std::string token = pick(3) == 0 ? "-" : "";
    token += digits(pick(12));
    if (pick(3) != 0) token += "." + digits(pick(14));
    if (pick(4) == 0) {
      token += pick(2) == 0 ? "e" : "E";
      if (pick(2) == 0) token += pick(2) == 0 ? "-" : "+";
      token += digits(pick(4));
    }
    if (pick(50) == 0) token += "x";
    // An empty token would leave only blanks in the text. The reader answers End for that, while
    // the comparison below knows only Value and Bad.
    if (!token.empty()) tokens.push_back(token);
  }
  // The same tokens go through this twice, once for each locale. from_chars does not look at the
  // locale, so the expected values are the same both times and a difference can come only from the
  // reader.
  auto sweep = [&] {
    for (const std::string& token : tokens) {
      SCOPED_TRACE(token);
      const std::string text = " " + token + "\t";
      const char* begin = text.c_str() + 1;
      const char* end = begin + token.size();
      double expected = 0.0;
      const auto parsed = std::from_chars(begin, end, expected);
      // from_chars accepts nan and inf, which the reader must refuse, hence the test for a finite
      // number. The size is compared while it is still a double, because narrowing first could
      // round a number just too large down to the largest float.
      const bool good = parsed.ec == std::errc{} && std::isfinite(expected) &&
                        std::fabs(expected) <= std::numeric_limits<float>::max();
      const char* position = text.c_str();
      float value = -99.0f;
      ASSERT_EQ(KImportCollada::ReadFloat(position, value), good ? Number::Value : Number::Bad);
      const float wanted = good ? static_cast<float>(expected) : -99.0f;
      // Comparing the bits tells -0 from 0, which compare equal as floats, and it allows no error
      // in the last place.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(wanted));
      // After a value the position is at the end of the whole token, also for "1.5x" and "1e+",
      // where the number itself ends earlier. After a refusal it has not moved.
      ASSERT_EQ(position, good ? end : text.c_str());
    }
  };
  sweep();
  // The sweep in the C locale has already run here, so a machine without the German locale still
  // checks that half.
  if (!UseGermanNumbers()) GTEST_SKIP() << "no de_DE locale";
  // A failed ASSERT in the lambda ends only the lambda, so the locale is put back below even when
  // this sweep fails.
  sweep();
  LeaveGermanNumbers();
}

// A locale of decimal commas must not change a number: the user interface
// sets the locale from the desktop.
TEST(KImportColladaNumbers, AGermanLocaleReadsTheSame) {
  if (!UseGermanNumbers()) GTEST_SKIP() << "no de_DE locale";
  // With a decimal comma in force, strtod stops at the point and gives 0. Without this check the
  // test would pass unnoticed in a locale that changes nothing.
  ASSERT_EQ(std::strtod("0.5", nullptr), 0.0);  // the locale is in force
  KImportCollada reader;
  // The third corner becomes 0.5 1.25 0, numbers that would lose their fractions if the point were
  // not understood. The place to change is looked up in the default square, so it is right only
  // while the default text agrees with this one up to that corner.
  const bool read = Read(
      reader, Document(Geometries(SquareGeometry("g", "Square")
                                      .replace(SquareGeometry().find("1 1 0"), 5, "0.5 1.25 0")),
                       Node(InstanceGeometry("#g"))));
  // The locale goes back before the first check that could end the test, or a failure would leave
  // decimal commas in force for the tests that follow.
  LeaveGermanNumbers();
  ASSERT_TRUE(read);
  const KPoint& p = reader.MeshParts().at(0).vertices.at(2).Position;
  EXPECT_EQ(p.x, 0.5f);
  EXPECT_EQ(p.y, 1.25f);
}

// Steps are written from the inside out: the members of a group come before the group, which names
// them by their places in the list. The scene group comes last and holds the steps that belong to
// no other group.
TEST(KImportColladaScene, NodesBecomeGroupsAndInstancesInOrder) {
  KImportCollada reader;
  // A grouping node with one geometry child and an empty one, then a
  // geometry at the top.
  ASSERT_TRUE(
      Read(reader, Document(Geometries(SquareGeometry()),
                            Node(Node(InstanceGeometry("#g"), " name=\"Inner\"") + Node(Node("")),
                                 " name=\"Outer\"") +
                                Node(InstanceGeometry("#g")))));
  // Inner adds the first instance and no group, because one mesh alone needs none, and the empty
  // nodes add nothing. Outer has child nodes and becomes the G, the second top node is the next I,
  // and S closes the scene.
  EXPECT_EQ(Kinds(reader), "IGIS");
  const auto& steps = reader.Steps();
  EXPECT_TRUE(steps[0].placed);
  EXPECT_EQ(steps[1].name, "Outer");
  // Members are places in the step list, not part numbers: Outer holds step 0, and the scene below
  // holds step 1, which is Outer itself, and step 2.
  EXPECT_THAT(steps[1].members, ElementsAre(0u));
  EXPECT_EQ(steps[2].index, steps[0].index);  // the second reference shares the part
  EXPECT_EQ(steps[3].name, "Scene");
  EXPECT_THAT(steps[3].members, ElementsAre(1u, 2u));
  EXPECT_EQ(reader.SceneGroupStep(), 3);
  EXPECT_EQ(reader.MeshParts().size(), 1u);

  // A node that instances a mesh and has child nodes with meshes of their
  // own keeps them all, in document order, in a group placed by its matrix;
  // its own mesh sits in the group untransformed.
  const std::string three = Geometries(SquareGeometry("g", "Body") + SquareGeometry("h", "Blade") +
                                       SquareGeometry("k", "Hub"));
  ASSERT_TRUE(Read(
      reader, Document(three, Node(Node("<translate>1 0 0</translate>" + InstanceGeometry("#h")) +
                                       "<translate>0 0 5</translate>" + InstanceGeometry("#g") +
                                       Node(InstanceGeometry("#k")) + Node(Node("")),
                                   " name=\"Plane\""))));
  EXPECT_EQ(Kinds(reader), "IIIGS");
  // The index of an instance step points into MeshParts, so the mesh names show in which order the
  // references were read.
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 3; ++i)
    names.push_back(reader.MeshParts()[reader.Steps()[i].index].meshName);
  EXPECT_THAT(names, ElementsAre("Blade", "Body", "Hub"));
  EXPECT_EQ(reader.Steps()[0].matrix.e[12], 1.0);
  // The node's own 0 0 5 is on the group in step 3. If the mesh carried it as well, it would be
  // moved twice and end at 10.
  EXPECT_EQ(reader.Steps()[1].matrix.e[14], 0.0);
  EXPECT_EQ(reader.Steps()[3].name, "Plane");
  EXPECT_EQ(reader.Steps()[3].matrix.e[14], 5.0);
  EXPECT_THAT(reader.Steps()[3].members, ElementsAre(0u, 1u, 2u));
  // A node of many meshes and library node references, as some exporters
  // write their whole model: each is read, in document order, a library
  // node once for every reference (an instance_node without url names
  // nothing), all in the node's group.
  const std::string manyLibraries =
      three + "<library_nodes>" + Node(InstanceGeometry("#h"), " id=\"n\"") + "</library_nodes>";
  ASSERT_TRUE(Read(
      reader, Document(manyLibraries, Node(InstanceGeometry("#g") + "<instance_node url=\"#n\"/>" +
                                               InstanceGeometry("#k") + "<instance_node/>" +
                                               "<instance_node url=\"#n\"/>",
                                           " name=\"Many\""))));
  // Five references make four instances, since the one without url gives nothing. The library node
  // holds one mesh only and adds no group of its own, so the single G is the node named Many.
  EXPECT_EQ(Kinds(reader), "IIIIGS");
  names.clear();
  for (std::size_t i = 0; i < 4; ++i)
    names.push_back(reader.MeshParts()[reader.Steps()[i].index].meshName);
  EXPECT_THAT(names, ElementsAre("Body", "Blade", "Hub", "Blade"));
  EXPECT_EQ(reader.MeshParts().size(), 3u);  // the second Blade shares the first one's part
  EXPECT_EQ(reader.Steps()[4].name, "Many");
  EXPECT_THAT(reader.Steps()[4].members, ElementsAre(0u, 1u, 2u, 3u));
  // Two meshes of a node without children make a group of the two.
  ASSERT_TRUE(Read(reader, Document(three, Node("<translate>0 0 5</translate>" +
                                                InstanceGeometry("#g") + InstanceGeometry("#k")))));
  // The translation is again on the group and not on the meshes: element 14 is 0 in the first step
  // and 5 in the group.
  EXPECT_EQ(Kinds(reader), "IIGS");
  EXPECT_EQ(reader.Steps()[0].matrix.e[14], 0.0);
  EXPECT_EQ(reader.Steps()[2].matrix.e[14], 5.0);

  // Children that make nothing leave the node's mesh placed by its matrix,
  // with no group.
  ASSERT_TRUE(Read(reader, Document(three, Node("<translate>0 0 5</translate>" +
                                                InstanceGeometry("#g") + Node(Node(""))))));
  EXPECT_EQ(Kinds(reader), "IS");
  EXPECT_TRUE(reader.Steps()[0].placed);
  EXPECT_EQ(reader.Steps()[0].matrix.e[14], 5.0);

  // No nodes: no group; no name: the file's.
  ASSERT_TRUE(Read(reader, Document("", "")));
  EXPECT_EQ(Kinds(reader), "");
  EXPECT_EQ(reader.SceneGroupStep(), -1);
  std::string unnamed = Document(Geometries(SquareGeometry()), Node(InstanceGeometry("#g")));
  // The thirteen characters are the name attribute with its leading blank. Without them the scene
  // group takes the name that Read passes along with the buffer.
  unnamed.replace(unnamed.find(" name=\"Scene\""), 13, "");
  ASSERT_TRUE(Read(reader, unnamed));
  EXPECT_EQ(reader.Steps().back().name, "model");
}

// The read follows references from the scene to nodes, geometries, controllers and materials, and
// stops at the first one that leads nowhere. Each case keeps everything before that point in
// order, so that the message under test is the one reached.
TEST(KImportColladaScene, MissingPiecesFailWithTheirMessage) {
  struct Case {
    std::string document;
    const char* line;
  };
  const std::string geometry = Geometries(SquareGeometry());
  const std::vector<Case> cases = {
      {"<COLLADA><scene/></COLLADA>", "KImportCollada instance_visual_scene element not found"},
      {"<COLLADA><scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>",
       "KImportCollada library_visual_scenes not found"},
      {Document(geometry, Node(InstanceGeometry("#nothing"))),
       "KImportCollada geometry #nothing not found"},
      {Document("", Node(InstanceGeometry("#g"))), "KImportCollada library_geometries not found"},
      {Document(geometry, Node("<instance_geometry/>")),
       "KImportCollada instance_geometry name not found"},
      {Document(geometry, Node("<instance_controller url=\"#c\"/>")),
       "KImportCollada library_controllers not found"},
      {Document(geometry + "<library_controllers><controller id=\"c\"><morph/></controller>"
                           "</library_controllers>",
                Node("<instance_controller url=\"#c\"/>")),
       "KImportCollada source for controler #c not found"},
      {Document(geometry, Node("<instance_node url=\"#n\"/>")),
       "KImportCollada library_nodes not found"},
      {Document(geometry, Node(InstanceGeometry("#g", BindMaterial))),
       "KImportCollada library_materials not found"},
      {Document(geometry + "<library_materials><material id=\"mat\"/></library_materials>",
                Node(InstanceGeometry("#g", BindMaterial))),
       "KImportCollada instance_effect not found for material #mat not found"},
  };
  // Every case gets a reader and a log of its own, so a line left by one case cannot satisfy the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LogCapture log;
    KImportCollada reader;
    EXPECT_FALSE(Read(reader, c.document));
    EXPECT_THAT(log.Lines(), Contains(c.line));
  }
  // An instance_visual_scene without url imports nothing and succeeds.
  KImportCollada reader;
  EXPECT_TRUE(Read(reader, "<COLLADA><scene><instance_visual_scene/></scene></COLLADA>"));
}

// A node's transform elements are gathered by kind and then applied in a fixed order, so their
// order in the document counts only among the rotations.
TEST(KImportColladaNodes, TransformsAreComposedInTheirFixedOrder) {
  struct Case {
    std::string body;
    KMatrix expected;
  };
  // The document writes a matrix row by row with the translation at the end of each row: 5, 6 and
  // 7 stand in the fourth place of the first three rows and give the same matrix as this call.
  KMatrix translated;
  translated.Translate(5, 6, 7);
  KMatrix turned;  // translate, then rotate, whatever the document's order
  turned.Translate(1, 0, 0);
  turned.RotateZ(90);
  KMatrix full;
  full.Translate(1, 2, 3);
  full.RotateX(30);
  full.RotateY(-45);
  full.Scale(2, 3, 4);
  // The first case shows that a matrix outweighs a translate beside it. In the others the first
  // translate comes first, then the rotations in document order, then the scale. The second
  // translate of 8 8 8 leaves no trace in the expected matrix.
  const std::vector<Case> cases = {
      {"<matrix>1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1</matrix><translate>9 9 9</translate>", translated},
      {"<rotate>0 0 1 90</rotate><translate>1 0 0</translate>", turned},
      {"<scale>2 3 4</scale><rotate>0 1 0 -45</rotate><rotate>1 0 0 30</rotate>"
       "<translate>1 2 3</translate><translate>8 8 8</translate>",
       [] {
         KMatrix m;  // rotations in document order
         m.Translate(1, 2, 3);
         m.RotateY(-45);
         m.RotateX(30);
         m.Scale(2, 3, 4);
         return m;
       }()},
      {"<translate>1 2 3</translate><rotate>1 0 0 30</rotate><rotate>0 1 0 -45</rotate>"
       "<scale>2 3 4</scale>",
       full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    KImportCollada reader;
    ASSERT_TRUE(Read(
        reader, Document(Geometries(SquareGeometry()), Node(c.body + InstanceGeometry("#g")))));
    // One node with one mesh makes two steps, the instance and the scene group, so the matrix to
    // compare is that of step 0.
    ASSERT_EQ(reader.Steps().size(), 2u);
    // Rotations bring in sines and cosines that are rounded on the way, so the sixteen elements
    // are compared with a small tolerance.
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(reader.Steps()[0].matrix.e[i], c.expected.e[i], 1e-5) << i;
  }
  LogCapture log;
  KImportCollada reader;
  // A transform with a number that cannot be read fails the whole document, so the mesh does not
  // land in a wrong place.
  EXPECT_FALSE(
      Read(reader, Document(Geometries(SquareGeometry()),
                            Node("<translate>1 nan 3</translate>" + InstanceGeometry("#g")))));
  EXPECT_THAT(log.Lines(), Contains("KImportCollada bad number in translate"));
}

// A reference to a library node is followed where it stands, as if the node were written there.
// That makes three limits necessary, each tested below: on cycles, on the amount of work and on
// depth.
TEST(KImportColladaNodes, LibraryNodesAreReadInPlaceAndCyclesFail) {
  const std::string geometry = Geometries(SquareGeometry());
  auto library = [](const std::string& nodes) {
    return "<library_nodes>" + nodes + "</library_nodes>";
  };
  KImportCollada reader;
  ASSERT_TRUE(Read(
      reader,
      Document(geometry + library(Node(Node(InstanceGeometry("#g")), " id=\"n\" name=\"Lib\"")),
               Node("<instance_node url=\"#n\"/>") + Node("<instance_node url=\"#n\"/>"))));
  // Two groups of the library node, each inside the group of its instancing node.
  EXPECT_EQ(Kinds(reader), "IGGIGGS");

  // A cycle is reported when a node is entered again while it is still being read. In the second
  // case a leads to b and b back to a, through a child node in between, and the message names a.
  // The last case has a library without the node asked for.
  struct Case {
    std::string libraries;
    const char* line;
  };
  // Each is entered through node "a".
  const std::vector<Case> cases = {
      {library(Node("<instance_node url=\"#a\"/>", " id=\"a\"")),
       "KImportCollada node #a instances itself"},
      {library(Node("<instance_node url=\"#b\"/>", " id=\"a\"") +
               Node(Node("<instance_node url=\"#a\"/>"), " id=\"b\"")),
       "KImportCollada node #a instances itself"},
      {library(Node("", " id=\"x\"")), "KImportCollada node #a not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LogCapture log;
    // One reader goes through all the cases, so a failed read must not leave a node marked as
    // being read: the second case would then fail for the wrong reason.
    EXPECT_FALSE(
        Read(reader, Document(geometry + c.libraries, Node("<instance_node url=\"#a\"/>"))));
    EXPECT_THAT(log.Lines(), Contains(c.line));
  }

  // Each library node instancing the next one twice doubles the work per
  // level: the budget stops it.
  std::string chain = Node(InstanceGeometry("#g"), " id=\"n0\"");
  // Node n1 holds the mesh twice, n2 four times, and n40 would hold it 2 to the power 40 times,
  // about a million million. No node contains itself and the nesting stays far below 256, so
  // neither of the other two limits would stop this.
  for (int i = 1; i <= 40; ++i) {
    const std::string inner = "<instance_node url=\"#n" + std::to_string(i - 1) + "\"/>";
    chain += Node(Node(inner) + Node(inner), " id=\"n" + std::to_string(i) + "\"");
  }
  LogCapture log;
  // The budget has to be set before the read it is meant for, and it stays with the reader for the
  // reads after it.
  reader.SetObjectBudget(100000);
  EXPECT_FALSE(
      Read(reader, Document(geometry + library(chain), Node("<instance_node url=\"#n40\"/>"))));
  EXPECT_THAT(log.Lines(), Contains("KImportCollada object budget of 100000 exceeded"));

  // The vertices and faces of the parts have a budget of their own.
  LogCapture elementLog;
  // The square has 4 vertices and 2 faces, 6 elements together. A budget of 5 is too small and 6
  // is just enough, so a budget may be used up to its last element.
  reader.SetElementBudget(5);
  EXPECT_FALSE(Read(reader, Document(geometry, Node(InstanceGeometry("#g")))));
  EXPECT_THAT(elementLog.Lines(), Contains("KImportCollada element budget of 5 exceeded"));
  reader.SetElementBudget(6);
  EXPECT_TRUE(Read(reader, Document(geometry, Node(InstanceGeometry("#g")))));

  // A chain of library nodes deeper than the nesting limit.
  std::string deep = Node("", " id=\"d0\"");
  // Each node refers to the one before it once, so the work grows by one node a level and stays
  // far below the object budget. Only the depth of 300 is too much.
  for (int i = 1; i <= 300; ++i)
    deep += Node("<instance_node url=\"#d" + std::to_string(i - 1) + "\"/>",
                 " id=\"d" + std::to_string(i) + "\"");
  LogCapture deepLog;
  EXPECT_FALSE(
      Read(reader, Document(geometry + library(deep), Node("<instance_node url=\"#d300\"/>"))));
  EXPECT_THAT(deepLog.Lines(), Contains("KImportCollada nodes nested deeper than 256"));
}

// Each case sets one or two values in an effect and lists the parameters expected from it. All six
// compared values are looked at in each case, so a value that strays into another field shows up
// as well.
TEST(KImportColladaMaterials, EffectValuesReachTheMaterial) {
  struct Case {
    std::string phong;
    std::string extra;
    KMaterialParameters expected;
  };
  KMaterialParameters defaults;
  // Starts from the defaults and applies one change, so a case names only what differs and the
  // rest is expected to stay at its default.
  auto with = [&](auto change) {
    KMaterialParameters p = defaults;
    change(p);
    return p;
  };
  const std::string doubleSided =
      "<extra><technique profile=\"X\"><double_sided>1</double_sided></technique></extra>";
  // An emission of 0.3 0.6 0.9 gives the single number 0.6, which equals the mean of the three
  // channels. Transparency is turned round on a scale of 100: 25 gives 75, 1 gives 99 and 0 gives
  // 100. For 0.5 the result would be 99.5 and is cut to 99, so a fraction is not taken as a share
  // of one.
  const std::vector<Case> cases = {
      {"<emission><color>0.3 0.6 0.9 1</color></emission>", "",
       with([](KMaterialParameters& p) { p.SelfIllumination = 0.6f; })},
      {"<specular><color>0.1 0.2 0.3 1</color></specular><shininess><float>42</float></shininess>",
       "", with([](KMaterialParameters& p) {
         p.SpecularColor = KColor(0.1f, 0.2f, 0.3f);
         p.Shininess = 42.0f;
       })},
      {"<transparency><float>1</float></transparency>", "",
       with([](KMaterialParameters& p) { p.Transparency = 99; })},
      {"<transparency><float>0</float></transparency>", "",
       with([](KMaterialParameters& p) { p.Transparency = 100; })},
      {"<transparency><float>0.5</float></transparency>", "",
       with([](KMaterialParameters& p) { p.Transparency = 99; })},
      {"<transparency><float>25</float></transparency>", "",
       with([](KMaterialParameters& p) { p.Transparency = 75; })},
      {"<diffuse><color>1 0.5 0 1</color></diffuse>", doubleSided, with([](KMaterialParameters& p) {
         p.FillColor = KColor(1.0f, 0.5f, 0.0f);
         p.DoubleSided = true;
       })},
      {"", "<extra><technique profile=\"X\"><double_sided>0</double_sided></technique></extra>",
       defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phong + c.extra);
    KImportCollada reader;
    ASSERT_TRUE(Read(
        reader, Document(MaterialLibraries(c.phong, "", c.extra) + Geometries(SquareGeometry()),
                         Node(InstanceGeometry("#g", BindMaterial)))));
    ASSERT_EQ(reader.Materials().size(), 1u);
    EXPECT_EQ(reader.Materials()[0].name, "Red");
    // The material is applied on top of parameters that already have values. What the effect does
    // not mention must come through unchanged, as the last case checks with a double_sided of 0.
    KMaterialParameters p = defaults;
    KImportCollada::ApplyMaterial(reader.Materials()[0], p);
    EXPECT_FLOAT_EQ(p.SelfIllumination, c.expected.SelfIllumination);
    EXPECT_FLOAT_EQ(p.Shininess, c.expected.Shininess);
    EXPECT_EQ(p.Transparency, c.expected.Transparency);
    EXPECT_EQ(p.DoubleSided, c.expected.DoubleSided);
    // Colours are compared in their packed form, so the fractions need to agree only as far as
    // that form keeps them.
    EXPECT_EQ(p.FillColor.ToRGB(), c.expected.FillColor.ToRGB());
    EXPECT_EQ(p.SpecularColor.ToRGB(), c.expected.SpecularColor.ToRGB());
    EXPECT_EQ(reader.MeshParts().at(0).material, 0);
  }
}

TEST(KImportColladaMaterials, SharedMaterialsImagesAndOtherShadingModels) {
  // The image is found through a chain of names: the texture names samp, the sampler names surf,
  // the surface names img, and the image with that id gives the file name. A break at any of these
  // links would leave no file to use.
  const std::string sampler =
      "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
      "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam>";
  const std::string images =
      "<library_images><image "
      "id=\"img\"><init_from>tex/wood.png</init_from></image></library_images>";
  const std::string twoNodes =
      Node(InstanceGeometry("#g", BindMaterial)) + Node(InstanceGeometry("#h", BindMaterial));
  const std::string geometries = Geometries(SquareGeometry() + SquareGeometry("h", "Other"));
  auto texture = [](const char* channel) {
    return std::string("<diffuse><color>0 0 1 1</color><texture texture=\"samp\" texcoord=\"") +
           channel + "\"/></diffuse>";
  };

  KImportCollada reader;
  ASSERT_TRUE(Read(
      reader,
      Document(MaterialLibraries(texture("CHANNEL0"), sampler) + images + geometries, twoNodes)));
  // Both nodes bind the same material, so it is read once and its step comes before the instances
  // that use it.
  EXPECT_EQ(Kinds(reader), "MIIS");  // one material for both
  EXPECT_EQ(reader.Materials()[0].imageFileName, "tex/wood.png");
  EXPECT_EQ(reader.MeshParts()[1].material, 0);

  // Whatever the channel is called, the image goes on the coordinates read.
  ASSERT_TRUE(Read(
      reader,
      Document(MaterialLibraries(texture("CHANNEL1"), sampler) + images + geometries, twoNodes)));
  EXPECT_EQ(reader.Materials()[0].imageFileName, "tex/wood.png");
  EXPECT_TRUE(reader.Materials()[0].hasFillColor);

  LogCapture log;
  // The chain ends at img, but the library holds only an image called other. That fails the read,
  // and the material is not simply left without its image.
  EXPECT_FALSE(Read(
      reader, Document(MaterialLibraries(texture("CHANNEL0"), sampler) +
                           "<library_images><image id=\"other\"/></library_images>" + geometries,
                       twoNodes)));
  EXPECT_THAT(log.Lines(), Contains("KImportCollada image img not found"));

  // Blinn and Lambert shading give their colours and image as Phong does;
  // another model gives none.
  for (const char* model : {"blinn", "lambert", "constant"}) {
    SCOPED_TRACE(model);
    std::string other = MaterialLibraries(texture("CHANNEL1"), sampler);
    // The new name has another length and shifts the text behind it, so the closing tag must be
    // searched for after the first replacement. The language evaluates the left side of the second
    // call first, from C++17 on, which gives that order.
    other.replace(other.find("<phong>"), 7, std::string("<") + model + ">")
        .replace(other.find("</phong>"), 8, std::string("</") + model + ">");
    ASSERT_TRUE(Read(reader, Document(other + images + geometries, twoNodes)));
    const bool read = std::string(model) != "constant";
    // For the constant model the read still succeeds and the material exists, only without a
    // colour and an image.
    EXPECT_EQ(reader.Materials()[0].hasFillColor, read);
    EXPECT_EQ(reader.Materials()[0].imageFileName, read ? "tex/wood.png" : "");
  }
}

// One part per polygon list: positions, faces with their corners, tags and
// flipped texture coordinates.
TEST(KImportColladaMesh, PolygonListsBecomeParts) {
  // Four coordinate pairs: (0, 0), (1, 0), (1, 1) and (0.25, 0.1). The last is uneven so that a
  // swap of u and v or a missed flip cannot go unnoticed.
  const std::string uvSource =
      "<source id=\"g-uv\"><float_array count=\"8\">0 0 1 0 1 1 0.25 0.1</float_array></source>";
  // The offsets 0, 1 and 2 make three indices for each corner. The normal's index is 9 throughout
  // and takes no part in the result, but it has to be counted to find the next corner.
  const std::string inputs =
      VertexInput("g", 0) +
      "<input semantic=\"NORMAL\" source=\"#n\" offset=\"1\"/>"
      "<input semantic=\"TEXCOORD\" source=\"#g-uv\" offset=\"2\" set=\"0\"/>";
  KImportCollada reader;
  // A quad with stride 3: the vertex index first, the uv index third.
  ASSERT_TRUE(
      Read(reader, Document(Geometries(Geometry(
                                "g", "Quad", SquarePositions, 12,
                                "<polylist count=\"1\">" + inputs +
                                    "<vcount>4</vcount><p>0 9 3 1 9 2 2 9 1 3 9 0</p></polylist>",
                                uvSource)),
                            Node(InstanceGeometry("#g")))));
  ASSERT_EQ(reader.MeshParts().size(), 1u);
  const auto& quad = reader.MeshParts()[0];
  EXPECT_TRUE(quad.textured);
  EXPECT_EQ(quad.meshName, "Quad");
  ASSERT_EQ(quad.faces.size(), 2u);
  for (const KFace& f : quad.faces) {
    // The faces cut from this polygon list carry 0, while the second face of the triangle list
    // further down carries 1.
    EXPECT_EQ(f.ShadingFlags, 0);
    for (int c = 0; c < 3; ++c) {
      // The checks go by the vertex each corner names, so they hold whichever diagonal cuts the
      // quad. Corner 0 has the coordinate index 3, the pair (0.25, 0.1), and v becomes 1 - 0.1 =
      // 0.9. Corner 1 has the index 2, the pair (1, 1), and v becomes 0.
      const int corner = c == 0 ? f.a : c == 1 ? f.b : f.c;
      // uv index = 3 - vertex index; (0.25, 0.1) comes back as (0.25, 0.9)
      const float expectedU[] = {0.25f, 1.0f, 1.0f, 0.0f};
      const float expectedV[] = {0.9f, 0.0f, 1.0f, 1.0f};
      EXPECT_FLOAT_EQ(f.uv[c].u, expectedU[corner]);
      EXPECT_FLOAT_EQ(f.uv[c].v, expectedV[corner]);
    }
  }

  // Triangles, a TEXCOORD of set 1 only, a float_array count of 10.
  ASSERT_TRUE(
      Read(reader,
           Document(Geometries(Geometry(
                        "g", "", SquarePositions + "5", 13,
                        "<triangles count=\"2\">" + VertexInput("g") +
                            "<input semantic=\"TEXCOORD\" source=\"#g-uv\" offset=\"0\" set=\"1\"/>"
                            "<p>0 1 2 2 3 0</p></triangles>",
                        uvSource)),
                    Node(InstanceGeometry("#g")))));
  const auto& square = reader.MeshParts()[0];
  // The name attribute is empty, so the mesh gets this fixed name.
  EXPECT_EQ(square.meshName, "Geometry mesh");
  // The coordinates belong to set 1 and only set 0 is used, so the part counts as having none. The
  // document is not refused for it.
  EXPECT_FALSE(square.textured);
  // The array has thirteen numbers, which make four whole positions. The single number left over
  // makes no vertex.
  EXPECT_EQ(square.vertices.size(), 4u);
  ASSERT_EQ(square.faces.size(), 2u);
  EXPECT_EQ(square.faces[1].a, 2);
  EXPECT_EQ(square.faces[1].b, 3);
  EXPECT_EQ(square.faces[1].c, 0);
  EXPECT_EQ(square.faces[1].ShadingFlags, 1);
  EXPECT_EQ(square.vertices[2].Position.x, 1.0f);

  // A TEXCOORD without a set is set 0: the faces take its coordinates.
  ASSERT_TRUE(
      Read(reader, Document(Geometries(Geometry("g", "", SquarePositions, 12,
                                                "<triangles count=\"2\">" + VertexInput("g") +
                                                    "<input semantic=\"TEXCOORD\" source=\"#g-uv\" "
                                                    "offset=\"0\"/><p>0 1 2 2 3 0</p></triangles>",
                                                uvSource)),
                            Node(InstanceGeometry("#g")))));
  const auto& unset = reader.MeshParts()[0];
  EXPECT_TRUE(unset.textured);
  ASSERT_EQ(unset.faces.size(), 2u);
  // With offset 0 the vertex index serves for the coordinates too: corner 1 of the first face
  // takes pair 1, which is (1, 0).
  EXPECT_FLOAT_EQ(unset.faces[0].uv[1].u, 1.0f);
}

// The expected kinds and the faces of each part together show how the lists of one mesh are
// divided: one part for each list, and a mesh group only when there is more than one part.
TEST(KImportColladaMesh, PolylistsTrianglesAndPartsOfOneMesh) {
  const std::string tri = "<triangles count=\"1\">" + VertexInput("g") + "<p>0 1 2</p></triangles>";
  // The count is passed apart from the vcount text, so the two could be made to disagree. In the
  // cases here count is the number of entries in vcount.
  auto polylist = [](const std::string& vcount, const std::string& p, int count) {
    return "<polylist count=\"" + std::to_string(count) + "\">" + VertexInput("g") + "<vcount>" +
           vcount + "</vcount><p>" + p + "</p></polylist>";
  };
  struct Case {
    std::string primitives;
    std::string kinds;
    std::vector<std::size_t> faces;  // per part
  };
  // In the second case only the polygons of 3 and 4 corners count and give 1 + 2 = 3 faces. In the
  // third the quad is the middle list, so the faces are 1, 2 and 1. In the last the quad visits
  // two points twice and gives nothing, but the triangle after it still gives its face.
  const std::vector<Case> cases = {
      // Both kinds: the polylist alone is read.
      {tri + polylist("3", "0 1 2", 1), "IS", {1}},
      // A polygon of two corners, one of one and a negative count are skipped
      // with their indices.
      {polylist("2 1 -1 3 4", "0 1 2 0 1 2 3 0 1 2 3", 5), "IS", {3}},
      // Three primitives: three parts in a group named after the mesh.
      {polylist("3", "0 1 2", 1) + polylist("4", "0 1 2 3", 1) + polylist("3", "1 2 3", 1),
       "IIImS",
       {1, 2, 1}},
      // A degenerate quad fails triangulation and makes no faces.
      {polylist("4 3", "0 1 0 1 0 1 2", 2), "IS", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primitives);
    LogCapture log;
    KImportCollada reader;
    ASSERT_TRUE(
        Read(reader, Document(Geometries(Geometry("g", "M", SquarePositions, 12, c.primitives)),
                              Node(InstanceGeometry("#g"), " name=\"N\""))));
    // Three lists give three instances, then the small m for the mesh group and S for the scene.
    // The node named N adds no group, since its one mesh already has a group of its own.
    EXPECT_EQ(Kinds(reader), c.kinds);
    ASSERT_EQ(reader.MeshParts().size(), c.faces.size());
    for (std::size_t i = 0; i < c.faces.size(); ++i)
      EXPECT_EQ(reader.MeshParts()[i].faces.size(), c.faces[i]);
  }
  KImportCollada reader;
  LogCapture log;
  ASSERT_TRUE(Read(reader, Document(Geometries(Geometry("g", "M", SquarePositions, 12,
                                                        polylist("4 3", "0 1 0 1 0 1 2", 2))),
                                    Node(InstanceGeometry("#g")))));
  // The failed polygon is reported in the log although the read as a whole succeeds.
  EXPECT_THAT(log.Lines(), Contains("Error during triangulation"));
  const auto& faces = reader.MeshParts()[0].faces;
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].b, 1);  // the triangle that followed

  // A keyhole: a square of side 10 with a square hole of side 4, joined by
  // a bridge whose two corners come twice. It is cut into the 8 triangles
  // of its 10 corners, covering the ring's area of 84 and nothing of the
  // hole; the quad before it keeps its two faces.
  LogCapture keyholeLog;
  ASSERT_TRUE(
      Read(reader, Document(Geometries(Geometry(
                                "g", "M", KeyholePositions, 36,
                                polylist("4 " + KeyholeVcount, "8 9 10 11 " + KeyholeCorners, 2))),
                            Node(InstanceGeometry("#g")))));
  EXPECT_THAT(keyholeLog.Lines(), Not(Contains("Error during triangulation")));
  const auto& keyhole = reader.MeshParts()[0];
  // A polygon of n corners is cut into n - 2 triangles: 10 corners give 8, and the quad before it
  // gives 2.
  ASSERT_EQ(keyhole.faces.size(), 10u);
  double ring = 0.0;
  // The first two faces belong to the quad, so the sum over the ring starts at the third.
  for (std::size_t i = 2; i < keyhole.faces.size(); ++i) {
    const KFace& face = keyhole.faces[i];
    const KPoint& a = keyhole.vertices[static_cast<std::size_t>(face.a)].Position;
    const KPoint& b = keyhole.vertices[static_cast<std::size_t>(face.b)].Position;
    const KPoint& c = keyhole.vertices[static_cast<std::size_t>(face.c)].Position;
    // Half the cross product of two edges, worked out in doubles. Its sign depends on the
    // direction the corners run in, which is not tested here, so the size alone is added up.
    const double area = 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) -
                               (double(c.x) - a.x) * (double(b.y) - a.y));
    // The bridge corners share their positions, so a careless cut could give triangles without
    // area. They would not change the sum and are caught only here.
    EXPECT_GT(std::fabs(area), 0.0);
    ring += std::fabs(area);
    // No face lies in the hole: every centre is outside 3 < x, y < 7.
    const double cx = (double(a.x) + b.x + c.x) / 3.0;
    const double cy = (double(a.y) + b.y + c.y) / 3.0;
    // The right total alone would not prove the cut: a triangle over the hole could make up for
    // one missing in the ring. The centre of each face rules that out.
    EXPECT_FALSE(cx > 3.0 && cx < 7.0 && cy > 3.0 && cy < 7.0) << cx << " " << cy;
  }
  EXPECT_NEAR(ring, 84.0, 1e-6);
}

TEST(KImportColladaMesh, EmptyMeshesAreSkippedAndMeshesAreRememberedById) {
  LogCapture log;
  KImportCollada reader;
  // The mesh has positions but no polygon list. It is passed over with a message and the read
  // still succeeds, with no steps at all, not even a scene group.
  ASSERT_TRUE(Read(reader, Document(Geometries(Geometry("g", "M", SquarePositions, 12, "")),
                                    Node(InstanceGeometry("#g")))));
  EXPECT_THAT(log.Lines(), Contains("Skipping mesh with 0 faces"));
  EXPECT_EQ(Kinds(reader), "");

  // Two geometries without a name stay two meshes; the second instance of
  // the first one shares its part and carries its own node's matrix.
  const std::string other =
      Geometry("h", "", "0 0 0 0 0 1 0 1 0 ", 9,
               "<triangles count=\"1\">" + VertexInput("h") + "<p>0 1 2</p></triangles>");
  ASSERT_TRUE(
      Read(reader, Document(Geometries(SquareGeometry("g", "") + other),
                            Node(InstanceGeometry("#g")) + Node(InstanceGeometry("#h")) +
                                Node("<translate>1 2 3</translate>" + InstanceGeometry("#g")))));
  ASSERT_EQ(reader.MeshParts().size(), 2u);
  EXPECT_EQ(reader.MeshParts()[1].vertices[1].Position.z, 1.0f);
  const auto& steps = reader.Steps();
  // The third node refers to the first geometry again and gets part 0. The matrix belongs to the
  // step and not to the part, so element 13 holds this node's own y of 2.
  EXPECT_EQ(steps[2].index, 0u);
  EXPECT_TRUE(steps[2].placed);
  EXPECT_EQ(steps[2].matrix.e[13], 2.0);
}

// Broken data in a mesh fails the whole read, other than the empty mesh and the odd polygons
// above, which are passed over. Each case breaks one thing and names the message that belongs to
// it.
TEST(KImportColladaMesh, BadListsAndIndicesFailTheMesh) {
  struct Case {
    std::string positions;
    int positionCount;
    std::string primitive;
    const char* line;
  };
  const std::string v = VertexInput("g");
  // Several cases sit right at a limit: with four vertices the index 4 is the first one refused. A
  // count of 2000000000 triangles needs 6000000000 indices, more than an int can hold, and must be
  // reported as a list that is too short and not wrap round to a small number.
  const std::vector<Case> cases = {
      {"0 0 0 1 0 0 1 1", 9, "<triangles count=\"1\">" + v + "<p>0 1 2</p></triangles>",
       "KImportCollada to less data in vertices text"},
      {"0 0 0 1 0 0 1 1 ", 9, "<triangles count=\"1\">" + v + "<p>0 1 2</p></triangles>",
       "KImportCollada to less data in vertices text"},
      {"0 0 0 1 0 0 1 1 inf", 9, "<triangles count=\"1\">" + v + "<p>0 1 2</p></triangles>",
       "KImportCollada bad number in float_array vertices"},
      {SquarePositions, 12, "<triangles count=\"1\">" + v + "<p>0 1 </p></triangles>",
       "KImportCollada to less data in p in mesh"},
      {SquarePositions, 12, "<triangles count=\"2000000000\">" + v + "<p>0 1 2</p></triangles>",
       "KImportCollada to less data in p in mesh"},
      {SquarePositions, 12, "<triangles count=\"-1\">" + v + "<p>0 1 2</p></triangles>",
       "KImportCollada count -1 out of range in triangles"},
      {SquarePositions, -12, "<triangles count=\"1\">" + v + "<p>0 1 2</p></triangles>",
       "KImportCollada count -12 out of range in float_array vertices"},
      {SquarePositions, 12, "<triangles count=\"1\">" + v + "<p>0 1 4</p></triangles>",
       "KImportCollada vertex index 4 out of range in mesh"},
      {SquarePositions, 12, "<triangles count=\"1\">" + v + "<p>0 -1 2</p></triangles>",
       "KImportCollada vertex index -1 out of range in mesh"},
      {SquarePositions, 12,
       "<polylist count=\"2\">" + v + "<vcount>3 </vcount><p>0 1 2 0 1 2</p></polylist>",
       "KImportCollada to less data in vcount in mesh"},
      {SquarePositions, 12,
       "<polylist count=\"1\">" + v + "<vcount>1000000000</vcount><p>0 1 2</p></polylist>",
       "KImportCollada to less data in p in mesh"},
      {SquarePositions, 12, "<polylist count=\"1\">" + v + "<p>0 1 2</p></polylist>",
       "KImportCollada vcount not found in mesh"},
      {SquarePositions, 12, "<polylist count=\"1\">" + v + "<vcount/><p>0 1 2</p></polylist>",
       "KImportCollada vcount text not found in mesh"},
      {SquarePositions, 12, "<triangles count=\"1\">" + v + "</triangles>",
       "KImportCollada p not found in mesh"},
      {SquarePositions, 12, "<triangles count=\"1\">" + v + "<p/></triangles>",
       "KImportCollada p text not found in mesh"},
      {SquarePositions, 12, "<triangles>" + v + "<p>0 1 2</p></triangles>",
       "KImportCollada count not found in mesh polylist"},
      {SquarePositions, 12,
       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#g-v\" offset=\"64\"/><p>0 1 "
       "2</p></triangles>",
       "KImportCollada offset of VERTEX out of range in polylist"},
      {SquarePositions, 12,
       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#g-v\" offset=\"-1\"/><p>0 1 "
       "2</p></triangles>",
       "KImportCollada offset of VERTEX out of range in polylist"},
      {SquarePositions, 12,
       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#g-v\"/><p>0 1 "
       "2</p></triangles>",
       "KImportCollada offset of VERTEX not found in polylist"},
      {SquarePositions, 12,
       "<triangles count=\"1\"><input semantic=\"NORMAL\" source=\"#n\" offset=\"0\"/><p>0 1 "
       "2</p></triangles>",
       "KImportCollada vertices surce not found for polylist in mesh"},
      {SquarePositions, 12,
       "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#x\" offset=\"0\"/><p>0 1 "
       "2</p></triangles>",
       "KImportCollada vertices (#x) not found for polylist in mesh"},
      {SquarePositions, 12,
       "<triangles count=\"1\">" + v +
           "<input semantic=\"TEXCOORD\" source=\"#g-uv\" offset=\"1\" set=\"first\"/><p>0 1 "
           "2</p></triangles>",
       "KImportCollada bad number in input set"},
      {SquarePositions, 12,
       "<triangles count=\"1\">" + v +
           "<input semantic=\"TEXCOORD\" source=\"#g-uv\" offset=\"0\" set=\"0\"/><p>0 1 "
           "3</p></triangles>",
       "KImportCollada texcoord index 3 out of range in mesh"},
  };
  // Three pairs for a mesh of four vertices, so the index 3 of the last case is good for the
  // positions and one too high for the coordinates. The source is put into every document but
  // matters only where a case refers to it.
  const std::string uv =
      "<source id=\"g-uv\"><float_array count=\"6\">0 0 1 0 1 1</float_array></source>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primitive);
    LogCapture log;
    KImportCollada reader;
    EXPECT_FALSE(Read(reader, Document(Geometries(Geometry("g", "M", c.positions, c.positionCount,
                                                           c.primitive, uv)),
                                       Node(InstanceGeometry("#g")))));
    EXPECT_THAT(log.Lines(), Contains(c.line));
  }
  // A count of 9 and a blank after 8 numbers: the short list is reported,
  // not read as a z of 0. A last number with nothing behind it is read.
  KImportCollada reader;
  ASSERT_TRUE(Read(reader, Document(Geometries(Geometry("g", "M", "0 0 0 1 0 0 1 1 9", 9,
                                                        "<triangles count=\"1\">" + v +
                                                            "<p>0 1 2</p></triangles>")),
                                    Node(InstanceGeometry("#g")))));
  EXPECT_EQ(reader.MeshParts()[0].vertices[2].Position.z, 9.0f);
  EXPECT_EQ(reader.MeshParts()[0].faces[0].c, 2);
}

// Every cut of a small document is read or refused without a fault.
TEST(KImportColladaHostile, EveryTruncationIsReadOrRefused) {
  // The document has a material, a list of mixed polygons, a library node and a matrix, so the
  // cuts fall into the markup and the numbers of many different elements.
  const std::string document = Document(
      MaterialLibraries("<diffuse><color>1 0 0 1</color></diffuse>") +
          Geometries(Geometry("g", "M", SquarePositions, 12,
                              "<polylist count=\"2\" material=\"m\">" + VertexInput("g") +
                                  "<vcount>4 3</vcount><p>0 1 2 3 0 1 2</p></polylist>")) +
          "<library_nodes>" + Node(Node(InstanceGeometry("#g", BindMaterial)), " id=\"n\"") +
          "</library_nodes>",
      Node("<matrix>1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1</matrix><instance_node url=\"#n\"/>"));
  // A folder cannot exist below /dev/null, so the great number of refused reads that follow cannot
  // fill a log file.
  SetLogFolder("/dev/null/none");
  KImportCollada reader;
  // The whole document has to read first. Otherwise the refusals below could come from a fault in
  // the document and would prove nothing about the cuts.
  ASSERT_TRUE(Read(reader, document));
  std::size_t read = 0;
  // The sizes run from nothing to one character short of the whole. One reader takes all the cuts
  // in turn, so whatever a refused read leaves behind is met by the next one.
  for (std::size_t size = 0; size < document.size(); ++size) {
    if (Read(reader, document.substr(0, size))) ++read;
  }
  SetLogFolder("");
  EXPECT_EQ(read, 0u);  // a cut document is never well-formed XML
}

// Number lists cut short at every character: a list that lacks a number is
// reported, never read as a repeated or zero value.
TEST(KImportColladaHostile, EveryCutOfANumberListIsReportedOrRead) {
  struct List {
    std::string full;
    std::size_t needed;  // numbers the document needs
    const char* line;
  };
  // The polygons have 4 and 3 corners, so 7 indices and 2 corner counts are needed, and four
  // positions need 12 numbers.
  const std::vector<List> lists = {
      {"0 1 2 3 0 1 2", 7, "KImportCollada to less data in p in mesh"},
      {"4 3", 2, "KImportCollada to less data in vcount in mesh"},
      {"0 0 0 1 0 0 1 1 0 0 1 0", 12, "KImportCollada to less data in vertices text"},
  };
  for (std::size_t which = 0; which < lists.size(); ++which) {
    const List& list = lists[which];
    // The last round takes the full list and has to be read. All numbers here have one digit, so a
    // cut can take away a number but cannot turn it into another one.
    for (std::size_t cut = 0; cut <= list.full.size(); ++cut) {
      std::string text = list.full.substr(0, cut);
      SCOPED_TRACE(text);
      // Only the list under test is cut and the other two are whole, so the message can come from
      // that one alone.
      const std::string p = which == 0 ? text : lists[0].full;
      const std::string vcount = which == 1 ? text : lists[1].full;
      // The blank at the end leaves something behind the last number, which a careless reader
      // could take for one more value of zero.
      const std::string positions = which == 2 ? text + " " : lists[2].full;
      LogCapture log;
      KImportCollada reader;
      const bool read = Read(
          reader,
          Document(Geometries(Geometry("g", "M", positions, 12,
                                       "<polylist count=\"2\">" + VertexInput("g") + "<vcount>" +
                                           vcount + "</vcount><p>" + p + "</p></polylist>")),
                   Node(InstanceGeometry("#g"))));
      // The numbers left after the cut are counted with the reader's own function, so the
      // expectation follows from the text: "0 1 2 3 0 1 " still has 6 of the 7 indices and must be
      // refused.
      std::size_t tokens = 0;
      const char* position = text.c_str();
      float ignored = 0.0f;
      while (KImportCollada::ReadFloat(position, ignored) == Number::Value) ++tokens;
      // An empty text is missing, not short.
      if (tokens == 0) continue;
      EXPECT_EQ(read, tokens >= list.needed);
      if (!read) EXPECT_THAT(log.Lines(), Contains(list.line));
      // A list that was read in full gives the quad's two faces and the triangle's one.
      if (read) EXPECT_EQ(reader.MeshParts()[0].faces.size(), 3u);
    }
  }
}

}  // namespace
