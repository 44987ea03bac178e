#pragma once

#include <QString>
#include <string>
#include <string_view>

// The model's texts (UTF-8, core/ktextencoding.h) as the controls show them
// and back: every character kept, whatever the code page of the document.
class KUnicodeText {
 public:
  // A byte that is no part of valid UTF-8 shows as its character in the
  // Western code page.
  static QString ToQString(std::string_view text);
  // A lone surrogate becomes U+FFFD.
  static std::string FromQString(const QString& text);
};
