#include "objects/kcamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "createoptions.h"
#include "history/khistory.h"
#include "objects/khistoryitemscenecamera.h"
#include "spyobjectscene.h"

namespace {

// m times the direction (x, y, z, 0).
KVector Direction(const KMatrix& m, float x, float y, float z) {
  return KVector(static_cast<float>(m.e[0] * x + m.e[4] * y + m.e[8] * z),
                 static_cast<float>(m.e[1] * x + m.e[5] * y + m.e[9] * z),
                 static_cast<float>(m.e[2] * x + m.e[6] * y + m.e[10] * z));
}

void ExpectVectorNear(const KVector& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-5) << what;
  EXPECT_NEAR(v.y, y, 1e-5) << what;
  EXPECT_NEAR(v.z, z, 1e-5) << what;
}

// A new camera of every type looks along +X with +Z up, from the origin
// (free) or from (-2, 0, 0) at the origin (targeted), with and without
// initial keys.
TEST(KCamera, NewCamerasLookAlongXWithZUp) {
  for (int option : {0, 2}) {
    CreateOptions options(option);
    for (int type = 0; type <= 3; ++type) {
      SpyObjectScene scene;
      scene.currentFrame = 7;
      KCamera camera(&scene, nullptr, "Camera", 0x600001, type);
      const KMatrix model = camera.GetModelMatrix();
      ExpectVectorNear(Direction(model, 0, 0, -1), 1, 0, 0, "view direction");
      ExpectVectorNear(Direction(model, 0, 1, 0), 0, 0, 1, "up");
      KPoint position;
      model.GetTranslation(position);
      EXPECT_FLOAT_EQ(position.x, type == 0 ? 0.0f : -2.0f) << type;
      // Initial keys stand at frame 1 for photo target and presentation
      // cameras, else at the scene's frame.
      const int keys = option == 2 ? 1 : 0;
      EXPECT_EQ(camera.PositionSpline->GetKeyCount(), keys);
      EXPECT_EQ(camera.TargetSpline->GetKeyCount(), keys);
      EXPECT_EQ(camera.RotationSpline->GetKeyCount(), keys);
      if (keys == 1) EXPECT_EQ(camera.PositionSpline->GetKeyFrame(0), type >= 2 ? 1 : 7) << type;
    }
  }
}

TEST(KCamera, InitialKeysFollowTheEditModeAndMakeNoUndoStep) {
  CreateOptions options(1);
  KHistory history;
  SpyObjectScene scene;
  scene.editMode = KEditMode::Rotate;
  KCamera rotate(&scene, &history, "c", 1, KCamera::TypeFree);
  EXPECT_EQ(rotate.RotationSpline->GetKeyCount(), 1);
  EXPECT_EQ(rotate.PositionSpline->GetKeyCount(), 0);
  scene.editMode = KEditMode::Move;
  KCamera move(&scene, &history, "c", 2, KCamera::TypeTarget);
  EXPECT_EQ(move.PositionSpline->GetKeyCount(), 1);
  EXPECT_EQ(move.TargetSpline->GetKeyCount(), 1);
  EXPECT_EQ(move.RotationSpline->GetKeyCount(), 0);
  EXPECT_EQ(history.GetUndoCount(), 0u);
  KCamera none(nullptr, &history, "c", 3, KCamera::TypeTarget);
  EXPECT_EQ(none.PositionSpline->GetKeyCount(), 0);
}

// The view is the inverse of the placement for every pose of both kinds.
TEST(KCamera, ViewTimesModelIsTheIdentity) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
  std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
  for (int round = 0; round < 200; ++round) {
    KCamera camera(nullptr, nullptr, "c", 1, round % 4);
    camera.Parameters.Position = KPoint(coordinate(random), coordinate(random), coordinate(random));
    camera.Parameters.Target = KPoint(coordinate(random), coordinate(random), coordinate(random));
    camera.Parameters.Rotation = KRotate(angle(random), angle(random), angle(random));
    KMatrix product = camera.GetViewMatrix();
    product.Multiply(camera.GetModelMatrix());
    for (int i = 0; i < 16; ++i)
      ASSERT_NEAR(product.e[i], i % 5 == 0 ? 1.0 : 0.0, 2e-4) << "round " << round << " e" << i;
  }
}

