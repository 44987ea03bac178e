#pragma once

// The fixture of a journey: an X server of its own and the driver on it.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journeys/kjourneydriver.h"

class JourneyTest : public ::testing::Test {
 protected:
  // How long the program may take to show its window or end.
  static constexpr int kStartMs = 30000;
  static constexpr int kEndMs = 15000;

  void SetUp() override {
    std::string why;
    ASSERT_TRUE(driver_.StartServer(&why)) << why;
  }

  // Starts the program and waits for its main window; failing the test
  // with what the program said when it shows none.
  void Start(const std::vector<std::string>& arguments = {}) {
    std::string why;
    ASSERT_TRUE(driver_.StartProgram(arguments, &why)) << why;
    ASSERT_TRUE(driver_.WaitForMainWindow("Ombrisk3D", kStartMs))
        << "no main window; the program said: " << driver_.ProgramErrors();
  }

  // Quits with Ctrl+Q and expects a clean end.
  void Quit() {
    driver_.PressKey(XK_q, KJourneyDriver::kControl);
    EXPECT_EQ(driver_.WaitForExit(kEndMs), 0) << driver_.ProgramErrors();
  }

  KJourneyDriver driver_;
};
