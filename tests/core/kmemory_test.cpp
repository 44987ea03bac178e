#include "core/kmemory.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "support/logcapture.h"

namespace {

// Runs out of memory in its constructor after it allocated a part.
struct Greedy {
  explicit Greedy(bool fail) : part(16, 'x') {
    if (fail) throw std::bad_alloc();
  }
  std::string part;
};

TEST(MakeUniqueOrLog, AFailedConstructionIsLoggedAndGivesNull) {
  LogCapture log;
  auto made = MakeUniqueOrLog<Greedy>("KThing::Make Memory error", false);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->part, std::string(16, 'x'));
  EXPECT_EQ(MakeUniqueOrLog<Greedy>("KThing::Make Memory error", true), nullptr);
  EXPECT_EQ(MakeUniqueOrLog<Greedy>(nullptr, true), nullptr) << "no line of its own";
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"KThing::Make Memory error"});
}

TEST(AllocateOrLog, KeepsWhatWasDoneBeforeMemoryRanOut) {
  LogCapture log;
  std::vector<int> values;
  EXPECT_TRUE(AllocateOrLog("KThing::Grow Memory error", [&] { values.assign(3, 7); }));
  EXPECT_FALSE(AllocateOrLog("KThing::Grow Memory error", [&] {
    values.push_back(8);
    throw std::bad_alloc();
  }));
  EXPECT_EQ(values, (std::vector<int>{7, 7, 7, 8}));
  EXPECT_FALSE(TryAllocate([] { throw std::bad_alloc(); }));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"KThing::Grow Memory error"});
}

}  // namespace
