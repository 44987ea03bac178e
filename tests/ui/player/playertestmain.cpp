// The real player's test program: the program's own set-up before the
// application object (the web engine's flags and the GL share group), on
// the X server of the test run, with Mesa's software renderer at whatever
// version it gives.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/kopenglsetup.h"
#include "ui/kwebenginesetup.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (the build does) needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    const char* provided = std::getenv("OMBRISK_TEST_DISPLAY");
    if (provided != nullptr && std::string(provided) == "1") {
      fprintf(stderr, "no display: DISPLAY is not set\n");
      return 1;
    }
    fprintf(stderr, "no display: the real player's tests are skipped (run under xvfb-run)\n");
    return 0;
  }
  // No session bus: libdbus would start one, forking this many-threaded
  // program, and a sanitized child can hang in the allocator's lock before
  // it runs the launcher. An address that leads nowhere fails at once.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ombrisk-no-session-bus", 0);
  KWebEngineSetup::PrepareApplication();
  KOpenGLSetup::PrepareApplication();
  QApplication app(argc, argv);
  const int status = RUN_ALL_TESTS();
  // The web engine's in-process GPU thread can still be running when the
  // application closes its X connection, and Mesa then frees what that
  // thread frees too; the run's result is in, so the process ends here.
  std::fflush(nullptr);
  std::_Exit(status);
}
