/*
 * Runs the text tokenizer over short inputs from a table and compares each scan with what it must
 * give. A Case holds one input and a list of Steps, and RunCase plays the steps in order on one
 * tokenizer, so each step starts where the one before it stopped. That makes the steps after a
 * scan a check of how much text it took. A last test covers putting a word back.
 */
#include "import/kimportxtexttokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// One scan and what it must give: N a word, F a float, I an integer, S a
// string, K a block skipped from outside, k from inside, O an object's
// opening brace after an optional name, o one without a name. A step that must
// fail has no value; one that must be refused (not the end of the text) is
// marked.
struct Step {
  char op;
  // The result the scan itself must return; the other expectations depend on it.
  bool ok;
  std::string text;     // N, S
  double number = 0.0;  // F, I
  // Compared with Refused() only when the scan fails.
  bool refused = false;
};

Step NameStep(std::string word) { return {'N', true, std::move(word)}; }
Step FloatStep(double value) { return {'F', true, "", value}; }
// A double holds every 32-bit int exactly, so the cast back in RunCase loses nothing.
Step IntStep(int value) { return {'I', true, "", static_cast<double>(value)}; }
Step StringStep(std::string text) { return {'S', true, std::move(text)}; }
Step Skip(bool inside) { return {inside ? 'k' : 'K', true, ""}; }
Step Opening(bool allowName) { return {allowName ? 'O' : 'o', true, ""}; }
// Expects Refused() to be false. That covers the end of the text and also openings that do not
// fit, such as "a b { ".
Step Fails(char op) { return {op, false, ""}; }
// For numbers that are complete but out of range, such as 1e999 as a float or 99999999999 as an
// int.
Step Refused(char op) { return {op, false, "", 0.0, true}; }

struct Case {
  const char* name;
  std::string input;
  std::vector<Step> steps;
};

void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  KImportXTextTokenizer tokens;
  tokens.Reset(c.input.data(), c.input.size());
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE(i);
    const Step& step = c.steps[i];
    bool ok = false;
    std::string_view word;
    std::string text;
    float f = 0.0f;
    int n = 0;
    switch (step.op) {
      case 'N':
        ok = tokens.ReadName(word);
        // Copied into text so that words and strings share one comparison below.
        text = std::string(word);
        break;
      case 'S':
        ok = tokens.ReadString(text);
        break;
      case 'F':
        ok = tokens.ReadFloat(f);
        break;
      case 'I':
        ok = tokens.ReadInt(n);
        break;
      case 'K':
      case 'k':
        // The lower-case letter means that the opening brace has been read already, so the skip
        // starts one level deep.
        ok = tokens.SkipBlock(step.op == 'k');
        break;
      case 'O':
      case 'o':
        ok = tokens.ReadOpeningBrace(step.op == 'O');
        break;
    }
    // A mismatch leaves RunCase at once, since later steps would start from the wrong place. The
    // remaining cases still run, because the assertion returns only from this function.
    ASSERT_EQ(ok, step.ok);
    if (!ok) {
      EXPECT_EQ(tokens.Refused(), step.refused);
      continue;
    }
    if (step.op == 'N' || step.op == 'S') EXPECT_EQ(text, step.text);
    // Both sides are floats and may differ by 4 units in the last place. Near 1e-40 such a unit is
    // about 1.4e-45, so a result flushed to zero would still fail.
    if (step.op == 'F') EXPECT_FLOAT_EQ(f, static_cast<float>(step.number));
    if (step.op == 'I') EXPECT_EQ(n, static_cast<int>(step.number));
  }
}

