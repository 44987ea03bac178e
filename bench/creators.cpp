// Rebuild times of the box and plane creators at their largest sizes, in the
// forms that walk every cell twice (box) or through the vertex map (tiled
// plane).

#include <benchmark/benchmark.h>

#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "scene/kscene.h"

namespace {

void BoxCreate(benchmark::State& state) {
  KHistory history;
  KScene scene(&history);
  KGeometryResource resource(&scene, &history, 0x200001, 0, CreatorTypeBox, "Box", "");
  auto* box = static_cast<KGeometryResourceBoxCreator*>(resource.Creator.get());
  KGeometryResourceBoxCreatorParameters p;
  p.Segments = static_cast<int>(state.range(0));
  p.Tiling = state.range(1) > 0;
  p.SkewTiling = state.range(1) > 1;
  p.EmptyAxis1 = p.EmptyAxis2 = 1;
  box->ExchangeParameters(p);
  for (auto _ : state) benchmark::DoNotOptimize(box->Create());
  state.counters["faces"] = resource.GetFaceCount();
}
// Segments; 0 segmented, 1 tiled, 2 skew tiled.
BENCHMARK(BoxCreate)
    ->Args({10, 0})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({100, 2})
    ->Unit(benchmark::kMillisecond);

void PlaneCreate(benchmark::State& state) {
  KHistory history;
  KScene scene(&history);
  KGeometryResource resource(&scene, &history, 0x200001, 0, CreatorTypePlane, "Plane", "");
  auto* plane = static_cast<KGeometryResourcePlaneCreator*>(resource.Creator.get());
  KGeometryResourcePlaneCreatorParameters p;
  p.Sides = static_cast<int>(state.range(0));
  p.Tiling = state.range(1) > 0;
  plane->ExchangeParameters(p);
  for (auto _ : state) benchmark::DoNotOptimize(plane->Create());
  state.counters["faces"] = resource.GetFaceCount();
}
BENCHMARK(PlaneCreate)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond);

}  // namespace
