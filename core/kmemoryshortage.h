#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/kmemoryroom.h"

class KBuildBudget;

// Memory that ran short for a step, as it stood where the step was refused:
// the bound that leaves the least (KMemoryRoom::Tightest: a limit of the
// process, of its control group, or the machine's memory), read at the
// refusal, and what the step would have taken, where the refusing place
// knows it. Every sentence that tells the user memory ran out is made from
// one, so none can leave out the limit that is short or its size; there is
// no shortage without a bound.
class KMemoryShortage {
 public:
  // Read now. needs tells what the step would take, in a clause ("it would
  // build 960000 faces (at most 620000)"); empty when the place does not
  // know. Reading takes no memory of the heap.
  static KMemoryShortage Now(std::string needs = {});
  // Read now, for a step that needed bytes: "it would take 64 MiB, and
  // 20 MiB is left" (TakesAndLeft).
  static KMemoryShortage Needing(std::int64_t bytes);
  // The clause of a step that takes bytes where room is left. Where the
  // room is short, what the step takes is rounded up and the room down, so
  // that the figures show the shortfall ("it would take 17 MiB, and 16 MiB
  // is left" for 16.6 MiB and 16.4 MiB).
  static std::string TakesAndLeft(std::int64_t bytes, std::int64_t room);
  // The refusal of a budget of builds: the bound it read and its refusal
  // (the bound read now for a budget that read none).
  static KMemoryShortage Of(const KBuildBudget& budget);
  // A bound given: one the refusing place read itself (the start, of the
  // process's own limits), or the words' own tests.
  static KMemoryShortage WithBound(const KMemoryRoom::Bound& bound, std::string needs = {});

  const KMemoryRoom::Bound& Bound() const { return bound_; }
  const std::string& Needs() const { return needs_; }

  // What is short, after "more memory than": "this process may take under
  // its address space limit (1.0 GiB, ulimit -v)", "this machine has free
  // (3.2 GiB)".
  std::string Than() const;
  // Of a file that could not be read, built or written: "The file needs
  // more memory than <Than>: <needs>."
  std::string FileText() const;
  // Of a command: "Not enough memory: the command needs more than <Than>:
  // <needs>. The scene is kept."
  std::string CommandText() const;
  // Of the start: "Not enough memory to start: the program needs more than
  // <Than>: <needs>."
  std::string StartText() const;

 private:
  KMemoryShortage(const KMemoryRoom::Bound& bound, std::string needs)
      : bound_(bound), needs_(std::move(needs)) {}

  KMemoryRoom::Bound bound_;
  std::string needs_;
};
