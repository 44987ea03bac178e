#pragma once

// Real OpenGL for the tests that draw. The tests run on a virtual X server
// (tools/test.sh wraps ctest in xvfb-run) with Mesa's software rasteriser,
// pinned to the floor the program promises: OpenGL 2.1 with GLSL 1.20
// (MESA_GL_VERSION_OVERRIDE, MESA_GLSL_VERSION_OVERRIDE; a test program may
// set lower values to exercise the fallbacks).
//
// Where the test command provides the display (tools/test.sh exports
// OMBRISK_TEST_DISPLAY=1), a test that cannot get its display or context
// fails with the reason; run by hand without a display, it skips and says
// why.
//
//   OMBRISK_NEED_GL(gl, 64, 64);  // fails, or skips without a display
//   ... draw ...
//   EXPECT_EQ(gl.Pixel(32, 32).r, 255);

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/kapplication.h"
#include "platform/kdisplaycheck.h"
#include "platform/kopenglsetup.h"

// A test program may pin another version or switch extensions off.
#ifndef OMBRISK_TEST_GL_VERSION
#define OMBRISK_TEST_GL_VERSION "2.1"
#endif
#ifndef OMBRISK_TEST_GL_EXTENSIONS
#define OMBRISK_TEST_GL_EXTENSIONS ""
#endif

// The test command promised a display: a drawing test must draw.
inline bool GLTestDisplayProvided() {
  const char* provided = std::getenv("OMBRISK_TEST_DISPLAY");
  return provided != nullptr && std::string(provided) == "1";
}

// How long a test waits for an event of the window system (a window shown
// or made active, the focus given, a pop-up up): a bound for a machine
// busy with other work, never the time the event takes.
inline constexpr int kEventMs = 30000;

