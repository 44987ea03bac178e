// The ids class of a scene whose objects share a few names, as clones do:
// every further object of a name takes the next free suffix.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "publish/kactionscriptexport.h"

static void BM_IdsClassOfSharedNames(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<KAS3Object> objects;
  for (int i = 0; i < count; ++i)
    objects.push_back({KAS3Section::Geometry, i % 4 == 0 ? "Box" : "Box " + std::to_string(i % 3),
                       static_cast<std::uint32_t>(i + 1)});
  KAS3Identifiers identifiers;
  for (auto _ : state) {
    identifiers.Clear();
    benchmark::DoNotOptimize(KActionScriptExport::IdsClassText("Scene", objects, identifiers));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IdsClassOfSharedNames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
