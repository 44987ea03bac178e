/*
 * The tests drive KLight directly, mostly against a SpyObjectScene, which supplies the current
 * frame and collects notifications, and in some tests a KHistory, which counts and replays undo
 * steps. A light's live pose is in Parameters, while PositionSpline and RotationSpline hold its
 * keyed track. SetFrame brings the track's pose into Parameters, and GetFinalLight turns
 * Parameters into a KFinalLight. The last test covers the history item that takes a light out of
 * the scene or exchanges its record.
 */
#include "objects/klight.h"

#include <gtest/gtest.h>

#include <vector>

#include "createoptions.h"
#include "history/khistory.h"
#include "objects/khistoryitemscenelight.h"
#include "spyobjectscene.h"

namespace {

TEST(KLight, ANewLightIsWhiteAndLightsDownward) {
  KLight light(nullptr, nullptr, "Light", 0x400001, KLight::TypeDirectional);
  EXPECT_EQ(light.Parameters.Color.ToRGB(), 0xFFFFFF);
  EXPECT_EQ(light.Parameters.Color.a, 1.0f);
  EXPECT_EQ(KLightParameters().Color.ToRGB(), 0) << "the record's own default is black";
  std::vector<KFinalLight> lights;
  light.GetFinalLight(lights, nullptr);
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0].Kind, KFinalLight::Directional);
  EXPECT_NEAR(lights[0].Direction.z, -1.0f, 1e-7);
}

TEST(KLight, FinalLightTable) {
  struct Case {
    const char* what;
    int type;
    KRotate rotation;
    int count, kind;
    KVector direction;
  };
  // The directions follow from turning (0, 0, -1). 90 degrees about X give (0, 1, 0), and 90 about
  // Y give (-1, 0, 0). With both X and Z at 90, the X turn gives (0, 1, 0) first and the Z turn
  // then takes that to (-1, 0, 0); the other order would end at (0, 1, 0).
  const std::vector<Case> cases = {
      {"point light", 0, KRotate(90, 0, 0), 1, KFinalLight::Point, KVector()},
      {"directional, tipped about X", 1, KRotate(90, 0, 0), 1, KFinalLight::Directional,
       KVector(0, 1, 0)},
      {"directional, about Y", 1, KRotate(0, 90, 0), 1, KFinalLight::Directional,
       KVector(-1, 0, 0)},
      {"directional, Z turns after X", 1, KRotate(90, 0, 90), 1, KFinalLight::Directional,
       KVector(-1, 0, 0)},
      {"unknown type", 5, KRotate(), 0, 0, KVector()},
  };
  for (const Case& c : cases) {
    KLight light(nullptr, nullptr, "l", 1, c.type);
    light.Parameters.Position = KPoint(1, 2, 3);
    light.Parameters.Rotation = c.rotation;
    light.SetColor(0x336699, true);
    // Set after SetColor, which puts alpha back to 1.
    light.Parameters.Color.a = 0.5f;
    // One entry is there beforehand, so the size check shows that GetFinalLight appends and does
    // not clear the list.
    std::vector<KFinalLight> lights(1, KFinalLight(KPoint(), KColor()));
    light.GetFinalLight(lights, nullptr);
    ASSERT_EQ(lights.size(), 1u + c.count) << c.what;
    // With nothing appended, back() would be the placeholder entry.
    if (c.count == 0) continue;
    const KFinalLight& got = lights.back();
    EXPECT_EQ(got.Kind, c.kind) << c.what;
    EXPECT_EQ(got.Color.ToRGB(), 0x336699) << c.what;
    EXPECT_EQ(got.Color.a, 0.5f) << c.what << ": all four components";
    if (c.kind == KFinalLight::Point) {
      EXPECT_FALSE(got.Position != KPoint(1, 2, 3)) << c.what;
    } else {
      EXPECT_NEAR(got.Direction.x, c.direction.x, 1e-6) << c.what;
      EXPECT_NEAR(got.Direction.y, c.direction.y, 1e-6) << c.what;
      EXPECT_NEAR(got.Direction.z, c.direction.z, 1e-6) << c.what;
    }
  }
}

