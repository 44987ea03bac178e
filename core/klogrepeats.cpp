#include "core/klogrepeats.h"

#include <cstring>

#include "core/klog.h"
#include "core/kmemory.h"

namespace {

thread_local KLogRepeats* current = nullptr;

}  // namespace

KLogRepeats::KLogRepeats() : previous_(current) { current = this; }

KLogRepeats::~KLogRepeats() {
  current = previous_;
  for (const Kind& kind : kinds_)
    if (kind.count > 1) WriteErrorLog("%s (%lld times in all)", kind.first.c_str(), kind.count);
}

bool KLogRepeats::Admit(const char* format, const char* text) {
  KLogRepeats* scope = current;
  if (scope == nullptr) return true;
  // A line made of one argument alone ("%s") is a kind of its own text.
  const bool whole = std::strcmp(format, "%s") == 0;
  for (Kind& kind : scope->kinds_) {
    if (kind.format == format && (!whole || kind.first == text)) {
      ++kind.count;
      return false;
    }
  }
  if (scope->kinds_.size() < MaxKinds)
    TryAllocate([&] { scope->kinds_.push_back(Kind{format, text, 1}); });
  return true;
}
