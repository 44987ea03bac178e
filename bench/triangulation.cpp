// Triangulation of large contours: the plain scans against the indexed
// searches (identical results), on a glyph-like contour with holes and on
// star polygons of growing size.
//
// With OMBRISK_BENCH_POINTS set to a folder, each benchmark writes the
// contours it triangulates there (<benchmark>.txt: the number of rings, then
// each ring as its point count and one "x y" line a point, the outer ring
// first), for bench/compare_references.py to time the reference
// triangulation on the same points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fonts/kfontdevice.h"
#include "mesh/kfontoutline.h"
#include "mesh/ktriangulation.h"

namespace {

// A star polygon of n points around (cx, cy), radii in [rmin, rmax],
// counter-clockwise; appended to vertices, its contour returned.
KContour Star(std::vector<KVertex>& vertices, std::mt19937& random, int n, double cx, double cy,
              double rmin, double rmax) {
  std::uniform_real_distribution<double> radius(rmin, rmax);
  KContour contour;
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * i / n;
    const double r = radius(random);
    contour.emplace_back(static_cast<int>(vertices.size()), 1, 0);
    vertices.emplace_back(
        KPoint(float(cx + r * std::cos(angle)), float(cy + r * std::sin(angle)), 0.0f));
  }
  return contour;
}

void WritePoints(const std::string& name, const KContourList& rings,
                 const std::vector<KVertex>& vertices) {
  const char* folder = std::getenv("OMBRISK_BENCH_POINTS");
  if (folder == nullptr || *folder == 0) return;
  FILE* out = std::fopen((std::string(folder) + "/" + name + ".txt").c_str(), "w");
  if (out == nullptr) return;
  std::fprintf(out, "%zu\n", rings.size());
  for (const KContour& ring : rings) {
    std::fprintf(out, "%zu\n", ring.size());
    for (const KEdgeVertex& r : ring) {
      const KPoint& p = vertices[static_cast<std::size_t>(r.index)].Position;
      std::fprintf(out, "%.9g %.9g\n", p.x, p.y);
    }
  }
  std::fclose(out);
}

// Twice the signed area of a ring in the xy-plane.
double Area(const KContour& ring, const std::vector<KVertex>& vertices) {
  double sum = 0.0;
  for (auto it = ring.begin(); it != ring.end(); ++it) {
    auto next = std::next(it) == ring.end() ? ring.begin() : std::next(it);
    const KPoint& p = vertices[static_cast<std::size_t>(it->index)].Position;
    const KPoint& q = vertices[static_cast<std::size_t>(next->index)].Position;
    sum += double(p.x) * q.y - double(q.x) * p.y;
  }
  return sum;
}

// The form of the searches the benchmark's first argument names.
KTriangulation::Method MethodOf(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "plain" : "indexed");
  return state.range(0) == 0 ? KTriangulation::Method::Plain : KTriangulation::Method::Automatic;
}

// 4,000 outline points around 20 holes of 40 points each, the outline first.
KContourList ContourWithHoles(std::vector<KVertex>& vertices) {
  std::mt19937 random(1);
  KContourList input;
  input.push_back(Star(vertices, random, 4000, 0, 0, 9.0, 10.0));
  for (int h = 0; h < 20; ++h) {
    const double angle = 2 * M_PI * h / 20;
    const double r = h % 2 == 0 ? 6.5 : 3.5;
    KContour hole = Star(vertices, random, 40, r * std::cos(angle), r * std::sin(angle), 0.5, 0.8);
    hole.reverse();
    input.push_back(hole);
  }
  return input;
}

