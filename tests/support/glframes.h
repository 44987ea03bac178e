#pragma once

// Frames a drawing test looked at, kept as PNG files when the test fails so
// that a reader can see what was drawn. Every failure message of the test
// names where they go:
//
//   GLTestFrames frames;
//   ... draw ...
//   frames.Keep("top", gl.Frame());
//   EXPECT_...;   // on failure: <build>/tests/frames/<Suite>.<Test>-top.png
//
// The files are written when the test ends with a failure, and only then.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#ifndef OMBRISK_BINARY_DIR
#define OMBRISK_BINARY_DIR "."
#endif

class GLTestFrames {
 public:
  GLTestFrames()
      : prefix_(Prefix()), trace_(__FILE__, __LINE__, "frames kept as " + prefix_ + "*.png") {}
  ~GLTestFrames() {
    if (!::testing::Test::HasFailure() || frames_.empty()) {
      return;
    }
    QDir().mkpath(QString::fromStdString(Folder()));
    for (const auto& [label, image] : frames_) {
      const std::string path = prefix_ + label + ".png";
      if (!image.save(QString::fromStdString(path), "PNG")) {
        std::cerr << "could not write the frame " << path << "\n";
      }
    }
  }
  GLTestFrames(const GLTestFrames&) = delete;
  GLTestFrames& operator=(const GLTestFrames&) = delete;

  // Keeps a frame under a label (a later frame of the same label replaces
  // it) and hands it back.
  const QImage& Keep(const std::string& label, QImage image) {
    for (auto& frame : frames_) {
      if (frame.first == label) {
        frame.second = std::move(image);
        return frame.second;
      }
    }
    frames_.emplace_back(label, std::move(image));
    return frames_.back().second;
  }

 private:
  static std::string Folder() { return std::string(OMBRISK_BINARY_DIR) + "/tests/frames"; }
  static std::string Prefix() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "frame";
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised names
    }
    return Folder() + "/" + name + "-";
  }

  std::string prefix_;
  ::testing::ScopedTrace trace_;
  std::vector<std::pair<std::string, QImage>> frames_;
};
