/*
 * Feeds hand-built token streams to KImportXBinaryTokens and checks the values read, the failure
 * messages and the number of bytes taken. The streams come from xfixtures::Binary, and ReadTokens
 * wraps each one in a record reader, runs one lambda of reads over it and returns a TokenOutcome.
 * Many streams are wrong on purpose: a count too large, a payload cut short, a code of another
 * token. Reads in one lambda share the stream position, so a name read correctly after a GUID or a
 * template also proves that the earlier read stopped at the right byte.
 */
#include "import/kimportxbinarytokens.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/klog.h"
#include "core/krecordreader.h"
#include "xfixtures.h"

namespace {

using xfixtures::Binary;
using Tokens = KImportXBinaryTokens;

struct TokenOutcome {
  bool ok;
  // The tests tell three endings apart with ok and this text: success, a failure with its line,
  // and a plain end of the data, where ok is false and the text stays empty.
  std::string message;  // the reader's failure line, empty on success
  // Counts from the first byte of the stream, so the two bytes of a token code are included.
  std::int64_t consumed;
};

// Runs one read over the bytes and reports what it did.
TokenOutcome ReadTokens(const std::string& bytes, bool doubles,
                        const std::function<bool(KImportXBinaryTokens&)>& read) {
  std::istringstream in(bytes);
  // The size given here is the whole stream, which is what lets a count be checked against the
  // bytes that are left.
  KRecordReader reader(in, static_cast<std::int64_t>(bytes.size()), "KImportX");
  KImportXBinaryTokens tokens(reader, doubles);
  const bool ok = read(tokens);
  // The message and the count are taken after the read has run, so they describe the reader's
  // final state, also when a lambda makes several reads.
  return {ok, reader.FailureMessage(), reader.Consumed()};
}

class KImportXBinaryTokensTest : public ::testing::Test {
 protected:
  // /dev/null is a device and not a folder, so no log file can be created below it while the tests
  // provoke failures.
  void SetUp() override { SetLogFolder("/dev/null/none"); }
  void TearDown() override { SetLogFolder(""); }
};

TEST_F(KImportXBinaryTokensTest, NamesAndStrings) {
  struct Case {
    const char* name;
    std::string bytes;
    // Chooses the read under test: ImportBinTokenString when true, ImportBinTokenName when false.
    bool string;
    TokenOutcome expected;
    std::string value;
  };
  // The consumed counts add 2 bytes of code, 4 of length and the text: "Frame" gives 2 + 4 + 5 =
  // 11. A string has a 2-byte terminator as well, so "tex.bmp" gives 2 + 4 + 7 + 2 = 15. A count
  // the data cannot satisfy fails at 6, with none of the characters taken. The count 0x80000003 is
  // different: it succeeds as an empty name, also at 6, and leaves "abc" unread.
  const std::vector<Case> cases = {
      {"name", Binary().Name("Frame").Bytes(), false, {true, "", 11}, "Frame"},
      {"empty name", Binary().Name("").Bytes(), false, {true, "", 6}, ""},
      {"count with the top bit",
       Binary().Code(Tokens::TokenName).Word(0x80000003u).Raw("abc").Bytes(),
       false,
       {true, "", 6},
       ""},
      {"count beyond the file",
       Binary().Code(Tokens::TokenName).Word(0x7FFFFFFFu).Raw("abc").Bytes(),
       false,
       {false, "ImportBinTokenName read error", 6},
       ""},
      {"ends inside the characters",
       Binary().Code(Tokens::TokenName).Word(5).Raw("ab").Bytes(),
       false,
       {false, "ImportBinTokenName read error", 6},
       ""},
      {"wrong code",
       Binary().String("x").Bytes(),
       false,
       {false, "ImportBinTokenName token error", 2},
       ""},
      {"string", Binary().String("tex.bmp").Bytes(), true, {true, "", 15}, "tex.bmp"},
      {"empty string reads its terminator", Binary().String("").Bytes(), true, {true, "", 8}, ""},
      {"string without terminator",
       Binary().Code(Tokens::TokenString).Word(1).Raw("a").Bytes(),
       true,
       {false, "ImportBinTokenString read error", 7},
       "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts out non-empty so that the rows expecting an empty value show that the read replaces
    // the old content.
    std::string value = "old";
    const TokenOutcome outcome = ReadTokens(c.bytes, false, [&](Tokens& t) {
      return c.string ? t.ImportBinTokenString(value, false) : t.ImportBinTokenName(value, false);
    });
    EXPECT_EQ(outcome.ok, c.expected.ok);
    EXPECT_EQ(outcome.message, c.expected.message);
    EXPECT_EQ(outcome.consumed, c.expected.consumed);
    // The value is compared only after a success, so the value column of a failing row has no
    // effect.
    if (c.expected.ok) EXPECT_EQ(value, c.value);
  }
}

TEST_F(KImportXBinaryTokensTest, Lists) {
  std::vector<float> floats;
  std::vector<std::uint32_t> integers;

  // The flag given to Binary and the one given to ReadTokens must agree, since the stream itself
  // does not tell the width of its floats. All the values are exact in binary, so they can be
  // compared with ==.
  TokenOutcome o = ReadTokens(Binary(true).Floats({1.5f, -2.0f, 3.25f}).Bytes(), true,
                              [&](Tokens& t) { return t.ImportBinTokenFloatList(floats, false); });
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.consumed, 2 + 4 + 8 * 3);
  EXPECT_EQ(floats, (std::vector<float>{1.5f, -2.0f, 3.25f}));

  o = ReadTokens(Binary().Floats({1.5f, -2.0f}).Bytes(), false,
                 [&](Tokens& t) { return t.ImportBinTokenFloatList(floats, false); });
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.consumed, 2 + 4 + 4 * 2);
  EXPECT_EQ(floats, (std::vector<float>{1.5f, -2.0f}));

