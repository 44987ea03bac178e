#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/klog.h"

// Running out of memory is handled in one way: the allocation is tried, and
// when it fails (the object itself or anything its constructor allocates)
// the operation's own line ("KScene::CreateMaterial Memory error") goes to
// the log and the caller gets null or false and ends the operation. Nothing
// throws past these helpers.

// How many times memory ran out on this thread in the helpers below (each
// failure counted once). An operation that must not go on with a part
// missing (a load, an import, a rebuild) compares the count before and
// after: a step inside that gave up for memory and carried on shows there.
inline std::uint64_t& AllocationFailures() {
  thread_local std::uint64_t count = 0;
  return count;
}

// Runs f; true when it ran out of memory on this thread, whether the
// failure left f as an exception or was taken in by a helper below.
template <class F>
bool RanOutOfMemory(F&& f);

// A new T owned by the caller, or null after logging message. A null
// message stands for an operation that logs no line of its own: the null
// result is then the whole report.
template <class T, class... Args>
std::unique_ptr<T> MakeUniqueOrLog(const char* message, Args&&... args) {
  try {
    return std::make_unique<T>(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    ++AllocationFailures();
    if (message != nullptr) WriteErrorLog("%s", message);
    return nullptr;
  }
}

// Runs allocate (a resize, an append); false when memory runs out, for a
// caller that logs more than one line. What allocate changed before it ran
// out stays.
template <class Allocate>
bool TryAllocate(Allocate&& allocate) {
  try {
    std::forward<Allocate>(allocate)();
    return true;
  } catch (const std::bad_alloc&) {
    ++AllocationFailures();
    return false;
  }
}

template <class F>
bool RanOutOfMemory(F&& f) {
  const std::uint64_t before = AllocationFailures();
  return !TryAllocate(std::forward<F>(f)) || AllocationFailures() != before;
}

// The same, logging message when memory runs out.
template <class Allocate>
bool AllocateOrLog(const char* message, Allocate&& allocate) {
  if (TryAllocate(std::forward<Allocate>(allocate))) return true;
  WriteErrorLog("%s", message);
  return false;
}

// An array of count elements left uninitialised (the caller writes every
// one), or null when memory runs out; for callers whose failure path is
// their own result.
template <class T>
std::unique_ptr<T[]> MakeArrayOrNull(std::size_t count) {
  try {
    return std::make_unique_for_overwrite<T[]>(count);
  } catch (const std::bad_alloc&) {
    ++AllocationFailures();
    return nullptr;
  }
}

// Whether fresh large pages pay on this machine. Not on a virtual machine
// whose free memory goes back to its host (a memory balloon that reports
// free pages): a large page taken from that memory is faulted in again from
// the host, small page by small page, at several times the cost of small
// pages of the system's own (measured 2 to 4 ms a MiB against 0.5). Read
// once a run.
bool LargePagesPay();
// The same, read from a folder laid out as the system's virtio devices:
// one folder a device, holding its "device" id and its "features", one
// digit a feature bit.
bool LargePagesPayUnder(const char* devices);

// Asks the system to back a large block of fresh memory (the room reserved
// for a big array, before it is written) with large pages, where they pay:
// the block is then faulted in a few hundred times fewer steps. Only the
// whole large pages inside the block are named, and only in blocks of
// several of them: smaller blocks mostly come back from the allocator's own
// store, where a large page would be cleared whole for a part of it. A
// hint, which changes no contents and may be ignored.
inline void AdviseLargePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t Page = std::uintptr_t{2} << 20;
  if (data == nullptr || bytes < 4 * Page || !LargePagesPay()) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + Page - 1) & ~(Page - 1);
  const std::uintptr_t last = (start + bytes) & ~(Page - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Maps in the whole pages of a block that is about to be written through
// (the exact room reserved for an array) in one call. On a virtual machine
// the first touch of each fresh page traps on its own, at many times the
// cost of mapping the pages together; pages already mapped stay as they
// are. A large block is mapped in parts on several threads at once (the
// system clears every fresh page, and that is most of the time). A hint,
// which changes no contents and may be ignored.
void PrefaultPages(void* data, std::size_t bytes);

// Room in the vector for exactly count elements past its size, the fresh
// part offered large pages and mapped in at once before it is written.
template <class T>
void ReserveMapped(std::vector<T>& vector, std::size_t count) {
  vector.reserve(vector.size() + count);
  T* const end = vector.data() + vector.size();
  const std::size_t bytes = count * sizeof(T);
  AdviseLargePages(end, bytes);
  PrefaultPages(end, bytes);
}
