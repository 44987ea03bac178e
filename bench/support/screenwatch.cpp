#include "bench/support/screenwatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace bench {

struct ScreenWatch::Server {
  Display* display = nullptr;
  Window root = 0;
  int width = 0;  // the root window's size: what can be read of the screen
  int height = 0;
  Damage damage = 0;
  int damageEvent = 0;
};

ScreenWatch::ScreenWatch() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  int damageEvent = 0;
  int error = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &error) || !XShmQueryExtension(display)) {
    XCloseDisplay(display);
    return;
  }
  server_ = std::make_unique<Server>();
  server_->display = display;
  server_->damageEvent = damageEvent;
  server_->root = DefaultRootWindow(display);
  server_->width = DisplayWidth(display, DefaultScreen(display));
  server_->height = DisplayHeight(display, DefaultScreen(display));
  server_->damage = XDamageCreate(display, server_->root, XDamageReportRawRectangles);
  XSync(display, False);
}

ScreenWatch::~ScreenWatch() {
  if (server_ == nullptr) return;
  if (server_->damage != 0) XDamageDestroy(server_->display, server_->damage);
  XCloseDisplay(server_->display);
}

bool ScreenWatch::Ready() const { return server_ != nullptr && server_->damage != 0; }

void ScreenWatch::Forget() {
  if (!Ready()) return;
  XSync(server_->display, False);
  XEvent event;
  while (XPending(server_->display) > 0) XNextEvent(server_->display, &event);
}

std::optional<ScreenWatch::Clock::time_point> ScreenWatch::Settled(int quietMs, int timeoutMs) {
  if (!Ready()) return std::nullopt;
  std::optional<Clock::time_point> last;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const Clock::time_point quietEnd =
        (last ? *last : Clock::now()) + std::chrono::milliseconds(quietMs);
    if (last && Clock::now() >= quietEnd) return last;
    if (Clock::now() >= end) return std::nullopt;
    if (NextChange(last ? std::min(quietEnd, end) : end)) last = Clock::now();
  }
}

ScreenWatch::Area ScreenWatch::OnScreen(const Area& area) const {
  Area inside;
  inside.x = std::clamp(area.x, 0, server_->width);
  inside.y = std::clamp(area.y, 0, server_->height);
  inside.width = std::max(0, std::min(area.x + area.width, server_->width) - inside.x);
  inside.height = std::max(0, std::min(area.y + area.height, server_->height) - inside.y);
  return inside;
}

std::vector<std::uint32_t> ScreenWatch::Pixels(const Area& wanted) {
  std::vector<std::uint32_t> pixels;
  if (!Ready()) return pixels;
  // A read outside the root window is an error that ends the connection.
  const Area area = OnScreen(wanted);
  if (area.width <= 0 || area.height <= 0) return pixels;
  Display* display = server_->display;
  Visual* visual = DefaultVisual(display, DefaultScreen(display));
  const int depth = DefaultDepth(display, DefaultScreen(display));
  XShmSegmentInfo segment{};
  XImage* image =
      XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                      static_cast<unsigned>(area.width), static_cast<unsigned>(area.height));
  if (image == nullptr) return pixels;
  segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * area.height,
                         IPC_CREAT | 0600);
  char* const none = reinterpret_cast<char*>(-1);
  segment.shmaddr = none;
  if (segment.shmid >= 0) {
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    image->data = segment.shmaddr;
    segment.readOnly = False;
    if (segment.shmaddr != none && XShmAttach(display, &segment)) {
      if (XShmGetImage(display, server_->root, image, area.x, area.y, AllPlanes)) {
        pixels.resize(static_cast<std::size_t>(area.width) * area.height);
        for (int y = 0; y < area.height; ++y) {
          std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * area.width;
          if (image->bits_per_pixel == 32) {
            std::memcpy(row, image->data + static_cast<std::size_t>(y) * image->bytes_per_line,
                        sizeof(std::uint32_t) * area.width);
            for (int x = 0; x < area.width; ++x) row[x] &= 0xFFFFFF;
          } else {
            for (int x = 0; x < area.width; ++x) {
              row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
            }
          }
        }
      }
      XShmDetach(display, &segment);
      XSync(display, False);
    }
    if (segment.shmaddr != none) shmdt(segment.shmaddr);
    shmctl(segment.shmid, IPC_RMID, nullptr);
  }
  image->data = nullptr;
  XDestroyImage(image);
  return pixels;
}

namespace {

// Whether the pictures of the area differ outside the part left out.
bool Differ(const ScreenWatch::Area& area, const std::vector<std::uint32_t>& a,
            const std::vector<std::uint32_t>& b, const ScreenWatch::Area* leftOut) {
  if (a.size() != b.size()) return true;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * area.width + x;
      if (a[at] == b[at]) continue;
      const int sx = area.x + x;
      const int sy = area.y + y;
      if (leftOut == nullptr || sx < leftOut->x || sx >= leftOut->x + leftOut->width ||
          sy < leftOut->y || sy >= leftOut->y + leftOut->height) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::optional<ScreenWatch::Clock::time_point> ScreenWatch::FirstChange(
    const Area& wanted, const std::vector<std::uint32_t>& before, int timeoutMs,
    const Area* leftOut) {
  if (!Ready()) return std::nullopt;
  const Area area = OnScreen(wanted);
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    if (!NextChange(end, &area)) continue;
    const Clock::time_point when = Clock::now();
    // Every report already queued is of the same picture or an earlier one.
    XEvent event;
    while (XPending(server_->display) > 0) XNextEvent(server_->display, &event);
    if (Differ(area, Pixels(area), before, leftOut)) return when;
  }
  return std::nullopt;
}

bool ScreenWatch::NextChange(Clock::time_point until, const Area* area) {
  Display* display = server_->display;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != server_->damageEvent + XDamageNotify) continue;
      const XRectangle& r = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
      if (area == nullptr || (r.x < area->x + area->width && r.x + r.width > area->x &&
                              r.y < area->y + area->height && r.y + r.height > area->y)) {
        return true;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (poll(&connection, 1, static_cast<int>(left)) <= 0) return false;
    // Reads what arrived into the queue.
    XEventsQueued(display, QueuedAfterReading);
  }
}

}  // namespace bench
