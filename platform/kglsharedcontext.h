#pragma once

#include "platform/kglbitmapfont.h"

class QOpenGLContext;

// The one OpenGL context every view of the run draws with. It belongs to
// the run's share group (QOpenGLContext::globalShareContext), is current on
// an off-screen surface, and each view draws into a framebuffer of its own
// in it. One context means the driver builds its state (and compiles the
// programs of the fixed-function pipeline) once for every view together.
//
// The context is made at the first call and lives until the application
// object goes; it needs the application object.
class KGLSharedContext {
 public:
  // Makes the context current, making it first if need be; null when the
  // display gives no context of the share group (then never tried again).
  static QOpenGLContext* MakeCurrent();

  // The context when it has been made, else null; makes nothing.
  static QOpenGLContext* Existing();

  // The views' font lists of an em of pixelHeight pixels in the context
  // (current), built by build at the first call for that height and kept
  // for every view after; they go with the context. Where build made no
  // bitmap lists it is asked again at the next call.
  static KGLBitmapFont::Lists FontLists(int pixelHeight, KGLBitmapFont::Lists (*build)(int));
};
