// The main of the random-input run: the user-interface tests' main, which
// also takes the run's settings from the command line (they override the
// environment's):
//   --seed=N     OMBRISK_MONKEY_SEED     the random numbers' seed
//   --events=N   OMBRISK_MONKEY_EVENTS   how many input events at most
//   --seconds=N  OMBRISK_MONKEY_SECONDS  how long at most
//   --trace      OMBRISK_MONKEY_TRACE=1  every event written to stderr
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/glharness.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const struct {
    const char* flag;
    const char* variable;
  } settings[] = {{"--seed=", "OMBRISK_MONKEY_SEED"},
                  {"--events=", "OMBRISK_MONKEY_EVENTS"},
                  {"--seconds=", "OMBRISK_MONKEY_SECONDS"}};
  for (int i = 1; i < argc; ++i) {
    for (const auto& setting : settings) {
      if (std::strncmp(argv[i], setting.flag, std::strlen(setting.flag)) == 0) {
        setenv(setting.variable, argv[i] + std::strlen(setting.flag), 1);
      }
    }
    if (std::strcmp(argv[i], "--trace") == 0) setenv("OMBRISK_MONKEY_TRACE", "1", 1);
  }
  StartUiTestApplication();
  return RUN_ALL_TESTS();
}
