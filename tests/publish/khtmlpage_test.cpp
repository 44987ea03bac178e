/*
 * Compares the page, the empty page and the script with stored golden files, then tests the parts
 * that vary with the input. Values gives the page settings and Count finds exact fragments, so a
 * missing or doubled fragment fails as well as a wrong one. The last test covers the list of paths
 * and texts, whose order shifts when the empty page is asked for.
 */
#include "publish/khtmlpage.h"

#include <gtest/gtest.h>

#include "publishtestsupport.h"

namespace {

// A quote, a less-than sign, an ampersand and a two-byte UTF-8 letter, each unfit to stand raw in
// an attribute or a script string. The escape \xA9 ends at the dot; a hex digit there would be
// read into it.
constexpr const char* OddName = "a\"b<c&\xC3\xA9.swf";

KPageValues Values(bool resizing) {
  KPageValues values;
  values.width = 660;   // 640 + offset X 20
  values.height = 310;  // 300 + offset Y 10
  values.background = 0x1A2B3C;
  values.enableResizing = resizing;
  return values;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  // The search resumes one character after each hit, so overlapping matches count: "aa" is found
  // twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(KHtmlPage, TextsEqualTheGoldenFiles) {
  EXPECT_EQ(KHtmlPage::MainPageText("demo.swf", Values(false)), Golden("page_fixed.html"));
  EXPECT_EQ(KHtmlPage::MainPageText("demo.swf", Values(true)), Golden("page_resizing.html"));
  EXPECT_EQ(KHtmlPage::EmptyPageText(), Golden("empty.html"));
  EXPECT_EQ(KHtmlPage::ScriptText(), Golden("createflash.js"));
  for (const std::string& text : {KHtmlPage::MainPageText("demo.swf", Values(false)),
                                  KHtmlPage::MainPageText("demo.swf", Values(true)),
                                  KHtmlPage::EmptyPageText(), KHtmlPage::ScriptText()})
    EXPECT_TRUE(EndsEveryLineInCrLf(text));
}

TEST(KHtmlPage, BackgroundIsSixUpperCaseDigitsOfTheColourOnly) {
  KPageValues values = Values(false);
  // Needs both padding and upper case: the value 10 must come out as 00000A, not A or 00000a.
  values.background = 0x00000A;
  const std::string page = KHtmlPage::MainPageText("demo.swf", values);
  EXPECT_EQ(Count(page, "#00000A"), 5);  // the body, the player and the three cells
  values.background = 0x7F123456;        // a top byte that is no part of the colour
  EXPECT_EQ(Count(KHtmlPage::MainPageText("demo.swf", values), "#123456"), 5);
}

// The loading line's words read on the page's colour: dark on a light
// colour, light on a dark one, by the colour's luma.
TEST(KHtmlPage, TheLoadingLineIsDarkOnALightPageAndLightOnADarkOne) {
  // The greys put the switch between 0x80 and 0x8D. Pure green takes dark ink and pure red light
  // ink, which a plain average of the channels (85 for both) could not tell apart. 0x7FFFFFFF
  // counts as white once its top byte is dropped.
  const struct {
    int background;
    const char* ink;
  } cases[] = {
      {0xFFFFFF, "0, 0, 0"},       {0xFFFF00, "0, 0, 0"},       {0x00FF00, "0, 0, 0"},
      {0x8D8D8D, "0, 0, 0"},       {0x808080, "255, 255, 255"}, {0x0000FF, "255, 255, 255"},
      {0xFF0000, "255, 255, 255"}, {0x000000, "255, 255, 255"}, {0x7FFFFFFF, "0, 0, 0"},
  };
  for (const auto& c : cases)
    for (bool resizing : {false, true}) {
      KPageValues values = Values(resizing);
      values.background = c.background;
      EXPECT_EQ(Count(KHtmlPage::MainPageText("demo.swf", values),
                      std::string("var ink = \"") + c.ink + "\";"),
                1)
          << std::hex << c.background;
    }
}

TEST(KHtmlPage, AnOddMovieNameIsEscapedEverywhere) {
  // Every byte outside the plain set becomes a percent code, so the one letter C3 A9 gives two:
  // %C3%A9.
  const std::string address = "a%22b%3Cc%26%C3%A9.swf";
  const std::string fixed = KHtmlPage::MainPageText(OddName, Values(false));
  EXPECT_EQ(Count(fixed, "<param name=\"movie\" value=\"" + address + "\" />"), 1);
  EXPECT_EQ(Count(fixed, "<embed src=\"" + address + "\" "), 1);
  const std::string resizing = KHtmlPage::MainPageText(OddName, Values(true));
  EXPECT_EQ(Count(resizing, "createFlash(\"" + address + "\",\"100%\""), 1);
  for (const std::string& page : {fixed, resizing}) {
    // The page's own script fetches the movie by the same address.
    EXPECT_EQ(Count(page, "var movie = \"" + address + "\";"), 1);
    EXPECT_EQ(page.find("a\"b"), std::string::npos);
    EXPECT_EQ(page.find("<c&"), std::string::npos);
    // The cast matters where char is signed: the byte 0xC3 would be negative there and pass the
    // comparison.
    for (char c : page) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  }
}

TEST(KHtmlPage, NamesTheMovieByItsFileNameOnly) {
  const std::filesystem::path movie = std::filesystem::path("/elsewhere") / "demo.swf";
  EXPECT_EQ(KHtmlPage::MainPageText(movie.filename().string(), Values(false)),
            Golden("page_fixed.html"));
}

// The script goes beside the page, not the movie, in either layout; the
// empty page only on request, first.
TEST(KHtmlPage, ThePagesFilesAreTheEmptyPageThePageAndTheScriptBesideIt) {
  const std::filesystem::path pages = std::filesystem::path("/p") / "pages";
  const std::filesystem::path movie = std::filesystem::path("/p") / "movies" / "demo.swf";
  std::vector<KHtmlPage::File> files =
      KHtmlPage::Files(pages / "demo.html", movie, false, {}, Values(false));
  // ASSERT, not EXPECT: the indexing below would run past the end of a shorter list.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, pages / "demo.html");
  EXPECT_EQ(files[0].text, Golden("page_fixed.html"));
  EXPECT_EQ(files[1].path, pages / "createflash.js");
  EXPECT_EQ(files[1].text, Golden("createflash.js"));

  // The empty page takes its own path, outside the page's folder, and moves the page to index 1
  // and the script to index 2.
  files = KHtmlPage::Files(pages / "demo.html", movie, true, "/t/empty.html", Values(true));
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].path, std::filesystem::path("/t/empty.html"));
  EXPECT_EQ(files[0].text, Golden("empty.html"));
  EXPECT_EQ(files[1].text, Golden("page_resizing.html"));
  EXPECT_EQ(files[2].path, pages / "createflash.js");
}

}  // namespace
