#include "publish/kas3identifiers.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/ktextencoding.h"

namespace {

// The reserved words of ActionScript 3, which no identifier may be.
constexpr std::array<std::string_view, 45> ReservedWords = {
    "as",     "break",      "case",   "catch",   "class",      "const",     "continue", "default",
    "delete", "do",         "else",   "extends", "false",      "finally",   "for",      "function",
    "if",     "implements", "import", "in",      "instanceof", "interface", "internal", "is",
    "native", "new",        "null",   "package", "private",    "protected", "public",   "return",
    "super",  "switch",     "this",   "throw",   "to",         "true",      "try",      "typeof",
    "use",    "var",        "void",   "while",   "with"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string KAS3Identifiers::MakeAS3Identifier(const std::string& name) {
  std::string base;
  base.reserve(name.size() + 1);
  // One character of the name, however many bytes it takes, is one
  // character of the identifier.
  for (std::size_t at = 0; at < name.size();) {
    const char32_t character = KTextEncoding::Next(name, at);
    const char c = character < 0x80 ? static_cast<char>(character) : '\0';
    if (c >= 'a' && c <= 'z')
      base += static_cast<char>(c - 'a' + 'A');
    else if (IsLetter(c) || IsDigit(c))
      base += c;
    else
      base += '_';
  }
  if (base.empty() || IsDigit(base.front())) base.insert(base.begin(), '_');
  std::string candidate = base;
  if (identifiers_.count(candidate) != 0) {
    unsigned& k = nextSuffix_.try_emplace(base, 1).first->second;
    do {
      candidate = base + "_" + std::to_string(k);
      ++k;
    } while (identifiers_.count(candidate) != 0);
  }
  identifiers_.insert(candidate);
  return candidate;
}

bool KAS3Identifiers::IsValidAS3Identifier(const std::string& name) {
  if (name.empty() || IsDigit(name.front())) return false;
  for (char c : name)
    if (!IsLetter(c) && !IsDigit(c) && c != '_' && c != '$') return false;
  return std::find(ReservedWords.begin(), ReservedWords.end(), name) == ReservedWords.end();
}
