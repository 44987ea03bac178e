#include "platform/kwindowplacement.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return atom;
}

// The window that a window property names, 0 without one.
xcb_window_t WindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, name, XCB_ATOM_WINDOW, 0, 1), nullptr);
  xcb_window_t named = 0;
  if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
      xcb_get_property_value_length(reply) >= 4) {
    std::memcpy(&named, xcb_get_property_value(reply), sizeof named);
  }
  std::free(reply);
  return named;
}

}  // namespace

QSize KWindowPlacement::FittedMinimum(const QRect& available, const QSize& minimum, bool managed) {
  const QSize room = managed ? QSize(static_cast<int>(available.width() * kNormalShare),
                                     static_cast<int>(available.height() * kNormalShare))
                             : available.size();
  return minimum.boundedTo(room);
}

QRect KWindowPlacement::NormalGeometry(const QRect& available, bool managed) {
  if (!managed) return available;
  // The share holds the window at its fitted minimum (FittedMinimum): a
  // window larger than it would put its frame's title bar above the
  // screen's top.
  QRect place(QPoint(0, 0), QSize(static_cast<int>(available.width() * kNormalShare),
                                  static_cast<int>(available.height() * kNormalShare)));
  place.moveCenter(available.center());
  return place;
}

bool KWindowPlacement::WindowManagerRuns() {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr) return true;
  // Qt's offscreen platform answers as an X application without a
  // connection of its own: nothing there manages windows or draws frames.
  xcb_connection_t* connection = x11->connection();
  if (connection == nullptr) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return true;
  // The manager names a window of its own on the root, and that window
  // names itself: a name left behind by a manager that ended is not taken.
  const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  if (check == XCB_ATOM_NONE) return false;
  const xcb_window_t own = WindowProperty(connection, screen->root, check);
  return own != 0 && WindowProperty(connection, own, check) == own;
}

void KWindowPlacement::ShowMaximized(QWidget& window) {
  const QScreen* screen =
      window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    window.showMaximized();
    return;
  }
  // A screen smaller than the window's minimum (a small one, or one
  // scaled up, where fewer of its pixels are left) lowers the minimum:
  // the window, maximised or not, stays inside its free area.
  const QRect available = screen->availableGeometry();
  const bool managed = WindowManagerRuns();
  const QSize minimum = window.minimumSize();
  window.setMinimumSize(FittedMinimum(available, minimum, managed));
  window.setGeometry(NormalGeometry(available, managed));
  window.showMaximized();
  // On Wayland Qt draws the window's frame inside its surface, made as the
  // window is shown, and the free area is the whole output, the
  // compositor's panels included: the minimum is fitted again with the
  // frame (the share leaves the panels their room) before the compositor's
  // maximised size is taken, which a larger minimum would exceed, ending
  // the connection.
  if (!QGuiApplication::platformName().startsWith("wayland")) return;
  if (const QWindow* handle = window.windowHandle()) {
    const QMargins margins = handle->frameMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    window.setMinimumSize(FittedMinimum(available, minimum + frame, managed) - frame);
  }
}
