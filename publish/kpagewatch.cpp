#include "publish/kpagewatch.h"

#include <string_view>

#include "publish/khtmlpage.h"
#include "publish/kpageplayer.h"
#include "publish/kwebtext.h"

namespace {

// The script (pagewatch.js), its lines ending in "\n"; @MOVIE@, @WIDTH@
// and @HEIGHT@ stand for the movie's address and the CSS size of the
// movie's place, @PLAYER@ for the folder of the player's files and @INK@
// for the red, green and blue of a shade that reads on the page's colour.
// Each stands inside a string of the script, so that the file is a script
// as it is.
std::string_view Script() {
  return {reinterpret_cast<const char*>(g_PageWatchScript), g_PageWatchScriptLength};
}

void Replace(std::string& text, std::string_view mark, const std::string& value) {
  for (std::size_t at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
}

}  // namespace

std::string KPageWatch::ScriptElement(const std::string& movieAddress, const KPageValues& values) {
  std::string script(Script());
  Replace(script, "@MOVIE@", KWebText::EscapeJavaScript(movieAddress));
  Replace(script, "@WIDTH@", values.enableResizing ? "100%" : std::to_string(values.width) + "px");
  Replace(script, "@HEIGHT@",
          values.enableResizing ? "100%" : std::to_string(values.height) + "px");
  Replace(script, "@PLAYER@", KPagePlayer::FolderName);
  // Dark words on a light page, light ones on a dark page (the colour's
  // luma, of 255).
  const int red = (values.background >> 16) & 0xFF;
  const int green = (values.background >> 8) & 0xFF;
  const int blue = values.background & 0xFF;
  const bool light = 2126 * red + 7152 * green + 722 * blue > 140 * 10000;
  Replace(script, "@INK@", light ? "0, 0, 0" : "255, 255, 255");
  std::string out = "<script type=\"text/javascript\">/*<![CDATA[*/\r\n";
  for (char c : script) {
    if (c == '\n') out += '\r';
    out += c;
  }
  out += "/*]]>*/</script>\r\n";
  return out;
}