  // The vector still holds two values from the read before, so an empty list has to clear it.
  o = ReadTokens(Binary().Floats({}).Bytes(), false,
                 [&](Tokens& t) { return t.ImportBinTokenFloatList(floats, false); });
  EXPECT_TRUE(o.ok);
  EXPECT_TRUE(floats.empty());

  o = ReadTokens(Binary().Integers({7, 0xFFFFFFFFu}).Bytes(), false,
                 [&](Tokens& t) { return t.ImportBinTokenIntegerList(integers, false); });
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(integers, (std::vector<std::uint32_t>{7, 0xFFFFFFFFu}));

  // A count the rest of the file cannot hold is refused before anything is
  // sized for it; 0x40000000 doubles would be 8 GiB.
  o = ReadTokens(Binary().Code(Tokens::TokenFloatList).Word(0x40000000u).Word(0).Bytes(), true,
                 [&](Tokens& t) { return t.ImportBinTokenFloatList(floats, false); });
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message, "ImportBinTokenFloatList read error");
  // The count asks for 3 integers, 12 bytes, but only 8 follow.
  o = ReadTokens(Binary().Code(Tokens::TokenIntegerList).Word(3).Word(1).Word(2).Bytes(), false,
                 [&](Tokens& t) { return t.ImportBinTokenIntegerList(integers, false); });
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message, "ImportBinTokenIntegerList read error");
}

TEST_F(KImportXBinaryTokensTest, GuidAndInteger) {
  // The name after the GUID is read correctly only if exactly 2 + 16 bytes were taken before it.
  TokenOutcome o = ReadTokens(
      Binary().Code(Tokens::TokenGuid).Raw(std::string(16, 'g')).Name("x").Bytes(), false,
      [](Tokens& t) {
        std::string name;
        return t.ImportBinTokenGUID(false) && t.ImportBinTokenName(name, false) && name == "x";
      });
  EXPECT_TRUE(o.ok);
  o = ReadTokens(Binary().Code(Tokens::TokenGuid).Raw(std::string(15, 'g')).Bytes(), false,
                 [](Tokens& t) { return t.ImportBinTokenGUID(false); });
  EXPECT_EQ(o.message, "ImportBinTokenGUID read error");
  o = ReadTokens(Binary().Code(Tokens::TokenInteger).Word(9).Bytes(), false,
                 [](Tokens& t) { return t.ImportBinTokenInteger(false); });
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.consumed, 6);
  o = ReadTokens(Binary().Code(Tokens::TokenGuid).Bytes(), false,
                 [](Tokens& t) { return t.ImportBinTokenInteger(false); });
  EXPECT_EQ(o.message, "ImportBinTokenInteger token error");
}

