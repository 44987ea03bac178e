// The reference of the start-up benchmark: a bare main window holding one
// OpenGL widget that paints once, started and ended as the program is
// (it quits once its first frame is on the screen).
#include <QApplication>
#include <QMainWindow>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include "platform/kopenglsetup.h"

namespace {

class OnePaint : public QOpenGLWidget, protected QOpenGLFunctions {
 protected:
  void initializeGL() override { initializeOpenGLFunctions(); }
  void paintGL() override {
    glClearColor(0.55f, 0.55f, 0.55f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
};

}  // namespace

int main(int argc, char** argv) {
  KOpenGLSetup::PrepareApplication();
  QApplication app(argc, argv);
  QMainWindow window;
  auto* view = new OnePaint;
  window.setCentralWidget(view);
  QObject::connect(view, &QOpenGLWidget::frameSwapped, &app, &QApplication::quit,
                   Qt::QueuedConnection);
  window.resize(1280, 1024);
  window.showMaximized();
  return app.exec();
}
