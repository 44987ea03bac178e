/*
 * Tests a clock of the processor time used by this process and those it started: first how it
 * takes its figures from a stat line, then the running total against a forked child that spins.
 */
#include "ui/kprocesstreeclock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

TEST(KProcessTreeClockTest, ReadsTheStatFieldsPastAnyName) {
  // The ticks are the user and system times added up: 250 + 50 = 300.
  const std::string tail = " S 77 1 1 0 -1 4194304 100 0 0 0 250 50 0 0 20 0 1 0 9876 1000 10";
  KProcessTreeClock::StatFields f;
  ASSERT_TRUE(KProcessTreeClock::ParseStat("1234 (QtWebEngineProcess)" + tail, f));
  EXPECT_EQ(f.parent, 77);
  EXPECT_EQ(f.ticks, 300u);
  EXPECT_EQ(f.start, 9876u);
  // A name may hold spaces and parentheses.
  ASSERT_TRUE(KProcessTreeClock::ParseStat("1234 (a b) (c)" + tail, f));
  EXPECT_EQ(f.parent, 77);
  EXPECT_EQ(f.ticks, 300u);
  EXPECT_FALSE(KProcessTreeClock::ParseStat("1234 no name" + tail, f));
  EXPECT_FALSE(KProcessTreeClock::ParseStat("1234 (short) S 77 1", f));
  EXPECT_FALSE(
      KProcessTreeClock::ParseStat("1234 (x) S 77 1 1 0 -1 4 1 0 0 0 a5 50 0 0 20 0 1 0 9 1", f));
}

std::uint64_t OwnTime() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // Units of 100 ns, so 0.3 s is 3,000,000.
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 10000000ull +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 10ull;
}

TEST(KProcessTreeClockTest, CountsARunningChildAndNeverGoesBack) {
  KProcessTreeClock clock;
  const std::uint64_t before = clock();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child must not leave this loop, or it would run the rest of the tests a second time.
    for (;;) {
    }  // busy until killed
  }
  // The child needs 0.3 s of processor time, which a loaded machine gives
  // it later than a quiet one.
  std::uint64_t during = clock();
  for (int waited = 0; during <= before + 3000000u && waited < 20000; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    during = clock();
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  const std::uint64_t own = OwnTime();
  // The child ran, the parent slept.
  EXPECT_GT(during, before + 3000000u) << "own " << own;
  // The child is dead and reaped by now, yet the time it used must stay in the total.
  EXPECT_GE(clock(), during);
}

}  // namespace
