#include "platform/kopenglsetup.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cstdlib>

#include "mesh/kextensions.h"

void KOpenGLSetup::ApplyDefaultFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setAlphaBufferSize(8);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  QSurfaceFormat::setDefaultFormat(format);
}

void KOpenGLSetup::PrepareApplication() {
  // On an X server OpenGL goes through EGL first, GLX staying the fallback
  // where EGL cannot start: with GLX contexts in the program, a window
  // opened over one of its pop-ups or dialogs (a list over a pop-up, a
  // message box over the texture manager) stays black on the screen while
  // its own window holds what it painted. A choice made outside is kept.
  setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 0);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  ApplyDefaultFormat();
  InstallResolver();
}

void* KOpenGLSetup::Resolve(const char* name) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (context == nullptr || name == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<void*>(context->getProcAddress(name));
}

void KOpenGLSetup::InstallResolver() { KExtensions::SetProcResolver(&KOpenGLSetup::Resolve); }
