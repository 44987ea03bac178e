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
  // The four views in the maximised window at 1280 by 1024.
  static inline const QRect kViews{206, 18, 1072, 640};
  static constexpr int kBoxMs = 10000;
  // The menu bar's "Create" and the place its menus open over.
  static constexpr QPoint kCreateMenu{104, 7};
  static inline const QRect kMenus{0, 0, 520, 260};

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

  // Quits with Ctrl+Q and expects a clean end; a scene with changes is
  // left unsaved ("No" in the box that asks).
  void Quit(bool answerNo = false) {
    driver_.PressKey(XK_q, KJourneyDriver::kControl);
    if (answerNo) {
      ASSERT_TRUE(driver_.WaitForWindowTitled("Confirm", kBoxMs)) << "no question to save";
      driver_.PressKey(XK_n);
    }
    EXPECT_EQ(driver_.WaitForExit(kEndMs), 0) << driver_.ProgramErrors();
  }

  // Runs an item of "Create", "Geometry" by its place in that submenu
  // (0 "Radial extrude", 2 "Text", 4 "Box"), through the keyboard once the
  // menu is open, and waits for the menu to close.
  void CreateGeometry(int item) {
    const QImage before = driver_.Screenshot(kMenus);
    driver_.Click(kCreateMenu.x(), kCreateMenu.y());
    ASSERT_TRUE(driver_.WaitForChange(kMenus, before, kBoxMs)) << "the Create menu did not open";
    driver_.PressKey(XK_Down);
    driver_.PressKey(XK_Right);  // "Geometry", at its first item
    for (int i = 0; i < item; ++i) {
      driver_.PressKey(XK_Down);
    }
    const QImage open = driver_.Screenshot(kMenus);
    driver_.PressKey(XK_Return);
    ASSERT_TRUE(driver_.WaitForChange(kMenus, open, kBoxMs)) << "the menu did not close";
  }

  KJourneyDriver driver_;
};
