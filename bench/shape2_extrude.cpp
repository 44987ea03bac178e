// Rebuild times of the extrusions over large profiles (the closed linear
// build triangulates its caps), of loading a large profile record, and of a
// 3D text: one line of letters outlined, meshed and triangulated with their
// counters.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "core/krecordreader.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourcetextcreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "scene/kscene.h"

namespace {

// A star of n points, clockwise in the scene, so that its caps need real
// ear clipping.
void FillStar(KShape2& profile, int n) {
  auto& points = profile.Layers[0]->Points;
  points.clear();
  for (int i = 0; i < n; ++i) {
    const double a = -2.0 * M_PI * i / n;
    const double r = i % 2 ? 600.0 : 1000.0;
    KShape2Point point;
    point.Position = KPoint2(static_cast<int>(r * std::cos(a)), static_cast<int>(r * std::sin(a)));
    points.push_back(point);
  }
  profile.Flags.Closed = true;
}

void ExtrudeCreate(benchmark::State& state) {
  KHistory history;
  KScene scene(&history);
  const bool radial = state.range(1) != 0;
  KGeometryResource resource(&scene, &history, 0x200001, 0,
                             radial ? CreatorTypeRadialExtrude : CreatorTypeLinearExtrude, "E", "");
  auto* creator = static_cast<KGeometryResourceExtrudeCreator*>(resource.Creator.get());
  FillStar(*creator->GetProfile(), static_cast<int>(state.range(0)));
  creator->SetSegments(radial ? 100 : 10, false);
  for (auto _ : state) benchmark::DoNotOptimize(creator->Create());
  state.counters["faces"] = resource.GetFaceCount();
}
// Points; 0 linear (closed, capped), 1 radial.
BENCHMARK(ExtrudeCreate)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

void ProfileLoad(benchmark::State& state) {
  KShape2 source(nullptr, nullptr);
  source.AddLayer();
  FillStar(source, static_cast<int>(state.range(0)));
  std::ostringstream out;
  int size = 0;
  source.SaveData(out, size);
  const std::string bytes = out.str();
  for (auto _ : state) {
    KShape2 profile(nullptr, nullptr);
    profile.AddLayer();
    std::istringstream in(bytes);
    KRecordReader reader(in, size, "KGeometryResourceExtrudeCreator");
    benchmark::DoNotOptimize(profile.LoadData(reader));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(ProfileLoad)->Arg(1000)->Arg(100000);

void TextCreate(benchmark::State& state) {
  KHistory history;
  KScene scene(&history);
  auto* text = new KGeometryResourceArray(&scene, &history, 0x200001, 0, CreatorTypeText, "T", "");
  scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(text));
  auto* creator = static_cast<KGeometryResourceTextCreator*>(text->Creator.get());
  creator->SetSegments(static_cast<int>(state.range(0)), false);
  creator->SetText("The quick brown fox jumps over the lazy dog 0123456789", false);
  for (auto _ : state) benchmark::DoNotOptimize(creator->Create());
  state.counters["elements"] = static_cast<double>(text->Elements.size());
}
// Segments of the letters' walls.
BENCHMARK(TextCreate)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
