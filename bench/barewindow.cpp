// The reference of the start-up and first-frame benchmarks: a bare main
// window holding one OpenGL widget, shown maximised as the program's is.
// With OMBRISK_QUIT_AFTER_FIRST_PAINT=1 it quits once its first frame is on
// the screen, as the program does; otherwise it stays until it is ended.
//
// Given a mesh file (bare_window_reference MESH [VIEWS]), it writes "area X Y W H"
// (its view on the screen, in the screen's pixels) once its first frame is
// drawn and waits for a line "draw" on its standard input. It then writes
// "command T" (the steady clock's nanoseconds when the line came), reads
// the mesh (vertex and index counts as two 32-bit words, the vertices as a
// position and a normal of three floats each, the indices as 32-bit words:
// a welded mesh), uploads it into one vertex buffer and one index buffer
// and draws it once, lit by one light, in a perspective much like the
// program's perspective view; with VIEWS 4 it draws it in each quarter of
// its view, as the program's four views do.
#include <GL/glu.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QOpenGLExtraFunctions>
#include <QOpenGLWidget>
#include <QSocketNotifier>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/roundoutput.h"
#include "platform/kopenglsetup.h"

namespace {

struct Mesh {
  std::vector<float> vertices;  // position and normal, six floats a vertex
  std::vector<std::uint32_t> indices;
};

bool ReadMesh(const char* path, Mesh& mesh) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::uint32_t counts[2] = {0, 0};
  bool read = std::fread(counts, sizeof counts, 1, file) == 1;
  if (read) {
    mesh.vertices.resize(6 * static_cast<std::size_t>(counts[0]));
    mesh.indices.resize(counts[1]);
    read = std::fread(mesh.vertices.data(), sizeof(float), mesh.vertices.size(), file) ==
               mesh.vertices.size() &&
           std::fread(mesh.indices.data(), sizeof(std::uint32_t), mesh.indices.size(), file) ==
               mesh.indices.size();
  }
  std::fclose(file);
  return read;
}

class BareView : public QOpenGLWidget, protected QOpenGLExtraFunctions {
 public:
  BareView(const char* meshPath, int views) : meshPath_(meshPath), views_(views) {}

  // The line on the standard input came: the mesh is drawn at the next
  // frame.
  void Draw() {
    bench::SayTime("command");
    draw_ = true;
    update();
  }

 protected:
  void initializeGL() override { initializeOpenGLFunctions(); }

  void paintGL() override {
    glClearColor(0.55f, 0.55f, 0.55f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (draw_ && meshPath_ != nullptr) DrawMesh();
  }

 private:
  void DrawMesh() {
    Mesh mesh;
    if (!ReadMesh(meshPath_, mesh)) {
      std::fprintf(stderr, "bare_window_reference: cannot read %s\n", meshPath_);
      return;
    }
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(float)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const qreal ratio = devicePixelRatioF();
    const int side = views_ == 4 ? 2 : 1;
    const int w = static_cast<int>(width() * ratio) / side;
    const int h = static_cast<int>(height() * ratio) / side;
    for (int view = 0; view < side * side; ++view) {
      glViewport((view % side) * w, (view / side) * h, w, h);
      DrawOnce(mesh, h > 0 ? static_cast<double>(w) / h : 1.0);
    }
  }

  void DrawOnce(const Mesh& mesh, double aspect) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, aspect, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -10.0f);
    glRotatef(-60.0f, 1.0f, 0.0f, 0.0f);
    const GLfloat light[4] = {0.0f, 0.0f, 100.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
    glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT,
                   nullptr);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  }

  const char* meshPath_;
  int views_;
  bool draw_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  KOpenGLSetup::PrepareApplication();
  QApplication app(argc, argv);
  const char* meshPath = argc > 1 ? argv[1] : nullptr;
  QMainWindow window;
  auto* view = new BareView(meshPath, argc > 2 ? std::atoi(argv[2]) : 1);
  window.setCentralWidget(view);
  const char* quit = std::getenv("OMBRISK_QUIT_AFTER_FIRST_PAINT");
  if (quit != nullptr && std::string(quit) == "1") {
    QObject::connect(view, &QOpenGLWidget::frameSwapped, &app, &QApplication::quit,
                     Qt::QueuedConnection);
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  if (meshPath != nullptr) {
    QObject::connect(view, &QOpenGLWidget::frameSwapped, view, [view] {
      static bool told = false;
      if (told) return;
      told = true;
      bench::SayArea("area", *view);
    });
    QObject::connect(&input, &QSocketNotifier::activated, view, [view, &input] {
      char line[64] = {};
      const ssize_t count = read(STDIN_FILENO, line, sizeof line - 1);
      if (count <= 0) {
        input.setEnabled(false);
        return;
      }
      if (std::strncmp(line, "draw", 4) == 0) view->Draw();
    });
  } else {
    input.setEnabled(false);
  }
  window.resize(1280, 1024);
  window.showMaximized();
  return app.exec();
}
