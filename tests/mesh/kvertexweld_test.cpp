// The grouping of vertex positions that the weld uses.

#include "mesh/kvertexweld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// The grouping in its plain form: the vertices with no NaN sorted by
// position, descending, the vertex number breaking ties; each run of
// positions equal (with the tolerance) to the run's first vertex goes to
// that vertex.
std::vector<int> ReferenceRepresentatives(const std::vector<KVertex>& vertices) {
  std::vector<int> remap(vertices.size());
  std::vector<int> order;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    remap[i] = static_cast<int>(i);
    const KPoint& p = vertices[i].Position;
    if (!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z))
      order.push_back(static_cast<int>(i));
  }
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const KPoint& p = vertices[a].Position;
    const KPoint& q = vertices[b].Position;
    if (KPoint::SortsBefore(p, q)) return true;
    if (KPoint::SortsBefore(q, p)) return false;
    return a < b;
  });
  std::size_t r = 0;
  for (std::size_t k = 1; k < order.size(); ++k) {
    if (vertices[order[k]].Position == vertices[order[r]].Position)
      remap[order[k]] = remap[order[r]];
    else
      r = k;
  }
  return remap;
}

TEST(KVertexWeld, GroupsLikeTheSortedRuns) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  const float bound = 0x1p-20f;
  // Coordinates drawn from a few values, so that positions repeat, with the
  // signed zeros, infinities and NaN. With values within the tolerance of
  // zero the runs merge positions that differ; without them only equal
  // positions merge.
  struct Case {
    const char* what;
    std::vector<float> values;
  } cases[] = {
      {"equal positions only",
       {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, bound, std::nextafter(bound, 1.0f), 3.0f}},
      {"infinities and NaN", {0.0f, -0.0f, 1.0f, inf, -inf, nan, 2.0f}},
      {"values within the tolerance of zero",
       {0.0f, -0.0f, 1e-20f, -1e-20f, 5e-16f, 1e-15f, 2e-15f, 1.0f, inf, nan}},
      {"a value just below the bound", {0.0f, -0.0f, 1.0f, std::nextafter(bound, 0.0f), bound}},
  };
  std::mt19937 random(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uniform_int_distribution<std::size_t> pick(0, c.values.size() - 1);
    for (int size : {2, 7, 40, 300}) {
      for (int round = 0; round < 20; ++round) {
        std::vector<KVertex> vertices;
        for (int i = 0; i < size; ++i)
          vertices.emplace_back(
              KPoint(c.values[pick(random)], c.values[pick(random)], c.values[pick(random)]));
        ASSERT_EQ(KVertexWeld::Representatives(vertices), ReferenceRepresentatives(vertices))
            << size;
      }
    }
  }
}

TEST(KVertexWeld, AGridRepeatedInShuffledOrderGroupsOntoItsLowestVertices) {
  // Every point of a grid four times, half of them with z = -0.
  std::vector<KVertex> vertices;
  for (int copy = 0; copy < 4; ++copy)
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        vertices.emplace_back(KPoint(x * 0.25f, y * 0.5f, copy % 2 ? 0.0f : -0.0f));
  std::mt19937 random(5);
  std::shuffle(vertices.begin(), vertices.end(), random);
  EXPECT_EQ(KVertexWeld::Representatives(vertices), ReferenceRepresentatives(vertices));
}

}  // namespace