// The body of a template: members, an array with a named dimension, and a
// restriction list.
Binary TemplateBody() {
  // The result starts with the template's own code and has no closing brace. The caller appends
  // Close(), or puts a further token in front of it.
  Binary b;
  b.Code(Tokens::TokenTemplate)
      .Name("Mesh")
      .Open()
      .Code(Tokens::TokenGuid)
      .Raw(std::string(16, 'u'));
  b.Code(41).Name("nVertices").Code(20);  // DWORD nVertices;
  b.Code(52).Name("Vector").Name("vertices").Code(14).Name("nVertices").Code(15).Code(20);  // array
  // Here the dimension is an integer token with a 4-byte value, where the array above names a
  // member. The reader must step over that value, or its bytes would be taken for token codes.
  b.Code(52).Code(41).Name("faces").Code(14).Code(Tokens::TokenInteger).Word(3).Code(15).Code(20);
  b.Code(14)
      .Name("Material")
      .Code(Tokens::TokenGuid)
      .Raw(std::string(16, 'm'))
      .Code(19)
      .Code(18)
      .Code(18)
      .Code(18)
      .Code(15);  // [Material <guid>, ...]
  return b;
}

TEST_F(KImportXBinaryTokensTest, Templates) {
  std::uint16_t code = 0;
  // ImportBinTokenTemplate expects the template code to have been read already, so ReadCode goes
  // first. Reading "after" shows that the skip ends right behind the closing brace.
  TokenOutcome o = ReadTokens(TemplateBody().Close().Name("after").Bytes(), false, [&](Tokens& t) {
    std::string name;
    return t.ReadCode(code) && t.ImportBinTokenTemplate() && t.ImportBinTokenName(name, false) &&
           name == "after";
  });
  EXPECT_TRUE(o.ok);

  // Each of these tokens is refused inside a template body, even a second opening brace, since
  // templates do not nest.
  for (Binary forbidden :
       {Binary().String("s"), Binary().Integers({1}), Binary().Floats({1}), Binary().Open()}) {
    o = ReadTokens(TemplateBody().Raw(forbidden.Bytes()).Close().Bytes(), false,
                   [&](Tokens& t) { return t.ReadCode(code) && t.ImportBinTokenTemplate(); });
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, "Unknown token found");
  }
  // Without the closing brace the skip runs into the end of the data, which has a message of its
  // own.
  o = ReadTokens(TemplateBody().Bytes(), false,
                 [&](Tokens& t) { return t.ReadCode(code) && t.ImportBinTokenTemplate(); });
  EXPECT_EQ(o.message, "ImportBinTokenTemplate token end of file reached");
  // A closing brace stands where the opening one must follow the name.
  o = ReadTokens(Binary().Code(Tokens::TokenTemplate).Name("T").Close().Bytes(), false,
                 [&](Tokens& t) { return t.ReadCode(code) && t.ImportBinTokenTemplate(); });
  EXPECT_EQ(o.message, "ImportBinTokenTemplate token error");
}

TEST_F(KImportXBinaryTokensTest, TheEndOfTheFileIsNoFailure) {
  // One byte is no token code: the end, nothing logged.
  std::uint16_t code = 0;
  const TokenOutcome o =
      ReadTokens(std::string(1, '\x01'), false, [&](Tokens& t) { return t.ReadCode(code); });
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message, "");
}

}  // namespace
