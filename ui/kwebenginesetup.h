#pragma once

// What the embedded web engine of the movie preview needs from the run.
class KWebEngineSetup {
 public:
  // Must run before the application object is created: adds
  // --ignore-gpu-blocklist to QTWEBENGINE_CHROMIUM_FLAGS (the engine keeps
  // WebGL off on Mesa's drivers otherwise, and the player then has no
  // Stage3D) and, when the program runs as root, turns the engine's
  // sandbox off (Chromium refuses to start its sandbox as root); and keeps
  // the engine's description of its set-up off standard error.
  static void PrepareApplication();
};
