#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/kfileproblem.h"

// Writes the files of a publish. A file is written whole or not at all:
// the bytes go to a fresh temporary file beside the target, which then
// replaces the target in one rename, so a failure (a full disk, a folder
// without the right to write) leaves an existing file as it was and no
// part of the new one behind.
class KFileWriter {
 public:
  // Writes `bytes` to `path`, replacing the file there. On failure returns
  // false and, when `failure` is given, stores the path and the system's
  // reason.
  static bool Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    KFileFailure* failure = nullptr);
  static bool Write(const std::filesystem::path& path, std::string_view text,
                    KFileFailure* failure = nullptr);

  // One file of a set written together: the bytes it gets, or the file
  // whose bytes it gets a copy of (when `copyOf` is not empty).
  struct Part {
    std::filesystem::path path;
    std::span<const std::uint8_t> bytes;
    std::filesystem::path copyOf;
  };

  // Files that only work together (a movie, the page that plays it and the
  // player's files the page loads): every one is written whole beside its
  // target before any target is replaced; then they replace their targets
  // in order, and when one cannot, those replaced before get their old
  // files back (or go, where there were none), so after any failure every
  // target is as it was. The share of the bytes written whole is told to
  // the progress in force as each part is ready; a cancel by then, or at
  // the commit that comes with every part ready, writes nothing (and sets
  // no failure). On failure returns false and stores the
  // first file that failed, with its reason, in `failure`: the target that
  // could not be written, or the file a part copies that could not be read.
  static bool WriteTogether(std::span<const Part> parts, KFileFailure* failure = nullptr);
};
