#include "platform/kwindowsystemsync.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>

void KWindowSystemSync::Sync() {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr || xcb_connection_has_error(connection) != 0) return;
  // The reply comes once the server has handled every request before it.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
