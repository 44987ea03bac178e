#pragma once

#include <cstdint>

// Room kept back for telling the user that memory ran out. Under a memory
// limit of the process (address space or data, `ulimit -v`, or one set on
// the running program with prlimit), a program at its limit could not even
// show the box that says so: the box's own windows, icons and fonts need
// memory too. The reserve is a block of the address space mapped at start
// (whether a limit is in force then or not: one may be set later),
// untouched (it costs no memory of the machine), and given back just before
// a box that would otherwise have no room; it is taken again once there is
// room for it.
class KMemoryReserve {
 public:
  static constexpr std::int64_t Bytes = std::int64_t{64} << 20;
  // Where the limits leave less room, as much of it as they do, down to
  // this.
  static constexpr std::int64_t LeastBytes = std::int64_t{16} << 20;

  // Maps the reserve unless it is held already; false when it is not held
  // afterwards.
  static bool Take();
  // Gives the reserve back (nothing when it is not held).
  static void Release();
  // Gives it back when a limit of the process leaves less than room, for a
  // step that must not fail for want of memory (a save); true when it did.
  static bool ReleaseUnlessRoom(std::int64_t room);
  // Takes the reserve again if it was taken before and released since.
  static void Restore();
};
