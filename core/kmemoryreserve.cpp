#include "core/kmemoryreserve.h"

#include <sys/mman.h>

#include "core/kmemoryroom.h"

namespace {

struct Reserve {
  void* block = nullptr;
  std::size_t bytes = 0;
  bool taken = false;  // taken at least once
};

Reserve& TheReserve() {
  static Reserve reserve;
  return reserve;
}

constexpr std::int64_t Step = std::int64_t{1} << 20;

}  // namespace

bool KMemoryReserve::Take() {
  Reserve& reserve = TheReserve();
  if (reserve.block != nullptr) return true;
  // As much of it as the limits leave room for: what a box or a save kept
  // of the room it was given (the allocator's own stores) is not lost to
  // the next box.
  for (std::int64_t bytes = Bytes; bytes >= LeastBytes; bytes -= Step) {
    // Writable, so that it counts against a data limit as well; never
    // touched, so no page of it is ever made.
    void* block = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) continue;
    reserve.block = block;
    reserve.bytes = static_cast<std::size_t>(bytes);
    reserve.taken = true;
    return true;
  }
  return false;
}

void KMemoryReserve::Release() {
  Reserve& reserve = TheReserve();
  if (reserve.block == nullptr) return;
  ::munmap(reserve.block, reserve.bytes);
  reserve.block = nullptr;
  reserve.bytes = 0;
}

bool KMemoryReserve::ReleaseUnlessRoom(std::int64_t room) {
  const std::int64_t left = KMemoryRoom::ProcessLimitRoom();
  if (left < 0 || left >= room || TheReserve().block == nullptr) return false;
  Release();
  return true;
}

void KMemoryReserve::Restore() {
  if (TheReserve().taken) Take();
}
