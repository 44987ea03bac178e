#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// Writes the files of a publish. A file is written whole or not at all:
// the bytes go to a fresh temporary file beside the target, which then
// replaces the target in one rename, so a failure (a full disk, a folder
// without the right to write) leaves an existing file as it was and no
// part of the new one behind.
class KFileWriter {
 public:
  // Writes `bytes` to `path`, replacing the file there. On failure returns
  // false and, when `error` is given, stores "<path>: <reason>".
  static bool Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    std::string* error = nullptr);
  static bool Write(const std::filesystem::path& path, std::string_view text,
                    std::string* error = nullptr);

  // Two files that only work together (a movie and the page that plays
  // it): both are written whole beside their targets before either target
  // is replaced, and when the second cannot replace its target the first
  // gets its old file back, so after any failure both are the new files or
  // both the old ones. On failure returns false and stores the reasons in
  // `error` (one line each).
  static bool WritePair(const std::filesystem::path& firstPath,
                        std::span<const std::uint8_t> firstBytes,
                        const std::filesystem::path& secondPath, std::string_view secondText,
                        std::string* error = nullptr);
};
