#pragma once

// The application of a test program of real widgets on the test's X server
// (tools/test.sh runs the tests under xvfb-run), made at the first use.
// Where the test command provides the display (OMBRISK_TEST_DISPLAY=1), a
// test that cannot have it fails with the reason; run by hand without a
// display, it skips.
//
//   OMBRISK_NEED_UI();

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

inline QApplication* UiTestApplication(std::string& why) {
  static std::string reason;
  static QApplication* app = []() -> QApplication* {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      reason =
          "no display: DISPLAY is not set (run the tests with tools/test.sh or under xvfb-run)";
      return nullptr;
    }
    static int argc = 1;
    static char name[] = "platform_ui_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  why = reason;
  return app;
}

inline bool UiTestDisplayProvided() {
  const char* provided = std::getenv("OMBRISK_TEST_DISPLAY");
  return provided != nullptr && std::string(provided) == "1";
}

#define OMBRISK_NEED_UI()                                     \
  if (std::string why_; UiTestApplication(why_) != nullptr) { \
  } else if (UiTestDisplayProvided())                         \
    FAIL() << why_;                                           \
  else                                                        \
    GTEST_SKIP() << why_
