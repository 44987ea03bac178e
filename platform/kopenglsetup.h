#pragma once

// The OpenGL set-up of the run: its contexts are of the compatibility
// profile (the fixed-function pipeline is drawn with) and all belong to one
// share group, so that display lists, textures, buffer objects and shader
// programs made in one context serve every other (the views' one context,
// KGLSharedContext; the tests' contexts; the preview's web engine).
class KOpenGLSetup {
 public:
  // Must run before the application object is created: asks for shared
  // contexts and sets the default surface format (compatibility profile,
  // at least OpenGL 2.1, depth buffer, double buffering). Installs the
  // address lookup of the extension loader.
  static void PrepareApplication();

  // The default surface format every view and test context asks for.
  static void ApplyDefaultFormat();

  // The address of an entry point in the current context; null without a
  // current context or for an unknown name.
  static void* Resolve(const char* name);

  // Hands Resolve to the extension loader.
  static void InstallResolver();
};
