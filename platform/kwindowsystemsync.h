#pragma once

// Waits until the window system has handled every request the program has
// sent it so far: on X one round trip to the server (whose requests are
// handled in order), so that what the program painted is on the screen
// when it returns. Other platforms (Wayland, offscreen) return at once. It
// never waits for the user nor for a window manager: a server that is gone
// ends the wait with the connection's error.
class KWindowSystemSync {
 public:
  static void Sync();
};
