// The redraw of a view: the whole frame of a real KGLWindow (clear, the
// scene's draw pass with its grid and lit fill, the tripod, the title bar)
// over a lit sphere of about a million triangles, against a bare
// glDrawArrays of the same triangles with fixed-function lighting in the
// same context and the same projection (the one the frame draws the scene
// in, taken during the frame): what a frame costs over the
// triangles themselves. Each round ends with glFinish, so the time is the
// driver's work too. Needs a display (xvfb-run).
//
// A frame whose buffers are all made again (BM_FirstFrame: every buffer of
// the sphere made from its vertices and faces, into memory the run has not
// touched) is timed against a bare first draw of the same mesh in the same
// process, the driver's programs already built and the memory touched: the
// buffers' part of a first frame only. What the user waits for after an
// import in a fresh process is import_first_frame_bench's. Its bare draw:
// arrays written from the same vertices and faces, uploaded into a new
// vertex buffer and drawn once, the triangles' corners in order
// (BM_BareFirstDrawArrays) or each vertex once with the faces as indices
// (BM_BareFirstDrawElements).

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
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
#include "mesh/kvertexbuffer.h"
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
    mesh_ = mesh;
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
    surface_ = surface;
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
    // One frame, so that the bare draws have the scene's projection
    // whichever benchmark runs first.
    if (ready_) Frame();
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

  // The state of a bare draw: the view's projection and model-view, one
  // fixed-function light, a cleared frame, position and normal arrays.
  void BareState() {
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
  }

  // The same triangles drawn bare: the view's projection and model-view,
  // one fixed-function light, client arrays, one glDrawArrays.
  void Bare() {
    view_->MakeCurrent();
    BareState();
    glVertexPointer(3, GL_FLOAT, 0, positions_.data());
    glNormalPointer(GL_FLOAT, 0, normals_.data());
    glDrawArrays(GL_TRIANGLES, 0, 3 * triangles_);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
  }

  // The sphere as an import leaves it: no buffer built, none pooled.
  void ForgetBuffers() {
    surface_->Invalidate();
    KVertexBuffer::ReleasePool();
  }

  // A bare first draw: the arrays written from the mesh, one new vertex
  // buffer (and one of indices), one draw, the buffers deleted.
  void BareFirst(bool indexed) {
    view_->MakeCurrent();
    QOpenGLContext::currentContext()->extraFunctions()->glBindVertexArray(0);
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    const std::vector<KVertex>& vertices = mesh_->Vertices;
    const std::vector<KFace>& faces = surface_->Faces;
    std::vector<float> data(indexed ? 6 * vertices.size() : 18 * faces.size());
    std::vector<GLuint> indices(indexed ? 3 * faces.size() : 0);
    float* out = data.data();
    GLuint* index = indices.data();
    for (const KFace& face : faces) {
      const int corners[3] = {face.a, face.b, face.c};
      for (int k = 0; k < 3; ++k) {
        const KPoint& p = vertices[static_cast<std::size_t>(corners[k])].Position;
        const KVector& n = face.VertexNormals[k];
        float* v = indexed ? data.data() + 6 * corners[k] : out;
        v[0] = p.x, v[1] = p.y, v[2] = p.z, v[3] = n.x, v[4] = n.y, v[5] = n.z;
        out += 6;
        if (indexed) *index++ = static_cast<GLuint>(corners[k]);
      }
    }
    GLuint buffers[2] = {0, 0};
    gl->glGenBuffers(2, buffers);
    gl->glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                     data.data(), GL_STATIC_DRAW);
    if (indexed) {
      gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
      gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                       GL_STATIC_DRAW);
    }
    BareState();
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
    glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    if (indexed) {
      glDrawElements(GL_TRIANGLES, 3 * triangles_, GL_UNSIGNED_INT, nullptr);
    } else {
      glDrawArrays(GL_TRIANGLES, 0, 3 * triangles_);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl->glDeleteBuffers(2, buffers);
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
  KGeometryResource* mesh_ = nullptr;
  KGeometrySurface* surface_ = nullptr;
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

// A frame that makes every buffer again, the shader programs already built.
void BM_FirstFrame(benchmark::State& state) {
  Redraw* r = ReadyOrSkip(state, Shared(), "no view could be shown");
  if (r == nullptr) return;
  r->Frame();
  for (auto _ : state) {
    state.PauseTiming();
    r->ForgetBuffers();
    state.ResumeTiming();
    r->Frame();
  }
  state.counters["triangles"] = r->Triangles();
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3000>);

void BM_BareFirstDrawArrays(benchmark::State& state) {
  Redraw* r = ReadyOrSkip(state, Shared(), "no view could be shown");
  if (r == nullptr) return;
  r->BareFirst(false);
  for (auto _ : state) r->BareFirst(false);
  state.counters["triangles"] = r->Triangles();
}
BENCHMARK(BM_BareFirstDrawArrays)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3000>);

void BM_BareFirstDrawElements(benchmark::State& state) {
  Redraw* r = ReadyOrSkip(state, Shared(), "no view could be shown");
  if (r == nullptr) return;
  r->BareFirst(true);
  for (auto _ : state) r->BareFirst(true);
  state.counters["triangles"] = r->Triangles();
}
BENCHMARK(BM_BareFirstDrawElements)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3000>);

}  // namespace

int main(int argc, char** argv) {
  return RunGuiBenchmarks(argc, argv, true, [] { shared.reset(); });
}
