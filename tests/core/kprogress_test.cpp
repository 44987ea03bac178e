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

// The commit is the work's last chance to stop: a sink that says stop
// there cancels (and one that said stop before is not asked); once the
// work has committed, nothing stops it and the sink hears no more.
TEST(KProgress, TheCommitIsTheLastChanceToCancel) {
  EXPECT_TRUE(KProgress::Commit());
  struct Case {
    double stopAt;
    bool commitGoesOn;
    bool committed;
    int asked;
  };
  for (const Case& c :
       {Case{2.0, true, true, 1}, Case{2.0, false, false, 1}, Case{0.5, true, false, 0}}) {
    SCOPED_TRACE(testing::Message() << c.stopAt << " " << c.commitGoesOn);
    RecordingProgress sink(c.stopAt);
    sink.atCommit = [&] { return c.commitGoesOn; };
    KProgress::Scope scope(&sink);
    KProgress::Step(0.6);
    EXPECT_EQ(KProgress::Commit(), c.committed);
    EXPECT_EQ(sink.commits, c.asked);
    EXPECT_EQ(KProgress::Cancelled(), !c.committed);
    const std::size_t reported = sink.shares.size();
    EXPECT_EQ(KProgress::Step(1.0), c.committed);
    EXPECT_EQ(KProgress::Commit(), c.committed);
    EXPECT_EQ(sink.commits, c.asked) << "asked once";
    EXPECT_EQ(sink.shares.size(), reported) << "told nothing after the commit";
  }
}

}  // namespace
