#pragma once

// What the tests of picking and dragging share: the edit modes, views in
// which handle points are easy to find, mouse records at normalised
// positions, a stand-in for the screen cursor and a guard of the snap
// options.

#include <gtest/gtest.h>

#include "core/kmatrix.h"
#include "core/kmouseinfo.h"
#include "core/koptions.h"
#include "core/kpoint.h"
#include "core/kpoint2.h"
#include "core/kprojectioninfo.h"
#include "objects/kcursordevice.h"

// The edit modes of the scene (KObjectScene::GetEditMode) the manipulators
// draw and drag for.
constexpr int Move = 2;
constexpr int Scale = 3;
constexpr int Rotate = 4;
constexpr int MovePivot = 5;

// An orthographic view whose world-to-view matrix is the identity turned by
// the given angles (Rz, Ry, Rx): with none, view x and y are the scene's x
// and y and the depth is z. The view scale 2 makes a handle length L span
// L / 2 view units.
inline KProjectionInfo OrthoView(const KPoint& turns = KPoint(), float scale = 2.0f) {
  KProjectionInfo projection;
  projection.ProjectedViewMatrix.RotateZ(turns.z);
  projection.ProjectedViewMatrix.RotateY(turns.y);
  projection.ProjectedViewMatrix.RotateX(turns.x);
  projection.Scale = scale;
  projection.HalfFovTangent = 0.0f;
  return projection;
}

inline KMouseInfo MouseAt(float x, float y) {
  KMouseInfo mouse;
  mouse.Left = true;
  mouse.Position = KPoint(x, y, 0.0f);
  mouse.AspectPosition = mouse.Position;
  return mouse;
}

// The mouse at a normalised position with no button held.
inline KMouseInfo HoverAt(float x, float y) {
  KMouseInfo mouse;
  mouse.Position = KPoint(x, y, 0.0f);
  return mouse;
}

// The mouse over a scene point of the view.
inline KMouseInfo MouseOver(const KProjectionInfo& projection, const KPoint& p) {
  const KPoint v = p.Transform(projection.ProjectedViewMatrix);
  return MouseAt(v.x, v.y);
}

inline void ExpectPointNear(const KPoint& actual, const KPoint& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A fake screen cursor (there is no pointer to warp in a test): it reports
// the position the test sets and records every warp.
class FakeCursor : public KCursorDevice {
 public:
  FakeCursor() { previous_ = Install(this); }
  ~FakeCursor() override { Install(previous_); }
  FakeCursor(const FakeCursor&) = delete;
  FakeCursor& operator=(const FakeCursor&) = delete;

  KPoint2 GetPosition() const override { return position; }
  void SetPosition(const KPoint2& p) override {
    position = p;
    ++warps;
  }

  KPoint2 position;
  int warps = 0;

 private:
  KCursorDevice* previous_ = nullptr;
};

// Restores the options the test changes.
class OptionsGuard {
 public:
  OptionsGuard() : saved_(GetOptions()) {}
  ~OptionsGuard() { GetOptions() = saved_; }
  OptionsGuard(const OptionsGuard&) = delete;
  OptionsGuard& operator=(const OptionsGuard&) = delete;

 private:
  KOptions saved_;
};