// A point light's rotation is never keyed nor evaluated: not by its first
// keys, not by key creation in rotate mode, not by a clone.
TEST(KLight, APointLightNeverGetsARotationKey) {
  CreateOptions options(2);
  SpyObjectScene scene;
  // The frame has to be set before the lights are built, because their first keys are placed at
  // the scene's frame.
  scene.currentFrame = 4;
  KLight point(&scene, nullptr, "p", 1, KLight::TypePoint);
  KLight directional(&scene, nullptr, "d", 2, KLight::TypeDirectional);
  EXPECT_EQ(point.PositionSpline->GetKeyCount(), 1);
  EXPECT_EQ(point.RotationSpline->GetKeyCount(), 0);
  EXPECT_EQ(directional.RotationSpline->GetKeyCount(), 1);
  EXPECT_EQ(directional.RotationSpline->GetKeyFrame(0), 4);

  point.CreateKeys(4, true);
  EXPECT_EQ(point.RotationSpline->GetKeyCount(), 0);
  // Without the first key from construction, the one counted below can only come from CreateKeys.
  directional.RotationSpline->DeleteAllKeys(nullptr);
  directional.CreateKeys(4, false);
  EXPECT_EQ(directional.RotationSpline->GetKeyCount(), 1) << "rotate mode keys even unchanged";

  point.Parameters.Rotation = KRotate(10, 0, 0);
  KLight clone(&scene, nullptr, "c", 3, KLight::TypePoint);
  clone.RotationSpline->DeleteAllKeys(nullptr);
  clone.Clone(&point, 2);
  EXPECT_EQ(clone.RotationSpline->GetKeyCount(), 0);

  // The rotation of a point light is not evaluated from its track.
  point.RotationSpline->SetKey(1, KPoint(45, 0, 0), nullptr);
  point.SetFrame(1);
  // The result is zero: neither the 45 degrees keyed at frame 1 nor the 10 degrees set above
  // survive the frame change.
  EXPECT_FALSE(point.Parameters.Rotation != KPoint());
}

// The colour: stored from 0xRRGGBB with alpha 1, compared as the integer;
// the same colour at commit records nothing.
TEST(KLight, SettersRecordChangesAndNotify) {
  KHistory history;
  SpyObjectScene scene;
  KLight light(&scene, &history, "l", 1, KLight::TypePoint);
  // Drops whatever construction reported, so that only the setters below are counted.
  scene.received.clear();
  light.Parameters.Color.a = 0.25f;
  light.SetColor(0xFFFFFF, true);
  // White over white is no change of the integer, so there is no step, yet the alpha of 0.25 has
  // been replaced by 1.
  EXPECT_EQ(history.GetUndoCount(), 0u);
  EXPECT_EQ(light.Parameters.Color.a, 1.0f);
  light.SetColor(0x00FF00, false);
  light.SetColor(0x0000FF, true);
  light.SetName("m", true);
  light.SetVisible(false, true);
  // Green was not committed, so green and blue together make one step; the name and the visibility
  // make the other two.
  EXPECT_EQ(history.GetUndoCount(), 3u);
  light.SetPosition(KPoint(1, 0, 0), true);
  light.RotateBy(KRotate(0, 0, 3), true);
  light.SetRotation(KRotate(0, 0, 6), true);
  // Eight setter calls leave five entries, so not every setter call reaches the scene's list.
  EXPECT_EQ(scene.received, (std::vector<int>{3, 3, 3, 3, 3}));
  EXPECT_EQ(history.GetUndoCount(), 6u);
  for (int step = 0; step < 6; ++step) history.Undo();
  EXPECT_EQ(light.Parameters.Color.ToRGB(), 0xFFFFFF);
  EXPECT_EQ(light.Parameters.Name, "l");
}

// With auto-key off a moved light goes back to its track at the next frame
// change, and that change is one undo step holding the moved pose (the
// move, committed, is the step before it).
TEST(KLight, AMovedLightReturnsToItsTrack) {
  KHistory history;
  SpyObjectScene scene;
  KLight light(&scene, &history, "l", 1, KLight::TypeDirectional);
  light.PositionSpline->SetKey(1, KPoint(1, 1, 1), nullptr);
  light.SetPosition(KPoint(5, 0, 0), false);
  light.SetPosition(KPoint(5, 0, 0), true);
  const std::size_t steps = history.GetUndoCount();
  // The history takes ownership two lines below. The check between them is an EXPECT because an
  // ASSERT would return early and leak the action.
  KHistoryAction* action = new KHistoryAction(&history);
  // This must come before SetFrame, which overwrites the moved position with the track's.
  EXPECT_TRUE(light.CommitChanges(action));
  history.AddAction(std::unique_ptr<KHistoryAction>(action));
  light.SetFrame(2);
  EXPECT_FALSE(light.Parameters.Position != KPoint(1, 1, 1));
  // The one step more is the action added above; SetFrame adds none of its own.
  ASSERT_EQ(history.GetUndoCount(), steps + 1);
  history.Undo();
  EXPECT_FALSE(light.Parameters.Position != KPoint(5, 0, 0));
  history.Undo();
  EXPECT_FALSE(light.Parameters.Position != KPoint(1, 1, 1));
}

