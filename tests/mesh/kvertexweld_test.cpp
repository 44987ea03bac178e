// The grouping of vertex positions that the weld uses.

#include "mesh/kvertexweld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/mesh/meshfixtures.h"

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

// Coordinates drawn from a few values, so that positions repeat, with the
// signed zeros, infinities and NaN. With values within the tolerance of
// zero the runs merge positions that differ; without them only equal
// positions merge.
struct ValueCase {
  const char* what;
  std::vector<float> values;
};
std::vector<ValueCase> ValueCases() {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  const float bound = 0x1p-20f;
  return {
      {"equal positions only",
       {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, bound, std::nextafter(bound, 1.0f), 3.0f}},
      {"infinities and NaN", {0.0f, -0.0f, 1.0f, inf, -inf, nan, 2.0f}},
      {"values within the tolerance of zero",
       {0.0f, -0.0f, 1e-20f, -1e-20f, 5e-16f, 1e-15f, 2e-15f, 1.0f, inf, nan}},
      {"a value just below the bound", {0.0f, -0.0f, 1.0f, std::nextafter(bound, 0.0f), bound}},
  };
}

std::vector<KVertex> RandomVertices(const ValueCase& c, int size, std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> pick(0, c.values.size() - 1);
  std::vector<KVertex> vertices;
  for (int i = 0; i < size; ++i)
    vertices.emplace_back(
        KPoint(c.values[pick(random)], c.values[pick(random)], c.values[pick(random)]));
  return vertices;
}

TEST(KVertexWeld, GroupsLikeTheSortedRuns) {
  std::mt19937 random(11);
  for (const ValueCase& c : ValueCases()) {
    SCOPED_TRACE(c.what);
    for (int size : {2, 7, 40, 300}) {
      for (int round = 0; round < 20; ++round) {
        const std::vector<KVertex> vertices = RandomVertices(c, size, random);
        ASSERT_EQ(KVertexWeld::Representatives(vertices), ReferenceRepresentatives(vertices))
            << size;
      }
    }
  }
}

// The weld, on its own and with the normals, keeps the representatives that
// some face uses (through any vertex of their run) in their order and puts
// the faces on them. Two surfaces draw their corners from the first three
// quarters of the vertices, so that some runs go unused.
TEST(KVertexWeld, WeldsOntoTheUsedRepresentativesInTheirOrder) {
  std::mt19937 random(17);
  for (const ValueCase& c : ValueCases()) {
    SCOPED_TRACE(c.what);
    for (int size : {4, 40, 300}) {
      for (int round = 0; round < 10; ++round) {
        std::vector<KPoint> points;
        for (const KVertex& v : RandomVertices(c, size, random)) points.push_back(v.Position);
        std::uniform_int_distribution<int> corner(0, size * 3 / 4 - 1);
        std::vector<FaceIndices> faces[2];
        for (auto& surface : faces)
          for (int f = 0; f < size / 4 + 1; ++f)
            surface.push_back({corner(random), corner(random), corner(random)});

        std::vector<KVertex> vertices;
        for (const KPoint& p : points) vertices.emplace_back(p);
        const std::vector<int> representative = ReferenceRepresentatives(vertices);
        std::vector<char> used(vertices.size(), 0);
        for (const auto& surface : faces)
          for (const FaceIndices& f : surface)
            for (int v : {f.a, f.b, f.c}) used[representative[v]] = 1;
        std::vector<int> number(vertices.size(), -1);
        std::vector<KPoint> expected;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
          if (!used[i]) continue;
          number[i] = static_cast<int>(expected.size());
          expected.push_back(points[i]);
        }

        KGeometryResource alone(nullptr, nullptr, 1, 0, 0, "", "");
        KGeometryResource smoothed(nullptr, nullptr, 1, 0, 0, "", "");
        for (KGeometryResource* mesh : {&alone, &smoothed})
          FillMesh(*mesh, points, {faces[0], faces[1]});
        KVertexWeld::Weld(alone.Vertices, alone.Surfaces);
        smoothed.WeldVertices();
        for (KGeometryResource* mesh : {&alone, &smoothed}) {
          ASSERT_EQ(mesh->Vertices.size(), expected.size()) << size;
          for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(std::memcmp(&mesh->Vertices[i].Position, &expected[i], sizeof(KPoint)), 0)
                << size << " " << i;
          for (std::size_t s = 0; s < 2; ++s)
            for (std::size_t i = 0; i < faces[s].size(); ++i) {
              const KFace& got = mesh->Surfaces[s]->Faces[i];
              const FaceIndices& f = faces[s][i];
              ASSERT_EQ(std::tie(got.a, got.b, got.c),
                        std::tie(number[representative[f.a]], number[representative[f.b]],
                                 number[representative[f.c]]))
                  << size << " " << s << " " << i;
            }
        }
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
