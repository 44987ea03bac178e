#pragma once

#include <cstdint>
#include <string>

// The program's start under limits of memory (an address-space or data
// limit, `ulimit -v`): a start that cannot have the memory it takes ends
// at once with a message on standard error and status 1, instead of
// failing inside the libraries it starts (the font matching, the software
// renderer, the desktop's message bus), which crash or wait for ever when
// they cannot have their memory or their threads.
class KStartGuard {
 public:
  // The memory a start takes beyond what the program holds when it begins:
  // the window, the views' renderer and its threads (one a processor, the
  // renderer's own limit 32), their stacks and their allocator's arenas,
  // and the room kept back for telling the user of memory that ran out
  // (KMemoryReserve).
  static std::int64_t StartRoom();
  // Below this room under a limit, a start that crashes or stands still is
  // taken for one that ran out of memory.
  static constexpr std::int64_t NearLimit = std::int64_t{64} << 20;
  // How often a start that stands still is looked at.
  static constexpr unsigned WatchSeconds = 10;

  // Before anything else: false, after telling why on standard error and
  // in the log, when the process's limits leave less room than StartRoom;
  // refusal then holds the words for the user (RefusalText). Under a limit
  // the allocator keeps to two arenas, which the threads share: each
  // further arena reserves 64 MiB of the address space.
  static bool Check(std::string& refusal);
  // The words of a start the limit leaves room bytes for: the limit that is
  // short with its size, what a start takes and what is left, in MiB, the
  // one rounded up and the other down ("Not enough memory to start: the
  // program needs more than this process may take under its address space
  // limit (1.0 GiB, ulimit -v): a start takes 936 MiB, and 510 MiB is
  // left.", "..., and 935 MiB is left." for 935.6 MiB).
  static std::string RefusalText(std::int64_t room);
  // From here until Disarm: a crash, or a start still not done after
  // WatchSeconds, while a limit leaves less than NearLimit ends the
  // program with the message on standard error and status 1. A crash with
  // room to spare stays the crash it is.
  static void Arm();
  static void Disarm();

  // The message of a start that came to its limit on the way, written from
  // a signal handler: its start, then the limit that is short and its
  // size ("its address space limit (1024 MiB, ulimit -v)"), then its end.
  static constexpr const char* RanOutText =
      "ombrisk3d: Not enough memory to start: the process came to ";
  static constexpr const char* RanOutEnd = " while starting\n";
};
