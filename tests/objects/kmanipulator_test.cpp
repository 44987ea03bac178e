// Manipulator picking: the manipulator scale, the handle under the mouse for
// every handle set, the selection by depth and the rotation rings' grab
// points, for instances, groups, cameras and lights.

#include "objects/kmanipulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "history/khistory.h"
#include "manipulatorfixtures.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "spyobjectscene.h"

namespace {

// The point of a ring of radius r at sample index i (degrees).
KPoint RingPoint(int i, float r) {
  const double a = i * std::numbers::pi / 180.0;
  return KPoint(static_cast<float>(std::sin(a) * r), static_cast<float>(std::cos(a) * r), 0.0f);
}

class ManipulatorPick : public ::testing::Test {
 protected:
  KGeometryInstance& AddInstance() {
    auto owned = std::make_unique<KGeometryInstance>(&scene, &history, "box", 1, 7);
    KGeometryInstance& instance = *owned;
    scene.Attach(std::move(owned));
    return instance;
  }

  KHistory history;
  SpyObjectScene scene;
};

TEST(ManipulatorScale, OrthographicViewsUseTheViewScalePerspectiveOnesTheDistance) {
  struct Case {
    float k;
    float viewScale;
    KPoint eye;
    bool valid;
    float s;
  } cases[] = {
      {0.0f, 2.0f, KPoint(0, 0, 50), true, 2.0f},
      {0.0000099f, 3.0f, KPoint(0, 0, 50), true, 3.0f},
      // The factor 0.00001 itself counts as perspective.
      {0.00001f, 3.0f, KPoint(0, 0, 10), true, 10000.0f},
      {0.5f, 3.0f, KPoint(0, 4, 0), true, 0.5f},
      // A zero view scale and the eye on the centre give no manipulator.
      {0.0f, 0.0f, KPoint(0, 0, 5), false, 0.0f},
      {0.5f, 1.0f, KPoint(), false, 0.0f},
  };
  for (const Case& c : cases) {
    KProjectionInfo projection;
    projection.HalfFovTangent = c.k;
    projection.Scale = c.viewScale;
    projection.Eye = c.eye;
    float s = -1.0f;
    EXPECT_EQ(KManipulator::GetScale(projection, KPoint(), s), c.valid) << c.k;
    if (c.valid) EXPECT_NEAR(s, c.s, c.s * 1e-5f) << c.k;
  }
}

TEST(ManipulatorTriangle, EitherWindingAndTheEdgeCountAsInside) {
  const KPoint a(0, 0, 0.5f);
  const KPoint b(1, 0, 0.5f);
  const KPoint c(0, 1, 0.5f);
  float depth = 0.0f;
  EXPECT_TRUE(KManipulator::HitTestTriangle(0.25f, 0.25f, a, b, c, depth));
  EXPECT_FLOAT_EQ(depth, 0.5f);
  EXPECT_TRUE(KManipulator::HitTestTriangle(0.25f, 0.25f, a, c, b, depth));
  EXPECT_TRUE(KManipulator::HitTestTriangle(0.5f, 0.0f, a, b, c, depth));
  EXPECT_FALSE(KManipulator::HitTestTriangle(0.75f, 0.75f, a, b, c, depth));
  // The depth follows a tilted triangle under the mouse.
  EXPECT_TRUE(KManipulator::HitTestTriangle(0.5f, 0.25f, KPoint(0, 0, 0), KPoint(1, 0, 1),
                                            KPoint(0, 1, 0), depth));
  EXPECT_NEAR(depth, 0.5f, 1e-6f);
}

// Every handle of the move, scale and ring sets of an instance at the
// origin, seen from the front (handle lengths are halved in the view).
TEST_F(ManipulatorPick, MouseOverEachHandleGivesItsCode) {
  KGeometryInstance& instance = AddInstance();
  scene.autoKey = true;
  struct Case {
    int mode;
    float x, y;
    KPoint turns;
    int code;
    const char* what;
  } cases[] = {
      {Move, 0.125f, 0.01f, {}, 1, "0.01 from the X arrow"},
      {Move, 0.125f, 0.03f, {}, 0, "0.03 from the X arrow"},
      {Move, 0.254f, 0.0f, {}, 1, "beyond the tip, within 0.02 of the length"},
      {Move, 0.256f, 0.0f, {}, 0, "beyond the tip's margin"},
      {Move, 0.01f, 0.2f, {}, 2, "Y arrow"},
      {Move, 0.05f, 0.04f, {}, 3, "XY square"},
      {Move, 0.05f, 0.05f, {}, 3, "XY square, on the diagonal between its triangles"},
      {Move, 0.1f, 0.07f, {}, 3, "XY square, on its outer edge"},
      {Move, 0.05f, 0.01f, {}, 1, "X arrow over the square at the same depth"},
      {Move, 0.05f, 0.01f, {-30, 0, 0}, 3, "the square nearer than the X arrow"},
      {Move, 0.05f, 0.01f, {30, 0, 0}, 1, "the X arrow nearer than the square"},
      {Move, 0.3f, 0.0f, {}, 0, "on the line of the XZ square seen edge-on"},
      {Move, 0.05f, 0.05f, {0, 90, 0}, 6, "the YZ square facing the viewer"},
      {Move, 0.01f, 0.01f, {0, 90, 0}, 2, "X arrow end-on, Y before Z at one depth"},
      {Move, 0.05f, -0.04f, {90, 0, 0}, 5, "XZ square from below"},
      {MovePivot, 0.01f, 0.2f, {}, 2, "move pivot has the move set"},
      {Scale, 0.0f, 0.0f, {}, 7, "the centre"},
      {Scale, -0.15f, 0.0f, {}, 1, "negative half of the X bar"},
      {Scale, 0.0f, -0.15f, {}, 2, "negative half of the Y bar"},
      {Scale, 0.15f, 0.02f, {}, 1, "0.02 from the X bar"},
      {Scale, 0.15f, 0.04f, {}, 0, "0.04 from the X bar"},
      {Scale, 0.0f, 0.15f, {90, 0, 0}, 4, "Z bar from below"},
      {Rotate, 0.125f, 0.2165f, {}, 4, "Z ring"},
      {Rotate, 0.0f, 0.25f, {}, 1, "X ring over the Z ring at the same depth"},
      {Rotate, 0.25f, 0.0f, {}, 2, "Y ring over the Z ring at the same depth"},
      {Rotate, 0.3f, 0.3f, {}, 0, "outside the rings"},
      {Rotate, 0.1f, 0.1f, {}, 0, "inside the rings"},
      {1, 0.125f, 0.0f, {}, 0, "select mode has no handles"},
      {6, 0.125f, 0.0f, {}, 0, "an unknown mode has no handles"},
  };
  for (const Case& c : cases) {
    const KProjectionInfo view = OrthoView(c.turns);
    EXPECT_EQ(instance.HitTestManipulator(c.mode, MouseAt(c.x, c.y), view), c.code) << c.what;
  }
}

TEST_F(ManipulatorPick, WithoutASceneOrAViewScaleNothingIsHit) {
  KGeometryInstance alone(nullptr, &history, "box", 1, 7);
  EXPECT_EQ(alone.HitTestManipulator(Move, MouseAt(0.125f, 0.0f), OrthoView()), 0);
  KGeometryInstance& instance = AddInstance();
  EXPECT_EQ(instance.HitTestManipulator(Move, MouseAt(0.0f, 0.0f), OrthoView({}, 0.0f)), 0);
}

// The frame follows the layer that the auto-key flag chooses, and the group
// the instance belongs to.
TEST_F(ManipulatorPick, HandlesSitOnTheEditedLayer) {
  KGeometryInstance& instance = AddInstance();
  KGeometryInstanceParameters& p = instance.Parameters;
  p.Position = KPoint(1, 0, 0);
  p.Pivot = KPoint(0, 1, 0);
  p.Rotation = KRotate(0, 0, 90);
  p.BasePivot = KPoint(-1, -1, 0);
  p.BasePosition = KPoint(3, 0, 0);
  p.BaseRotation = KRotate(0, 0, 90);
  const KProjectionInfo view = OrthoView();
  struct Case {
    bool autoKey;
    int mode;
    KPoint at;
    int code;
  } cases[] = {
      // Auto-key on: the move set sits on the object, where the animated
      // layer carries BasePivot (3, 0, 0), with the scene's axes; the scale
      // set at Position + Pivot, about which it scales, turns with Rotation.
      {true, Move, KPoint(3.125f, 0, 0), 1},
      {true, Move, KPoint(1.125f, 1, 0), 0},
      {true, Scale, KPoint(1.15f, 1, 0), 2},
      {true, Scale, KPoint(1, 1.15f, 0), 1},
      // Auto-key off: the animated layer carries BasePivot to (3, 0, 0) and
      // the base position to (2, 4, 0), where the scale set sits turned by
      // both rotations (180 degrees).
      {false, Move, KPoint(3.125f, 0, 0), 1},
      {false, Move, KPoint(3, 0.125f, 0), 2},
      {false, Scale, KPoint(2.15f, 4, 0), 1},
      {false, Scale, KPoint(2, 4.15f, 0), 2},
  };
  for (const Case& c : cases) {
    scene.autoKey = c.autoKey;
    EXPECT_EQ(instance.HitTestManipulator(c.mode, MouseOver(view, c.at), view), c.code)
        << c.autoKey << " " << c.mode;
  }

  // A group turned by 90 degrees turns the member's move set with it.
  auto group = std::make_unique<KGeometryGroup>(&scene, &history, "group", 9, KMatrix());
  group->Parameters.Rotation = KRotate(0, 0, 90);
  scene.Attach(std::move(group));
  p.InGroup = true;
  p.ParentGroupId = 9;
  p.Rotation = KRotate();
  scene.autoKey = true;
  // The object's point, BasePivot moved by Position to (0, -1, 0), turned
  // about the origin lies at (1, 0, 0); its X arrow points along the scene's Y.
  EXPECT_EQ(instance.HitTestManipulator(Move, MouseOver(view, KPoint(1, 0.125f, 0)), view), 1);
}

// Inside the first ring with candidates the lowest sample index is taken,
// not the nearest; the grab points are scene points of the turned frame.
TEST_F(ManipulatorPick, TheRingTakesItsFirstCandidateAndStoresTheGrabPoints) {
  KGeometryInstance& instance = AddInstance();
  scene.autoKey = true;
  instance.Parameters.Position = KPoint(1, 2, 0);
  instance.Parameters.Rotation = KRotate(0, 0, 90);
  const KProjectionInfo view = OrthoView();
  const KPoint centre(1, 2, 0);
  auto turned = [&](int i) {
    const KPoint r = RingPoint(i, 0.25f);
    return centre + KPoint(-r.y, r.x, 0);
  };
  // The mouse on sample 30: samples 26 to 34 lie within 0.02.
  EXPECT_EQ(instance.HitTestManipulator(Rotate, MouseOver(view, turned(30)), view), 4);
  ExpectPointNear(instance.RingCenter, centre);
  ExpectPointNear(instance.RingGrabPoint, turned(26));
  ExpectPointNear(instance.RingAheadPoint, turned(42));

  // A pick that takes no ring leaves them.
  EXPECT_EQ(instance.HitTestManipulator(Rotate, MouseAt(0.0f, 0.0f), view), 0);
  ExpectPointNear(instance.RingGrabPoint, turned(26));
}

TEST_F(ManipulatorPick, CamerasAndLightsOfferTheirOwnSets) {
  const KProjectionInfo view = OrthoView();
  KCamera free(&scene, &history, "free", 1, KCamera::TypeFree);
  free.Parameters.Position = KPoint();
  KCamera targeted(&scene, &history, "target", 2, KCamera::TypeTarget);
  targeted.Parameters.Position = KPoint();
  targeted.Parameters.Target = KPoint(1, 0, 0);
  KLight point(&scene, &history, "point", 3, KLight::TypePoint);
  KLight directional(&scene, &history, "sun", 4, KLight::TypeDirectional);
  directional.Parameters.Rotation = KRotate();
  using Pick = std::function<int(int, const KMouseInfo&)>;
  auto of = [&](auto& object) -> Pick {
    return [&object, &view](int mode, const KMouseInfo& mouse) {
      return object.HitTestManipulator(mode, mouse, view);
    };
  };
  struct Case {
    Pick pick;
    int mode;
    float x, y;
    int code;
    const char* what;
  } cases[] = {
      {of(targeted), Move, 0.125f, 0.01f, 1, "position X arrow"},
      {of(targeted), Move, 1.125f, 0.01f, 8, "target X arrow"},
      {of(targeted), Move, 1.01f, 0.2f, 16, "target Y arrow"},
      {of(targeted), Move, 1.05f, 0.05f, 24, "target XY square"},
      {of(free), Move, 1.125f, 0.01f, 0, "a free camera has no target"},
      // Looking along X, the roll ring stands across the scene's X.
      {of(targeted), Rotate, 0.0f, 0.25f, 4, "the roll ring"},
      {of(targeted), Rotate, 0.125f, 0.2165f, 0, "no other ring with a target"},
      {of(targeted), Scale, 0.0f, 0.0f, 0, "no scale set"},
      {of(targeted), MovePivot, 0.125f, 0.0f, 0, "no pivot set"},
      {of(point), Move, 0.01f, 0.2f, 2, "light Y arrow"},
      {of(point), Rotate, 0.125f, 0.2165f, 0, "a point light has no rings"},
      {of(directional), Rotate, 0.125f, 0.2165f, 4, "directional light Z ring"},
      {of(directional), 1, 0.01f, 0.2f, 0, "select mode"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.pick(c.mode, MouseAt(c.x, c.y)), c.code) << c.what;
  }
}

}  // namespace
