#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// A fresh folder of its own for each test, removed afterwards, and beside
// it a small stand-in for the program's Flash player folder (the real
// player plays published pages in tests/e2e): a script, a core script and
// a module that the page's list names, and a module it does not.
class PublishFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = "publish_test_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = std::filesystem::temp_directory_path() / name;
    player_ = std::filesystem::temp_directory_path() / (name + "_player");
    for (const std::filesystem::path& folder : {dir_, player_}) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
    }
    WritePlayerFile("ruffle.js", "// the player's script");
    WritePlayerFile("core.ruffle.1.js", "// the core");
    WritePlayerFile("1.wasm", std::string(3000, 'w'));
    WritePlayerFile("2.wasm", "the module of older browsers");
    WritePlayerFile("page-files.txt", "ruffle.js\ncore.ruffle.1.js\n1.wasm\n");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    std::filesystem::remove_all(player_);
  }

  void WritePlayerFile(const std::string& name, const std::string& text) {
    std::ofstream(player_ / name, std::ios::binary) << text;
  }

  // What a publish into dir_ puts beside the page of the player's files.
  static std::set<std::string> PlayerCopies() {
    return {"ruffle/1.wasm", "ruffle/core.ruffle.1.js", "ruffle/ruffle.js"};
  }

  std::filesystem::path dir_;
  std::filesystem::path player_;
};

inline std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  const std::string text = ReadFileText(path);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline std::string Golden(const std::string& name) {
  return ReadFileText(std::filesystem::path(OMBRISK_SOURCE_DIR) / "tests" / "publish" / "golden" /
                      name);
}

// Every file below `folder`, as paths relative to it ("lib/N.dat").
inline std::set<std::string> FilesBelow(const std::filesystem::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (!entry.is_directory())
      files.insert(std::filesystem::relative(entry.path(), folder).generic_string());
  return files;
}

// True when every "\n" of the text follows a "\r" and no "\r" stands alone.
inline bool EndsEveryLineInCrLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return !text.empty() && text.back() == '\n';
}
