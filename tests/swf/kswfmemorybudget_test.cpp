#include "swf/kswfmemorybudget.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "craftedmovies.h"
#include "swf/kswf.h"
#include "swf/kswftagdefinesprite.h"
#include "swftestsupport.h"

namespace {

using swftest::Bytes;

class MemoryBudgetTest : public swftest::SwfTest {};

// The peak resident memory, in MiB, that a step takes in a child process
// beyond what the same child takes doing nothing; the step's result is the
// child's exit code.
struct ChildPeak {
  double mebibytes = 0;
  // The processor time (user and system) the child took.
  double cpuSeconds = 0;
  int result = -1;
};

ChildPeak PeakOfChild(const std::function<int()>& step) {
  auto run = [](const std::function<int()>& f, long& peakKb, double& seconds) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::_exit(f());
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    peakKb = usage.ru_maxrss;
    seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  };
  long idleKb = 0;
  long busyKb = 0;
  double idleSeconds = 0;
  ChildPeak peak;
  run([] { return 0; }, idleKb, idleSeconds);
  peak.result = run(step, busyKb, peak.cpuSeconds);
  peak.mebibytes = double(busyKb - idleKb) / 1024.0;
  return peak;
}

// The reference for a load's time and memory, measured in the same run:
// inflating the movie's body alone, which every load does first.
ChildPeak InflatingAlone(const swftest::CraftedBytes& file) {
  return PeakOfChild([&] {
    std::vector<std::uint8_t> body(KSWF::MaxInflatedSize);
    uLongf size = body.size();
    uncompress(body.data(), &size, file.data() + 8, static_cast<uLong>(file.size() - 8));
    return size > 0 ? 0 : 1;
  });
}

TEST_F(MemoryBudgetTest, BudgetGrowsWithTheBodyUpToItsCeiling) {
  EXPECT_EQ(KSWFMemoryBudget::ForSize(0), KSWFMemoryBudget::Floor);
  EXPECT_EQ(KSWFMemoryBudget::ForSize(1000),
            KSWFMemoryBudget::Floor + 1000 * KSWFMemoryBudget::BytesPerByte);
  EXPECT_EQ(KSWFMemoryBudget::ForSize(KSWF::MaxInflatedSize), KSWFMemoryBudget::Ceiling);
  EXPECT_EQ(KSWFMemoryBudget::ForSize(~std::uint64_t(0)), KSWFMemoryBudget::Ceiling);

  // Charges count against the budget in force only, the innermost when
  // scopes nest; the refusal is logged once.
  EXPECT_TRUE(KSWFMemoryBudget::Charge(~std::uint64_t(0)));
  KSWFMemoryBudget outer;
  outer.Reset(100);
  KSWFMemoryBudget inner;
  inner.Reset(10);
  {
    KSWFMemoryBudget::Scope outerScope(outer);
    EXPECT_TRUE(KSWFMemoryBudget::Charge(60));
    {
      KSWFMemoryBudget::Scope innerScope(inner);
      EXPECT_TRUE(KSWFMemoryBudget::Charge(10));
      EXPECT_FALSE(KSWFMemoryBudget::Charge(1));
      EXPECT_FALSE(KSWFMemoryBudget::Charge(1));
    }
    EXPECT_FALSE(KSWFMemoryBudget::Charge(41));
    EXPECT_TRUE(KSWFMemoryBudget::Charge(40));
  }
  EXPECT_EQ(outer.GetSpent(), 100u);
  EXPECT_EQ(inner.GetSpent(), 10u);
  EXPECT_TRUE(KSWFMemoryBudget::Charge(1000));
  EXPECT_EQ(Log(), (std::vector<std::string>{"Movie memory limit exceeded [limit: 10 bytes]",
                                             "Movie memory limit exceeded [limit: 100 bytes]"}));
}

TEST_F(MemoryBudgetTest, RealMoviesStayWellInsideTheirBudget) {
  for (const char* name : {"shapes.swf", "store.swf"}) {
    SCOPED_TRACE(name);
    Bytes file = swftest::Fixture(name);
    KSWF movie;
    ASSERT_TRUE(movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())));
    const KSWFMemoryBudget& budget = movie.GetBudget();
    EXPECT_GT(budget.GetSpent(), 0u);
    EXPECT_LT(budget.GetSpent(), (budget.GetLimit() - KSWFMemoryBudget::Floor) / 2);
  }
}

// Each crafted movie is about 60 KB compressed and near the inflated cap; its
// load refuses it (or accepts it) cleanly inside a bounded peak of memory,
// where the model once took from 2 to 6.4 GB for them.
TEST_F(MemoryBudgetTest, CraftedMoviesLoadInBoundedMemory) {
  struct Case {
    const char* what;
    std::function<swftest::CraftedBytes()> build;
    bool loads;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"16M methods",
       swftest::CraftMethodBomb,
       false,
       {"Movie memory limit exceeded [limit: 536870912 bytes]",
        "KSWFTagDoABC::Create Methods not found", "TAG create error"}},
      {"15M traits",
       swftest::CraftTraitBomb,
       false,
       {"Movie memory limit exceeded [limit: 536870912 bytes]",
        "KSWFTagDoABC::Create Script not found", "TAG create error"}},
      {"60M empty strings",
       swftest::CraftStringBomb,
       false,
       {"Movie memory limit exceeded [limit: 536870912 bytes]",
        "KSWFTagDoABC::Create CPool not found", "TAG create error"}},
      {"32 nested sprites around 60 MiB",
       [] { return swftest::CraftNestedSprites(32, 60u << 20); },
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    swftest::CraftedBytes file = c.build();
    EXPECT_LT(file.size(), 100000u);
    ChildPeak peak = PeakOfChild([&] {
      KSWF movie;
      if (!movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size()))) {
        return 1;
      }
      // A nested raw tag is a window on the movie's bytes, not a copy.
      auto* sprite = dynamic_cast<KSWFTagDefineSprite*>(movie.GetTags()[0].get());
      while (sprite != nullptr && sprite->tags.size() == 2) {
        KSWFTag* inner = sprite->tags[0].get();
        if (inner->GetCode() == 777) {
          return inner->GetBody().IsShared() && inner->GetBodySize() == (60u << 20) ? 0 : 2;
        }
        sprite = dynamic_cast<KSWFTagDefineSprite*>(inner);
      }
      return 3;
    });
    std::printf("%s: peak %.0f MiB\n", c.what, peak.mebibytes);
    EXPECT_EQ(peak.result, c.loads ? 0 : 1);
    EXPECT_EQ(Log(), c.log);
    // The refused ones stop at the budget's ceiling (512 MiB), on top of the
    // 64 MiB body and what the sanitizers add; the accepted one holds its
    // inflated body once.
    EXPECT_LT(peak.mebibytes, c.loads ? 150.0 : 900.0);
  }
}

