// A group clone that runs out of memory at any allocation leaves nothing
// of its duplicate behind. The program's allocation is replaced to fail on
// demand, so this test runs in a program of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "scene/clonescene.h"
#include "support/scenedump.h"

namespace {
// How many allocations succeed before one fails; negative: none fails.
long allocationsBeforeFailure = -1;
}  // namespace

void* operator new(std::size_t size) {
  if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using namespace clonescene;

// Whichever allocation of a group clone fails, a clone that gives up leaves
// nothing of the duplicate: the scene is the one from before but for its
// counters, and no step is left in the history. (Some failures, of an undo
// record inside an object, let the clone go on.)
TEST(KSceneCloneMemory, AGroupCloneThatRunsOutOfMemoryAnywhereIsRolledBack) {
  for (int flags : {Splines | Copy | Share, Keys | Copy}) {
    SCOPED_TRACE(flags);
    int refused = 0;
    for (long n = 0;; ++n) {
      ASSERT_LT(n, 100000);
      Grouped g;
      g.scene.SelectObject(Outer, nullptr);
      g.history.Clear();
      const std::string before = DumpScene(g.scene);
      allocationsBeforeFailure = n;
      const bool made = g.scene.CloneSelectedObject("Dup", flags);
      const bool failed = allocationsBeforeFailure < 0;
      allocationsBeforeFailure = -1;
      if (!failed) {
        EXPECT_TRUE(made);
        break;
      }
      if (made) continue;
      ++refused;
      const std::string after = DumpScene(g.scene);
      ASSERT_EQ(after, WithCountersOf(before, after)) << "allocation " << n;
      ASSERT_EQ(g.history.GetUndoCount(), 0u) << "allocation " << n;
    }
    EXPECT_GT(refused, 20);
  }
}

}  // namespace
