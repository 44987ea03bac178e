#pragma once

#include <string>

// Whether the run has a graphical display to show its windows on, asked
// before the application object is made: without one the window system's
// plug-in ends the process with a message of its own.
class KDisplayCheck {
 public:
  // What the program says on standard error when no display is named.
  static constexpr const char* kNoDisplay = "Ombrisk 3D needs a graphical display (X11 or Wayland)";

  // True when an X server (DISPLAY) or a Wayland compositor
  // (WAYLAND_DISPLAY) answers a connection; when QT_QPA_PLATFORM names the
  // platforms, one of those named must answer, and one that needs neither
  // (offscreen, vnc ...) always does. Qt's own options among the program's
  // arguments come first, as the application object takes them: -platform
  // in place of QT_QPA_PLATFORM, -display in place of DISPLAY.
  //
  // The connection to an X server that answers stays open until LetGo: an
  // X server whose only client the check was resets when it closes, and
  // while it resets it refuses the application's own connection (and the
  // reset costs the start its time).
  static bool Available(int argc = 0, char** argv = nullptr) {
    return Unavailable(argc, argv).empty();
  }
  // The same check; what the program says when there is no display to show
  // its windows on, empty when there is one. With no display named, kNoDisplay;
  // else the displays named that could not be used, each with where it was
  // named and what it did: one that does not answer ("Ombrisk 3D cannot
  // reach the display localhost:10.0 (DISPLAY): it does not answer."), one
  // that refuses the connection, with the reason the X server gave (a
  // missing or wrong authorization cookie) or the system's for a
  // compositor's socket ("...: it refuses the connection (Authorization
  // required, but no authorization protocol specified)."), or a name that
  // is none ("...: it is no display name."); of two, "...: neither
  // answers." or each with its own ("..., which ..., or ..., which ...").
  // What libxcb writes of a refusal to standard error is said in these
  // words instead.
  static std::string Unavailable(int argc = 0, char** argv = nullptr);

  // The value of Qt's option `-name value` (or `--name value`) among the
  // arguments, the last one given; empty without it.
  static std::string QtOption(int argc, char** argv, const char* name);

  // Closes the connection Available kept, once the application object has
  // its own; nothing when none is kept.
  static void LetGo();

  // The Wayland compositor's socket of the environment: WAYLAND_DISPLAY as
  // it stands when absolute, else under XDG_RUNTIME_DIR; empty when the
  // environment names none.
  static std::string WaylandSocketPath();
};
