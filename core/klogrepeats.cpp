#include "core/klogrepeats.h"

#include <cctype>

#include "core/klog.h"
#include "core/kmemory.h"

namespace {

thread_local KLogRepeats* current = nullptr;

}  // namespace

KLogRepeats::KLogRepeats(Mode mode) : previous_(current), mode_(mode) { current = this; }

KLogRepeats::~KLogRepeats() {
  current = previous_;
  for (const Kind& kind : kinds_)
    if (kind.count > 1) WriteErrorLog("%s (%lld times in all)", kind.first.c_str(), kind.count);
}

bool KLogRepeats::Admit(const char* text) {
  KLogRepeats* scope = current;
  if (scope == nullptr) return true;
  if (scope->mode_ == Quiet) return false;
  // The very text of the line before is of the line before's kind.
  if (scope->last_ < scope->kinds_.size() && scope->lastText_ == text) {
    ++scope->kinds_[scope->last_].count;
    return false;
  }
  scope->last_ = NoKind;
  // The kind is made in room kept for the scope, so that a line met again
  // costs no allocation.
  if (!TryAllocate([&] { KindOf(text, scope->scratch_); })) return true;
  std::size_t found = 0;
  while (found < scope->kinds_.size() && scope->kinds_[found].kind != scope->scratch_) ++found;
  const bool known = found < scope->kinds_.size();
  const auto add = [&] { scope->kinds_.push_back(Kind{scope->scratch_, text, 1}); };
  if (known)
    ++scope->kinds_[found].count;
  else if (scope->kinds_.size() < MaxKinds && !TryAllocate(add))
    return true;
  if (found < scope->kinds_.size() && TryAllocate([&] { scope->lastText_ = text; }))
    scope->last_ = found;
  return !known;
}

void KLogRepeats::KindOf(std::string_view text, std::string& kind) {
  kind.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto digit = [&](std::size_t at) {
      return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
    };
    if (!digit(i)) {
      // The text up to the next digit, in one piece.
      const std::size_t from = i;
      while (i < text.size() && !digit(i)) ++i;
      kind.append(text, from, i - from);
      continue;
    }
    // A number, decimal or "0x" and hexadecimal digits, is "#".
    if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      i += 2;
      while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
    } else {
      while (digit(i)) ++i;
    }
    kind += '#';
  }
}
