#include "platform/kopenglsetup.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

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
