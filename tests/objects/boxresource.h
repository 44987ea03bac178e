#pragma once

// A mesh as the instances see it, for the tests of this folder, which lies
// below the meshes: the vertex positions only, a geometry version the test
// moves on, and a count of the boxes computed. The real mesh's side of the
// interface is tested with the meshes of the drawing tests.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/kboundbox.h"
#include "core/kmatrix.h"
#include "objects/kinstanceresource.h"
#include "spyobjectscene.h"

class BoxResource : public KInstanceResource {
 public:
  // The box from lo to hi, as its eight corners.
  BoxResource(const KPoint& lo, const KPoint& hi) { SetBox(lo, hi); }

  void SetBox(const KPoint& lo, const KPoint& hi) {
    KBoundBox box;
    box.Min = lo;
    box.Max = hi;
    KPoint corners[8];
    box.GetCorners(corners);
    points.assign(corners, corners + 8);
    ++version;
  }

  KBoundBox GetBoundBox(const KMatrix& matrix) override {
    ++boxesComputed;
    KBoundBox box;
    box.Set(points.front().Transform(matrix));
    for (const KPoint& p : points) box.Add(p.Transform(matrix));
    return box;
  }
  void Draw(const KProjectionInfo&, int, bool) override { ++draws; }
  bool IsTransparent(const KProjectionInfo&) override { return transparent; }
  std::uint64_t GetGeometryVersion() override { return version; }

  std::vector<KPoint> points;
  std::uint64_t version = 1000;
  int boxesComputed = 0;
  int draws = 0;
  bool transparent = false;
};

// The spy scene with meshes by id.
class ResourceScene : public SpyObjectScene {
 public:
  BoxResource& AddResource(unsigned id, const KPoint& lo, const KPoint& hi) {
    resources[id] = std::make_unique<BoxResource>(lo, hi);
    return *resources[id];
  }
  KInstanceResource* GetInstanceResource(unsigned id) const override {
    auto it = resources.find(id);
    return it != resources.end() ? it->second.get() : nullptr;
  }

  std::map<unsigned, std::unique_ptr<BoxResource>> resources;
};
