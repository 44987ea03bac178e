#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/kopenglsetup.h"

// Runs the program's benchmarks inside a Qt application, prepared for
// OpenGL first when openGL is set. finish (may be null) runs while the
// application still exists: it lets go of what the benchmarks share.
inline int RunGuiBenchmarks(int argc, char** argv, bool openGL, void (*finish)() = nullptr) {
  if (openGL) KOpenGLSetup::PrepareApplication();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (finish != nullptr) finish();
  return 0;
}

// The shared fixture when it is ready; otherwise the benchmark is skipped
// with why and null comes back.
template <class Fixture>
Fixture* ReadyOrSkip(benchmark::State& state, Fixture& fixture, const char* why) {
  if (fixture.Ready()) return &fixture;
  state.SkipWithError(why);
  return nullptr;
}
