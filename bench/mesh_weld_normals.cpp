// Welding and smoothing of imported-size meshes: a bumpy height field whose
// triangles each carry their own three vertices, as a model file stores them,
// from 100k to 1M triangles. The weld alone is measured beside
// meshoptimizer's meshopt_generateVertexRemap on the same positions and
// faces (when the library was found; bench/compare_references.py prints the
// ratio).

#include <benchmark/benchmark.h>

#include <cmath>

#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/kvertexweld.h"
#include "tests/support/scenedocument.h"

#ifdef OMBRISK_REFERENCE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

namespace {

void FillUnwelded(KGeometryResource& mesh, int triangles) {
  const int side = static_cast<int>(std::sqrt(triangles / 2.0)) + 1;
  const int quads = triangles / 2;
  mesh.Clear();
  mesh.CreateVertices(quads * 6);
  KGeometrySurface* surface = mesh.CreateSurface();
  surface->CreateFaces(quads * 2);
  auto height = [](int x, int y) {
    return static_cast<float>(std::sin(x * 0.37) * std::cos(y * 0.23));
  };
  int v = 0;
  int f = 0;
  for (int q = 0; q < quads; ++q) {
    const int x = q % side;
    const int y = q / side;
    const KPoint p00(float(x), float(y), height(x, y));
    const KPoint p10(float(x + 1), float(y), height(x + 1, y));
    const KPoint p11(float(x + 1), float(y + 1), height(x + 1, y + 1));
    const KPoint p01(float(x), float(y + 1), height(x, y + 1));
    const KPoint tri[6] = {p00, p10, p11, p00, p11, p01};
    for (int k = 0; k < 2; ++k) {
      KFace& face = surface->Faces[f++];
      face.a = v;
      face.b = v + 1;
      face.c = v + 2;
      for (int c = 0; c < 3; ++c) mesh.Vertices[v++].Position = tri[k * 3 + c];
    }
  }
}

void BM_WeldAndSmooth(benchmark::State& state) {
  const int triangles = static_cast<int>(state.range(0));
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  for (auto _ : state) {
    state.PauseTiming();
    FillUnwelded(mesh, triangles);
    state.ResumeTiming();
    mesh.WeldVertices();  // ends with the normals pass
    benchmark::DoNotOptimize(mesh.Vertices.data());
  }
  state.SetComplexityN(triangles);
  state.counters["vertices"] = static_cast<double>(mesh.GetVertexCount());
}
BENCHMARK(BM_WeldAndSmooth)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// The weld without the normals pass that WeldVertices ends with. With a
// second argument of 1, one coordinate lies within the point tolerance of
// zero, which makes the weld group the sorted positions.
void BM_Weld(benchmark::State& state) {
  const int triangles = static_cast<int>(state.range(0));
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  for (auto _ : state) {
    state.PauseTiming();
    FillUnwelded(mesh, triangles);
    if (state.range(1) != 0) mesh.Vertices[0].Position.z = 1e-20f;
    state.ResumeTiming();
    KVertexWeld::Weld(mesh.Vertices, mesh.Surfaces);
    benchmark::DoNotOptimize(mesh.Vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(mesh.GetVertexCount());
}
BENCHMARK(BM_Weld)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);

#ifdef OMBRISK_REFERENCE_MESHOPTIMIZER
// The reference: the remap table of the same mesh, its positions packed as
// three floats a vertex and its faces as an index buffer.
// The unwelded mesh of the given triangles and the same mesh as a program
// that welds for drawing holds it: three floats of position a vertex, three
// indices a face; and the reference's remap table of it.
struct PackedMesh {
  KGeometryResource mesh{nullptr, nullptr, 1, 0, 0, "", ""};
  std::vector<float> positions;
  std::vector<unsigned> indices;
  std::vector<unsigned> remap;

  explicit PackedMesh(int triangles) {
    FillUnwelded(mesh, triangles);
    for (const KVertex& v : mesh.Vertices)
      positions.insert(positions.end(), {v.Position.x, v.Position.y, v.Position.z});
    for (const KFace& f : mesh.Surfaces[0]->Faces)
      indices.insert(indices.end(), {unsigned(f.a), unsigned(f.b), unsigned(f.c)});
    remap.resize(mesh.Vertices.size());
  }
  // The reference's remap of the positions; the count of distinct ones.
  std::size_t Remap() {
    return meshopt_generateVertexRemap(remap.data(), indices.data(), indices.size(),
                                       positions.data(), mesh.Vertices.size(), 3 * sizeof(float));
  }
};

void BM_WeldReference(benchmark::State& state) {
  PackedMesh packed(static_cast<int>(state.range(0)));
  std::size_t unique = 0;
  for (auto _ : state) {
    unique = packed.Remap();
    benchmark::DoNotOptimize(packed.remap.data());
  }
  state.counters["vertices"] = static_cast<double>(unique);
  // 1 when the weld groups the vertices exactly as the reference does: two
  // vertices share a representative of ours exactly when they share a
  // number of the reference's.
  const std::vector<unsigned>& remap = packed.remap;
  const std::vector<int> ours = KVertexWeld::Representatives(packed.mesh.Vertices);
  std::vector<int> ourOf(unique, -1);
  std::vector<unsigned> theirsOf(ours.size(), ~0u);
  bool same = true;
  for (std::size_t i = 0; i < ours.size() && same; ++i) {
    int& o = ourOf[remap[i]];
    unsigned& t = theirsOf[static_cast<std::size_t>(ours[i])];
    if (o < 0) o = ours[i];
    if (t == ~0u) t = remap[i];
    same = o == ours[i] && t == remap[i];
  }
  state.counters["same_groups"] = same ? 1 : 0;
}
BENCHMARK(BM_WeldReference)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The reference of the weld with normals: the remap table, then the welded
// vertex buffer (the positions) and index buffer made from it, as a program
// that welds a mesh for drawing does. The buffers are allocated once,
// outside the timing.
void BM_WeldBuffersReference(benchmark::State& state) {
  PackedMesh packed(static_cast<int>(state.range(0)));
  std::vector<float> welded(packed.positions.size());
  std::vector<unsigned> renumbered(packed.indices.size());
  std::size_t unique = 0;
  for (auto _ : state) {
    unique = packed.Remap();
    meshopt_remapVertexBuffer(welded.data(), packed.positions.data(), packed.mesh.Vertices.size(),
                              3 * sizeof(float), packed.remap.data());
    meshopt_remapIndexBuffer(renumbered.data(), packed.indices.data(), packed.indices.size(),
                             packed.remap.data());
    benchmark::DoNotOptimize(welded.data());
    benchmark::DoNotOptimize(renumbered.data());
  }
  state.counters["vertices"] = static_cast<double>(unique);
}
BENCHMARK(BM_WeldBuffersReference)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#endif

// The normals of the strip of triangles (i, i + 1, i + 2) the scene
// document benchmark stores, whose fronts turn up and down in turn: every
// vertex has faces on both sides, none within the angle of the others.
void BM_StripNormals(benchmark::State& state) {
  const int triangles = static_cast<int>(state.range(0));
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  scenedocument::FillMesh(mesh, triangles);
  for (auto _ : state) {
    mesh.ComputeNormals();
    benchmark::DoNotOptimize(mesh.Surfaces[0]->Faces.data());
  }
}
BENCHMARK(BM_StripNormals)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Normals(benchmark::State& state) {
  const int triangles = static_cast<int>(state.range(0));
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  FillUnwelded(mesh, triangles);
  mesh.WeldVertices();
  for (auto _ : state) {
    mesh.ComputeNormals();
    benchmark::DoNotOptimize(mesh.Surfaces[0]->Faces.data());
  }
  state.SetComplexityN(triangles);
}
BENCHMARK(BM_Normals)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
