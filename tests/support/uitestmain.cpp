// The main of the user-interface test programs: one application for every
// case of the process, on the X server the test run provides (see
// glharness.h; a case that needs the display fails without it where one
// was promised, and skips when run by hand without one).
#include <gtest/gtest.h>

#include "support/glharness.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  StartUiTestApplication();
  return RUN_ALL_TESTS();
}