// A word or number counts only once a character after it ends it: "name" and "1.0" fail at the end
// of the text, while a lone "}" is complete by itself. This is why most inputs end in a blank or a
// separator.
TEST(KImportXTextTokenizer, Table) {
  // A number read skips what cannot start a number and stops at the first character that does not
  // belong to it: "3.5;" read as integers gives 3, then 5, and "1.0}" leaves the brace for the
  // next read. A sign without digits gives 0. Strings end at the next quote, even after a
  // backslash. A block skip ignores braces in comments but counts those in strings, so { "}" ends
  // at the quoted brace and the next word is the quote left behind.
  const std::vector<Case> cases = {
      // Words and braces.
      {"brace glued", "Frame{ ", {NameStep("Frame"), NameStep("{")}},
      {"brace after blank", "Frame { ", {NameStep("Frame"), NameStep("{")}},
      {"brace on next line", "Frame\r\n{ ", {NameStep("Frame"), NameStep("{")}},
      {"closing brace glued",
       "{Red} x ",
       {NameStep("{"), NameStep("Red"), NameStep("}"), NameStep("x")}},
      {"closing brace spaced",
       "{ Red } x ",
       {NameStep("{"), NameStep("Red"), NameStep("}"), NameStep("x")}},
      {"separators stay in words", "a;b, ", {NameStep("a;b,")}},
      {"word at the end of the text", "name", {Fails('N')}},
      {"brace at the end of the text", "}", {NameStep("}"), Fails('N')}},
      // Comments.
      {"hash comment", "# c { \nA ", {NameStep("A")}},
      {"slash comment", "// c }\nA ", {NameStep("A")}},
      {"hash inside a word", "x#y ", {NameStep("x#y")}},
      {"single slash dropped", "/x ", {NameStep("x")}},
      {"comment between numbers", "1.0;// 9\n2.0;", {FloatStep(1.0), FloatStep(2.0)}},
      // Numbers.
      {"list with double separator",
       "1.0;2.0;3.0;;4.0;",
       {FloatStep(1), FloatStep(2), FloatStep(3), FloatStep(4)}},
      {"leading point", ".5;", {FloatStep(0.5)}},
      {"negative exponent", "1e-5;7;", {FloatStep(1e-5), IntStep(7)}},
      {"upper-case exponent", "1.5E3;", {FloatStep(1500)}},
      {"signed exponent", "-2.5e+2,", {FloatStep(-250)}},
      {"lone minus", "-;3;", {FloatStep(0), FloatStep(3)}},
      {"lone plus", "+;+3;", {FloatStep(0), FloatStep(3)}},
      {"number at the end of the text", "1.0", {Fails('F')}},
      {"letters and braces skipped", "x{}.;2;", {FloatStep(2)}},
      {"brace after a number stays", "1.0}", {FloatStep(1), NameStep("}")}},
      {"too large", "1e999;", {Refused('F')}},
      {"negative too large", "-3e40;", {Refused('F')}},
      {"too small becomes zero", "1e-60;", {FloatStep(0)}},
      {"subnormal kept", "1e-40;", {FloatStep(1e-40)}},
      {"integers", "7;-12,+4;", {IntStep(7), IntStep(-12), IntStep(4)}},
      {"integer out of range", "99999999999;", {Refused('I')}},
      {"integer before a point", "3.5;", {IntStep(3), IntStep(5)}},
      // Strings.
      {"string", "x \"tex.bmp\"; ", {StringStep("tex.bmp")}},
      {"backslash does not escape", "\"a\\\"b\" ", {StringStep("a\\"), NameStep("b\"")}},
      {"unterminated string", "\"abc", {Fails('S')}},
      // Blocks.
      {"skip next block", "{ a { b } c } tail ", {Skip(false), NameStep("tail")}},
      {"skip from inside", "{ a { b } c } tail ", {NameStep("{"), Skip(true), NameStep("tail")}},
      {"brace in a comment", "{ // }\n } after ", {Skip(false), NameStep("after")}},
      {"brace in a string counts",
       "{ \"}\" after ",
       {Skip(false), NameStep("\""), NameStep("after")}},
      {"closing brace before any opening", "} { x } y ", {Fails('K')}},
      {"block at the end of the text", "{ a ", {Fails('K')}},
      // Object openings.
      {"opening brace", "{ 1;", {Opening(true), IntStep(1)}},
      {"named opening", "relative{ 1;", {Opening(true), IntStep(1)}},
      {"named opening spaced", "relative\n { 1;", {Opening(true), IntStep(1)}},
      {"name where none is allowed", "relative { ", {Fails('o')}},
      {"two names", "a b { ", {Fails('O')}},
      {"closing brace is no name", "} { ", {Fails('O')}},
      {"name at the end of the text", "relative ", {Fails('O')}},
  };
  for (const Case& c : cases) RunCase(c);
}

// The text has a word before "Mesh", so stepping back to the start of the text would give ";" and
// fail the test.
TEST(KImportXTextTokenizer, UngetNameGivesTheWordAgain) {
  const std::string text = "; Mesh ";
  KImportXTextTokenizer tokens;
  tokens.Reset(text.data(), text.size());
  std::string_view word;
  ASSERT_TRUE(tokens.ReadName(word));
  ASSERT_TRUE(tokens.ReadName(word));
  EXPECT_EQ(word, "Mesh");
  // Takes back only the latest word, so the next read returns "Mesh" once more.
  tokens.UngetName();
  ASSERT_TRUE(tokens.ReadName(word));
  EXPECT_EQ(word, "Mesh");
}

}  // namespace
