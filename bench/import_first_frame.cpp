// The first picture after an import, in a fresh process, as the user meets
// it: a binary STL of a lit sphere of 999,996 triangles imported through
// the Import command of a main window that has just started and settled on
// the screen (import_driver), against a bare window that has just started
// the same way (bare_window_reference) and then uploads the same mesh,
// welded as the import welds it, into one vertex and one index buffer and
// draws it once. Both are watched from outside on the X server
// (ScreenWatch): the clock stops at the first change on the screen after
// which the active view (the bare window's view) no longer shows what it
// showed before the command, the part the options dialog covers left out.
//
// The program's clock starts when the options dialog's "Import" is clicked
// ("whole_ms": what the user waits for after it) and, for the figure beside
// the bare draw, when the command has read and built the model and returned
// (the benchmark's time and "frame_ms": from there on the window only puts
// what the import made on the screen); the bare window's when its command
// line comes ("bare_ms": it reads the welded mesh, uploads and draws it).
// "ratio" is frame_ms over bare_ms, the median of the rounds' ratios, with
// their least and greatest; "import_ms" is the command's own part. The
// program draws the mesh in each of its four views: "bare4_ms" and
// "ratio4" are the same for the bare window drawing it in four quarters of
// its view, the same work done bare. The active view is drawn first, the
// other three right after it: "all_ms" is the command's return to the last
// change on the screen (every view drawn), "all_ratio4" it over bare4_ms.
//
// Every round starts the three processes, one after the other, in turns
// (the first of a round moving on by one each round), each with a new home
// folder and the
// driver's shader cache (MESA_SHADER_CACHE_DIR) as the argument says: 0
// warm (one folder for each side, filled by one untimed round first), 1
// cold (a new empty folder for every process). Needs a display (xvfb-run):
//
//   taskset -c 2-5 build/bench/bench/import_first_frame_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/benchruns.h"
#include "bench/support/childprocess.h"
#include "bench/support/roundratios.h"
#include "bench/support/screenwatch.h"
#include "bench/support/temporaryfolder.h"
#include "core/kbyteorder.h"
#include "core/klog.h"
#include "history/khistory.h"
#include "import/kimportoptions.h"
#include "import/kimportstl.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "scene/kscene.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Sides = 1002;
constexpr int Bands = 500;
constexpr float Radius = 10.0f;  // the import's default scale makes it 1
constexpr int TimeoutMs = 60000;
constexpr int QuietMs = 500;