// Movies of nothing but two-byte records, at the top level or inside
// sprites nested as deep as they may be, are refused at the movie's tag
// limit: quickly and in little memory, where they once took 10 to 12 s and
// 0.7 to 1.2 GB before the memory budget stopped them.
TEST_F(MemoryBudgetTest, TagFloodsAreRefusedQuickly) {
  struct Case {
    const char* what;
    std::function<swftest::CraftedBytes()> build;
    std::vector<std::string> log;
  };
  const std::string limit = "TAG count limit exceeded [limit: 250000 tags]";
  std::vector<std::string> nested = {"KSWFTagDefineSprite::Create " + limit};
  for (int level = 1; level < KSWFTagDefineSprite::MaxNesting; level++) {
    nested.push_back("KSWFTagDefineSprite::Create TAG create error");
  }
  nested.push_back("TAG create error");
  const Case cases[] = {
      {"64 MiB of ShowFrame records", swftest::CraftShowFrameFlood, {limit}},
      {"32 nested sprites around 60 MiB of ShowFrame records",
       [] {
         return swftest::CraftNestedShowFrames(KSWFTagDefineSprite::MaxNesting, (60u << 20) / 2);
       },
       nested},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    swftest::CraftedBytes file = c.build();
    EXPECT_LT(file.size(), 100000u);
    ChildPeak peak = PeakOfChild([&] {
      KSWF movie;
      return movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())) ? 0 : 1;
    });
    ChildPeak inflate = InflatingAlone(file);
    std::printf("%s (%zu bytes): %.2f s, peak %.0f MiB (inflating alone: %.2f s, %.0f MiB)\n",
                c.what, file.size(), peak.cpuSeconds, peak.mebibytes, inflate.cpuSeconds,
                inflate.mebibytes);
    EXPECT_EQ(peak.result, 1);
    EXPECT_EQ(Log(), c.log);
    // The inflated body (64 MiB) and the tags up to the limit; the bounds
    // leave room for the sanitizers' own memory and time, and for a loaded
    // machine, whose noise shows in both figures: the whole load takes less
    // than twice the inflating and a second and a half more (without the
    // tag limit it took six to ten times the inflating).
    EXPECT_LT(peak.mebibytes, 256.0);
    EXPECT_LT(peak.cpuSeconds, 2 * inflate.cpuSeconds + 1.5);
    EXPECT_LT(peak.cpuSeconds, 10.0);
  }
}

// The 61 KB movie of 32 sprites nested around a 60 MiB tag loads and is
// written back byte for byte in one pass: the sprites write their nested
// tags straight into the movie's body, where each level once copied the
// whole timeline below it (6 s and 2.4 GB here).
TEST_F(MemoryBudgetTest, DeeplyNestedSpritesAreWrittenBackInOnePass) {
  const swftest::CraftedBytes file = swftest::CraftNestedSprites(32, 60u << 20);
  ASSERT_LT(file.size(), 100000u);
  // What the body must be: the file's own inflated body, by its checksum.
  uLong expected = 0;
  {
    std::vector<std::uint8_t> body(KSWF::MaxInflatedSize);
    uLongf size = body.size();
    ASSERT_EQ(uncompress(body.data(), &size, file.data() + 8, static_cast<uLong>(file.size() - 8)),
              Z_OK);
    expected = crc32(0, body.data(), static_cast<uInt>(size));
  }
  ChildPeak peak = PeakOfChild([&] {
    KSWF movie;
    if (!movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size()))) return 1;
    std::vector<std::uint8_t> body;
    if (!movie.BuildBody(body)) return 2;
    return crc32(0, body.data(), static_cast<uInt>(body.size())) == expected ? 0 : 3;
  });
  ChildPeak inflate = InflatingAlone(file);
  std::printf("nested sprites written back: %.2f s, peak %.0f MiB (inflating alone: %.2f s)\n",
              peak.cpuSeconds, peak.mebibytes, inflate.cpuSeconds);
  EXPECT_EQ(peak.result, 0);
  // The inflated body, the body written and its copy out, 60 MiB each.
  EXPECT_LT(peak.mebibytes, 256.0);
  // The load inflates the body, the writing copies it out and the check
  // sums it: about twice the inflating, on a quiet machine or a
  // loaded one (a copy a level took 6 s).
  EXPECT_LT(peak.cpuSeconds, 4 * inflate.cpuSeconds + 0.5);
}

}  // namespace
