#include "core/kmemoryreserve.h"

#include <sys/mman.h>

namespace {

struct Reserve {
  void* block = nullptr;
  bool taken = false;  // taken at least once
};

Reserve& TheReserve() {
  static Reserve reserve;
  return reserve;
}

}  // namespace

bool KMemoryReserve::Take() {
  Reserve& reserve = TheReserve();
  if (reserve.block != nullptr) return true;
  // Writable, so that it counts against a data limit as well; never
  // touched, so no page of it is ever made.
  void* block = ::mmap(nullptr, static_cast<std::size_t>(Bytes), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) return false;
  reserve.block = block;
  reserve.taken = true;
  return true;
}

void KMemoryReserve::Release() {
  Reserve& reserve = TheReserve();
  if (reserve.block == nullptr) return;
  ::munmap(reserve.block, static_cast<std::size_t>(Bytes));
  reserve.block = nullptr;
}

void KMemoryReserve::Restore() {
  if (TheReserve().taken) Take();
}
