// One frame of playback in the real main window over a lit sphere of about
// 200,000 triangles: the frame advanced through the window's own step (the
// scene evaluated at the new frame) and every shown view painted whole,
// against a bare indexed draw of the same triangles from one vertex buffer
// (the indices from memory) with fixed-function lighting, in the first view's
// context and projection, drawn as many times as views are shown. Each round ends with glFinish.
// The counter "budget_ms" is the time a frame has at the scene's rate.
// Needs a display (xvfb-run).

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/benchruns.h"
#include "bench/support/guibench.h"
#include "bench/support/mainwindowbench.h"
#include "core/kprojectioninfo.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kgeometryinstance.h"
#include "objects/kmaterial.h"
#include "platform/kglwindow.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/kobjectlistpanel.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/tfrmombrisk3d.h"

namespace {

constexpr int Sides = 448;  // 448 x 224 cells: 200,704 triangles
constexpr int Bands = 224;

class Playback {
 public:
  Playback() {
    window_ = ShownMainWindow();
    if (!window_) return;
    KScene& scene = *window_->Host().Scene();
    KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeGeometry, "Sphere", "", nullptr, nullptr);
    KGeometryResource* mesh = scene.GetGeometryResource(instance->ResourceId);
    mesh->CreateVertices((Bands + 1) * Sides);
    for (int b = 0; b <= Bands; ++b) {
      for (int s = 0; s < Sides; ++s) {
        const double theta = M_PI * b / Bands;
        const double phi = 2.0 * M_PI * s / Sides;
        mesh->Vertices[static_cast<std::size_t>(b * Sides + s)].Position =
            KPoint(static_cast<float>(std::sin(theta) * std::cos(phi)),
                   static_cast<float>(std::sin(theta) * std::sin(phi)),
                   static_cast<float>(std::cos(theta)));
      }
    }
    KGeometrySurface* surface =
        mesh->Surfaces.empty() ? mesh->CreateSurface() : mesh->Surfaces.front().get();
    surface->Faces.clear();
    for (int b = 0; b < Bands; ++b) {
      for (int s = 0; s < Sides; ++s) {
        const int a = b * Sides + s;
        const int next = b * Sides + (s + 1) % Sides;
        KFace face;
        face.a = a, face.b = a + Sides, face.c = next;
        surface->Faces.push_back(face);
        face.a = next, face.b = a + Sides, face.c = next + Sides;
        surface->Faces.push_back(face);
      }
    }
    for (KFace& face : surface->Faces) face.ShadingFlags = KFace::SmoothFace;
    mesh->UpdateNormals();
    KMaterial* material = scene.GetMaterial(surface->MaterialId);
    if (material != nullptr) {
      material->Parameters.FillShader = 1;
      material->Parameters.Shading = 1;
      material->Parameters.SurfaceLines = false;
      material->Parameters.SurfacePoints = false;
    }
    scene.SelectObject(0, nullptr);
    triangles_ = static_cast<int>(surface->Faces.size());
    for (const KVertex& vertex : mesh->Vertices) {
      const KPoint& p = vertex.Position;
      vertices_.insert(vertices_.end(), {p.x, p.y, p.z, p.x, p.y, p.z});  // the unit normal
    }
    for (const KFace& face : surface->Faces) {
      indices_.insert(indices_.end(), {static_cast<GLuint>(face.a), static_cast<GLuint>(face.b),
                                       static_cast<GLuint>(face.c)});
    }
    // The projection the first view draws the scene in, for the bare draw.
    KGLWindow* first = window_->ViewsPanel().Windows()[0];
    auto render = first->OnRender;
    first->OnRender = [this, render](KGLViewport* v) {
      glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix_);
      render(v);
    };
    Frame();
    ready_ = true;
  }
  ~Playback() {
    if (window_ && window_->ViewsPanel().Windows()[0] != nullptr && buffer_ != 0) {
      window_->ViewsPanel().Windows()[0]->MakeCurrent();
      QOpenGLContext::currentContext()->functions()->glDeleteBuffers(1, &buffer_);
    }
    if (window_ && window_->Host().Scene() != nullptr) window_->Host().Scene()->ClearModified();
  }

  bool Ready() const { return ready_; }
  int Triangles() const { return triangles_; }
  int BudgetMs() const { return 1000 / window_->Host().Scene()->GetParameters().FramesPerSecond; }

  std::vector<KGLWindow*> ShownViews() const {
    std::vector<KGLWindow*> shown;
    for (KGLWindow* view : window_->ViewsPanel().Windows()) {
      if (view->isVisible()) shown.push_back(view);
    }
    return shown;
  }

  // The next frame of a forward playback, every shown view painted.
  void Frame() {
    const int max = window_->Host().FrameBar()->Max();
    const int pos = window_->Host().FrameBar()->Pos();
    window_->Playback().GoToFrame(pos >= max ? 1 : pos + 1, true, false);
    for (KGLWindow* view : ShownViews()) {
      view->MakeCurrent();
      view->Paint();
      glFinish();
    }
  }

  // The same triangles from one buffer, once for each shown view, in the
  // first view's context at each view's size.
  void Bare() {
    KGLWindow* first = window_->ViewsPanel().Windows()[0];
    first->MakeCurrent();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    // The views' drawing may leave a vertex array object bound; the bare
    // draw uses the default one.
    QOpenGLContext::currentContext()->extraFunctions()->glBindVertexArray(0);
    if (buffer_ == 0) {
      gl->glGenBuffers(1, &buffer_);
      gl->glBindBuffer(GL_ARRAY_BUFFER, buffer_);
      gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                       vertices_.data(), GL_STATIC_DRAW);
    }
    KProjectionInfo projection;
    first->GetProjectionInfo(projection);
    const qreal ratio = first->devicePixelRatioF();
    for (KGLWindow* view : ShownViews()) {
      glViewport(0, 0, static_cast<GLsizei>(view->width() * ratio),
                 static_cast<GLsizei>(view->height() * ratio));
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixd(projectionMatrix_);
      glMatrixMode(GL_MODELVIEW);
      glLoadMatrixd(projection.ViewMatrix.e);
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_CULL_FACE);
      gl->glBindBuffer(GL_ARRAY_BUFFER, buffer_);
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_NORMAL_ARRAY);
      glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
      glNormalPointer(GL_FLOAT, 6 * sizeof(float),
                      reinterpret_cast<const void*>(3 * sizeof(float)));
      glDrawElements(GL_TRIANGLES, 3 * triangles_, GL_UNSIGNED_INT, indices_.data());
      glDisableClientState(GL_NORMAL_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
      gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
      glDisable(GL_LIGHTING);
      glFinish();
    }
  }

 private:
  std::unique_ptr<TfrmOmbrisk3D> window_;
  std::vector<float> vertices_;  // position and normal per vertex
  std::vector<GLuint> indices_;
  GLdouble projectionMatrix_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLuint buffer_ = 0;
  int triangles_ = 0;
  bool ready_ = false;
};

std::unique_ptr<Playback> shared;

Playback& Shared() {
  if (shared == nullptr) shared = std::make_unique<Playback>();
  return *shared;
}

void BM_PlaybackFrame(benchmark::State& state) {
  Playback* p = ReadyOrSkip(state, Shared(), "no main window could be shown");
  if (p == nullptr) return;
  for (auto _ : state) p->Frame();
  state.counters["triangles"] = p->Triangles();
  state.counters["views"] = static_cast<double>(p->ShownViews().size());
  state.counters["budget_ms"] = p->BudgetMs();
}
BENCHMARK(BM_PlaybackFrame)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::MinTime<3000>)
    ->UseRealTime();

void BM_BareVertexBufferDraw(benchmark::State& state) {
  Playback* p = ReadyOrSkip(state, Shared(), "no main window could be shown");
  if (p == nullptr) return;
  p->Bare();
  for (auto _ : state) p->Bare();
  state.counters["triangles"] = p->Triangles();
  state.counters["views"] = static_cast<double>(p->ShownViews().size());
  state.counters["budget_ms"] = p->BudgetMs();
}
BENCHMARK(BM_BareVertexBufferDraw)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::MinTime<3000>)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunGuiBenchmarks(argc, argv, true, [] { shared.reset(); });
}
