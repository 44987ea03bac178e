// The CPU side of one repaint of a view over 1,000 instances of one
// 100k-triangle mesh, as the draw pass asks it: the view test of every
// instance (which bounds the mesh under the instance's base layer), the
// transparency query of those in view, and the selection frame's box of the
// selected one. Uncached marks the mesh changed before every repaint, so that
// each instance bounds all its vertices again: what the view test cost
// before boxes were kept per geometry version. Cached is the steady state of
// repaints over an unchanged scene.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "core/kmatrix.h"
#include "core/kprojectioninfo.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kgeometryinstance.h"
#include "scene/kscene.h"

namespace {

constexpr unsigned MeshId = KScene::FirstResourceId;
constexpr int Instances = 1000;
constexpr int Side = 225;  // a grid of 225 x 225 vertices: 100,352 triangles

class Field {
 public:
  Field() : scene_(nullptr) {
    auto mesh = std::make_unique<KGeometryResource>(&scene_, nullptr, MeshId, 0, 0, "grid", "");
    mesh->CreateVertices(Side * Side);
    for (int y = 0; y < Side; ++y) {
      for (int x = 0; x < Side; ++x) {
        mesh->Vertices[static_cast<std::size_t>(y * Side + x)].Position = KPoint(
            static_cast<float>(x) / (Side - 1) - 0.5f, static_cast<float>(y) / (Side - 1) - 0.5f,
            0.1f * static_cast<float>((x * y) % 7));
      }
    }
    KGeometrySurface* surface = mesh->CreateSurface();
    surface->CreateFaces(2 * (Side - 1) * (Side - 1));
    std::size_t f = 0;
    for (int y = 0; y + 1 < Side; ++y) {
      for (int x = 0; x + 1 < Side; ++x) {
        const int a = y * Side + x;
        KFace& lower = surface->Faces[f++];
        lower.a = a;
        lower.b = a + 1;
        lower.c = a + Side;
        KFace& upper = surface->Faces[f++];
        upper.a = a + 1;
        upper.b = a + Side + 1;
        upper.c = a + Side;
      }
    }
    mesh_ = mesh.get();
    scene_.AddGeometryResource(std::move(mesh));

    // A 40 x 25 field of instances, each turned and stretched its own way,
    // in front of a perspective view that sees part of them.
    for (int i = 0; i < Instances; ++i) {
      auto instance = std::make_unique<KGeometryInstance>(&scene_, nullptr, "grid", i + 1, MeshId);
      KGeometryInstanceParameters& p = instance->Parameters;
      p.BasePosition =
          KPoint(static_cast<float>(i % 40) - 20.0f, static_cast<float>(i / 40) - 12.0f, 0.0f);
      p.BaseRotation = KRotate(static_cast<float>(i % 90), static_cast<float>(i % 45),
                               static_cast<float>(i % 30));
      p.BaseScale = KPoint(1.0f, 1.0f + 0.001f * static_cast<float>(i), 1.0f);
      instances_[static_cast<std::size_t>(i)] = instance.get();
      scene_.Attach(std::move(instance));
    }
    KMatrix& view = projection_.ProjectedViewMatrix;
    const double n = 1.0, far = 100.0, t = 0.4;
    view.e[0] = n / t;
    view.e[5] = n / t;
    view.e[10] = -(far + n) / (far - n);
    view.e[11] = -1.0;
    view.e[14] = -2.0 * far * n / (far - n);
    view.e[15] = 0.0;
    view.Translate(0.0f, 0.0f, -20.0f);
  }
  ~Field() { scene_.Clear(); }
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  // What the draw pass asks before it draws anything; the number of
  // instances in view.
  int Repaint() {
    int inView = 0;
    for (KGeometryInstance* instance : instances_) {
      if (!instance->IsInView(projection_)) continue;
      ++inView;
      benchmark::DoNotOptimize(instance->IsResourceTransparent(projection_));
    }
    const KBoundBox frame = instances_[0]->GetBoundBox(KMatrix());
    benchmark::DoNotOptimize(frame);
    return inView;
  }
  void ChangeMesh() { mesh_->MarkGeometryChanged(); }

 private:
  KScene scene_;
  KGeometryResource* mesh_ = nullptr;
  std::array<KGeometryInstance*, Instances> instances_{};
  KProjectionInfo projection_;
};

void BM_RepaintUncached(benchmark::State& state) {
  Field field;
  for (auto _ : state) {
    field.ChangeMesh();
    benchmark::DoNotOptimize(field.Repaint());
  }
  state.counters["in_view"] = field.Repaint();
}
BENCHMARK(BM_RepaintUncached)->Unit(benchmark::kMillisecond);

void BM_RepaintCached(benchmark::State& state) {
  Field field;
  field.Repaint();
  for (auto _ : state) benchmark::DoNotOptimize(field.Repaint());
  state.counters["in_view"] = field.Repaint();
}
BENCHMARK(BM_RepaintCached)->Unit(benchmark::kMicrosecond);

}  // namespace
