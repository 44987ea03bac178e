#include "core/kcpumeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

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

TEST(CpuMeterSystemTest, BusyLoopReadsAsOneOfTheMachinesProcessors) {
  SetCpuMeterClocks(nullptr, nullptr);
  SetCpuMeterProcessors(0);
  ResetCpuUsage();
  EXPECT_EQ(GetCpuUsage(), 0);
  const auto start = std::chrono::steady_clock::now();
  volatile std::uint64_t sink = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(60)) {
    sink = sink + 1;
  }
  const int usage = GetCpuUsage();
  // One thread kept one processor busy: its share of the machine.
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_GE(usage, processors <= 50 ? 1 : 0);
  EXPECT_LE(usage, 150 / processors + 1);
  ResetCpuUsage();
}

}  // namespace
