#pragma once

#include <cstdint>
#include <functional>

// How much processor time the process used since the previous reading, in
// percent of the wall-clock time that passed (not divided by the number of
// processors, so two busy processors read about 200). The first reading,
// and the first after a reset, is 0 and takes the sample the next one
// compares with.
int GetCpuUsage();
void ResetCpuUsage();

// The clocks can be replaced (tests drive them by hand): a millisecond tick
// count, and the process's kernel plus user time in 100-nanosecond units.
// An empty clock means the system's own.
using KCpuClock = std::function<std::uint64_t()>;
void SetCpuMeterClocks(KCpuClock milliseconds, KCpuClock processTime);
