// From the start of a process to its first settled picture on the screen:
// the program (ombrisk3d) against a bare QMainWindow with one QOpenGLWidget
// (bare_window_reference), each start a process of its own with a new home
// folder, as a first start is. The screen is watched from outside on the X
// server (ScreenWatch): the picture has settled once nothing on the screen
// has changed for a second, and the time is that of its last change,
// counted from the moment the process was started. A start that stops at
// its first frame would miss what the window shows after it; neither
// process is told to quit, both are ended once timed.
//
// The driver keeps the programs it compiles in its shader cache
// (MESA_SHADER_CACHE_DIR), so a start costs less once the cache holds them.
// The argument says which start is timed: 0 warm (a folder for each side,
// filled by one untimed start first), 1 cold (a new empty folder for every
// start). Every round starts both, one after the other, in turns (the
// program first in even rounds): "program_ms" and "bare_ms" are the medians
// of their times, "ratio" the median of the rounds' ratios with their least
// and greatest. Needs a display (xvfb-run):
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

namespace {

constexpr int QuietMs = 1000;
constexpr int TimeoutMs = 60000;

// Milliseconds from the start of the program to its settled picture; none
// when it did not start or settle.
std::optional<double> StartToSettled(bench::ScreenWatch& screen, const std::string& program,
                                     const std::filesystem::path& cache) {
  bench::TemporaryFolder home("ombrisk-home");
  screen.Forget();
  bench::ChildProcess child(program, {},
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

void BM_StartToSettledPicture(benchmark::State& state) {
  static bench::ScreenWatch screen;
  if (!screen.Ready()) {
    state.SkipWithError("no display with damage reports");
    return;
  }
  const bool cold = state.range(0) == 1;
  state.SetLabel(cold ? "cold shader cache" : "warm shader cache");
  bench::TemporaryFolder programCache("ombrisk-cache");
  bench::TemporaryFolder bareCache("ombrisk-cache");
  if (!cold && (!StartToSettled(screen, OMBRISK_PROGRAM, programCache.Path()) ||
                !StartToSettled(screen, OMBRISK_BARE_WINDOW, bareCache.Path()))) {
    state.SkipWithError("a start failed");
    return;
  }
  std::vector<double> programs, bares, ratios;
  for (auto _ : state) {
    std::optional<double> program;
    std::optional<double> bare;
    for (int turn = 0; turn < 2; ++turn) {
      const bool programTurn = (turn == 0) == (programs.size() % 2 == 0);
      bench::TemporaryFolder fresh("ombrisk-cache");
      if (programTurn) {
        program =
            StartToSettled(screen, OMBRISK_PROGRAM, cold ? fresh.Path() : programCache.Path());
      } else {
        bare = StartToSettled(screen, OMBRISK_BARE_WINDOW, cold ? fresh.Path() : bareCache.Path());
      }
    }
    if (!program || !bare) {
      state.SkipWithError("a start failed or did not settle in time");
      return;
    }
    state.SetIterationTime(*program / 1000);
    programs.push_back(*program);
    bares.push_back(*bare);
    ratios.push_back(*program / *bare);
  }
  state.counters["program_ms"] = bench::Median(programs);
  state.counters["bare_ms"] = bench::Median(bares);
  bench::CountRatios(state, "ratio", ratios);
}
BENCHMARK(BM_StartToSettledPicture)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(bench::Iterations<10>);

}  // namespace
