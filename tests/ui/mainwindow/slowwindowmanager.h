#pragma once
// A window manager of the test's own on its X display while it lives, a
// busy one: it maps every window that asks at once, and grants a window's
// new place and size only after a delay, as a window manager does when it
// gets to it. The windows stay as they are when it goes (its connection
// ends, and with it the redirection). Why when it cannot run (another
// manager runs, no X display).

#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

class SlowWindowManager {
 public:
  explicit SlowWindowManager(std::chrono::milliseconds delay) : delay_(delay) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
      why_ = "no X display";
      return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t* error = xcb_request_check(
        connection_,
        xcb_change_window_attributes_checked(connection_, screen->root, XCB_CW_EVENT_MASK, &mask));
    if (error != nullptr) {
      std::free(error);
      why_ = "another window manager runs";
      return;
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~SlowWindowManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(connection_);
  }
  SlowWindowManager(const SlowWindowManager&) = delete;
  SlowWindowManager& operator=(const SlowWindowManager&) = delete;

  const std::string& Why() const { return why_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Granted {
    Clock::time_point at;
    xcb_window_t window;
    std::uint16_t mask;
    std::vector<std::uint32_t> values;
  };

  void Run() {
    std::vector<Granted> pending;
    pollfd wake{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (!stop_) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const int type = event->response_type & 0x7f;
        if (type == XCB_MAP_REQUEST) {
          xcb_map_window(connection_, reinterpret_cast<xcb_map_request_event_t*>(event)->window);
        } else if (type == XCB_CONFIGURE_REQUEST) {
          const auto* asked = reinterpret_cast<xcb_configure_request_event_t*>(event);
          // Place, size and border, in the order of their bits.
          Granted granted{Clock::now() + delay_, asked->window, 0, {}};
          const std::pair<std::uint16_t, std::uint32_t> fields[] = {
              {XCB_CONFIG_WINDOW_X, static_cast<std::uint32_t>(asked->x)},
              {XCB_CONFIG_WINDOW_Y, static_cast<std::uint32_t>(asked->y)},
              {XCB_CONFIG_WINDOW_WIDTH, asked->width},
              {XCB_CONFIG_WINDOW_HEIGHT, asked->height},
              {XCB_CONFIG_WINDOW_BORDER_WIDTH, asked->border_width}};
          for (const auto& [bit, value] : fields) {
            if ((asked->value_mask & bit) == 0) continue;
            granted.mask |= bit;
            granted.values.push_back(value);
          }
          pending.push_back(granted);
        }
        std::free(event);
      }
      const Clock::time_point now = Clock::now();
      for (auto it = pending.begin(); it != pending.end();) {
        if (it->at > now) {
          ++it;
          continue;
        }
        xcb_configure_window(connection_, it->window, it->mask, it->values.data());
        it = pending.erase(it);
      }
      xcb_flush(connection_);
      if (xcb_connection_has_error(connection_) != 0) return;
      ::poll(&wake, 1, 5);
    }
  }

  std::chrono::milliseconds delay_;
  xcb_connection_t* connection_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::string why_;
};
