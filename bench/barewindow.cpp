// The reference of the start-up and first-frame benchmarks: a bare main
// window holding one OpenGL widget, shown maximised as the program's is
// (KWindowPlacement: on the screen it is on, whatever its size, with a
// window manager or without one).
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
//
// With --views (bare_window_reference --views) it is the limit of the
// program's first picture instead: its one OpenGL view is a native window
// of its own (no composition of the main window through OpenGL, which
// would compile programs of its own), and its first frame draws, in each
// quarter, what one of the program's empty views draws, with the same
// states and vertex layouts: a grid of lines, the tripod of lit quadrics,
// the rotation circle, the border, the title bar with its texts (point
// lists, as the views' font), the rendering region. The driver compiles
// the same programs for it as for the program's first frames, and nothing
// else is done.
#include <GL/glu.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QOpenGLExtraFunctions>
#include <QOpenGLWidget>
#include <QOpenGLWindow>
#include <QSocketNotifier>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/roundoutput.h"
#include "platform/kopenglsetup.h"
#include "platform/kwindowplacement.h"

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

// The limit's view: four quarters, each drawn as an empty view of the
// program is drawn, in one frame.
class ViewsWindow : public QOpenGLWindow {
 protected:
  void initializeGL() override {
    // The views' context state.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat none[4] = {0, 0, 0, 0};
    const GLfloat white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, ViewerLight);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glEnable(GL_LIGHT0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPointSize(1.0f);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.01f);
    // A font of one point a character, in lists as the views' font.
    font_ = glGenLists(96);
    for (GLuint i = 0; font_ != 0 && i < 96; ++i) {
      glNewList(font_ + i, GL_COMPILE);
      glBegin(GL_POINTS);
      glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
      glVertex3f(0.125f, 0.125f, 0.0f);
      glEnd();
      glTranslatef(6.0f, 0.0f, 0.0f);
      glEndList();
    }
  }

  void paintGL() override {
    const qreal ratio = devicePixelRatio();
    const int w = static_cast<int>(width() * ratio) / 2;
    const int h = static_cast<int>(height() * ratio) / 2;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.55f, 0.55f, 0.55f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The upper left is the perspective view, active; the others are side
    // views.
    DrawView(0, h, w, h, true);
    DrawView(w, h, w, h, false);
    DrawView(0, 0, w, h, false);
    DrawView(w, 0, w, h, false);
  }

 private:
  static constexpr GLfloat ViewerLight[4] = {-1.0f, 1.0f, 2.0f, 0.0f};
  static constexpr double Pi = 3.14159265358979323846;

  // Every quarter's depth is cleared whole, as each view clears its own
  // frame: the quarters drawn before have no more use for it, and a clear
  // of a part of the window would be drawn as a quad.
  void DrawView(int x, int y, int w, int h, bool perspective) {
    glViewport(x, y, w, h);
    if (!perspective) glClear(GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    const double aspect = h > 0 ? static_cast<double>(w) / h : 1.0;
    SceneProjection(perspective, aspect);
    glEnable(GL_LIGHTING);
    glLineWidth(2.0f);
    DrawScene(perspective);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    DrawTripod(w, h);
    SceneProjection(perspective, aspect);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.375f, 0.375f, 0.0f);
    // The perspective view is the active one.
    DrawOverlays(x, y, w, h, perspective);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  static void SceneProjection(bool perspective, double aspect) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (perspective) {
      gluPerspective(30.0, aspect, 1.0, 1000.0);
    } else {
      glOrtho(-aspect, aspect, -1, 1, 1.0, 1000.0);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -10.0f);
    glRotatef(perspective ? -80.0f : -90.0f, 1.0f, 0.0f, 0.0f);
    if (perspective) glRotatef(-10.0f, 0.0f, 0.0f, 1.0f);
  }

  // An empty scene: its light and state, the grid, the overlays' state.
  static void DrawScene(bool perspective) {
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat black[4] = {0, 0, 0, 1};
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat direction[4] = {0.0f, -1.0f, 0.2f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glEnable(GL_LIGHT0);
    for (int i = 1; i < 8; ++i) glDisable(GL_LIGHT0 + i);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthFunc(GL_LESS);
    glLineWidth(1.0f);
    glDisable(GL_LIGHTING);
    glDepthRange(perspective ? 1.0 / 256.0 : 1.0 / 4096.0, 1.0);
    constexpr int Lines = 101;
    constexpr float Half = 50.0f;
    glBegin(GL_LINES);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glVertex3f(-Half, 0.0f, 0.0f);
    glVertex3f(Half, 0.0f, 0.0f);
    glVertex3f(0.0f, -Half, 0.0f);
    glVertex3f(0.0f, Half, 0.0f);
    for (int i = 0; i < Lines; ++i) {
      const float at = -Half + static_cast<float>(i);
      const float grey = i % 10 == 0 ? 0.335f : 0.67f;
      glColor4f(grey, grey, grey, 0.5f);
      glVertex3f(-Half, at, 0.0f);
      glVertex3f(Half, at, 0.0f);
      glVertex3f(at, -Half, 0.0f);
      glVertex3f(at, Half, 0.0f);
    }
    glEnd();
    glDepthRange(0.0, 1.0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glDisable(GL_LIGHTING);
    const GLfloat eye[4] = {0.0f, -10.0f, 2.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, eye);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 40.0f);
    glEnable(GL_LIGHT0);
    for (int i = 1; i < 8; ++i) glDisable(GL_LIGHT0 + i);
    glEnable(GL_LIGHTING);
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  // Three arrows of lit quadrics in the lower left corner, in a
  // projection of a unit a pixel.
  static void DrawTripod(int w, int h) {
    constexpr float S = 120.0f;
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_TRANSFORM_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, -S, S);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat none[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, ViewerLight);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_LIGHT0);
    for (int i = 1; i < 8; ++i) glDisable(GL_LIGHT0 + i);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glTranslatef(S / 3, S / 3, 0);
    glRotatef(-80.0f, 1.0f, 0.0f, 0.0f);
    GLUquadric* quadric = gluNewQuadric();
    const GLfloat colors[3][4] = {{0.4f, 0.4f, 1.0f, 1.0f}, {1, 0.8f, 0, 1}, {1, 0, 0, 1}};
    const GLfloat turns[3][4] = {{90, 0, 1, 0}, {90, -1, 0, 0}, {0, 0, 0, 1}};
    for (int axis = 0; quadric != nullptr && axis < 3; ++axis) {
      glPushMatrix();
      glColor4fv(colors[axis]);
      if (turns[axis][0] != 0)
        glRotatef(turns[axis][0], turns[axis][1], turns[axis][2], turns[axis][3]);
      gluQuadricOrientation(quadric, GLU_INSIDE);
      gluDisk(quadric, 0, 0.01 * S, 32, 1);
      gluQuadricOrientation(quadric, GLU_OUTSIDE);
      gluCylinder(quadric, 0.01 * S, 0.01 * S, 0.4 * S, 32, 1);
      glTranslatef(0, 0, 0.4f * S);
      gluCylinder(quadric, 0.03 * S, 0, 0.1 * S, 32, 32);
      gluQuadricOrientation(quadric, GLU_INSIDE);
      gluDisk(quadric, 0.01 * S, 0.03 * S, 32, 1);
      gluQuadricOrientation(quadric, GLU_OUTSIDE);
      glPopMatrix();
    }
    if (quadric != nullptr) gluDeleteQuadric(quadric);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
  }

  // In the overlays' projection (a unit a pixel, y down): the rotation
  // circle, the border, the title bar and its texts, the rendering region
  // with its veil. Every vertex is a colour and a position.
  void DrawOverlays(int x, int y, int w, int h, bool active) const {
    glLineWidth(1.0f);
    const int r = (std::min(w, h) - std::min(w, h) / 4) / 2;
    glBegin(GL_LINES);
    for (int a = 0; a < 360; a += 10) {
      for (const int at : {a, a + 10}) {
        glColor4f(0.8f, 0.8f, 0.8f, 0.8f);
        glVertex3f(static_cast<GLfloat>(w / 2 + r * std::sin(at * Pi / 180)),
                   static_cast<GLfloat>(h / 2 + r * std::cos(at * Pi / 180)), 0.0f);
      }
    }
    glEnd();
    const GLfloat border = active ? 1.0f : 0.0f;
    const int corners[5][2] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}};
    glBegin(GL_LINE_STRIP);
    for (const auto& c : corners) Vertex(border, border, border, 1.0f, c[0], c[1]);
    glEnd();
    const int bar[6][2] = {{0, 0}, {w, 0}, {w, 22}, {0, 0}, {w, 22}, {0, 22}};
    glBegin(GL_TRIANGLES);
    for (const auto& c : bar) Vertex(0, 0, 0, 0.3f, c[0], c[1]);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, std::max(0, w - 106), h);
    Text(10, 16, "Faces: 0 [0]");
    glDisable(GL_SCISSOR_TEST);
    Text(w - 100, 16, active ? "PERSPECTIVE" : "FRONT");
    const int hw = h * 4 / 6;
    const int left = w / 2 - hw, right = w / 2 + hw, top = 0, bottom = h;
    const int frame[8][2] = {{left, top},     {right, top},   {right, top},   {right, bottom},
                             {right, bottom}, {left, bottom}, {left, bottom}, {left, top}};
    glBegin(GL_LINES);
    for (const auto& c : frame) Vertex(0, 0, 0, 0.8f, c[0], c[1]);
    glEnd();
    const int outer[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const int inner[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      for (const int* c : {outer[i], outer[j], inner[j], outer[i], inner[j], inner[i]}) {
        Vertex(0.1f, 0.1f, 0.1f, 0.2f, c[0], c[1]);
      }
    }
    glEnd();
  }

  static void Vertex(GLfloat r, GLfloat g, GLfloat b, GLfloat a, int x, int y) {
    glColor4f(r, g, b, a);
    glVertex3f(static_cast<GLfloat>(x), static_cast<GLfloat>(y), 0.0f);
  }

  void Text(int x, int y, const char* text) const {
    if (font_ == 0) return;
    glPushAttrib(GL_LIST_BIT | GL_POINT_BIT | GL_TRANSFORM_BIT);
    glPointSize(1.0f);
    glDisable(GL_POINT_SMOOTH);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
    glListBase(font_ - 32);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    glPopMatrix();
    glPopAttrib();
  }

  GLuint font_ = 0;
};

// The limit's main window: its view in a native window of its own.
int RunViews(QApplication& app) {
  QMainWindow window;
  auto* view = new ViewsWindow;
  window.setCentralWidget(QWidget::createWindowContainer(view, &window));
  const char* quit = std::getenv("OMBRISK_QUIT_AFTER_FIRST_PAINT");
  if (quit != nullptr && std::string(quit) == "1") {
    QObject::connect(view, &QOpenGLWindow::frameSwapped, &app, &QApplication::quit,
                     Qt::QueuedConnection);
  }
  KWindowPlacement::ShowMaximized(window);
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  KOpenGLSetup::PrepareApplication();
  QApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--views") == 0) return RunViews(app);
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
  KWindowPlacement::ShowMaximized(window);
  return app.exec();
}
