/*
 * Passes the progress of nested work to the sink in force on this thread. Scope and Part save the
 * state they replace and restore it when destroyed, so they must end in reverse order of creation.
 */
#include "core/kprogress.h"

#include <algorithm>

namespace {

thread_local KProgress* current = nullptr;
// The current part as a range of the whole.
thread_local double base = 0;
thread_local double span = 1;

}  // namespace

KProgress::Scope::Scope(KProgress* sink) : previous_(current) { current = sink; }

KProgress::Scope::~Scope() { current = previous_; }

// Within a part from 0 to 0.5, a part from 0.5 to 1 gets base 0.25 and span 0.25, so Step(0.5)
// there reports 0.375.
KProgress::Part::Part(double from, double to) : base_(base), span_(span) {
  base = base_ + span_ * std::clamp(from, 0.0, 1.0);
  span = span_ * (std::clamp(to, 0.0, 1.0) - std::clamp(from, 0.0, 1.0));
}

KProgress::Part::~Part() {
  base = base_;
  span = span_;
}

bool KProgress::Step(double share) {
  KProgress* sink = current;
  if (sink == nullptr || sink->committed_) return true;
  if (sink->cancelled_) return false;
  const double whole = base + span * std::clamp(share, 0.0, 1.0);
  // A thousandth at a time; the start and the end always.
  const bool end = whole >= 1.0 && sink->last_ < 1.0;
  // last_ starts at -1, so the first step is reported; a share that falls back is not.
  if (sink->last_ >= 0 && whole - sink->last_ < 0.001 && !end) return true;
  sink->last_ = whole;
  if (!sink->Report(whole)) sink->cancelled_ = true;
  return !sink->cancelled_;
}

bool KProgress::Cancelled() { return current != nullptr && current->cancelled_; }

bool KProgress::Commit() {
  KProgress* sink = current;
  if (sink == nullptr || sink->committed_) return true;
  if (sink->cancelled_) return false;
  if (!sink->Finish()) {
    sink->cancelled_ = true;
    return false;
  }
  sink->committed_ = true;
  return true;
}
