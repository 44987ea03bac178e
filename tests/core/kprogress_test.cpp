#include "core/kprogress.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/recordingprogress.h"

namespace {

// Parts map their steps into the whole, a thousandth at a time, the end
// always; without a sink every step goes on.
TEST(KProgress, PartsMapTheirStepsIntoTheWholeAThousandthAtATime) {
  EXPECT_TRUE(KProgress::Step(0.5));
  EXPECT_FALSE(KProgress::Cancelled());
  RecordingProgress sink;
  {
    KProgress::Scope scope(&sink);
    {
      KProgress::Part first(0.0, 0.4);
      for (int i = 0; i <= 100000; ++i) EXPECT_TRUE(KProgress::Step(i / 100000.0));
    }
    KProgress::Part second(0.4, 1.0);
    {
      KProgress::Part inner(0.5, 1.0);
      EXPECT_TRUE(KProgress::Step(0.0));
      EXPECT_TRUE(KProgress::Step(1.0));
    }
  }
  ASSERT_GE(sink.shares.size(), 3u);
  EXPECT_LE(sink.shares.size(), 1003u);
  EXPECT_DOUBLE_EQ(sink.shares.front(), 0.0);
  EXPECT_TRUE(sink.Rising());
  EXPECT_DOUBLE_EQ(sink.shares[sink.shares.size() - 2], 0.7) << "half of the second part";
  EXPECT_DOUBLE_EQ(sink.shares.back(), 1.0);
}

// Once the sink says stop, every later step says so without asking it.
TEST(KProgress, ACancelHoldsForTheRestOfTheScope) {
  RecordingProgress sink(0.5);
  KProgress::Scope scope(&sink);
  EXPECT_TRUE(KProgress::Step(0.2));
  EXPECT_FALSE(KProgress::Step(0.6));
  EXPECT_TRUE(KProgress::Cancelled());
  EXPECT_FALSE(KProgress::Step(0.1));
  EXPECT_EQ(sink.shares.size(), 2u);
}

}  // namespace
