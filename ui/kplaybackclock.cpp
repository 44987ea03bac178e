/*
 * Turns clock readings into frames: Tick compares the frames due since the anchor with those
 * already advanced, then steps through NextFrame until it has caught up or EndsAt stops it. Start
 * resets the anchor and counts.
 */
#include "ui/kplaybackclock.h"

#include <algorithm>

int KPlaybackClock::FrameInterval(int fps, bool slow, int slowFactor) {
  // Whole milliseconds: 30 fps gives 33.
  const int interval = 1000 / std::max(fps, 1);
  return slow ? interval * std::max(slowFactor, 1) : interval;
}

int KPlaybackClock::NextFrame(int pos, bool forward, const KPlaybackRange& range) {
  if (forward) {
    pos = pos >= range.max ? 1 : pos + 1;
  } else {
    pos = pos <= 1 ? range.max : pos - 1;
  }
  if (range.loop && pos == range.endFrame) {
    pos = range.startFrame;
  }
  return pos;
}

bool KPlaybackClock::EndsAt(int pos, bool forward, int max) {
  return forward ? pos == max : pos == 1;
}

void KPlaybackClock::Start(std::int64_t now) {
  anchor_ = now;
  shown_ = 0;
  interval_ = 0;
  dropped_ = 0;
}

KPlaybackTick KPlaybackClock::Tick(std::int64_t now, int pos, bool forward, int interval,
                                   const KPlaybackRange& range) {
  interval = std::max(interval, 1);
  if (interval_ == 0) {
    interval_ = interval;
  } else if (interval != interval_) {
    // Moves the anchor to when the last frame was due: from 0, 3 frames at 40 ms make it 120.
    anchor_ += shown_ * interval_;
    shown_ = 0;
    interval_ = interval;
  }
  KPlaybackTick tick;
  tick.frame = pos;
  // With anchor 0, interval 40 and now 130, 3 frames are due; if 1 was shown, 2 steps follow, 1 is
  // dropped and the wait is 160 - 130 = 30.
  const std::int64_t due = now >= anchor_ ? (now - anchor_) / interval_ : 0;
  const std::int64_t steps = due - shown_;
  if (steps > 0) {
    std::int64_t done = 0;
    while (done < steps) {
      tick.frame = NextFrame(tick.frame, forward, range);
      ++done;
      if (EndsAt(tick.frame, forward, range.max)) {
        tick.stop = true;
        break;
      }
    }
    // A stop before the frames due leaves the rest unshown, not dropped.
    shown_ += done;
    tick.steps = static_cast<int>(std::min<std::int64_t>(done, 0x7FFFFFFF));
    tick.dropped = tick.steps - 1;
    dropped_ += tick.dropped;
  }
  tick.wait = std::max<std::int64_t>(anchor_ + (shown_ + 1) * interval_ - now, 1);
  return tick;
}
