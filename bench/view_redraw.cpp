// The redraw of a view: the whole frame of a real KGLWindow (clear, the
// scene's draw pass with its grid and lit fill, the tripod, the title bar)
// over a lit sphere of about a million triangles, against a bare
// glDrawArrays of the same triangles with fixed-function lighting in the
// same context and the same projection (the one the frame draws the scene
// in, taken during the frame): what a frame costs over the
// triangles themselves. Each round ends with glFinish, so the time is the
// driver's work too. Needs a display (xvfb-run).

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/support/benchruns.h"
#include "bench/support/guibench.h"
#include "core/koptions.h"
#include "core/kprojectioninfo.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kgeometryinstance.h"
#include "objects/kmaterial.h"
#include "platform/kglwindow.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"

namespace {

constexpr int Sides = 1000;  // 1000 x 500 cells: 998,000 triangles and 2,000 at the poles
constexpr int Bands = Sides / 2;
constexpr int ViewSize = 512;

// A view on screen over a scene holding the sphere, and the sphere's
// triangles as flat arrays for the reference.
class Redraw {
 public:
  Redraw() : scene_(&history_) {
    instance_ = scene_.CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeGeometry, "Sphere", "", nullptr, nullptr);
    KGeometryResource* mesh = scene_.GetGeometryResource(instance_->ResourceId);
    mesh->CreateVertices((Bands + 1) * Sides);
    for (int b = 0; b <= Bands; ++b) {
      const double theta = M_PI * b / Bands;
      for (int s = 0; s < Sides; ++s) {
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
    surface->MaterialId = static_cast<unsigned>(mesh->Creator->GetMaterialId());
    for (int b = 0; b < Bands; ++b) {
      for (int s = 0; s < Sides; ++s) {
        const int a = b * Sides + s;
        const int next = b * Sides + (s + 1) % Sides;
        KFace face;
        // Counter-clockwise seen from outside; at the poles the triangle
        // whose two pole corners are one point is left out.
        face.a = a, face.b = a + Sides, face.c = next;
        if (b != 0) surface->Faces.push_back(face);
        face.a = next, face.b = a + Sides, face.c = next + Sides;
        if (b != Bands - 1) surface->Faces.push_back(face);
      }
    }
    for (KFace& face : surface->Faces) face.ShadingFlags = KFace::SmoothFace;
    mesh->UpdateNormals();
    // A smooth, lit solid fill and nothing else: no surface lines or points.
    KMaterial* material = scene_.GetMaterial(surface->MaterialId);
    material->Parameters.FillShader = 1;
    material->Parameters.Shading = 1;
    material->Parameters.SurfaceLines = false;
    material->Parameters.SurfacePoints = false;
    material->Parameters.FillColor = KColor(0.9f, 0.1f, 0.1f);
    scene_.SelectObject(0, nullptr);
    triangles_ = static_cast<int>(surface->Faces.size());
    for (const KFace& face : surface->Faces) {
      for (int corner : {face.a, face.b, face.c}) {
        const KPoint& p = mesh->Vertices[static_cast<std::size_t>(corner)].Position;
        positions_.insert(positions_.end(), {p.x, p.y, p.z});
        normals_.insert(normals_.end(), {p.x, p.y, p.z});  // the unit sphere's normal
      }
    }

    view_ = std::make_unique<KGLWindow>();
    view_->setFixedSize(ViewSize, ViewSize);
    view_->SetClipPlanes(1.0f, 100.0f);
    view_->show();
    ready_ = QTest::qWaitForWindowExposed(view_.get(), 60000);
    view_->grabFramebuffer();
    ready_ = ready_ && view_->InitializeContext();
    view_->SetViewState(ViewModePerspective, KRotate(-60, 0, -30), KVector(), 1.0f);
    view_->OnRender = [this](KGLViewport* v) {
      KProjectionInfo projection;
      v->GetProjectionInfo(projection);
      // The projection the scene is drawn in, for the bare draw: after the
      // frame the context holds the overlay's instead.
      glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix_);
      scene_.Draw(projection, true, false, false);
    };
  }
  ~Redraw() {
    view_.reset();
    scene_.Clear();
  }

  bool Ready() const { return ready_; }
  // The view's frame as a picture, to see what a round draws.
  QImage Picture() { return view_->grabFramebuffer(); }
  int Triangles() const { return triangles_; }

  // The view's whole frame.
  void Frame() {
    view_->MakeCurrent();
    view_->Paint();
    glFinish();
  }

  // The same triangles drawn bare: the view's projection and model-view,
  // one fixed-function light, client arrays, one glDrawArrays.
  void Bare() {
    view_->MakeCurrent();
    KProjectionInfo projection;
    view_->GetProjectionInfo(projection);
    glViewport(0, 0, ViewSize, ViewSize);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projectionMatrix_);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(projection.ViewMatrix.e);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions_.data());
    glNormalPointer(GL_FLOAT, 0, normals_.data());
    glDrawArrays(GL_TRIANGLES, 0, 3 * triangles_);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
  }

  // What the bare draw shows, read back from the view's frame buffer.
  QImage BarePicture() {
    Bare();
    QImage image(ViewSize, ViewSize, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, ViewSize, ViewSize, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    return std::move(image).mirrored();
  }

 private:
  KHistory history_;
  KScene scene_;
  KGeometryInstance* instance_ = nullptr;
  std::unique_ptr<KGLWindow> view_;
  std::vector<float> positions_;
  std::vector<float> normals_;
  GLdouble projectionMatrix_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int triangles_ = 0;
  bool ready_ = false;
};

// Made on first use, gone before the application is.
std::unique_ptr<Redraw> shared;

Redraw& Shared() {
  if (shared == nullptr) shared = std::make_unique<Redraw>();
  if (const char* path = std::getenv("OMBRISK_REDRAW_PICTURE")) {
    shared->Picture().save(path);
  }
  if (const char* path = std::getenv("OMBRISK_REDRAW_BARE_PICTURE")) {
    shared->BarePicture().save(path);
  }
  return *shared;
}

void BM_ViewFrame(benchmark::State& state) {
  Redraw* r = ReadyOrSkip(state, Shared(), "no view could be shown");
  if (r == nullptr) return;
  r->Frame();  // the buffers are built and uploaded once
  for (auto _ : state) r->Frame();
  state.counters["triangles"] = r->Triangles();
}
BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3000>);

// The frame as the view shows it: drawn and read back into its picture.
void BM_ViewFrameShown(benchmark::State& state) {
  Redraw* r = ReadyOrSkip(state, Shared(), "no view could be shown");
  if (r == nullptr) return;
  r->Picture();
  for (auto _ : state) benchmark::DoNotOptimize(r->Picture());
  state.counters["triangles"] = r->Triangles();
}
BENCHMARK(BM_ViewFrameShown)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3000>);

void BM_BareDrawArraysFixedLight(benchmark::State& state) {
  Redraw* r = ReadyOrSkip(state, Shared(), "no view could be shown");
  if (r == nullptr) return;
  r->Bare();
  for (auto _ : state) r->Bare();
  state.counters["triangles"] = r->Triangles();
}
BENCHMARK(BM_BareDrawArraysFixedLight)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3000>);

}  // namespace

int main(int argc, char** argv) {
  return RunGuiBenchmarks(argc, argv, true, [] { shared.reset(); });
}