// The sphere as a binary STL, its triangles counter-clockwise seen from
// outside; the triangle at each pole whose two pole corners are one point is
// left out.
bool WriteSphere(const std::string& path) {
  auto at = [](int band, int side) {
    const double theta = M_PI * band / Bands;
    const double phi = 2.0 * M_PI * (side % Sides) / Sides;
    return std::array<float, 3>{static_cast<float>(Radius * std::sin(theta) * std::cos(phi)),
                                static_cast<float>(Radius * std::sin(theta) * std::sin(phi)),
                                static_cast<float>(Radius * std::cos(theta))};
  };
  std::vector<std::array<std::array<float, 3>, 3>> triangles;
  for (int b = 0; b < Bands; ++b) {
    for (int s = 0; s < Sides; ++s) {
      if (b != 0) triangles.push_back({at(b, s), at(b + 1, s), at(b, s + 1)});
      if (b != Bands - 1) triangles.push_back({at(b, s + 1), at(b + 1, s), at(b + 1, s + 1)});
    }
  }
  std::vector<unsigned char> bytes(84 + 50 * triangles.size(), 0);
  StoreLittleU32(bytes.data() + 80, static_cast<std::uint32_t>(triangles.size()));
  unsigned char* out = bytes.data() + 84;
  for (const auto& triangle : triangles) {
    for (int corner = 0; corner < 3; ++corner) {
      for (int axis = 0; axis < 3; ++axis) {
        StoreLittleFloat(out + 12 + 12 * corner + 4 * axis, triangle[corner][axis]);
      }
    }
    out += 50;
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// The mesh the import makes of the file, welded, as the bare window reads
// it: each vertex with the normal the import gave its first corner, and the
// faces' corners as indices. The import's scale (the instance's) is taken
// into the positions, so that the mesh is as large in the bare window as in
// the program's view.
bool WriteWeldedMesh(const std::string& model, const std::string& path) {
  KHistory history;
  KScene scene(&history);
  KImportSTL reader;
  const KImportOptions options;
  if (!reader.Import(&scene, model, &options)) return false;
  for (const auto& [id, resource] : scene.Objects().Resources()) {
    if (resource->Surfaces.empty()) continue;
    std::vector<float> vertices(6 * resource->Vertices.size(), 0.0f);
    std::vector<bool> normal(resource->Vertices.size(), false);
    for (std::size_t v = 0; v < resource->Vertices.size(); ++v) {
      const KPoint& p = resource->Vertices[v].Position;
      const float scale = options.ScaleFactor;
      vertices[6 * v] = scale * p.x, vertices[6 * v + 1] = scale * p.y;
      vertices[6 * v + 2] = scale * p.z;
    }
    std::vector<std::uint32_t> indices;
    for (const auto& surface : resource->Surfaces) {
      for (const KFace& face : surface->Faces) {
        const int corners[3] = {face.a, face.b, face.c};
        for (int k = 0; k < 3; ++k) {
          const auto v = static_cast<std::size_t>(corners[k]);
          indices.push_back(static_cast<std::uint32_t>(v));
          if (normal[v]) continue;
          normal[v] = true;
          const KVector& n = face.VertexNormals[k];
          vertices[6 * v + 3] = n.x, vertices[6 * v + 4] = n.y, vertices[6 * v + 5] = n.z;
        }
      }
    }
    std::ofstream file(path, std::ios::binary);
    const std::uint32_t counts[2] = {static_cast<std::uint32_t>(resource->Vertices.size()),
                                     static_cast<std::uint32_t>(indices.size())};
    file.write(reinterpret_cast<const char*>(counts), sizeof counts);
    file.write(reinterpret_cast<const char*>(vertices.data()),
               static_cast<std::streamsize>(vertices.size() * sizeof(float)));
    file.write(reinterpret_cast<const char*>(indices.data()),
               static_cast<std::streamsize>(indices.size() * sizeof(std::uint32_t)));
    return static_cast<bool>(file);
  }
  return false;
}

std::optional<bench::ScreenWatch::Area> AreaFrom(const std::optional<std::string>& text) {
  bench::ScreenWatch::Area area;
  if (!text ||
      std::sscanf(text->c_str(), "%d %d %d %d", &area.x, &area.y, &area.width, &area.height) != 4) {
    return std::nullopt;
  }
  return area;
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct ProgramTimes {
  double whole = 0;   // the click to the picture
  double import = 0;  // the click to the command's return
  double frame = 0;   // the command's return to the picture
  double all = 0;     // the command's return to the last change: every view drawn
};

class FirstFrame {
 public:
  FirstFrame() {
    SetLogFolder("/dev/null/none");
    if (!screen_.Ready() || folder_.Path().empty()) return;
    model_ = (folder_.Path() / "sphere.stl").string();
    mesh_ = (folder_.Path() / "sphere.mesh").string();
    ready_ = WriteSphere(model_) && WriteWeldedMesh(model_, mesh_);
  }

  bool Ready() const { return ready_; }

  // One start of the program and its import; none when a step failed.
  std::optional<ProgramTimes> Program(const std::filesystem::path& cache) {
    bench::TemporaryFolder home("ombrisk-home");
    screen_.Forget();
    bench::ChildProcess child(OMBRISK_IMPORT_DRIVER, {model_}, Environment(home.Path(), cache));
    const std::optional<bench::ScreenWatch::Area> area =
        AreaFrom(child.ReadWord("area", TimeoutMs));
    if (!area) return Failed(child, "the program's view did not draw");
    if (!screen_.Settled(QuietMs, TimeoutMs)) return Failed(child, "the program did not settle");
    std::vector<std::uint32_t> before = screen_.Pixels(*area);
    if (!child.Send("import")) return Failed(child, "the program took no command");
    const std::optional<bench::ScreenWatch::Area> dialog =
        AreaFrom(child.ReadWord("dialog", TimeoutMs));
    const std::optional<Clock::time_point> click =
        bench::ClockFromText(child.ReadWord("click", TimeoutMs).value_or(""));
    if (!dialog || !click) return Failed(child, "the options dialog did not show");
    const std::optional<Clock::time_point> picture =
        screen_.FirstChange(*area, before, TimeoutMs, &*dialog);
    const std::optional<Clock::time_point> imported =
        bench::ClockFromText(child.ReadWord("imported", TimeoutMs).value_or(""));
    if (!imported) return Failed(child, "the import did not end");
    if (!picture) return Failed(child, "the program's view did not change");
    if (*picture < *imported) return Failed(child, "the program's view changed while it imported");
    // The other views follow the active one.
    const std::optional<Clock::time_point> last = screen_.Settled(QuietMs, TimeoutMs);
    const Clock::time_point all = last && *last > *picture ? *last : *picture;
    Finish(child);
    return ProgramTimes{Milliseconds(*picture - *click), Milliseconds(*imported - *click),
                        Milliseconds(*picture - *imported), Milliseconds(all - *imported)};
  }

  // One start of the bare window and its draw in one view or in four:
  // milliseconds from its command to its picture.
  std::optional<double> Bare(const std::filesystem::path& cache, int views) {
    bench::TemporaryFolder home("ombrisk-home");
    screen_.Forget();
    bench::ChildProcess child(OMBRISK_BARE_WINDOW, {mesh_, std::to_string(views)},
                              Environment(home.Path(), cache));
    const std::optional<bench::ScreenWatch::Area> area =
        AreaFrom(child.ReadWord("area", TimeoutMs));
    if (!area) return Failed(child, "the bare view did not draw");
    if (!screen_.Settled(QuietMs, TimeoutMs))
      return Failed(child, "the bare window did not settle");
    std::vector<std::uint32_t> before = screen_.Pixels(*area);
    if (!child.Send("draw")) return Failed(child, "the bare window took no command");
    const std::optional<Clock::time_point> command =
        bench::ClockFromText(child.ReadWord("command", TimeoutMs).value_or(""));
    const std::optional<Clock::time_point> picture = screen_.FirstChange(*area, before, TimeoutMs);
    if (!command || !picture) return Failed(child, "the bare view did not change");
    Finish(child);
    return Milliseconds(*picture - *command);
  }

 private:
  static std::vector<bench::ChildProcess::Variable> Environment(
      const std::filesystem::path& home, const std::filesystem::path& cache) {
    return {{"HOME", home.c_str()},
            {"MESA_SHADER_CACHE_DIR", cache.c_str()},
            {"MESA_GLSL_CACHE_DIR", cache.c_str()},
            {"XDG_CONFIG_HOME", nullptr},
            {"XDG_DATA_HOME", nullptr},
            {"XDG_STATE_HOME", nullptr},
            {"XDG_CACHE_HOME", nullptr},
            {"OMBRISK_QUIT_AFTER_FIRST_PAINT", nullptr},
            bench::SessionBus()};
  }

  // Ends the child and lets the screen repaint where its window was.
  void Finish(bench::ChildProcess& child) {
    child.End();
    screen_.Settled(100, 2000);
    screen_.Forget();
  }
  // Says why a round failed.
  std::nullopt_t Failed(bench::ChildProcess& child, const char* why) {
    std::fprintf(stderr, "import_first_frame_bench: %s\n", why);
    Finish(child);
    return std::nullopt;
  }

  bench::ScreenWatch screen_;
  bench::TemporaryFolder folder_{"ombrisk-first-frame"};
  std::string model_;
  std::string mesh_;
  bool ready_ = false;
};

void BM_ImportToFirstPicture(benchmark::State& state) {
  static FirstFrame rounds;
  if (!rounds.Ready()) {
    state.SkipWithError("no display with damage reports, or the model could not be made");
    return;
  }
  const bool cold = state.range(0) == 1;
  state.SetLabel(cold ? "cold shader cache" : "warm shader cache");
  bench::TemporaryFolder programCache("ombrisk-cache");
  bench::TemporaryFolder bareCache("ombrisk-cache");
  if (!cold && (!rounds.Program(programCache.Path()) || !rounds.Bare(bareCache.Path(), 1))) {
    state.SkipWithError("a round failed");
    return;
  }
  std::vector<double> frames, imports, wholes, bares, fours, ratios, fourRatios, alls, allRatios;
  for (auto _ : state) {
    std::optional<ProgramTimes> program;
    std::optional<double> bare;
    std::optional<double> four;
    for (int turn = 0; turn < 3; ++turn) {
      bench::TemporaryFolder fresh("ombrisk-cache");
      const std::filesystem::path& bareFolder = cold ? fresh.Path() : bareCache.Path();
      switch ((turn + frames.size()) % 3) {
        case 0:
          program = rounds.Program(cold ? fresh.Path() : programCache.Path());
          break;
        case 1:
          bare = rounds.Bare(bareFolder, 1);
          break;
        default:
          four = rounds.Bare(bareFolder, 4);
      }
    }
    if (!program || !bare || !four) {
      state.SkipWithError("a round failed: a process did not start, draw or settle in time");
      return;
    }
    state.SetIterationTime(program->frame / 1000);
    frames.push_back(program->frame);
    imports.push_back(program->import);
    wholes.push_back(program->whole);
    bares.push_back(*bare);
    fours.push_back(*four);
    ratios.push_back(program->frame / *bare);
    fourRatios.push_back(program->frame / *four);
    alls.push_back(program->all);
    allRatios.push_back(program->all / *four);
  }
  state.counters["frame_ms"] = bench::Median(frames);
  state.counters["import_ms"] = bench::Median(imports);
  state.counters["whole_ms"] = bench::Median(wholes);
  state.counters["bare_ms"] = bench::Median(bares);
  state.counters["bare4_ms"] = bench::Median(fours);
  bench::CountRatios(state, "ratio", ratios);
  bench::CountRatios(state, "ratio4", fourRatios);
  state.counters["all_ms"] = bench::Median(alls);
  bench::CountRatios(state, "all_ratio4", allRatios);
}
BENCHMARK(BM_ImportToFirstPicture)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(bench::Iterations<10>);

}  // namespace
