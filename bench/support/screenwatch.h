#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace bench {

// The screen as the user sees it, watched from outside the processes that
// draw on it: the X server reports every change of the root window's
// pixels (damage), whichever window it comes from, and hands the pixels of
// a rectangle over through shared memory. A change is timed when its report
// arrives, on the steady clock, which the processes that draw share.
class ScreenWatch {
 public:
  using Clock = std::chrono::steady_clock;

  struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };

  ScreenWatch();
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  // Whether there is a display that reports its changes.
  bool Ready() const;

  // Drops every change reported so far.
  void Forget();

  // Waits until the screen has not changed for quietMs; the time of the last
  // change, none when nothing changed or the screen did not come to rest
  // within timeoutMs.
  std::optional<Clock::time_point> Settled(int quietMs, int timeoutMs);

  // The pixels of the area's part on the screen as they are now (0xRRGGBB
  // a pixel, row by row); empty when they cannot be read or none of it is
  // on the screen.
  std::vector<std::uint32_t> Pixels(const Area& area);

  // Waits for the first change after which the area's part on the screen
  // no longer shows the pixels before (as Pixels read them), those under
  // the part left out (when given) not looked at; the time that change was
  // reported, none after timeoutMs.
  std::optional<Clock::time_point> FirstChange(const Area& area,
                                               const std::vector<std::uint32_t>& before,
                                               int timeoutMs, const Area* leftOut = nullptr);

 private:
  struct Server;
  // The part of the area that lies on the screen (the root window).
  Area OnScreen(const Area& area) const;
  // Waits for a change (inside the area when one is given) until the time;
  // false when none came.
  bool NextChange(Clock::time_point until, const Area* area = nullptr);

  std::unique_ptr<Server> server_;
};

}  // namespace bench
