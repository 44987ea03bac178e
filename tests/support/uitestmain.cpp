// The main of the user-interface test programs: one application for every
// case of the process, on the X server the test run provides (see
// glharness.h; a case that needs the display fails without it where one
// was promised, and skips when run by hand without one). The pixel tests
// expect a device pixel ratio of 1; a case that wants another paints its
// picture at that ratio itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/glharness.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) {
    setenv("QT_SCALE_FACTOR", "1", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    std::string why;
    GLTestApplication::Get(&why);
  }
  return RUN_ALL_TESTS();
}
