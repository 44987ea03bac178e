#pragma once

// Helpers of the movie model tests: a captured daily log, a scratch folder,
// the fixture movies and builders of tag records and movies.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/klog.h"

namespace swftest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::filesystem::path FixturePath(const std::string& name) {
  return std::filesystem::path(OMBRISK_SOURCE_DIR) / "tests" / "swf" / "fixtures" / name;
}

inline Bytes Fixture(const std::string& name) { return ReadFile(FixturePath(name)); }

// A test with its own scratch folder that also receives the log.
class SwfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("swf_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "log");
    SetLogFolder((dir_ / "log").string());
    SetLogClock([] {
      std::tm t{};
      t.tm_year = 2026 - 1900;
      t.tm_mon = 0;
      t.tm_mday = 2;
      return t;
    });
  }
  void TearDown() override {
    SetLogFolder("");
    SetLogClock(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // The lines logged so far, without their time stamps.
  std::vector<std::string> Log() const {
    std::ifstream in(dir_ / "log" / "Ombrisk20260102.log", std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      lines.push_back(line.size() >= 9 ? line.substr(9) : line);
    }
    return lines;
  }
  void ClearLog() const { std::filesystem::remove(dir_ / "log" / "Ombrisk20260102.log"); }
  // The names of the files in the scratch folder (the log folder aside).
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.path().filename() != "log") {
        names.push_back(entry.path().filename().string());
      }
    }
    return names;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

inline void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

inline void PutU16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutU32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; i++) {
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}

// One tag record: header (short unless asked or needed) and body.
inline Bytes Record(int code, const Bytes& body, bool longForm = false) {
  Bytes out;
  if (longForm || body.size() >= 63) {
    PutU16(out, std::uint32_t(code) << 6 | 0x3F);
    PutU32(out, static_cast<std::uint32_t>(body.size()));
  } else {
    PutU16(out, std::uint32_t(code) << 6 | static_cast<std::uint32_t>(body.size()));
  }
  Append(out, body);
  return out;
}

// A movie body: a RECT of bit count 0 (one byte), frame rate 24.0, one frame,
// then the given records.
inline Bytes MovieBody(const Bytes& records) {
  Bytes out = {0x00, 0x00, 0x18, 0x01, 0x00};
  Append(out, records);
  return out;
}

// An uncompressed movie around a body.
inline Bytes FwsMovie(const Bytes& body, std::uint8_t version = 10) {
  Bytes out = {'F', 'W', 'S', version};
  PutU32(out, static_cast<std::uint32_t>(body.size() + 8));
  Append(out, body);
  return out;
}

}  // namespace swftest

#include <memory>

#include "swf/kswf.h"
#include "swf/kswfextrawdata.h"

namespace swftest {

// Reads one tag record through the movie's factory; null when it fails.
inline std::unique_ptr<KSWFTag> ParseRecord(const Bytes& record) {
  KSWFRAWData s;
  if (!s.Create(static_cast<std::uint32_t>(record.size())) ||
      !s.WriteBytes(static_cast<std::uint32_t>(record.size()), record.data())) {
    return nullptr;
  }
  s.Rewind();
  std::uint16_t word = 0;
  if (!s.ReadUI16(word)) {
    return nullptr;
  }
  std::int16_t code = static_cast<std::int16_t>(word >> 6);
  std::uint32_t length = word & 0x3F;
  bool longForm = length == 0x3F;
  if (longForm && !s.ReadUI32(length)) {
    return nullptr;
  }
  std::unique_ptr<KSWFTag> tag = KSWF::CreateTag(code);
  if (!tag->Create(code, length, longForm, s)) {
    return nullptr;
  }
  return tag;
}

// Prepares a tag and writes its record.
inline Bytes WriteRecord(KSWFTag& tag) {
  KSWFExtRAWData w;
  EXPECT_TRUE(w.Create(16));
  EXPECT_TRUE(tag.PrepareRawData());
  EXPECT_TRUE(tag.Write(w));
  EXPECT_EQ(w.GetSize(), tag.GetSize());
  return Bytes(w.GetData(), w.GetData() + w.GetSize());
}

}  // namespace swftest

namespace swftest {

// Builds AVM2 bytes: u30 values, single bytes and raw bytes in order.
class AbcBytes {
 public:
  AbcBytes& U30(std::uint32_t v) {
    do {
      std::uint8_t b = v & 0x7F;
      v >>= 7;
      bytes_.push_back(static_cast<std::uint8_t>(b | (v ? 0x80 : 0)));
    } while (v);
    return *this;
  }
  AbcBytes& U8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  AbcBytes& Raw(const Bytes& b) {
    Append(bytes_, b);
    return *this;
  }
  AbcBytes& Str(const std::string& s) {
    U30(static_cast<std::uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  const Bytes& Get() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A DoABC body: flags 1, name "frame1", version 16/46, then the block.
inline Bytes DoAbcBody(const Bytes& block) {
  Bytes body = {1, 0, 0, 0, 'f', 'r', 'a', 'm', 'e', '1', 0, 16, 0, 46, 0};
  Append(body, block);
  return body;
}

// An empty pool (seven counts of 0).
inline Bytes EmptyPool() { return Bytes(7, 0); }

}  // namespace swftest
