#include "publish/kformat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void AppendFormat(std::string& out, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.append(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(args);
}

void AppendLines(std::string& out, std::span<const char* const> lines) {
  for (const char* line : lines) {
    out += line;
    out += "\r\n";
  }
}

void AppendLines(std::string& out, std::initializer_list<const char*> lines) {
  AppendLines(out, std::span<const char* const>(lines.begin(), lines.size()));
}