TEST(KLight, CloneByMode) {
  SpyObjectScene scene;
  scene.currentFrame = 6;
  KLight source(&scene, nullptr, "source", 1, KLight::TypeDirectional);
  source.PositionSpline->SetKey(2, KPoint(1, 2, 3), nullptr);
  source.RotationSpline->SetKey(2, KPoint(0, 45, 0), nullptr);
  source.SetColor(0x123456, true);
  // SetKey only edits the tracks; this brings the keyed pose into Parameters, where the clones
  // below can find it.
  source.SetFrame(6);

  KLight copied(&scene, nullptr, "copy", 2, KLight::TypeDirectional);
  copied.Clone(&source, 1);
  EXPECT_EQ(copied.Parameters.Name, "copy");
  EXPECT_EQ(copied.Parameters.Color.ToRGB(), 0x123456);
  EXPECT_EQ(copied.RotationSpline->GetKeyCount(), 1);

  KLight keyed(&scene, nullptr, "keyed", 3, KLight::TypeDirectional);
  keyed.Clone(&source, 2);
  // The source's key was set at frame 2, so this key is a new one, holding the pose the source has
  // at frame 6.
  EXPECT_EQ(keyed.PositionSpline->GetKeyFrame(0), 6) << "lights key at the scene's frame";
  EXPECT_FALSE(keyed.RotationSpline->GetKeyValue(0) != KPoint(0, 45, 0));

  KLight bare(&scene, nullptr, "bare", 4, KLight::TypeDirectional);
  bare.Clone(&source, 6);
  EXPECT_EQ(bare.PositionSpline->GetKeyCount() + bare.RotationSpline->GetKeyCount(), 0);
  // The source stands at (1, 2, 3), so mode 6 has not taken over its position.
  EXPECT_FALSE(bare.Parameters.Position != KPoint());
  KHistoryAction action(nullptr);
  EXPECT_FALSE(bare.CommitChanges(&action));
}

TEST(KLight, LocalMatrixTranslatesThenTurnsZYX) {
  KLight light(nullptr, nullptr, "l", 1, KLight::TypeDirectional);
  light.Parameters.Position = KPoint(1, 2, 3);
  light.Parameters.Rotation = KRotate(10, 20, 30);
  // Starting from a scaled matrix shows that the light's transform is multiplied onto what is
  // passed in and does not replace it.
  KMatrix scaled;
  scaled.Scale(2, 2, 2);
  light.MultLocalMatrix(scaled);
  KMatrix expected;
  expected.Scale(2, 2, 2);
  expected.Translate(1, 2, 3);
  expected.RotateZ(30);
  expected.RotateY(20);
  expected.RotateX(10);
  // The comparison is exact, so the same steps in the same order are expected; an equivalent
  // formula could differ in the last bits.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(scaled.e[i], expected.e[i]);
}

TEST(KHistoryItemSceneLight, DetachAndExchange) {
  SpyObjectScene scene;
  auto owned = std::make_unique<KLight>(&scene, nullptr, "l", 0x400001, 0);
  // Stays usable after the scene takes ownership, but dangles once Release has deleted the light.
  KLight* light = owned.get();
  scene.Attach(std::move(owned));
  {
    KHistoryItemSceneLight removed(nullptr, &scene, 1, light, nullptr);
    removed.Execute();
    EXPECT_TRUE(scene.lights.empty());
    EXPECT_EQ(removed.GetOperation(), 0);
    removed.Release();  // deletes the light the item holds
  }
  KLight kept(&scene, nullptr, "k", 2, 0);
  KLightParameters other;
  other.Name = "other";
  // This light lives on the stack, so the item must not end up deleting it; only the two records
  // change places.
  KHistoryItemSceneLight exchange(nullptr, &scene, 2, &kept, &other);
  exchange.Execute();
  EXPECT_EQ(kept.Parameters.Name, "other");
  EXPECT_EQ(exchange.GetRecord().Name, "k");
}

}  // namespace
