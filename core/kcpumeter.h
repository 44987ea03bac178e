#pragma once

#include <cstdint>
#include <functional>

// How much processor time the process used since the previous reading, as
// a share in percent of what the machine's processors could give in the
// wall-clock time that passed: one processor kept busy on a machine of
// four reads 25, all of them 100. The first reading, and the first after a
// reset, is 0 and takes the sample the next one compares with.
int GetCpuUsage();
void ResetCpuUsage();

// The clocks can be replaced (tests drive them by hand): a millisecond tick
// count, and the process's kernel plus user time in 100-nanosecond units.
// An empty clock means the system's own.
using KCpuClock = std::function<std::uint64_t()>;
void SetCpuMeterClocks(KCpuClock milliseconds, KCpuClock processTime);
// The number of processors the share is of; 0 means the machine's own (the
// processors online).
void SetCpuMeterProcessors(unsigned count);
