// From the start of the process to the first painted main window: the
// program (ombrisk3d, ended by OMBRISK_QUIT_AFTER_FIRST_PAINT=1 once its
// views have painted) against a bare QMainWindow with one QOpenGLWidget
// that paints once, started the same way in the same run. Wall time, each
// start a process of its own. Needs a display (xvfb-run).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

void Start(benchmark::State& state, const std::string& program) {
  setenv("OMBRISK_QUIT_AFTER_FIRST_PAINT", "1", 1);
  for (auto _ : state) {
    if (!RunOnce(program)) {
      state.SkipWithError(("cannot run " + program).c_str());
      return;
    }
  }
}

void BM_ProgramToFirstPaint(benchmark::State& state) { Start(state, OMBRISK_PROGRAM); }
BENCHMARK(BM_ProgramToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Iterations<10>)
    ->UseRealTime();

void BM_BareWindowToFirstPaint(benchmark::State& state) { Start(state, OMBRISK_BARE_WINDOW); }
BENCHMARK(BM_BareWindowToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Iterations<10>)
    ->UseRealTime();

}  // namespace
