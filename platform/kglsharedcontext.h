#pragma once

#include <atomic>
#include <functional>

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
//
// The context may be lent to a thread of its own for work the views would
// otherwise wait for (Lend). MakeCurrent and Existing are the doors to it:
// each takes it back first, waiting for the step the work is in.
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

  // Work done in steps with the context current on a thread of its own;
  // between two steps it looks at stop and, once it is set, returns. It
  // returns true when nothing is left to do.
  using Work = std::function<bool(const std::atomic<bool>& stop)>;

  // Lends the made context to a thread of its own for the work while this
  // thread goes on, and returns at once; false (nothing done) without the
  // context or while other work has it. The context comes back, current
  // nowhere, when this thread next needs it: at MakeCurrent or Existing,
  // or at any event but those that reach OpenGL through them alone, if at
  // all (building and laying out widgets, hovering, paints); the work is
  // stopped and waited for then. Work left over is lent the context again
  // once the program has not used it for a while (IdleMs) and its own
  // event loop is about to wait, until the work is done or the application
  // ends; a thread that cannot start or a context that cannot be current
  // there ends it at once. What the work leaves in the context is its own
  // affair: it must hand it back as it found it.
  static bool Lend(Work work);
  static constexpr int IdleMs = 100;

  // Whether work has the context, or waits to have it again.
  static bool Lending();
};
