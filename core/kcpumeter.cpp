/*
 * Turns two successive readings of a wall clock and a processor-time clock into a percentage. One
 * Meter, created on first use, holds the clocks and the last sample for the whole process. Each
 * GetCpuUsage call therefore starts the interval that the next call measures, whoever makes it.
 */
#include "core/kcpumeter.h"

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace {

struct Meter {
  KCpuClock milliseconds;
  KCpuClock processTime;
  unsigned processors = 0;
  bool sampled = false;
  std::uint64_t previousTick = 0;
  std::uint64_t previousTime = 0;
};

Meter& State() {
  static Meter meter;
  return meter;
}

std::uint64_t SystemMilliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint64_t SystemProcessTime() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) {
    return 0;
  }
  // Counts in 100-nanosecond units: 1 s is 10000000 and 1 us is 10.
  auto units = [](const timeval& t) {
    return static_cast<std::uint64_t>(t.tv_sec) * 10000000u +
           static_cast<std::uint64_t>(t.tv_usec) * 10u;
  };
  return units(usage.ru_stime) + units(usage.ru_utime);
}

unsigned Processors(const Meter& meter) {
  if (meter.processors != 0) return meter.processors;
  const unsigned online = std::thread::hardware_concurrency();
  // The library may report 0 when it cannot tell; 1 keeps the divisor in GetCpuUsage from being
  // zero.
  return online != 0 ? online : 1;
}

}  // namespace

void SetCpuMeterClocks(KCpuClock milliseconds, KCpuClock processTime) {
  State().milliseconds = std::move(milliseconds);
  State().processTime = std::move(processTime);
}

void SetCpuMeterProcessors(unsigned count) { State().processors = count; }

// Only the sample is dropped; replaced clocks and the processor count stay.
void ResetCpuUsage() { State().sampled = false; }

int GetCpuUsage() {
  Meter& meter = State();
  const std::uint64_t now = meter.milliseconds ? meter.milliseconds() : SystemMilliseconds();
  const std::uint64_t time = meter.processTime ? meter.processTime() : SystemProcessTime();
  int result = 0;
  if (meter.sampled) {
    // The processor time is taken as seconds and milliseconds within one
    // minute, which the once-a-second readings never reach.
    const std::uint64_t ms = ((time - meter.previousTime) / 10000) % 60000;
    // Two readings within one tick would divide by zero, so the result stays 0.
    if (now != meter.previousTick) {
      // 500 ms used in 1000 ms on 4 processors gives 50000 / 4000 = 12, the fraction dropped.
      result = static_cast<int>(ms * 100 / ((now - meter.previousTick) * Processors(meter)));
    }
  } else {
    meter.sampled = true;
  }
  meter.previousTick = now;
  meter.previousTime = time;
  return result;
}
