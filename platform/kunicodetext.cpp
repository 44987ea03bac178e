/*
 * Converts UTF-8 text to QString after normalizing it, and back one code point at a time.
 */
#include "platform/kunicodetext.h"

#include <QList>

#include "core/ktextencoding.h"

QString KUnicodeText::ToQString(std::string_view text) {
  const std::string valid = KTextEncoding::Normalized(text);
  return QString::fromUtf8(valid.data(), static_cast<qsizetype>(valid.size()));
}

std::string KUnicodeText::FromQString(const QString& text) {
  std::string result;
  result.reserve(static_cast<std::size_t>(text.size()));
  // toUcs4 joins surrogate pairs, so Append gets whole code points.
  for (const char32_t c : text.toUcs4()) KTextEncoding::Append(result, c);
  return result;
}
