/*
 * Blocks until the X server has caught up with the program. Sync makes one request and waits for
 * its reply, while WaitForSize polls the server's geometry and lets Qt handle events between
 * polls. Both go through Connection and return at once when it yields nothing.
 */
#include "platform/kwindowsystemsync.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <cmath>
#include <cstdlib>

namespace {

xcb_connection_t* Connection() {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  // A connection in error counts as none.
  return connection != nullptr && xcb_connection_has_error(connection) == 0 ? connection : nullptr;
}

}  // namespace

void KWindowSystemSync::Sync() {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return;
  // The reply comes once the server has handled every request before it.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool KWindowSystemSync::WaitForSize(QWidget& window, int boundMs) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr || !window.isVisible()) return true;
  const auto id = static_cast<xcb_window_t>(window.winId());
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    // The server counts device pixels and Qt logical ones: 101 at a ratio of 1.5 is 151.5, rounded
    // to 152. Ratio and size are read anew in each pass, as events may change them.
    const double ratio = window.devicePixelRatioF();
    const int width = static_cast<int>(std::lround(window.width() * ratio));
    const int height = static_cast<int>(std::lround(window.height() * ratio));
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    // No reply ends the wait as if the size matched.
    const bool sized =
        geometry == nullptr || (geometry->width == width && geometry->height == height);
    std::free(geometry);
    if (sized) return true;
    // Tested after the size, so even a bound of 0 gets one check.
    if (waited.elapsed() >= boundMs) return false;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
  }
}
