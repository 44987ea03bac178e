#pragma once

#include <cstdint>

// The range a playback runs over: frames 1..Max, and, with Loop on, the
// jump from End frame back to Start frame.
struct KPlaybackRange {
  int max = 1;
  bool loop = false;
  int startFrame = 1;
  int endFrame = 1;
};

// What one tick of the playback clock tells the window.
struct KPlaybackTick {
  int frame = 1;          // the frame to show
  int steps = 0;          // frames advanced by this tick (0: the tick came early)
  int dropped = 0;        // frames passed over without being shown
  bool stop = false;      // the playback reached its end frame
  std::int64_t wait = 0;  // milliseconds until the next frame is due
};

// The playback's time base. A frame is due every FrameInterval milliseconds
// counted from the moment the playback started (or its rate last changed),
// by a monotonic clock the caller reads: the frame shown is a function of
// that clock alone, so late or early timer ticks never make the playback
// drift. A tick that comes late by more than a frame advances past the
// frames it missed and counts them as dropped.
class KPlaybackClock {
 public:
  // The time of one frame: 1000 div fps milliseconds, the division first,
  // times the slow-motion factor in slow motion (fps below 1 counts as 1,
  // a factor below 1 as 1).
  static int FrameInterval(int fps, bool slow, int slowFactor);
  // One frame on in the playback's direction: forward the last frame wraps
  // to 1, backward frame 1 wraps to the last; then, with Loop on, reaching
  // End frame (in either direction) jumps to Start frame.
  static int NextFrame(int pos, bool forward, const KPlaybackRange& range);
  // Whether the playback ends on the frame just shown.
  static bool EndsAt(int pos, bool forward, int max);

  // Starts the time base at now (milliseconds of a monotonic clock).
  void Start(std::int64_t now);
  // The tick at now from the frame shown (pos): every frame due since the
  // last tick at the interval given (a new interval starts counting from
  // the moment the last frame was due at the old one).
  KPlaybackTick Tick(std::int64_t now, int pos, bool forward, int interval,
                     const KPlaybackRange& range);
  // Frames passed over since Start.
  int Dropped() const { return dropped_; }

 private:
  std::int64_t anchor_ = 0;
  std::int64_t shown_ = 0;  // frames advanced since the anchor
  int interval_ = 0;
  int dropped_ = 0;
};
