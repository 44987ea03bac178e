#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/kmemory.h"

// How much memory the model of one movie may take. Every reader of the
// movie's bytes and the preparation of its code charge what they allocate to
// the budget in force; once the budget is spent, the charge that passes it
// fails, and with it the load or the preparation. The movie holds its budget
// and puts it in force while it loads and while it is prepared; without a
// budget in force every charge succeeds.
class KSWFMemoryBudget {
 public:
  // A movie's model may take this many bytes per byte of its inflated body,
  // plus the floor, but never more than the ceiling.
  static constexpr std::uint64_t BytesPerByte = 32;
  static constexpr std::uint64_t Floor = std::uint64_t(16) << 20;
  static constexpr std::uint64_t Ceiling = std::uint64_t(512) << 20;

  // A movie may hold at most this many tag records, counting those of every
  // sprite's timeline. Real movies hold tens; this leaves nearly four
  // records for each frame of the longest timeline (65,535 frames), while a
  // body flooded with two-byte records is refused within a second instead
  // of building tens of millions of tag objects.
  static constexpr std::uint32_t MaxTags = 250000;

  // The budget of a movie whose body inflates to `size` bytes.
  static std::uint64_t ForSize(std::uint64_t size);

  KSWFMemoryBudget() = default;
  KSWFMemoryBudget(const KSWFMemoryBudget&) = delete;
  KSWFMemoryBudget& operator=(const KSWFMemoryBudget&) = delete;

  // Starts over with nothing spent.
  void Reset(std::uint64_t limit);
  std::uint64_t GetLimit() const { return limit_; }
  std::uint64_t GetSpent() const { return spent_; }
  std::uint32_t GetTagCount() const { return tags_; }

  // Charges the budget in force. False, logged once for that budget, when the
  // bytes do not fit.
  static bool Charge(std::uint64_t bytes);
  // Counts one more tag record against the budget in force, before its
  // object is made. False once the movie holds MaxTags records.
  static bool CountTag();

  // Puts a budget in force for as long as the scope lives.
  class Scope {
   public:
    explicit Scope(KSWFMemoryBudget& budget);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    KSWFMemoryBudget* previous_;
  };

 private:
  std::uint64_t limit_ = Ceiling;
  std::uint64_t spent_ = 0;
  std::uint32_t tags_ = 0;
  bool refused_ = false;
};

// Appends a default element to a table that is being read, so that the
// table holds only what the bytes really gave (a count read from outside
// bytes is never used to size it). The room grows by doubling, and each
// growth is charged to the budget in force. False when the budget or the
// allocator refuses.
template <class T>
bool AppendReadElement(std::vector<T>& table) {
  if (table.size() == table.capacity()) {
    std::size_t more = table.capacity() < 8 ? 8 : table.capacity();
    if (!KSWFMemoryBudget::Charge(std::uint64_t(more) * sizeof(T))) {
      return false;
    }
    // A room past the vector's largest size is refused as memory is.
    if (table.capacity() + more > table.max_size() ||
        !TryAllocate([&] { table.reserve(table.capacity() + more); })) {
      return false;
    }
  }
  table.emplace_back();
  return true;
}

// A new object of the model, charged to the budget in force with its own
// size, `extra` bytes it will hold (its name, say) and the entry of the map
// that will refer to it; null when the budget or the allocator refuses.
template <class T, class... Args>
std::unique_ptr<T> MakeCharged(std::uint64_t extra, Args&&... args) {
  constexpr std::uint64_t MapEntry = 64;
  if (!KSWFMemoryBudget::Charge(sizeof(T) + MapEntry + extra)) {
    return nullptr;
  }
  return MakeUniqueOrLog<T>(nullptr, std::forward<Args>(args)...);
}
