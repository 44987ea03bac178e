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

  // A failed journey leaves the screen as it was for the one who reads it.
  void TearDown() override {
    if (HasFailure()) {
      const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
      KJourneyDriver::SaveArtifact(driver_.ScreenScreenshot(),
                                   std::string(test->test_suite_name()) + "_failed");
    }
  }

  // Starts the program and waits for its main window; failing the test
  // with what the program said when it shows none.
  // Unless a box is expected first, the window must take the keyboard.
  void Start(const std::vector<std::string>& arguments = {}, bool boxFirst = false) {
    StartOn(driver_, arguments, boxFirst);
  }
  // The same on another driver's server.
  static void StartOn(KJourneyDriver& driver, const std::vector<std::string>& arguments = {},
                      bool boxFirst = false) {
    std::string why;
    ASSERT_TRUE(driver.StartProgram(arguments, &why)) << why;
    ASSERT_TRUE(driver.WaitForMainWindow("Ombrisk3D", kStartMs))
        << "no main window; the program said: " << driver.ProgramErrors();
    // No window manager gives it the keyboard: the program takes it.
    if (!boxFirst) {
      ASSERT_TRUE(driver.WaitForKeyboard("Ombrisk3D", kStartMs))
          << "the window is not active; the keyboard is in " << driver.KeyboardHolder();
    }
  }

  // Starts the program with the document and waits until its title names
  // the document.
  void StartWith(const std::string& document) {
    Start({document});
    ASSERT_TRUE(KJourneyDriver::WaitUntil(
        [&] { return driver_.Title().find(document) != std::string::npos; }, kStartMs))
        << driver_.Title() << driver_.ProgramErrors();
  }

  // Waits until the program has handled the input so far (the hover look
  // of two view tool buttons, away from the views; the bottom panel keeps
  // its height, so they sit as far above the window's bottom edge at any
  // window size).
  void Barrier() { BarrierOn(driver_); }
  static void BarrierOn(KJourneyDriver& driver) {
    const int y = driver.WindowRect().height() - 304;
    ASSERT_TRUE(driver.Barrier({737, y}, {797, y}, kBoxMs)) << "no hover";
  }

  // The views once the program has handled the input and drawn them.
  QImage SteadyViews() {
    Barrier();
    QImage views;
    EXPECT_TRUE(driver_.WaitForSteady(kViews, kBoxMs, &views)) << "the views do not settle";
    return views;
  }

  // Presses a key once the window titled so has the keyboard.
  void PressIn(const std::string& title, unsigned long keysym) {
    ASSERT_TRUE(driver_.WaitForKeyboard(title, kBoxMs)) << title << " does not have the keyboard";
    driver_.PressKey(keysym);
  }

  // Whether quitting is to be asked about saving the scene.
  enum class Asks { kNo, kYes, kMaybe };

  // Quits with Ctrl+Q and expects a clean end; a scene with changes is
  // left unsaved ("No" in the box that asks).
  void Quit(Asks asks = Asks::kNo) {
    driver_.PressKey(XK_q, KJourneyDriver::kControl);
    KJourneyDriver::WaitUntil(
        [&] { return !driver_.ProgramRunning() || driver_.WaitForWindowTitled("Confirm", 0); },
        kEndMs);
    const bool asked = driver_.WaitForWindowTitled("Confirm", 0);
    if (asks != Asks::kMaybe) {
      EXPECT_EQ(asked, asks == Asks::kYes) << "the question to save the scene";
    }
    if (asked) {
      PressIn("Confirm", XK_n);
    }
    const int status = driver_.WaitForExit(kEndMs);
    if (status != 0) {
      KJourneyDriver::SaveArtifact(driver_.ScreenScreenshot(), "quit_failed");
    }
    EXPECT_EQ(status, 0) << driver_.ProgramErrors();
  }

  // Runs an item of "Create", "Geometry" by its place in that submenu
  // (0 "Radial extrude", 2 "Text", 4 "Box"), through the keyboard once the
  // menu is open, and waits for the menu to close.
  void CreateGeometry(int item) { CreateGeometryOn(driver_, item); }
  static void CreateGeometryOn(KJourneyDriver& driver, int item) {
    const QImage before = driver.Screenshot(kMenus);
    driver.Click(kCreateMenu.x(), kCreateMenu.y());
    ASSERT_TRUE(driver.WaitForChange(kMenus, before, kBoxMs)) << "the Create menu did not open";
    driver.PressKey(XK_Down);
    driver.PressKey(XK_Right);  // "Geometry", at its first item
    for (int i = 0; i < item; ++i) {
      driver.PressKey(XK_Down);
    }
    const QImage open = driver.Screenshot(kMenus);
    driver.PressKey(XK_Return);
    ASSERT_TRUE(driver.WaitForChange(kMenus, open, kBoxMs)) << "the menu did not close";
  }

  KJourneyDriver driver_;
};
