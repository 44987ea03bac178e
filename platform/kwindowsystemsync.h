#pragma once

class QWidget;

// Waits for the window system, so that what the program painted is on the
// screen when it returns. On X: Sync is one round trip to the server (whose
// requests are handled in order); WaitForSize waits, within a bound, until
// the server's window has the size the program gave it, which a window
// manager grants when it gets to it, and handles the events meanwhile (but
// the user's). Other platforms (Wayland, offscreen) return at once. Neither
// waits for the user, and a server that is gone ends the wait with the
// connection's error.
class KWindowSystemSync {
 public:
  static void Sync();
  // Whether the window has its size by the end of boundMs.
  static bool WaitForSize(QWidget& window, int boundMs);
};
