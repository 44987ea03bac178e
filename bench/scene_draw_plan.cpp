// The CPU side of one view pass as the scene plans it, over 2,000 box
// instances of which every tenth is transparent and half sit in chains of
// three nested groups: the group-chain test of every instance, the view test
// and the back-to-front order, with the frames taken from the same walk.
// AgainForFrames adds what a second walk for the selection frames would
// cost (the view test of every shown instance once more), which the plan
// saves.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/kmatrix.h"
#include "core/kprojectioninfo.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/kmaterial.h"
#include "scene/kscene.h"

namespace {

constexpr int Instances = 2000;

class Field {
 public:
  Field() : scene_(nullptr) {
    KGeometryInstance* first = scene_.CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeBox, "Box", "", nullptr, nullptr);
    KGeometryInstance* glass = scene_.CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeBox, "Glass", "", nullptr, nullptr);
    KGeometryResource* glassMesh = scene_.GetGeometryResource(glass->ResourceId);
    scene_.GetMaterial(static_cast<unsigned>(glassMesh->Creator->GetMaterialId()))
        ->Parameters.Transparency = 50;
    std::vector<unsigned> grouped;
    for (int i = 2; i < Instances; ++i) {
      const unsigned resource = i % 10 == 0 ? glass->ResourceId : first->ResourceId;
      KGeometryInstance* box = scene_.CreateGeometryInstance(resource, "Box", nullptr);
      box->Parameters.BasePosition =
          KPoint(static_cast<float>(i % 40) * 0.05f - 1.0f,
                 static_cast<float>(i / 40) * 0.04f - 1.0f, static_cast<float>(i % 7) * 0.1f);
      if (i % 2 == 0) grouped.push_back(box->Id);
      if (grouped.size() == 10) {
        KGeometryGroup* inner = scene_.CreateGeometry("Group", grouped, KMatrix(), nullptr);
        KGeometryGroup* middle = scene_.CreateGeometry("Group", {inner->Id}, KMatrix(), nullptr);
        scene_.CreateGeometry("Group", {middle->Id}, KMatrix(), nullptr);
        grouped.clear();
      }
    }
    projection_.ProjectedViewMatrix.Scale(0.5f, 0.5f, 0.5f);
  }

  KScene& Scene() { return scene_; }
  const KProjectionInfo& Projection() const { return projection_; }

 private:
  KScene scene_;
  KProjectionInfo projection_;
};

Field& TheField() {
  static Field field;
  return field;
}

void BM_PlanDraw(benchmark::State& state) {
  Field& field = TheField();
  for (auto _ : state) {
    const KSceneDrawPlan& plan = field.Scene().PlanDraw(field.Projection(), true, false);
    benchmark::DoNotOptimize(plan.Transparent().data());
  }
  state.SetItemsProcessed(state.iterations() * Instances);
}
BENCHMARK(BM_PlanDraw);

void BM_PlanDrawAgainForFrames(benchmark::State& state) {
  Field& field = TheField();
  KScene& scene = field.Scene();
  for (auto _ : state) {
    scene.PlanDraw(field.Projection(), true, false);
    int framed = 0;
    for (const auto& [id, instance] : scene.Objects().Instances()) {
      if (scene.Objects().IsShown(*instance) && instance->IsInView(field.Projection())) ++framed;
    }
    benchmark::DoNotOptimize(framed);
  }
  state.SetItemsProcessed(state.iterations() * Instances);
}
BENCHMARK(BM_PlanDrawAgainForFrames);

}  // namespace