// A targeted camera's roll turns its up vector toward the side; a view along
// Z or onto its own position has no up vector (and so no fallback).
TEST(KCamera, UpVectorRollsAndDegenerates) {
  const KPoint eye(-2, 0, 0), origin;
  KVector up = KCamera::UpVector(eye, origin, 0.0f);
  ExpectVectorNear(up, 0, 0, 1, "no roll");
  up = KCamera::UpVector(eye, origin, 90.0f);
  ExpectVectorNear(up, 0, -1, 0, "a quarter turn toward the side d x Z");
  ExpectVectorNear(KCamera::UpVector(KPoint(0, 0, 5), origin, 30.0f), 0, 0, 0, "looking down Z");
  ExpectVectorNear(KCamera::UpVector(origin, origin, 0.0f), 0, 0, 0, "onto itself");
}

// At frame 1 the view at the first frame is the view; elsewhere it is built
// from the tracks at frame 1 (with the defaults of empty tracks) and leaves
// the camera as it is.
TEST(KCamera, ViewAtTheFirstFrame) {
  SpyObjectScene scene;
  KCamera camera(&scene, nullptr, "c", 1, KCamera::TypeTarget);
  camera.TargetSpline->SetKey(1, KPoint(0, 5, 0), nullptr);
  camera.TargetSpline->SetKey(10, KPoint(0, -5, 0), nullptr);
  camera.Parameters.Position = KPoint(1, 1, 1);  // a pose that is not keyed
  const KMatrix atOne = camera.GetViewMatrixAtFirstFrame();
  const KMatrix view = camera.GetViewMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(atOne.e[i], view.e[i]);

  scene.currentFrame = 6;
  camera.SetFrame(6);
  const KCameraParameters before = camera.Parameters;
  KCamera reference(nullptr, nullptr, "r", 2, KCamera::TypeTarget);
  reference.Parameters.Position = KCamera::TargetedPosition;
  reference.Parameters.Target = KPoint(0, 5, 0);
  const KMatrix expected = reference.GetViewMatrix();
  const KMatrix first = camera.GetViewMatrixAtFirstFrame();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(first.e[i], expected.e[i], 1e-12) << i;
  EXPECT_FALSE(camera.Parameters.Target != before.Target);

  KCamera free(&scene, nullptr, "f", 3, KCamera::TypeFree);
  KCamera freeReference(nullptr, nullptr, "r", 4, KCamera::TypeFree);
  freeReference.Parameters.Rotation = KRotate(KCamera::FreeRotation);
  const KMatrix freeFirst = free.GetViewMatrixAtFirstFrame();
  const KMatrix freeExpected = freeReference.GetViewMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(freeFirst.e[i], freeExpected.e[i], 1e-12) << i;
}

TEST(KCamera, SettersClampAsThePageExpects) {
  struct Case {
    const char* what;
    std::function<void(KCamera&)> set;
    std::function<float(const KCamera&)> get;
    float expected;
  };
  using P = KCameraParameters;
  auto field = [](float P::*f) { return [f](const KCamera& c) { return c.Parameters.*f; }; };
  const std::vector<Case> cases = {
      {"field of view above 179", [](KCamera& c) { c.SetFieldOfView(200, true); },
       field(&P::FieldOfView), 179.0f},
      {"field of view below 0 is kept", [](KCamera& c) { c.SetFieldOfView(-10, true); },
       field(&P::FieldOfView), -10.0f},
      {"minimum above the maximum", [](KCamera& c) { c.SetMouseEventsMinRotateX(20, true); },
       field(&P::MouseEventsMinRotateX), static_cast<float>(15.0 - 0.001)},
      {"minimum equal to the maximum", [](KCamera& c) { c.SetMouseEventsMinRotateY(15, true); },
       field(&P::MouseEventsMinRotateY), 15.0f},
      {"maximum below the minimum", [](KCamera& c) { c.SetMouseEventsMaxZoom(-3, true); },
       field(&P::MouseEventsMaxZoom), static_cast<float>(-1.0 + 0.001)},
      {"maximum above the minimum", [](KCamera& c) { c.SetMouseEventsMaxRotateX(40, true); },
       field(&P::MouseEventsMaxRotateX), 40.0f},
      {"zoom multiplier below 0.01", [](KCamera& c) { c.SetMouseEventsMultiplierZoom(0, true); },
       field(&P::MouseEventsMultiplierZoom), 0.01f},
      {"other multipliers take anything",
       [](KCamera& c) { c.SetMouseEventsMultiplierRotateY(-3, true); },
       field(&P::MouseEventsMultiplierRotateY), -3.0f},
      {"presentation rotation", [](KCamera& c) { c.SetRotationZ(-7, true); }, field(&P::RotationZ),
       -7.0f},
  };
  for (const Case& c : cases) {
    KCamera camera(nullptr, nullptr, "c", 1, KCamera::TypePresentation);
    c.set(camera);
    EXPECT_EQ(c.get(camera), c.expected) << c.what;
  }
}

