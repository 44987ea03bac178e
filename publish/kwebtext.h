#pragma once

#include <string>
#include <string_view>

// Escaping of outside text (file names) for the published web page: a name
// may hold any byte but NUL and the path separator, and is written into
// addresses, HTML attribute values and JavaScript strings.
class KWebText {
 public:
  // The name as a relative address of one path segment: every byte but the
  // letters, digits and - . _ ~ ! $ ( ) * + , ; = @ is written as %XX
  // (upper-case hexadecimal), bytes of 0x80 and above included. So the
  // address holds only ASCII, cannot become a scheme (":"), a query ("?") or
  // a fragment ("#"), and holds no quote, "<" or "&".
  static std::string PercentEncodeAddress(std::string_view name);

  // The text for an HTML attribute value in double or single quotes and for
  // element content: & < > " ' as character references.
  static std::string EscapeHtml(std::string_view text);

  // The text for a JavaScript string literal in double or single quotes
  // inside a <script> element: backslash and quotes escaped, < > & and every
  // byte outside printable ASCII as \xXX, so that the literal cannot end
  // the string or the script element.
  static std::string EscapeJavaScript(std::string_view text);
};
