#pragma once

// The input of a fuzz target whose reader takes a file: its bytes written
// to the given path, and the file removed again once the input is done, so
// that a run leaves nothing in the temporary folder however many inputs it
// tries (a crash keeps the input as libFuzzer's artifact).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

class DiskInput {
 public:
  DiskInput(const std::string& path, const std::uint8_t* data, std::size_t size) : path_(path) {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr) return;
    const bool written = std::fwrite(data, 1, size, file) == size;
    written_ = std::fclose(file) == 0 && written;
  }
  ~DiskInput() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  DiskInput(const DiskInput&) = delete;
  DiskInput& operator=(const DiskInput&) = delete;

  // Whether the file holds the whole input.
  bool Written() const { return written_; }

 private:
  std::string path_;
  bool written_ = false;
};

}  // namespace fuzz