// Name, visibility and field of view tell the scene 1|2; the movie's
// settings 2 only; the pose setters nothing.
TEST(KCamera, SettersNotifyTheirFlags) {
  SpyObjectScene scene;
  KCamera camera(&scene, nullptr, "c", 1, KCamera::TypeTarget);
  scene.received.clear();
  scene.senders.clear();
  camera.SetName("d", true);
  camera.SetVisible(false, true);
  camera.SetFieldOfView(40, true);
  camera.SetMouseEventsZoom(true, true);
  camera.SetEnableMoving(false, true);
  camera.SetRotationY(3, true);
  camera.SetPositionAndTarget(KPoint(1, 1, 1), KPoint(), true);
  camera.RotateBy(KRotate(0, 0, 5), true);
  camera.SetRotation(KRotate(1, 2, 3), true);
  EXPECT_EQ(scene.received, (std::vector<int>{3, 3, 3, 2, 2, 2}));
  for (KObject* sender : scene.senders) EXPECT_EQ(sender, &camera);
}

// Calls with commit false then one committing call make one undo step that
// holds the value from before the first; an edit that ends where it began,
// or within the setter's tolerance, makes none but still stores.
TEST(KCamera, AnEditIsOneUndoStep) {
  KHistory history;
  SpyObjectScene scene;
  KCamera camera(&scene, &history, "c", 1, KCamera::TypeFree);
  camera.SetFieldOfView(35, false);
  camera.SetFieldOfView(40, false);
  camera.SetFieldOfView(45, false);
  camera.SetFieldOfView(50, true);
  ASSERT_EQ(history.GetUndoCount(), 1u);
  history.Undo();
  EXPECT_EQ(camera.Parameters.FieldOfView, 30.0f);
  history.Redo();
  EXPECT_EQ(camera.Parameters.FieldOfView, 50.0f);

  camera.SetFieldOfView(70, false);
  camera.SetFieldOfView(50, true);
  camera.SetRotationX(0.0005f, true);
  EXPECT_EQ(history.GetUndoCount(), 1u);
  EXPECT_EQ(camera.Parameters.RotationX, 0.0005f);

  camera.SetPositionAndTarget(KPoint(3, 0, 0), KPoint(), false);
  camera.SetPositionAndTarget(KPoint(4, 0, 0), KPoint(), true);
  ASSERT_EQ(history.GetUndoCount(), 2u);
  history.Undo();
  EXPECT_FALSE(camera.Parameters.Position != KPoint());
}

// A frame change records the unkeyed pose as an undo item and puts the
// tracks' pose back; with nothing pending it records nothing.
TEST(KCamera, CommitChangesRecordsTheUnkeyedPose) {
  KHistory history;
  SpyObjectScene scene;
  KCamera camera(&scene, &history, "c", 1, KCamera::TypeTarget);
  KHistoryAction action(&history);
  EXPECT_FALSE(camera.CommitChanges(&action));
  EXPECT_TRUE(action.IsEmpty());

  camera.SetPosition(KPoint(5, 5, 5), false);
  EXPECT_TRUE(camera.CommitChanges(&action));
  ASSERT_EQ(action.GetItemCount(), 1u);
  EXPECT_FALSE(camera.Parameters.Position != KCamera::TargetedPosition);
  auto* item = static_cast<KHistoryItemSceneCamera*>(action.GetItems().front().get());
  EXPECT_EQ(item->GetOperation(), 2);
  EXPECT_FALSE(item->GetRecord().Position != KCamera::TargetedPosition)
      << "the snapshot from before the move";
}

