#pragma once

#include <string>

// Whether the run has a graphical display to show its windows on, asked
// before the application object is made: without one the window system's
// plug-in ends the process with a message of its own.
class KDisplayCheck {
 public:
  // What the program says on standard error when there is none.
  static constexpr const char* kNoDisplay = "Ombrisk 3D needs a graphical display (X11 or Wayland)";

  // True when an X server (DISPLAY) or a Wayland compositor
  // (WAYLAND_DISPLAY) answers a connection; when QT_QPA_PLATFORM names the
  // platforms, one of those named must answer, and one that needs neither
  // (offscreen, vnc ...) always does.
  static bool Available();

  // The Wayland compositor's socket of the environment: WAYLAND_DISPLAY as
  // it stands when absolute, else under XDG_RUNTIME_DIR; empty when the
  // environment names none.
  static std::string WaylandSocketPath();
};