// Tries an operation that a loaded machine may refuse for a moment (the X
// server taking a connection, the driver a context): once when nobody
// promised a display, for a few seconds when the test command did.
template <class Attempt>
bool GLTestPersist(Attempt attempt) {
  const int tries = GLTestDisplayProvided() ? 40 : 1;
  for (int i = 0; i < tries; ++i) {
    if (attempt()) {
      return true;
    }
    if (i + 1 < tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }
  return false;
}

struct GLTestPixel {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
};

inline std::ostream& operator<<(std::ostream& out, const GLTestPixel& p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

class GLTestApplication {
 public:
  // The application of the test process, created at the first call; null
  // with the reason when no display can be had.
  static QApplication* Get(std::string* why) {
    static std::string reason;
    static QApplication* app = Create(reason);
    if (app == nullptr && why != nullptr) {
      *why = reason;
    }
    return app;
  }

 private:
  static QApplication* Create(std::string& reason) {
    // Software rendering at the pinned floor; a test program's own values
    // (set by CTest) win.
    setenv("MESA_GL_VERSION_OVERRIDE", OMBRISK_TEST_GL_VERSION, 0);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "120", 0);
    if (OMBRISK_TEST_GL_EXTENSIONS[0] != '\0') {
      setenv("MESA_EXTENSION_OVERRIDE", OMBRISK_TEST_GL_EXTENSIONS, 0);
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // No session bus: libdbus would start one when the window makes its
    // menu bar, forking this many-threaded program (the driver compiles
    // on a thread of its own meanwhile), and a sanitized child can hang in
    // the allocator's lock before it runs the launcher. An address that
    // leads nowhere fails at once; the programs the tests start inherit it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ombrisk-no-session-bus", 0);
    // Qt's offscreen platform has no OpenGL for widgets: the X server, or a
    // Wayland compositor where the test command chose one
    // (tests/support/ownwayland.sh).
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen != nullptr && std::string(chosen) == "wayland") {
      if (!GLTestPersist([] { return KDisplayCheck::Available(0, nullptr); })) {
        reason = "no display: no Wayland compositor answers at " +
                 KDisplayCheck::WaylandSocketPath() + " (WAYLAND_DISPLAY, XDG_RUNTIME_DIR)";
        return nullptr;
      }
      return Started();
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      reason =
          "no display: DISPLAY is not set (run the tests with tools/test.sh or under xvfb-run)";
      return nullptr;
    }
    const bool reachable = GLTestPersist([] {
      xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
      const bool connected = connection != nullptr && xcb_connection_has_error(connection) == 0;
      if (connection != nullptr) {
        xcb_disconnect(connection);
      }
      return connected;
    });
    if (!reachable) {
      reason = std::string("no display: cannot connect to the X server at ") + display;
      return nullptr;
    }
    return Started();
  }

  static QApplication* Started() {
#ifdef OMBRISK_TEST_NO_SHARED_CONTEXTS
    // A run whose views cannot join one share group.
    KOpenGLSetup::ApplyDefaultFormat();
    KOpenGLSetup::InstallResolver();
#else
    KOpenGLSetup::PrepareApplication();
#endif
    static int argc = 1;
    static char name[] = "ombrisk_tests";
    static char* argv[] = {name, nullptr};
    return new KApplication(argc, argv);
  }
};

// The application of a user-interface test program, made before its cases
// run (not when the program only lists them), at a device pixel ratio of 1:
// the pixel tests expect it, and a case that wants another paints its
// picture at that ratio itself.
inline void StartUiTestApplication() {
  if (GTEST_FLAG_GET(list_tests)) return;
  setenv("QT_SCALE_FACTOR", "1", 1);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  std::string why;
  GLTestApplication::Get(&why);
}

// An offscreen context of the views' share group, current for the test's
// lifetime, drawing into a framebuffer of the given size that is read back
// with Pixel (origin bottom left, like glReadPixels).
class GLTestContext {
 public:
  GLTestContext(int width = 64, int height = 64) : width_(width), height_(height) {
    if (GLTestApplication::Get(&why_) == nullptr) {
      return;
    }
    context_ = std::make_unique<QOpenGLContext>();
    // Ask for no more than the driver is pinned to, or it refuses.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    const char* pinned = std::getenv("MESA_GL_VERSION_OVERRIDE");
    if (pinned != nullptr && pinned[0] >= '1' && pinned[0] <= '9' && pinned[1] == '.') {
      const int major = pinned[0] - '0';
      const int minor = pinned[2] >= '0' && pinned[2] <= '9' ? pinned[2] - '0' : 0;
      if (major * 10 + minor < format.majorVersion() * 10 + format.minorVersion()) {
        format.setVersion(major, minor);
      }
    }
    context_->setFormat(format);
    context_->setShareContext(QOpenGLContext::globalShareContext());
    if (!GLTestPersist([this] { return context_->create(); })) {
      why_ = "no OpenGL: the context cannot be created on this display";
      return;
    }
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->setFormat(context_->format());
    surface_->create();
    if (!GLTestPersist([this] { return context_->makeCurrent(surface_.get()); })) {
      why_ = "no OpenGL: the context cannot be made current";
      return;
    }
    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    framebuffer_ = std::make_unique<QOpenGLFramebufferObject>(width, height, fboFormat);
    if (!framebuffer_->isValid() || !framebuffer_->bind()) {
      why_ = "no OpenGL: no framebuffer object";
      return;
    }
    glViewport(0, 0, width, height);
    ready_ = true;
  }
  ~GLTestContext() {
    if (context_ && surface_) {
      context_->makeCurrent(surface_.get());
      framebuffer_.reset();
      context_->doneCurrent();
    }
  }
  GLTestContext(const GLTestContext&) = delete;
  GLTestContext& operator=(const GLTestContext&) = delete;

  bool IsReady() const { return ready_; }
  const std::string& Why() const { return why_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  void MakeCurrent() {
    context_->makeCurrent(surface_.get());
    framebuffer_->bind();
  }
  void DoneCurrent() { context_->doneCurrent(); }

  GLTestPixel Pixel(int x, int y) const {
    glFinish();
    unsigned char rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return GLTestPixel{rgba[0], rgba[1], rgba[2], rgba[3]};
  }

  // The whole frame, top row first (as an image is stored), with the
  // framebuffer's own alpha.
  QImage Frame() const {
    glFinish();
    QImage image(width_, height_, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    return std::move(image).mirrored();
  }

  // The version text of the context.
  static std::string Version() {
    const GLubyte* text = glGetString(GL_VERSION);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }

 private:
  int width_;
  int height_;
  bool ready_ = false;
  std::string why_;
  std::unique_ptr<QOpenGLContext> context_;
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<QOpenGLFramebufferObject> framebuffer_;
};

// Without its context a drawing test fails where a display was provided,
// and skips only where none was.
#define OMBRISK_GL_UNAVAILABLE(why) \
  if (GLTestDisplayProvided()) {    \
    FAIL() << (why);                \
  } else                            \
    GTEST_SKIP() << (why)

#define OMBRISK_NEED_GL(name, width, height) \
  GLTestContext name(width, height);         \
  if (name.IsReady()) {                      \
  } else                                     \
    OMBRISK_GL_UNAVAILABLE(name.Why())

// The application and its display, for tests that draw through views.
#define OMBRISK_NEED_DISPLAY()                                      \
  if (std::string why_; GLTestApplication::Get(&why_) != nullptr) { \
  } else                                                            \
    OMBRISK_GL_UNAVAILABLE(why_)
