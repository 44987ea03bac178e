// The words of a start refused for want of memory: what a start takes is
// always more than what is left, whatever the room the limit leaves.

#include "ui/kstartguard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;

TEST(KStartGuardTest, ARefusedStartTakesMoreThanIsLeft) {
  const std::int64_t takes = KStartGuard::StartRoom();
  ASSERT_EQ(takes % MiB, 0);
  const std::string need = std::to_string(takes / MiB) + " MiB";
  const std::string less = std::to_string(takes / MiB - 1) + " MiB";
  struct Case {
    std::int64_t room;
    std::string left;
  };
  const Case cases[] = {
      {takes - 1, less},
      // What ulimit -v 1017 MiB left a start of 936 MiB.
      {takes - MiB / 2, less},
      {takes - MiB + 1, less},
      {takes - MiB, less},
      {takes - MiB - 1, std::to_string(takes / MiB - 2) + " MiB"},
      {1024 * MiB - 1, "1023 MiB"},
      {MiB, "1 MiB"},
      {MiB - 1, "less than 1 MiB"},
      {0, "nothing"},
  };
  for (const Case& c : cases) {
    if (c.room >= takes) continue;
    SCOPED_TRACE(c.room);
    const std::string text = KStartGuard::RefusalText(c.room);
    const std::string figures = ": a start takes " + need + ", and " + c.left + " is left.";
    EXPECT_TRUE(text.ends_with(figures)) << text;
  }
}

}  // namespace
