/*
 * Words a shortage of memory for the user. A shortage pairs a bound on the room with an optional
 * text of what was needed; the static makers fill that pair, and the file, command and start texts
 * each wrap it in their own sentence around Than.
 */
#include "core/kmemoryshortage.h"

#include "core/kbuildbudget.h"

namespace {

// ": <needs>" after what is short, when the place said what it needed.
std::string Because(const std::string& needs) { return needs.empty() ? "" : ": " + needs; }

}  // namespace

// The bound is read at this call, so memory freed beforehand can change the source that gets
// named.
KMemoryShortage KMemoryShortage::Now(std::string needs) {
  return {KMemoryRoom::Tightest(), std::move(needs)};
}

KMemoryShortage KMemoryShortage::Needing(std::int64_t bytes) {
  // One reading serves both the bound and the wording, so their figures agree.
  const KMemoryRoom::Bound bound = KMemoryRoom::Tightest();
  return {bound, TakesAndLeft(bytes, bound.room)};
}

std::string KMemoryShortage::TakesAndLeft(std::int64_t bytes, std::int64_t room) {
  using Rounding = KMemoryRoom::Rounding;
  // Needing 300.4 MiB with 300.2 left reads "301 MiB" against "300 MiB"; rounded to nearest, both
  // would read 300.
  const bool shortOfRoom = bytes > room;
  return "it would take " +
         KMemoryRoom::SizeText(bytes, shortOfRoom ? Rounding::Up : Rounding::Nearest) + ", and " +
         KMemoryRoom::SizeText(room, shortOfRoom ? Rounding::Down : Rounding::Nearest) + " is left";
}

KMemoryShortage KMemoryShortage::Of(const KBuildBudget& budget) {
  const KMemoryRoom::Bound& read = budget.Room();
  // The budget's own reading is preferred to a later one, which might name another source; only an
  // Unknown one is replaced.
  return {read.kind == KMemoryRoom::Kind::Unknown ? KMemoryRoom::Tightest() : read,
          budget.Refusal()};
}

KMemoryShortage KMemoryShortage::WithBound(const KMemoryRoom::Bound& bound, std::string needs) {
  return {bound, std::move(needs)};
}

std::string KMemoryShortage::Than() const {
  // The bracket is left open for the cases to close. For Machine and Unknown the limit is -1 and
  // this text goes unused.
  const std::string limit = "(" + KMemoryRoom::SizeText(bound_.limit);
  switch (bound_.kind) {
    case KMemoryRoom::Kind::AddressSpace:
      return "this process may take under its address space limit " + limit + ", ulimit -v)";
    case KMemoryRoom::Kind::DataSize:
      return "this process may take under its data size limit " + limit + ", ulimit -d)";
    case KMemoryRoom::Kind::ControlGroup:
      return "the memory limit of the program's control group allows " + limit + ")";
    case KMemoryRoom::Kind::Machine:
      return "this machine has free (" + KMemoryRoom::SizeText(bound_.room) + ")";
    // The room of an Unknown bound is the fallback, not a reading, so no figure is shown.
    case KMemoryRoom::Kind::Unknown:
      break;
  }
  // Neither the system's figures nor a limit could be read.
  return "this machine has";
}

std::string KMemoryShortage::FileText() const {
  return "The file needs more memory than " + Than() + Because(needs_) + ".";
}

// The last sentence is a promise, so this text suits only a command that left the scene unchanged.
std::string KMemoryShortage::CommandText() const {
  return "Not enough memory: the command needs more than " + Than() + Because(needs_) +
         ". The scene is kept.";
}

std::string KMemoryShortage::StartText() const {
  return "Not enough memory to start: the program needs more than " + Than() + Because(needs_) +
         ".";
}
