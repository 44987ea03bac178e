// Every frame change evaluates every track of the scene. The scene of the
// measure: 1,000 tracks, each evaluated at every frame of a 1,000-frame
// timeline (a million evaluations an iteration), with k keys a track spread
// over the timeline. Evaluate finds the segment by binary search; the walk
// from the first key is what it replaced.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "objects/kbezierspline.h"

namespace {

constexpr int Tracks = 1000;
constexpr int Frames = 1000;

std::vector<std::unique_ptr<KBezierSpline>> MakeTracks(int keys) {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> value(-10.0f, 10.0f);
  std::vector<std::unique_ptr<KBezierSpline>> tracks;
  for (int t = 0; t < Tracks; ++t) {
    auto track = std::make_unique<KBezierSpline>(nullptr, nullptr, t % 2);
    for (int k = 0; k < keys; ++k)
      track->SetKey(1 + k * 3, KPoint(value(random), value(random), value(random)), nullptr);
    tracks.push_back(std::move(track));
  }
  return tracks;
}

// The frames of the timeline, spread over the keyed frames.
std::vector<float> Timeline(int keys) {
  std::vector<float> frames;
  const float span = static_cast<float>((keys - 1) * 3);
  for (int f = 0; f < Frames; ++f) frames.push_back(1.0f + span * (f + 0.5f) / Frames);
  return frames;
}

template <KPoint (KBezierSpline::*Evaluate)(float) const>
void EvaluateScene(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const auto tracks = MakeTracks(keys);
  const std::vector<float> frames = Timeline(keys);
  for (auto _ : state) {
    for (float frame : frames) {
      for (const auto& track : tracks) benchmark::DoNotOptimize(((*track).*Evaluate)(frame));
    }
  }
  state.SetItemsProcessed(state.iterations() * Tracks * Frames);
}

void BM_EvaluateTimeline(benchmark::State& state) {
  EvaluateScene<&KBezierSpline::Evaluate>(state);
}
void BM_EvaluateTimelineByWalk(benchmark::State& state) {
  EvaluateScene<&KBezierSpline::EvaluateByWalk>(state);
}

}  // namespace

BENCHMARK(BM_EvaluateTimeline)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateTimelineByWalk)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
