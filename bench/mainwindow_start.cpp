// From the start of a process to its first settled picture on the screen:
// the program (ombrisk3d) against a bare QMainWindow with one QOpenGLWidget
// (bare_window_reference), and against the limit of the program's first
// picture (bare_window_reference --views): a bare window whose first frame
// makes the driver compile what the program's empty views make it compile
// (the same programs, in the same order), and does nothing else. Each start
// is a process of its own with a new home folder, as a first start is. The
// screen is watched from outside on the X server (ScreenWatch): the picture
// has settled once nothing on the screen has changed for a second, and the
// time is that of its last change, counted from the moment the process was
// started. A start that stops at its first frame would miss what the
// window shows after it; no process is told to quit, each is ended once
// timed.
//
// The driver keeps the programs it compiles in its shader cache
// (MESA_SHADER_CACHE_DIR), so a start costs less once the cache holds them.
// The argument says which start is timed: 0 warm (a folder for each side,
// filled by one untimed start first), 1 cold (a new empty folder for every
// start). Every round starts the three, one after the other, in turns (the
// first of a round moving on by one each round): "program_ms", "bare_ms"
// and "views_ms" are the medians of their times, "ratio" (program over
// bare) and "ratio_views" (program over the limit) the medians of the
// rounds' ratios with their least and greatest. Needs a display
// (xvfb-run):
//
//   taskset -c 2-5 build/bench/bench/mainwindow_start_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/benchruns.h"
#include "bench/support/childprocess.h"
#include "bench/support/roundratios.h"
#include "bench/support/screenwatch.h"
#include "bench/support/temporaryfolder.h"

namespace {

constexpr int QuietMs = 1000;
constexpr int TimeoutMs = 60000;

// Milliseconds from the start of the program to its settled picture; none
// when it did not start or settle.
std::optional<double> StartToSettled(bench::ScreenWatch& screen, const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const std::filesystem::path& cache) {
  bench::TemporaryFolder home("ombrisk-home");
  screen.Forget();
  bench::ChildProcess child(program, arguments,
                            {{"HOME", home.Path().c_str()},
                             {"MESA_SHADER_CACHE_DIR", cache.c_str()},
                             {"MESA_GLSL_CACHE_DIR", cache.c_str()},
                             {"XDG_CONFIG_HOME", nullptr},
                             {"XDG_DATA_HOME", nullptr},
                             {"XDG_STATE_HOME", nullptr},
                             {"XDG_CACHE_HOME", nullptr},
                             {"OMBRISK_QUIT_AFTER_FIRST_PAINT", nullptr},
                             bench::SessionBus()});
  const std::optional<std::chrono::steady_clock::time_point> settled =
      child.Started() ? screen.Settled(QuietMs, TimeoutMs) : std::nullopt;
  child.End();
  // The screen repaints where the window was.
  screen.Settled(100, 2000);
  if (!settled) return std::nullopt;
  return std::chrono::duration<double, std::milli>(*settled - child.Start()).count();
}

// The three sides of a round.
struct Side {
  const char* program;
  std::vector<std::string> arguments;
};

void BM_StartToSettledPicture(benchmark::State& state) {
  static bench::ScreenWatch screen;
  if (!screen.Ready()) {
    state.SkipWithError("no display with damage reports");
    return;
  }
  const bool cold = state.range(0) == 1;
  state.SetLabel(cold ? "cold shader cache" : "warm shader cache");
  const Side sides[3] = {
      {OMBRISK_PROGRAM, {}}, {OMBRISK_BARE_WINDOW, {}}, {OMBRISK_BARE_WINDOW, {"--views"}}};
  bench::TemporaryFolder caches[3] = {bench::TemporaryFolder("ombrisk-cache"),
                                      bench::TemporaryFolder("ombrisk-cache"),
                                      bench::TemporaryFolder("ombrisk-cache")};
  for (int side = 0; side < 3 && !cold; ++side) {
    if (!StartToSettled(screen, sides[side].program, sides[side].arguments, caches[side].Path())) {
      state.SkipWithError("a start failed");
      return;
    }
  }
  std::vector<double> times[3];
  std::vector<double> ratios, viewsRatios;
  for (auto _ : state) {
    std::optional<double> round[3];
    for (int turn = 0; turn < 3; ++turn) {
      const std::size_t side = (turn + ratios.size()) % 3;
      bench::TemporaryFolder fresh("ombrisk-cache");
      round[side] = StartToSettled(screen, sides[side].program, sides[side].arguments,
                                   cold ? fresh.Path() : caches[side].Path());
    }
    if (!round[0] || !round[1] || !round[2]) {
      state.SkipWithError("a start failed or did not settle in time");
      return;
    }
    state.SetIterationTime(*round[0] / 1000);
    for (int side = 0; side < 3; ++side) times[side].push_back(*round[side]);
    ratios.push_back(*round[0] / *round[1]);
    viewsRatios.push_back(*round[0] / *round[2]);
  }
  state.counters["program_ms"] = bench::Median(times[0]);
  state.counters["bare_ms"] = bench::Median(times[1]);
  state.counters["views_ms"] = bench::Median(times[2]);
  bench::CountRatios(state, "ratio", ratios);
  bench::CountRatios(state, "ratio_views", viewsRatios);
}
BENCHMARK(BM_StartToSettledPicture)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(bench::Iterations<10>);

}  // namespace
