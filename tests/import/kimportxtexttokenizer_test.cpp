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
  bool ok;
  std::string text;     // N, S
  double number = 0.0;  // F, I
  bool refused = false;
};

Step Name(std::string word) { return {'N', true, std::move(word)}; }
Step Float(double value) { return {'F', true, "", value}; }
Step Int(int value) { return {'I', true, "", static_cast<double>(value)}; }
Step Str(std::string text) { return {'S', true, std::move(text)}; }
Step Skip(bool inside) { return {inside ? 'k' : 'K', true, ""}; }
Step Opening(bool allowName) { return {allowName ? 'O' : 'o', true, ""}; }
Step Fails(char op) { return {op, false, ""}; }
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
        ok = tokens.SkipBlock(step.op == 'k');
        break;
      case 'O':
      case 'o':
        ok = tokens.ReadOpeningBrace(step.op == 'O');
        break;
    }
    ASSERT_EQ(ok, step.ok);
    if (!ok) {
      EXPECT_EQ(tokens.Refused(), step.refused);
      continue;
    }
    if (step.op == 'N' || step.op == 'S') EXPECT_EQ(text, step.text);
    if (step.op == 'F') EXPECT_FLOAT_EQ(f, static_cast<float>(step.number));
    if (step.op == 'I') EXPECT_EQ(n, static_cast<int>(step.number));
  }
}

TEST(KImportXTextTokenizer, Table) {
  const std::vector<Case> cases = {
      // Words and braces.
      {"brace glued", "Frame{ ", {Name("Frame"), Name("{")}},
      {"brace after blank", "Frame { ", {Name("Frame"), Name("{")}},
      {"brace on next line", "Frame\r\n{ ", {Name("Frame"), Name("{")}},
      {"closing brace glued", "{Red} x ", {Name("{"), Name("Red"), Name("}"), Name("x")}},
      {"closing brace spaced", "{ Red } x ", {Name("{"), Name("Red"), Name("}"), Name("x")}},
      {"separators stay in words", "a;b, ", {Name("a;b,")}},
      {"word at the end of the text", "name", {Fails('N')}},
      {"brace at the end of the text", "}", {Name("}"), Fails('N')}},
      // Comments.
      {"hash comment", "# c { \nA ", {Name("A")}},
      {"slash comment", "// c }\nA ", {Name("A")}},
      {"hash inside a word", "x#y ", {Name("x#y")}},
      {"single slash dropped", "/x ", {Name("x")}},
      {"comment between numbers", "1.0;// 9\n2.0;", {Float(1.0), Float(2.0)}},
      // Numbers.
      {"list with double separator", "1.0;2.0;3.0;;4.0;", {Float(1), Float(2), Float(3), Float(4)}},
      {"leading point", ".5;", {Float(0.5)}},
      {"negative exponent", "1e-5;7;", {Float(1e-5), Int(7)}},
      {"upper-case exponent", "1.5E3;", {Float(1500)}},
      {"signed exponent", "-2.5e+2,", {Float(-250)}},
      {"lone minus", "-;3;", {Float(0), Float(3)}},
      {"lone plus", "+;+3;", {Float(0), Float(3)}},
      {"number at the end of the text", "1.0", {Fails('F')}},
      {"letters and braces skipped", "x{}.;2;", {Float(2)}},
      {"brace after a number stays", "1.0}", {Float(1), Name("}")}},
      {"too large", "1e999;", {Refused('F')}},
      {"negative too large", "-3e40;", {Refused('F')}},
      {"too small becomes zero", "1e-60;", {Float(0)}},
      {"subnormal kept", "1e-40;", {Float(1e-40)}},
      {"integers", "7;-12,+4;", {Int(7), Int(-12), Int(4)}},
      {"integer out of range", "99999999999;", {Refused('I')}},
      {"integer before a point", "3.5;", {Int(3), Int(5)}},
      // Strings.
      {"string", "x \"tex.bmp\"; ", {Str("tex.bmp")}},
      {"backslash does not escape", "\"a\\\"b\" ", {Str("a\\"), Name("b\"")}},
      {"unterminated string", "\"abc", {Fails('S')}},
      // Blocks.
      {"skip next block", "{ a { b } c } tail ", {Skip(false), Name("tail")}},
      {"skip from inside", "{ a { b } c } tail ", {Name("{"), Skip(true), Name("tail")}},
      {"brace in a comment", "{ // }\n } after ", {Skip(false), Name("after")}},
      {"brace in a string counts", "{ \"}\" after ", {Skip(false), Name("\""), Name("after")}},
      {"closing brace before any opening", "} { x } y ", {Fails('K')}},
      {"block at the end of the text", "{ a ", {Fails('K')}},
      // Object openings.
      {"opening brace", "{ 1;", {Opening(true), Int(1)}},
      {"named opening", "relative{ 1;", {Opening(true), Int(1)}},
      {"named opening spaced", "relative\n { 1;", {Opening(true), Int(1)}},
      {"name where none is allowed", "relative { ", {Fails('o')}},
      {"two names", "a b { ", {Fails('O')}},
      {"closing brace is no name", "} { ", {Fails('O')}},
      {"name at the end of the text", "relative ", {Fails('O')}},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(KImportXTextTokenizer, UngetNameGivesTheWordAgain) {
  const std::string text = "; Mesh ";
  KImportXTextTokenizer tokens;
  tokens.Reset(text.data(), text.size());
  std::string_view word;
  ASSERT_TRUE(tokens.ReadName(word));
  ASSERT_TRUE(tokens.ReadName(word));
  EXPECT_EQ(word, "Mesh");
  tokens.UngetName();
  ASSERT_TRUE(tokens.ReadName(word));
  EXPECT_EQ(word, "Mesh");
}

}  // namespace
