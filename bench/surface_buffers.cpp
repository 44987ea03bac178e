// The surface buffer builders on a large grid mesh: the work of one rebuild
// of the fill, lines, outline and points buffers (client arrays only; no GL
// context, so nothing is uploaded).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "mesh/ksurfacebufferbuilder.h"
#include "mesh/kvertexbuffer.h"

namespace {

struct Grid {
  std::vector<KVertex> vertices;
  std::vector<KFace> faces;
};

Grid MakeGrid(int n) {
  Grid g;
  for (int y = 0; y <= n; ++y) {
    for (int x = 0; x <= n; ++x) {
      g.vertices.emplace_back(KPoint(static_cast<float>(x), static_cast<float>(y), 0.0f));
    }
  }
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const int a = y * (n + 1) + x;
      for (int k = 0; k < 2; ++k) {
        KFace f;
        f.a = a;
        f.b = k == 0 ? a + 1 : a + n + 2;
        f.c = k == 0 ? a + n + 2 : a + n + 1;
        f.EdgeFlags[0] = 1;
        f.EdgeFlags[1] = static_cast<unsigned char>(k);
        f.ShadingFlags = KFace::SmoothFace;
        g.faces.push_back(f);
      }
    }
  }
  return g;
}

// Rebuilds of one surface's buffer, each into a new buffer as a creator's
// rebuild makes new surfaces (while a parameter is dragged, say). One build
// runs before the timing: the first build of a run touches fresh memory,
// which BM_FirstBuildOutline measures on its own.
template <class Build>
void Rebuild(benchmark::State& state, long long items, Build build) {
  {
    KVertexBuffer warm;
    build(warm);
  }
  for (auto _ : state) {
    KVertexBuffer buffer;
    benchmark::DoNotOptimize(build(buffer));
  }
  state.SetItemsProcessed(state.iterations() * items);
}

void BM_BuildFill(benchmark::State& state) {
  const Grid g = MakeGrid(static_cast<int>(state.range(0)));
  Rebuild(state, static_cast<long long>(g.faces.size()), [&](KVertexBuffer& buffer) {
    return KSurfaceBufferBuilder::BuildFill(buffer, g.vertices, g.faces, true);
  });
}

void BM_BuildLines(benchmark::State& state) {
  const Grid g = MakeGrid(static_cast<int>(state.range(0)));
  Rebuild(state, static_cast<long long>(g.faces.size()), [&](KVertexBuffer& buffer) {
    return KSurfaceBufferBuilder::BuildLines(buffer, g.vertices, g.faces,
                                             [] { return std::rand(); });
  });
}

void BM_BuildOutline(benchmark::State& state) {
  const Grid g = MakeGrid(static_cast<int>(state.range(0)));
  Rebuild(state, static_cast<long long>(g.faces.size()), [&](KVertexBuffer& buffer) {
    return KSurfaceBufferBuilder::BuildOutline(buffer, g.vertices, g.faces);
  });
}

void BM_BuildPoints(benchmark::State& state) {
  const Grid g = MakeGrid(static_cast<int>(state.range(0)));
  Rebuild(state, static_cast<long long>(g.vertices.size()), [&](KVertexBuffer& buffer) {
    return KSurfaceBufferBuilder::BuildPoints(buffer, g.vertices);
  });
}

// The first build of a run, into memory nothing has touched yet.
void BM_FirstBuildOutline(benchmark::State& state) {
  const Grid g = MakeGrid(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    KVertexBuffer::ReleasePool();
    state.ResumeTiming();
    KVertexBuffer buffer;
    benchmark::DoNotOptimize(KSurfaceBufferBuilder::BuildOutline(buffer, g.vertices, g.faces));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(g.faces.size()));
}

}  // namespace

BENCHMARK(BM_BuildFill)->Arg(100)->Arg(300);
BENCHMARK(BM_BuildLines)->Arg(100)->Arg(300);
BENCHMARK(BM_BuildOutline)->Arg(100)->Arg(300);
BENCHMARK(BM_BuildPoints)->Arg(100)->Arg(300);
BENCHMARK(BM_FirstBuildOutline)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
