/*
 * Keeps the running memory and tag totals of one movie and refuses what passes its limits. The
 * static calls act on a per-thread pointer that Scope sets and restores.
 */
#include "swf/kswfmemorybudget.h"

#include "core/klog.h"

namespace {

thread_local KSWFMemoryBudget* g_current = nullptr;

}  // namespace

// A 1 MiB body gets 16 + 32 = 48 MiB. Dividing before comparing keeps a huge size from overflowing
// the product.
std::uint64_t KSWFMemoryBudget::ForSize(std::uint64_t size) {
  if (size > (Ceiling - Floor) / BytesPerByte) {
    return Ceiling;
  }
  return Floor + size * BytesPerByte;
}

void KSWFMemoryBudget::Reset(std::uint64_t limit) {
  limit_ = limit;
  spent_ = 0;
  tags_ = 0;
  refused_ = false;
}

bool KSWFMemoryBudget::Charge(std::uint64_t bytes) {
  KSWFMemoryBudget* budget = g_current;
  if (budget == nullptr) {
    return true;
  }
  // Subtracting cannot wrap, as spent_ never exceeds limit_, whereas adding the bytes could. A
  // refused charge spends nothing.
  if (bytes > budget->limit_ - budget->spent_) {
    if (!budget->refused_) {
      budget->refused_ = true;
      WriteErrorLog("Movie memory limit exceeded [limit: %llu bytes]",
                    static_cast<unsigned long long>(budget->limit_));
    }
    return false;
  }
  budget->spent_ += bytes;
  return true;
}

bool KSWFMemoryBudget::CountTag() {
  KSWFMemoryBudget* budget = g_current;
  if (budget == nullptr) {
    return true;
  }
  if (budget->tags_ >= MaxTags) {
    return false;
  }
  budget->tags_++;
  return true;
}

// Remembering the previous budget lets scopes nest.
KSWFMemoryBudget::Scope::Scope(KSWFMemoryBudget& budget) : previous_(g_current) {
  g_current = &budget;
}

KSWFMemoryBudget::Scope::~Scope() { g_current = previous_; }
