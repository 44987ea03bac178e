#pragma once

// Bytes written out literally and a stream that cannot seek, for the tests
// of the readers of outside bytes.

#include <initializer_list>
#include <streambuf>
#include <string>
#include <utility>

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// An input stream that cannot seek, like a pipe: it only hands out its bytes.
class OneWayBuffer : public std::streambuf {
 public:
  explicit OneWayBuffer(std::string data) : data_(std::move(data)) {
    setg(data_.data(), data_.data(), data_.data() + data_.size());
  }

 private:
  std::string data_;
};