// Keys after a manipulation: by the edit mode, what changed and force; a
// photo target keys at frame 1; one undo step holds the pose change and the
// keys, and its undo brings the old keys and pose back.
TEST(KCamera, CreateKeys) {
  struct Case {
    const char* what;
    int type, operation;
    bool force, movePosition, moveTarget, turn;
    int position, target, rotation;  // keys expected on each track
  };
  const std::vector<Case> cases = {
      {"move mode, position changed", 1, 2, false, true, false, false, 1, 0, 0},
      {"move mode, nothing changed", 1, 2, false, false, false, false, 1, 1, 0},
      {"select mode, target changed", 1, 1, false, false, true, false, 0, 1, 0},
      {"rotate mode", 1, 4, false, false, false, false, 0, 0, 1},
      {"force", 1, 1, true, false, false, false, 1, 1, 1},
      {"free camera, move mode", 0, 2, false, false, true, false, 1, 0, 0},
      {"free camera, turned", 0, 1, false, false, false, true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    KHistory history;
    SpyObjectScene scene;
    scene.currentFrame = 12;
    KCamera camera(&scene, &history, "c", 1, c.type);
    if (c.movePosition) camera.SetPosition(KPoint(1, 2, 3), false);
    if (c.moveTarget) camera.SetTarget(KPoint(3, 2, 1), false);
    if (c.turn) camera.RotateBy(KRotate(0, 0, 10), false);
    const KCameraParameters moved = camera.Parameters;
    scene.received.clear();
    camera.CreateKeys(c.operation, c.force);
    EXPECT_EQ(camera.PositionSpline->GetKeyCount(), c.position) << c.what;
    EXPECT_EQ(camera.TargetSpline->GetKeyCount(), c.target) << c.what;
    EXPECT_EQ(camera.RotationSpline->GetKeyCount(), c.rotation) << c.what;
    EXPECT_EQ(camera.PositionSpline->GetKeyFrame(0), c.position ? 12 : 0) << c.what;
    EXPECT_FALSE(camera.Parameters.Position != moved.Position) << c.what << ": the pose is keyed";
    EXPECT_EQ(scene.received, std::vector<int>{3}) << c.what;
    ASSERT_EQ(history.GetUndoCount(), 1u) << c.what;
    history.Undo();
    EXPECT_EQ(camera.PositionSpline->GetKeyCount(), 0) << c.what;
    EXPECT_FALSE(camera.Parameters.Position != (c.type ? KCamera::TargetedPosition : KPoint()))
        << c.what;
  }

  SpyObjectScene scene;
  scene.currentFrame = 30;
  KCamera photo(&scene, nullptr, "p", 1, KCamera::TypePhotoTarget);
  photo.CreateKeys(2, false);
  EXPECT_EQ(photo.PositionSpline->GetKeyFrame(0), 1);
}

// Flag 16 from the scene re-evaluates and forwards nothing; from a track it
// re-evaluates and passes the rest on with the camera as sender.
TEST(KCamera, NotifyReevaluatesAndForwards) {
  SpyObjectScene scene;
  KCamera camera(&scene, nullptr, "c", 1, KCamera::TypeTarget);
  camera.PositionSpline->SetKey(1, KPoint(9, 9, 9), nullptr);
  scene.received.clear();
  scene.senders.clear();
  camera.Parameters.Position = KPoint();
  camera.Notify(&scene, 16 | 1);
  EXPECT_FALSE(camera.Parameters.Position != KPoint(9, 9, 9));
  EXPECT_TRUE(scene.received.empty());
  camera.Notify(camera.PositionSpline.get(), 16 | 2);
  EXPECT_EQ(scene.received, std::vector<int>{2});
  EXPECT_EQ(scene.senders, std::vector<KObject*>{&camera});
  EXPECT_EQ(camera.GetTargetSpline(), camera.TargetSpline.get());
  EXPECT_EQ(KCamera(nullptr, nullptr, "f", 2, 0).GetTargetSpline(), nullptr);
}

// Cloning copies every parameter but the name; then the tracks by mode.
// Without tracks the clone stands in the pose its empty tracks give, so the
// next frame change has nothing to record.
TEST(KCamera, CloneByMode) {
  SpyObjectScene scene;
  scene.currentFrame = 8;
  for (int type : {KCamera::TypeFree, KCamera::TypeTarget, KCamera::TypePresentation}) {
    KHistory history;
    KCamera source(&scene, &history, "source", 1, type);
    source.PositionSpline->SetKey(3, KPoint(1, 0, 0), nullptr);
    source.PositionSpline->SetKey(9, KPoint(2, 0, 0), nullptr);
    source.TargetSpline->SetKey(3, KPoint(0, 4, 0), nullptr);
    source.SetFrame(8);
    source.Parameters.FieldOfView = 55;
    source.Parameters.Rotation = KRotate(0, 0, 33);
    const std::size_t steps = history.GetUndoCount();

    KCamera copied(&scene, &history, "copy", 2, type);
    copied.Clone(&source, 1);
    EXPECT_EQ(copied.Parameters.Name, "copy");
    EXPECT_EQ(copied.Parameters.FieldOfView, 55.0f);
    EXPECT_EQ(copied.PositionSpline->GetKeyCount(), 2);
    EXPECT_FALSE(copied.FramePosition != source.FramePosition);

    KCamera keyed(&scene, &history, "keyed", 3, type);
    keyed.TargetSpline->SetKey(2, KPoint(7, 7, 7), nullptr);
    const std::size_t keyedSteps = history.GetUndoCount();
    keyed.Clone(&source, 2);
    const int frame = type == KCamera::TypePresentation ? 1 : 8;
    ASSERT_EQ(keyed.PositionSpline->GetKeyCount(), 1);
    EXPECT_EQ(keyed.PositionSpline->GetKeyFrame(0), frame);
    EXPECT_FALSE(keyed.RotationSpline->GetKeyValue(0) != KPoint(0, 0, 33));
    if (type == KCamera::TypeFree)
      EXPECT_FALSE(keyed.TargetSpline->GetKeyValue(0) != KPoint(7, 7, 7)) << "left alone";
    else
      EXPECT_FALSE(keyed.TargetSpline->GetKeyValue(0) != source.Parameters.Target);
    EXPECT_EQ(history.GetUndoCount(), keyedSteps) << "no undo step of its own";

    for (int mode : {0, 5}) {
      KCamera bare(&scene, &history, "bare", 4, type);
      bare.Clone(&source, mode);
      EXPECT_EQ(bare.PositionSpline->GetKeyCount() + bare.TargetSpline->GetKeyCount() +
                    bare.RotationSpline->GetKeyCount(),
                0);
      KHistoryAction action(&history);
      EXPECT_FALSE(bare.CommitChanges(&action)) << "type " << type << " mode " << mode;
      EXPECT_FALSE(bare.Parameters.Position !=
                   (type == KCamera::TypeFree ? KPoint() : KCamera::TargetedPosition));
      EXPECT_FALSE(bare.Parameters.Rotation !=
                   (type == KCamera::TypeFree ? KCamera::FreeRotation : KPoint()));
    }
    EXPECT_GE(history.GetUndoCount(), steps);
  }
  KCamera lonely(nullptr, nullptr, "l", 1, 1);
  lonely.Clone(nullptr, 1);
  EXPECT_EQ(lonely.Parameters.Name, "l");
}

// The item of a camera: taken out of the scene and back, and the record
// exchanged, each telling the scene 1|2|8.
TEST(KHistoryItemSceneCamera, DetachAttachAndExchange) {
  SpyObjectScene scene;
  auto owned = std::make_unique<KCamera>(&scene, nullptr, "c", 0x600001, 1);
  KCamera* camera = owned.get();
  scene.Attach(std::move(owned));
  KHistoryItemSceneCamera added(nullptr, &scene, 1, camera, nullptr);
  scene.received.clear();
  added.Execute();
  EXPECT_TRUE(scene.cameras.empty());
  EXPECT_EQ(camera->Parameters.Name, "c") << "the tracks and record stay with the camera";
  added.Execute();
  EXPECT_EQ(scene.cameras.at(0x600001).get(), camera);
  EXPECT_EQ(scene.received, (std::vector<int>{11, 11}));

  KCameraParameters other;
  other.FieldOfView = 12;
  KHistoryItemSceneCamera exchange(nullptr, &scene, 2, camera, &other);
  exchange.Execute();
  EXPECT_EQ(camera->Parameters.FieldOfView, 12.0f);
  EXPECT_EQ(exchange.GetRecord().FieldOfView, 30.0f);
}

}  // namespace