// The contour with holes prepared with the hole merging and triangulated
// two-sided, as the letters are.
void BM_ContourWithHoles(benchmark::State& state) {
  const KTriangulation::Method method = MethodOf(state);
  std::vector<KVertex> vertices;
  const KContourList input = ContourWithHoles(vertices);
  WritePoints("ContourWithHoles", input, vertices);
  int faces = 0;
  for (auto _ : state) {
    KContourList list = input;
    KTriangulation t(method);
    std::vector<KFace> out;
    t.TriangulateWithHoles(list, vertices, KVector(0, 0, 1));
    faces = t.TriangulateContours(list, vertices, out, KVector(0, 0, 1), true, 5000);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["faces"] = faces;
  // The triangles of one side, which a one-sided triangulation makes.
  state.counters["triangles"] = faces / 2;
}
BENCHMARK(BM_ContourWithHoles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The stages of BM_ContourWithHoles/1 one by one, to show where its time
// goes: 0 copies the list, 1 prepares it (orientation, enclosing contours,
// bridges), 2 bridges the holes only, 3 checks the merged contour for
// crossings, 4 triangulates it without the check.
void BM_ContourWithHolesStage(benchmark::State& state) {
  std::vector<KVertex> vertices;
  const KContourList input = ContourWithHoles(vertices);
  std::vector<int> holes;
  for (int h = 1; h < static_cast<int>(input.size()); ++h) holes.push_back(h);
  const KVector up(0, 0, 1);
  // The corner normals of these rings point down: the preparation turns
  // every ring round before it bridges the holes.
  KContourList turned = input;
  for (KContour& contour : turned) contour.reverse();
  KContourList merged = input;
  {
    KTriangulation t;
    t.TriangulateWithHoles(merged, vertices, up);
  }
  const int stage = static_cast<int>(state.range(0));
  for (auto _ : state) {
    KTriangulation t;
    t.normal = up;
    if (stage <= 2) {
      KContourList list = stage == 2 ? turned : input;
      if (stage == 1) t.TriangulateWithHoles(list, vertices, up);
      if (stage == 2) t.MergeHolesIntoContour(list, vertices, list.front(), holes);
      benchmark::DoNotOptimize(list.front().size());
    } else if (stage == 3) {
      benchmark::DoNotOptimize(t.HasEdgeCrossing(merged.front(), vertices, up));
    } else {
      KContour contour = merged.front();
      std::vector<KFace> out;
      t.Triangulate(contour, vertices, out, up, true, 5000, false);
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_ContourWithHolesStage)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// A star polygon of n points with the crossing check.
void BM_StarGrowth(benchmark::State& state) {
  const KTriangulation::Method method = MethodOf(state);
  const int n = static_cast<int>(state.range(1));
  std::mt19937 random(2);
  std::vector<KVertex> vertices;
  const KContour input = Star(vertices, random, n, 0, 0, 5.0, 10.0);
  WritePoints("StarGrowth-" + std::to_string(n), {input}, vertices);
  int faces = 0;
  for (auto _ : state) {
    KContour contour = input;
    KTriangulation t(method);
    std::vector<KFace> out;
    faces = t.Triangulate(contour, vertices, out, KVector(0, 0, 1), false, 0, true);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["faces"] = faces;
  state.counters["triangles"] = faces;
  state.SetComplexityN(n);
}
BENCHMARK(BM_StarGrowth)
    ->ArgsProduct({{0, 1}, {50, 200, 1000, 2000, 4000, 8000, 16000}})
    ->Unit(benchmark::kMillisecond);

// The letter B of the largest text (500 points) at the finest split (chords
// of one pixel): reading the outline, and meshing its face as the font
// creator does.
void BM_GlyphOutline(benchmark::State& state) {
  KFontDevice dc;
  if (!dc.SelectFont("DejaVu Sans", 500)) {
    state.SkipWithError("no font");
    return;
  }
  std::size_t points = 0;
  for (auto _ : state) {
    KFontOutlineContours outline;
    int advance = 0;
    KFontOutline::GetFontOutline(dc, 'B', outline, 1.0f, advance);
    points = 0;
    for (const auto& c : outline) points += c.size();
    benchmark::DoNotOptimize(outline.size());
  }
  state.counters["points"] = double(points);
}
BENCHMARK(BM_GlyphOutline)->Unit(benchmark::kMillisecond);

void BM_GlyphFace(benchmark::State& state) {
  const KTriangulation::Method method = MethodOf(state);
  KFontDevice dc;
  if (!dc.SelectFont("DejaVu Sans", 500)) {
    state.SkipWithError("no font");
    return;
  }
  KFontOutlineContours outline;
  int advance = 0;
  KFontOutline::GetFontOutline(dc, 'B', outline, 1.0f, advance);
  std::vector<KVertex> vertices;
  KContourList input;
  for (const auto& c : outline) {
    input.emplace_back();
    for (const auto& p : c) {
      input.back().emplace_back(static_cast<int>(vertices.size()), 1, p.curve);
      vertices.emplace_back(KPoint(p.point.x * 0.001f, p.point.y * 0.001f, 0.0f));
    }
  }
  {
    KContourList rings = input;
    auto outer =
        std::max_element(rings.begin(), rings.end(), [&](const KContour& a, const KContour& b) {
          return std::fabs(Area(a, vertices)) < std::fabs(Area(b, vertices));
        });
    rings.splice(rings.begin(), rings, outer);
    WritePoints("GlyphFace", rings, vertices);
  }
  int faces = 0;
  for (auto _ : state) {
    KContourList list = input;
    KTriangulation t(method);
    std::vector<KFace> out;
    t.TriangulateWithHoles(list, vertices, KVector(0, 0, 1));
    faces =
        t.TriangulateContours(list, vertices, out, KVector(0, 0, 1), true, int(vertices.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["faces"] = faces;
  state.counters["triangles"] = faces / 2;
}
BENCHMARK(BM_GlyphFace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
