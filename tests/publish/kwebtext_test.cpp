#include "publish/kwebtext.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* in;
  const char* address;
  const char* html;
  const char* script;
};

TEST(KWebText, EscapesEachContext) {
  const Case cases[] = {
      {"demo.swf", "demo.swf", "demo.swf", "demo.swf"},
      {"a\"b<c&\xC3\xA9.swf", "a%22b%3Cc%26%C3%A9.swf", "a&quot;b&lt;c&amp;\xC3\xA9.swf",
       "a\\\"b\\x3Cc\\x26\\xC3\\xA9.swf"},
      {"it's>.swf", "it%27s%3E.swf", "it&#39;s&gt;.swf", "it\\'s\\x3E.swf"},
      // Not a scheme, a query, a fragment or an escape of its own.
      {"javascript:x?y#z%41.swf", "javascript%3Ax%3Fy%23z%2541.swf", "javascript:x?y#z%41.swf",
       "javascript:x?y#z%41.swf"},
      {"a b\\c\t.swf", "a%20b%5Cc%09.swf", "a b\\c\t.swf", "a b\\\\c\\x09.swf"},
      {"</script>", "%3C%2Fscript%3E", "&lt;/script&gt;", "\\x3C/script\\x3E"},
      {"~-._!$()*+,;=@", "~-._!$()*+,;=@", "~-._!$()*+,;=@", "~-._!$()*+,;=@"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(KWebText::PercentEncodeAddress(c.in), c.address);
    EXPECT_EQ(KWebText::EscapeHtml(c.in), c.html);
    EXPECT_EQ(KWebText::EscapeJavaScript(c.in), c.script);
  }
}

TEST(KWebText, AddressHoldsOnlySafeAscii) {
  std::string every;
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  const std::string address = KWebText::PercentEncodeAddress(every);
  for (char c : address) {
    EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_EQ(std::string("\"'<>&:?#/\\ ").find(c), std::string::npos) << c;
  }
  // The address and the escapes do nothing more to it.
  EXPECT_EQ(KWebText::EscapeHtml(address), address);
  EXPECT_EQ(KWebText::EscapeJavaScript(address), address);
}

}  // namespace
