#pragma once

// Small model files for the importers' tests, built byte by byte, and a
// folder of their own to write them to.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace modelfiles {

inline void PutU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

inline void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void PutFloat(std::string& out, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

// A 3D Studio chunk: its id, its size counting the header, its body.
inline std::string Chunk3DS(std::uint16_t id, const std::string& body) {
  std::string out;
  PutU16(out, id);
  PutU32(out, static_cast<std::uint32_t>(body.size() + 6));
  return out + body;
}

// A chunk whose size field says declaredSize, whatever the body holds.
inline std::string Chunk3DSSized(std::uint16_t id, std::uint32_t declaredSize,
                                 const std::string& body) {
  std::string out;
  PutU16(out, id);
  PutU32(out, declaredSize);
  return out + body;
}

inline std::string Cat(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts) out += part;
  return out;
}

// A zero-terminated name.
inline std::string Name(const std::string& name) { return name + std::string(1, '\0'); }

// A binary STL file of the triangles (nine floats each).
inline std::string Stl(std::initializer_list<std::initializer_list<float>> triangles,
                       const std::string& header = std::string(80, ' ')) {
  std::string out = header.substr(0, 80);
  out.resize(80, ' ');
  PutU32(out, static_cast<std::uint32_t>(triangles.size()));
  for (const auto& triangle : triangles) {
    for (int i = 0; i < 3; ++i) PutFloat(out, 0.0f);  // normal
    for (float value : triangle) PutFloat(out, value);
    PutU16(out, 0);
  }
  return out;
}

class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("ombrisk_models_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = (path_ / name).string();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace modelfiles
