#pragma once

#include <cstdint>

// Room kept back for telling the user that memory ran out. Under a memory
// limit of the process (address space or data, `ulimit -v`), a program at
// its limit could not even show the box that says so: the box's own
// windows, icons and fonts need memory too. The reserve is a block of the
// address space mapped at start, untouched (it costs no memory of the
// machine), and given back just before a box that would otherwise have no
// room; it is taken again once there is room for it.
class KMemoryReserve {
 public:
  static constexpr std::int64_t Bytes = std::int64_t{64} << 20;

  // Maps the reserve where a limit of the process is in force and it is not
  // held already; false when it is not held afterwards.
  static bool Take();
  // Gives the reserve back (nothing when it is not held).
  static void Release();
  // Takes the reserve again if it was taken before and released since.
  static void Restore();
};
