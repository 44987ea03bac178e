#include "core/kcpumeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "support/processorshare.h"

namespace {

class CpuMeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCpuMeterClocks([this] { return tick_; }, [this] { return time_; });
    SetCpuMeterProcessors(1);
    ResetCpuUsage();
  }
  void TearDown() override {
    SetCpuMeterClocks(nullptr, nullptr);
    SetCpuMeterProcessors(0);
    ResetCpuUsage();
  }
  // Advances the clocks by a wall time and a processor time, in milliseconds
  // (processor time in 100-ns units), then reads the meter.
  int Read(std::uint64_t wallMs, std::uint64_t cpuUnits) {
    tick_ += wallMs;
    time_ += cpuUnits;
    return GetCpuUsage();
  }
  std::uint64_t tick_ = 1000000;
  std::uint64_t time_ = 123456789;
};

constexpr std::uint64_t kMs = 10000;  // 100-ns units in a millisecond

TEST_F(CpuMeterTest, ReadingsInPercentOfWhatTheProcessorsCouldGive) {
  const struct {
    const char* name;
    unsigned processors;
    std::uint64_t wallMs;
    std::uint64_t cpu;
    int expected;
  } steps[] = {
      {"the first reading", 1, 1000, 900 * kMs, 0},
      {"half busy", 1, 500, 250 * kMs, 50},
      {"idle", 1, 1000, 0, 0},
      {"within the same tick", 1, 0, 40 * kMs, 0},
      {"rounded down", 1, 3, 2 * kMs, 66},
      {"less than a millisecond of processor time", 1, 10, kMs - 1, 0},
      {"processor time counted within one minute", 1, 1000, 61000 * kMs, 100},
      {"one of two processors busy", 2, 1000, 1000 * kMs, 50},
      {"both of two", 2, 1000, 2000 * kMs, 100},
      {"one and a half of four", 4, 1000, 1500 * kMs, 37},
      {"a preview's load on sixteen", 16, 1000, 1900 * kMs, 11},
      {"one of sixteen, rounded down", 16, 1000, 1000 * kMs, 6},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    SetCpuMeterProcessors(s.processors);
    EXPECT_EQ(Read(s.wallMs, s.cpu), s.expected);
  }
}

TEST_F(CpuMeterTest, ResetForgetsThePreviousSample) {
  EXPECT_EQ(Read(0, 0), 0);
  EXPECT_EQ(Read(100, 50 * kMs), 50);
  ResetCpuUsage();
  // Everything since the last sample is forgotten, not averaged in.
  EXPECT_EQ(Read(100, 100 * kMs), 0);
  EXPECT_EQ(Read(100, 25 * kMs), 25);
}

// The system's clocks: a thread kept busy reads as its share of the
// machine's processors, which on a busy machine is less than one of them.
// Each round is held against the process's own processor time in it; the
// rounds go on until one shows the loop (a share of at least one percent).
TEST(CpuMeterSystemTest, BusyLoopReadsAsItsShareOfTheMachinesProcessors) {
  SetCpuMeterClocks(nullptr, nullptr);
  SetCpuMeterProcessors(0);
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool shown = false;
  for (int round = 0; !shown && std::chrono::steady_clock::now() < bound; ++round) {
    SCOPED_TRACE(round);
    ResetCpuUsage();
    const ProcessorShare::Mark firstBefore = ProcessorShare::Now();
    EXPECT_EQ(GetCpuUsage(), 0);
    const ProcessorShare::Mark firstAfter = ProcessorShare::Now();
    // A tenth of a second of the process's own processor time, however
    // long the machine takes to give it.
    volatile std::uint64_t sink = 0;
    while (ProcessorShare::Now().processorMs - firstAfter.processorMs < 100) {
      sink = sink + 1;
    }
    const ProcessorShare::Mark secondBefore = ProcessorShare::Now();
    const int usage = GetCpuUsage();
    const ProcessorShare share(firstBefore, firstAfter, secondBefore, ProcessorShare::Now());
    ASSERT_GE(usage, share.Lowest(processors))
        << share.ProcessorMs() << " ms of " << share.WallMs() << " ms on " << processors;
    ASSERT_LE(usage, share.Highest(processors))
        << share.ProcessorMs() << " ms of " << share.WallMs() << " ms on " << processors;
    // One thread is at most one processor.
    ASSERT_LE(usage, 100 / static_cast<int>(processors) + 1);
    shown = share.Lowest(processors) >= 1;
  }
  EXPECT_TRUE(shown) << "the machine never gave the loop a share the meter could show";
  ResetCpuUsage();
}

}  // namespace
