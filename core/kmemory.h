#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "core/klog.h"

// Running out of memory is handled in one way: the allocation is tried, and
// when it fails (the object itself or anything its constructor allocates)
// the operation's own line ("KScene::CreateMaterial Memory error") goes to
// the log and the caller gets null or false and ends the operation. Nothing
// throws past these helpers.

// A new T owned by the caller, or null after logging message. A null
// message stands for an operation whose Part gives no line: the null result
// is then the whole report.
template <class T, class... Args>
std::unique_ptr<T> MakeUniqueOrLog(const char* message, Args&&... args) {
  try {
    return std::make_unique<T>(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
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
    return false;
  }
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
    return nullptr;
  }
}
