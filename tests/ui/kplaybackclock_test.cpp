#include "ui/kplaybackclock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(KPlaybackClock, FrameIntervalDividesFirst) {
  struct Case {
    int fps;
    bool slow;
    int factor;
    int interval;
  };
  const Case cases[] = {
      {24, false, 3, 41},  {24, true, 3, 123},  {60, false, 3, 16},
      {7, true, 30, 4260}, {1, false, 3, 1000}, {0, false, 3, 1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KPlaybackClock::FrameInterval(c.fps, c.slow, c.factor), c.interval)
        << c.fps << " fps, slow " << c.slow << " x" << c.factor;
  }
}

// The wraps at both ends and the loop's jump, which comes after the wrap
// and applies in both directions.
TEST(KPlaybackClock, NextFrameWrapsThenLoops) {
  struct Case {
    const char* name;
    int pos;
    bool forward;
    KPlaybackRange range;
    int next;
  };
  const Case cases[] = {
      {"forward", 5, true, {100, false, 1, 1}, 6},
      {"forward wraps", 100, true, {100, false, 1, 1}, 1},
      {"backward", 5, false, {100, false, 1, 1}, 4},
      {"backward wraps", 1, false, {100, false, 1, 1}, 100},
      {"loop end jumps to start", 19, true, {100, true, 10, 20}, 10},
      {"loop off passes the end", 19, true, {100, false, 10, 20}, 20},
      {"loop backward on the end", 21, false, {100, true, 10, 20}, 10},
      {"loop after the wrap", 100, true, {100, true, 40, 1}, 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KPlaybackClock::NextFrame(c.pos, c.forward, c.range), c.next) << c.name;
  }
}

// Runs the clock as the window's timer does: each tick comes `late`
// milliseconds after the wait the previous one asked for. The frames
// shown, each with the time it was shown at, until the playback stops or
// `ticks` ticks have run.
struct Shown {
  std::int64_t time;
  int frame;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> Play(int pos, bool forward, int interval, const KPlaybackRange& range, int ticks,
                        std::int64_t late, int* dropped = nullptr) {
  KPlaybackClock clock;
  clock.Start(1000);
  std::vector<Shown> shown;
  std::int64_t now = 1000;
  std::int64_t wait = interval;
  for (int i = 0; i < ticks; ++i) {
    now += wait + late;
    const KPlaybackTick tick = clock.Tick(now, pos, forward, interval, range);
    if (tick.steps > 0) {
      pos = tick.frame;
      shown.push_back({now - 1000, pos});
    }
    if (tick.stop) break;
    wait = tick.wait;
  }
  if (dropped != nullptr) *dropped = clock.Dropped();
  return shown;
}

std::vector<int> Frames(const std::vector<Shown>& shown) {
  std::vector<int> frames;
  for (const Shown& s : shown) frames.push_back(s.frame);
  return frames;
}

// The frames run to the end and stop there; started on the end they wrap
// first. A loop of 10..19 never stops.
TEST(KPlaybackClock, PlaysToTheEndOrLoops) {
  const KPlaybackRange plain{30, false, 1, 1};
  EXPECT_EQ(Frames(Play(27, true, 41, plain, 100, 0)), (std::vector<int>{28, 29, 30}));
  std::vector<int> all;
  for (int f = 1; f <= 30; ++f) all.push_back(f);
  EXPECT_EQ(Frames(Play(30, true, 41, plain, 100, 0)), all);
  std::vector<int> down(all.rbegin(), all.rend());
  EXPECT_EQ(Frames(Play(1, false, 41, plain, 100, 0)), down);

  const KPlaybackRange loop{30, true, 10, 20};
  std::vector<int> looping;
  for (int f = 6; f <= 19; ++f) looping.push_back(f);
  for (int round = 0; round < 3; ++round) {
    for (int f = 10; f <= 19; ++f) looping.push_back(f);
  }
  EXPECT_EQ(Frames(Play(5, true, 41, loop, static_cast<int>(looping.size()), 0)), looping);
  // Backward, the loop's end frame jumps up to the start, then it runs down.
  const std::vector<int> backward = Frames(Play(22, false, 41, loop, 100, 0));
  EXPECT_EQ(backward.front(), 21);
  EXPECT_EQ(backward[1], 10);
  EXPECT_EQ(backward.back(), 1);
  EXPECT_EQ(backward.size(), 11u);
}

// Every frame is shown at its own time counted from the start: timer ticks
// that come late do not push the later frames back, and a tick late by
// more than a frame passes over the frames it missed and counts them.
TEST(KPlaybackClock, FramesKeepTheirTimesWhateverTheTicks) {
  const KPlaybackRange range{500, false, 1, 1};
  struct Case {
    const char* name;
    int interval;
    std::int64_t late;
    bool drops;
  };
  const Case cases[] = {{"60 fps on time", 16, 0, false},
                        {"60 fps, ticks 5 ms late", 16, 5, false},
                        {"24 fps, ticks 40 ms late", 41, 40, false},
                        {"24 fps, ticks 50 ms late", 41, 50, true},
                        {"7 fps x 30", 4260, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int dropped = 0;
    const std::vector<Shown> shown = Play(1, true, c.interval, range, 40, c.late, &dropped);
    ASSERT_FALSE(shown.empty());
    int passed = 0;
    int previous = 1;
    for (const Shown& s : shown) {
      // The frame shown is the one due by the clock, never one behind.
      EXPECT_EQ(s.frame, 1 + s.time / c.interval) << "at " << s.time << " ms";
      passed += s.frame - previous - 1;
      previous = s.frame;
    }
    EXPECT_EQ(dropped, passed);
    EXPECT_EQ(dropped > 0, c.drops);
  }
  // On time, frame n shows at n - 1 intervals: 16 ms apart at 60 fps and
  // 4,260 ms apart at 7 fps in slow motion x 30.
  EXPECT_EQ(Play(1, true, 16, range, 3, 0), (std::vector<Shown>{{16, 2}, {32, 3}, {48, 4}}));
  EXPECT_EQ(Play(1, true, 4260, range, 2, 0), (std::vector<Shown>{{4260, 2}, {8520, 3}}));
}

// An early tick shows nothing and waits for the rest of the frame; a stop
// on a late tick does not run past the last frame; a new rate counts from
// the moment the last frame was due.
TEST(KPlaybackClock, EarlyLateAndChangedTicks) {
  const KPlaybackRange range{10, false, 1, 1};
  KPlaybackClock clock;
  clock.Start(0);
  KPlaybackTick tick = clock.Tick(30, 4, true, 41, range);
  EXPECT_EQ(tick.steps, 0);
  EXPECT_EQ(tick.frame, 4);
  EXPECT_EQ(tick.wait, 11);
  tick = clock.Tick(41 * 10, 4, true, 41, range);
  EXPECT_EQ(tick.frame, 10);
  EXPECT_TRUE(tick.stop);
  EXPECT_EQ(tick.steps, 6);
  EXPECT_EQ(tick.dropped, 5);

  KPlaybackClock changed;
  changed.Start(0);
  tick = changed.Tick(41, 1, true, 41, range);
  EXPECT_EQ(tick.frame, 2);
  tick = changed.Tick(50, 2, true, 16, range);  // the rate went up at 50 ms
  EXPECT_EQ(tick.steps, 0);
  EXPECT_EQ(tick.wait, 41 + 16 - 50);
  tick = changed.Tick(41 + 16, 2, true, 16, range);
  EXPECT_EQ(tick.frame, 3);
  EXPECT_EQ(tick.dropped, 0);
}

}  // namespace
