/*
 * Rewrites text byte by byte for three contexts of a web page, each with its own set of bytes that
 * may pass unchanged. The functions share no state, and the output of one is not valid escaping
 * for another context.
 */
#include "publish/kwebtext.h"

#include <cstring>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

bool IsAsciiLetterOrDigit(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void AppendHex(std::string& out, const char* prefix, unsigned char c) {
  out += prefix;
  out += HexDigits[c >> 4];
  out += HexDigits[c & 0x0F];
}

}  // namespace

std::string KWebText::PercentEncodeAddress(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    // strchr also finds the terminating NUL of its list, so a zero byte is excluded first and
    // becomes %00.
    if (IsAsciiLetterOrDigit(c) || (c != 0 && std::strchr("-._~!$()*+,;=@", c) != nullptr)) {
      out += ch;
    } else {
      // Works on bytes, not characters: the UTF-8 pair C3 A9 becomes %C3%A9.
      AppendHex(out, "%", c);
    }
  }
  return out;
}

std::string KWebText::EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

std::string KWebText::EscapeJavaScript(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '"' || c == '\'') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '&') {
      // A \x escape takes exactly two digits, so a digit that follows in the text is not absorbed.
      AppendHex(out, "\\x", c);
    } else {
      out += ch;
    }
  }
  return out;
}
