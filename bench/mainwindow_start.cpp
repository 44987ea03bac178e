// From the start of the process to the first painted main window: the
// program (ombrisk3d, ended by OMBRISK_QUIT_AFTER_FIRST_PAINT=1 once its
// views have painted) against a bare QMainWindow with one QOpenGLWidget
// that paints once, started the same way in the same run. Wall time, each
// start a process of its own. Needs a display (xvfb-run).
//
// The driver keeps the programs it compiles in its shader cache, so a start
// costs less once the cache holds them. The argument says which start is
// timed: 0 warm (a cache folder of the benchmark's own, filled by one
// untimed start first), 1 cold (a new empty cache folder for every start).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/support/benchruns.h"

extern char** environ;

namespace {

// Runs the program to its end; false when it failed.
bool RunOnce(const std::string& program) {
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    return false;
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A new empty folder in the system's temporary folder; empty on failure.
std::filesystem::path NewFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ombrisk-cache-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// Points the driver's shader cache (both names Mesa has read) at folder.
void UseCache(const std::filesystem::path& folder) {
  setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 1);
  setenv("MESA_GLSL_CACHE_DIR", folder.c_str(), 1);
}

void Start(benchmark::State& state, const std::string& program) {
  setenv("OMBRISK_QUIT_AFTER_FIRST_PAINT", "1", 1);
  const bool cold = state.range(0) == 1;
  state.SetLabel(cold ? "cold shader cache" : "warm shader cache");
  std::filesystem::path warm;
  if (!cold) {
    warm = NewFolder();
    UseCache(warm);
    if (warm.empty() || !RunOnce(program)) {
      state.SkipWithError(("cannot run " + program).c_str());
      return;
    }
  }
  std::error_code ignored;
  for (auto _ : state) {
    std::filesystem::path folder;
    if (cold) {
      state.PauseTiming();
      folder = NewFolder();
      UseCache(folder);
      state.ResumeTiming();
    }
    const bool ran = !(cold && folder.empty()) && RunOnce(program);
    if (cold) {
      state.PauseTiming();
      std::filesystem::remove_all(folder, ignored);
      state.ResumeTiming();
    }
    if (!ran) {
      state.SkipWithError(("cannot run " + program).c_str());
      break;
    }
  }
  if (!warm.empty()) std::filesystem::remove_all(warm, ignored);
}

void BM_ProgramToFirstPaint(benchmark::State& state) { Start(state, OMBRISK_PROGRAM); }
BENCHMARK(BM_ProgramToFirstPaint)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Iterations<10>)
    ->UseRealTime();

void BM_BareWindowToFirstPaint(benchmark::State& state) { Start(state, OMBRISK_BARE_WINDOW); }
BENCHMARK(BM_BareWindowToFirstPaint)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Iterations<10>)
    ->UseRealTime();

}  // namespace
