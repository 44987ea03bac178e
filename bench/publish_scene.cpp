// Publishing a scene of one imported mesh of about a million triangles,
// beside zlib's one-call compression alone of the same scene stream. The
// publish takes the whole routine: the template loaded and prepared, the
// checks, the stream written and compressed in pieces on the processors the
// program may use (run it under `taskset -c 0-3` for four), the movie built.
// The publish reports, measured in the same run, its time over that of the
// one-call compression of its stream as "vs_compress" (the least time of
// each, the least disturbed by the rest of the machine), and the size of its
// compressed scene data over the one call's as "size_vs_one_call".
// OMBRISK_PUBLISH_BENCH_SIDE sets the grid's side (708: a million
// triangles; 2000: eight million).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/support/benchruns.h"
#include "core/kprojectioninfo.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kgeometryinstance.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "publish/kscenepublisher.h"
#include "scene/kscene.h"
#include "swf/kzlibpieces.h"

namespace {

// A wavy grid of (side + 1)^2 vertices and 2 side^2 triangles, with
// texture coordinates, as an importer leaves it.
struct MeshScene {
  KScene scene{nullptr};
  explicit MeshScene(int side) {
    auto* mesh =
        new KGeometryResource(&scene, nullptr, 0x200001, 0, CreatorTypeGeometry, "mesh", "");
    scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(mesh));
    const int row = side + 1;
    mesh->Vertices.resize(static_cast<std::size_t>(row) * row);
    for (int j = 0; j < row; ++j)
      for (int i = 0; i < row; ++i)
        mesh->Vertices[static_cast<std::size_t>(j) * row + i].Position =
            KPoint(i * 0.01f, j * 0.01f, 0.1f * std::sin(i * 0.37f) * std::cos(j * 0.23f));
    KGeometrySurface* surface = mesh->CreateSurface();
    surface->HasTextureCoordinates = true;
    surface->Faces.reserve(static_cast<std::size_t>(side) * side * 2);
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        const int v = j * row + i;
        for (int t = 0; t < 2; ++t) {
          KFace face;
          face.a = v;
          face.b = t == 0 ? v + 1 : v + row + 1;
          face.c = t == 0 ? v + row + 1 : v + row;
          face.EdgeFlags[0] = face.EdgeFlags[1] = 1;
          for (int k = 0; k < 3; ++k) {
            const int w = k == 0 ? face.a : (k == 1 ? face.b : face.c);
            face.uv[k] = {static_cast<float>(w % row) / side, static_cast<float>(w / row) / side};
          }
          surface->Faces.push_back(face);
        }
      }
    scene.Attach(std::unique_ptr<KGeometryInstance>(
        new KGeometryInstance(&scene, nullptr, "mesh", 1, mesh->Id)));
  }
};

constexpr int Side = 708;  // 1,002,528 triangles

int SideOfRun() {
  const char* side = std::getenv("OMBRISK_PUBLISH_BENCH_SIDE");
  const int value = side != nullptr ? std::atoi(side) : 0;
  return value > 0 ? value : Side;
}

MeshScene& Scene() {
  static MeshScene scene(SideOfRun());
  return scene;
}

// zlib's one-call compression of the stream: its seconds (the least of
// `runs`) and its size.
double OneCallSeconds(const KSceneStreamWriter& stream, int runs, std::size_t& size) {
  std::vector<std::uint8_t> packed(compressBound(stream.GetLength()));
  double least = 0;
  for (int run = 0; run < runs; ++run) {
    uLongf length = static_cast<uLongf>(packed.size());
    const auto start = std::chrono::steady_clock::now();
    compress(packed.data(), &length, stream.GetData(), stream.GetLength());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run == 0 || seconds < least) least = seconds;
    size = length;
  }
  return least;
}

KProjectionInfo Perspective() { return KProjectionInfo(); }

void BM_PublishMillionTriangles(benchmark::State& state) {
  KScenePublisher publisher;
  std::vector<std::uint8_t> movie;
  // The least of the iterations, as for the one call: the least disturbed
  // by the rest of the machine.
  double publishSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!publisher.MakeMovie(Scene().scene, Perspective(), {}, movie)) {
      state.SkipWithError(publisher.GetProblem().Text().c_str());
      return;
    }
    benchmark::DoNotOptimize(movie.data());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (publishSeconds == 0 || seconds < publishSeconds) publishSeconds = seconds;
  }
  std::size_t oneCallSize = 0;
  const double oneCall =
      OneCallSeconds(publisher.GetStream(), bench::OnceOver() ? 1 : 3, oneCallSize);
  std::vector<std::uint8_t> pieces;
  KZlibPieces().Compress({publisher.GetStream().GetData(), publisher.GetStream().GetLength()},
                         pieces);
  state.counters["threads"] = KZlibPieces::Threads();
  state.counters["stream_MB"] = publisher.GetStream().GetLength() / 1e6;
  state.counters["movie_MB"] = static_cast<double>(movie.size()) / 1e6;
  state.counters["one_call_MB"] = static_cast<double>(oneCallSize) / 1e6;
  state.counters["one_call_ms"] = oneCall * 1e3;
  state.counters["vs_compress"] = publishSeconds / oneCall;
  state.counters["size_vs_one_call"] =
      static_cast<double>(pieces.size()) / static_cast<double>(oneCallSize);
}

void BM_CompressSameStream(benchmark::State& state) {
  KScenePublisher publisher;
  std::vector<std::uint8_t> movie;
  if (!publisher.MakeMovie(Scene().scene, Perspective(), {}, movie)) {
    state.SkipWithError(publisher.GetProblem().Text().c_str());
    return;
  }
  const KSceneStreamWriter& stream = publisher.GetStream();
  std::vector<std::uint8_t> packed(compressBound(stream.GetLength()));
  uLongf size = 0;
  for (auto _ : state) {
    size = static_cast<uLongf>(packed.size());
    compress(packed.data(), &size, stream.GetData(), stream.GetLength());
    benchmark::DoNotOptimize(packed.data());
  }
  state.counters["packed_MB"] = static_cast<double>(size) / 1e6;
}

}  // namespace

BENCHMARK(BM_PublishMillionTriangles)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3000>);
BENCHMARK(BM_CompressSameStream)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3000>);

namespace {

// The same publish in data mode: no movie is built.
void BM_PublishMillionTrianglesData(benchmark::State& state) {
  KScenePublisher publisher;
  std::vector<std::uint8_t> data;
  for (auto _ : state) {
    if (!publisher.MakeSceneData(Scene().scene, Perspective(), {}, data)) {
      state.SkipWithError(publisher.GetProblem().Text().c_str());
      return;
    }
    benchmark::DoNotOptimize(data.data());
  }
}

}  // namespace

BENCHMARK(BM_PublishMillionTrianglesData)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::MinTime<3000>);
