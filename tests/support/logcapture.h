#pragma once

// Sends the daily log of a test to a folder of its own, under a fixed clock,
// so that a test can read back the exact lines it caused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/klog.h"

class LogCapture {
 public:
  LogCapture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "logcapture_" + std::to_string(::getpid());
    if (info != nullptr) {
      name += std::string("_") + info->test_suite_name() + "_" + info->name();
    }
    for (char& c : name) {
      if (c == '/') {
        c = '_';
      }
    }
    dir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetLogFolder(dir_.string());
    SetLogClock([] {
      std::tm t{};
      t.tm_year = 2024 - 1900;
      t.tm_mon = 2;
      t.tm_mday = 7;
      t.tm_hour = 9;
      t.tm_min = 5;
      t.tm_sec = 3;
      return t;
    });
  }
  ~LogCapture() {
    SetLogFolder("");
    SetLogClock(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The texts of the lines written so far, without the time and the CR LF.
  std::vector<std::string> Lines() const {
    std::ifstream in(dir_ / "Ombrisk20240307.log", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string text = all.str();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        end = text.size();
      }
      std::string line = text.substr(start, end - start);
      lines.push_back(line.size() >= 9 ? line.substr(9) : line);
      start = end + 2;
    }
    return lines;
  }

  // Forgets what was written so far.
  void Clear() const {
    std::error_code ignored;
    std::filesystem::remove(dir_ / "Ombrisk20240307.log", ignored);
  }

 private:
  std::filesystem::path dir_;
};
