// The playback and keyframe commands of the main window, through its
// actions, its keys and its timeline pop-ups.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "mainwindowfixture.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kbezierspline.h"
#include "objects/kgeometryinstance.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kspinedit.h"

namespace {

using PlaybackTest = MainWindowTest;

KGeometryInstance* AddBox(KScene& scene) {
  return scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                               nullptr);
}

// Keys the selected object at the frame with the position (Move tool) or
// the rotation (Rotate tool) given, through the window's own commands.
void KeyAt(TfrmOmbrisk3D& window, int frame, KCommand tool, KPoint value) {
  window.Playback().GoToFrame(frame, true);
  window.Host().Action(tool)->Execute();
  KGeometryInstance* instance = window.Host().Scene()->GetSelected<KGeometryInstance>();
  if (tool == KCommand::MoveObject) {
    instance->SetPosition(value, true);
  } else {
    instance->SetRotation(value, true);
  }
  window.Host().Action(KCommand::SetKey)->Execute();
}

// Previous and Next keyframe walk the position and rotation tracks merged
// (a frame both have counts once); nothing moves past the last key, and
// nothing at all without a single selection.
TEST_F(PlaybackTest, KeyframeStepsWalkTheMergedTracks) {
  FindControl<KDownImageButton>(*window, "btnAutoKey")->SetDown(true);
  Action(KCommand::AutoKey).Execute();
  KGeometryInstance* box = AddBox(Scene());
  Scene().SelectObject(box->Id, nullptr);
  KeyAt(*window, 5, KCommand::MoveObject, KPoint(1, 0, 0));
  KeyAt(*window, 10, KCommand::MoveObject, KPoint(2, 0, 0));
  KeyAt(*window, 10, KCommand::RotateObject, KPoint(0, 0, 30));
  KeyAt(*window, 20, KCommand::RotateObject, KPoint(0, 0, 60));
  window->Host().Action(KCommand::MoveObject)->Execute();
  window->Playback().GoToFrame(1, true);

  struct Step {
    KCommand action;
    int frame;
  };
  const Step walk[] = {{KCommand::NextKeyframe, 5},      {KCommand::NextKeyframe, 10},
                       {KCommand::NextKeyframe, 20},     {KCommand::NextKeyframe, 20},
                       {KCommand::PreviousKeyframe, 10}, {KCommand::PreviousKeyframe, 5},
                       {KCommand::PreviousKeyframe, 5},  {KCommand::NextFrame, 6},
                       {KCommand::PreviousFrame, 5}};
  for (const Step& step : walk) {
    Action(step.action).Execute();
    EXPECT_EQ(window->Host().FrameBar()->Pos(), step.frame) << step.action;
    EXPECT_EQ(window->Host().Timeline()->Pos(), step.frame) << step.action;
    EXPECT_EQ(Scene().GetCurrentFrame(), step.frame) << step.action;
  }
  Scene().SelectObject(0, nullptr);
  Action(KCommand::NextKeyframe).Execute();
  EXPECT_EQ(window->Host().FrameBar()->Pos(), 5);
  // The first and last frames, and the frame steps that stay at the ends.
  Action(KCommand::GoToLastFrame).Execute();
  EXPECT_EQ(window->Host().FrameBar()->Pos(), Scene().GetParameters().TotalFrames);
  Action(KCommand::NextFrame).Execute();
  EXPECT_EQ(window->Host().FrameBar()->Pos(), Scene().GetParameters().TotalFrames);
  Action(KCommand::GoToFirstFrame).Execute();
  Action(KCommand::PreviousFrame).Execute();
  EXPECT_EQ(Scene().GetCurrentFrame(), 1);
}

// Ctrl+C on one box copies its position key; Ctrl+V with another box
// selected keys that box's position at the current frame, one undo step.
// Paste stays off while nothing is copied, and a copy where the track has
// no key empties the clipboard again.
TEST_F(PlaybackTest, CopiedKeyValuesPasteOntoAnotherObject) {
  FindControl<KDownImageButton>(*window, "btnAutoKey")->SetDown(true);
  Action(KCommand::AutoKey).Execute();
  KGeometryInstance* a = AddBox(Scene());
  KGeometryInstance* b = AddBox(Scene());
  Scene().SelectObject(a->Id, nullptr);
  KeyAt(*window, 4, KCommand::MoveObject, KPoint(3, 2, 1));
  EXPECT_FALSE(Action(KCommand::PasteKeyframeValues).Enabled());
  QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(Action(KCommand::PasteKeyframeValues).Enabled());

  Scene().SelectObject(b->Id, nullptr);
  window->Playback().GoToFrame(9, true);
  const std::size_t steps = window->Host().History()->GetUndoCount();
  QTest::keyClick(window->windowHandle(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(b->PositionSpline->HasKeyAtFrame(9));
  EXPECT_EQ(b->PositionSpline->GetValueAtFrame(9), KPoint(3, 2, 1));
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 1);
  EXPECT_TRUE(Action(KCommand::Undo).Enabled());

  // Frame 9 of the first box has no key: the copy leaves nothing to paste.
  Scene().SelectObject(a->Id, nullptr);
  QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(Action(KCommand::PasteKeyframeValues).Enabled());
}

// Alt+G, a frame and Enter: the frame is chosen, the pop-up closes and the
// keys are the views' again, so P starts the playback at once.
TEST_F(PlaybackTest, EnterInGoToFrameGivesTheKeysBackToTheViews) {
  Scene().SetSetting(&KSceneParameters::TotalFrames, 50, true);
  window->Host().ActiveView()->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(window->windowHandle(), Qt::Key_G, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return window->Host()
            .Pages()
            ->Get<KTimelinePage>(KPageSet::Timeline)
            ->GoToFrameWindow()
            ->isVisible();
      },
      kEventMs));
  KInnerEdit* field =
      window->Host().Pages()->Get<KTimelinePage>(KPageSet::Timeline)->GoToFrameEdit()->Edit();
  field->setFocus(Qt::MouseFocusReason);
  field->selectAll();
  QTest::keyClicks(field, "17");
  QTest::keyClick(field, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Scene().GetCurrentFrame(), 17);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return !window->Host()
                    .Pages()
                    ->Get<KTimelinePage>(KPageSet::Timeline)
                    ->GoToFrameWindow()
                    ->isVisible();
      },
      kEventMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->Host().ActiveView()->hasFocus(); }, kEventMs));
  EXPECT_EQ(QApplication::focusWidget(), window->Host().ActiveView());
  QTest::keyClick(window->windowHandle(), Qt::Key_P);
  QApplication::processEvents();
  EXPECT_TRUE(window->Playback().Playing());
  EXPECT_TRUE(window->Playback().Forward());
  window->Playback().StopPlayback();
}

// The timeline's pop-ups show their items with the shortcut after four
// blanks, enabled by what can be done at the opening.
TEST_F(PlaybackTest, TimelinePopupsTakeCaptionsAndStatesFromTheirActions) {
  Action(KCommand::PasteKeyframeValues).SetEnabled(true);
  emit FindControl<QMenu>(*window, "pmTimeline")->aboutToShow();
  EXPECT_EQ(FindControl<QAction>(*window, "miCopyKeyframeValues")->text(),
            "Copy keyframe values    Ctrl+C");
  EXPECT_EQ(FindControl<QAction>(*window, "miPasteKeyframeValues")->text(),
            "Paste keyframe values    Ctrl+V");
  EXPECT_TRUE(FindControl<QAction>(*window, "miCopyKeyframeValues")->isEnabled());
  EXPECT_FALSE(FindControl<QAction>(*window, "miPasteKeyframeValues")->isEnabled());
  EXPECT_FALSE(Action(KCommand::PasteKeyframeValues).Enabled());
  EXPECT_FALSE(Action(KCommand::DeleteSelectedKeyframes).Enabled());
  Action(KCommand::PasteCurrentAllKeyframes).SetShortCut(0);
  emit FindControl<QMenu>(*window, "pmTimelineAllKeyframes")->aboutToShow();
  EXPECT_EQ(FindControl<QAction>(*window, "miCopyCurrentAllKeyframes")->text(),
            "Copy key group    Ctrl+Alt+C");
  EXPECT_EQ(FindControl<QAction>(*window, "miPasteCurrentAllKeyframes")->text(), "Paste key group");
  EXPECT_FALSE(FindControl<QAction>(*window, "miPasteCurrentAllKeyframes")->isEnabled());
}

// Starting a mode while another runs changes only the direction and the
// speed; Stop and the frame commands end the playback. The clock the
// window reads is the test's here, and the ticks are run by hand.
TEST_F(PlaybackTest, PlaybackModesAndTheirEnds) {
  std::int64_t now = 0;
  window->Playback().SetClock([&now] { return now; });
  window->Playback().GoToFrame(7, true);
  Action(KCommand::Forward).Execute();
  EXPECT_TRUE(window->Playback().Playing());
  now += 41;
  window->Playback().Tick();
  EXPECT_EQ(window->Host().FrameBar()->Pos(), 8);
  Action(KCommand::SlowBackward).Execute();
  EXPECT_TRUE(window->Playback().Playing());
  EXPECT_FALSE(window->Playback().Forward());
  EXPECT_TRUE(window->Playback().Slow());
  EXPECT_EQ(window->Host().FrameBar()->Pos(), 8);
  now += 41;
  window->Playback().Tick();  // slow motion: 123 ms a frame
  EXPECT_EQ(window->Host().FrameBar()->Pos(), 8);
  now += 123 - 41;
  window->Playback().Tick();
  EXPECT_EQ(window->Host().FrameBar()->Pos(), 7);
  EXPECT_EQ(Scene().GetCurrentFrame(), 7);
  for (KCommand end : {KCommand::Stop, KCommand::GoToFirstFrame, KCommand::NextFrame,
                       KCommand::PreviousKeyframe, KCommand::GoToLastFrame}) {
    Action(KCommand::Backward).Execute();
    ASSERT_TRUE(window->Playback().Playing());
    Action(end).Execute();
    EXPECT_FALSE(window->Playback().Playing()) << end;
  }
  // Backward from frame 2 shows frame 1 and stops there.
  window->Playback().GoToFrame(2, true);
  Action(KCommand::Backward).Execute();
  now += 41;
  window->Playback().Tick();
  EXPECT_EQ(window->Host().FrameBar()->Pos(), 1);
  EXPECT_FALSE(window->Playback().Playing());
}

// The frames a playback passes over show in the active view's status line
// while it plays, and go with its end, however it ends; the count of the
// last playback stays for whoever asks.
TEST_F(PlaybackTest, TheDroppedFramesShowOnlyWhileThePlaybackRuns) {
  std::int64_t now = 0;
  window->Playback().SetClock([&now] { return now; });
  Scene().SetSetting(&KSceneParameters::TotalFrames, 100, true);
  window->Playback().RefreshRange();
  KGLWindow* view = window->Host().ActiveView();
  auto caption = [&] {
    view->grabFramebuffer();
    return view->GetCaption();
  };
  // No command: the playback runs to the last frame.
  for (const std::optional<KCommand> end :
       {std::optional(KCommand::Stop), std::optional(KCommand::GoToFirstFrame),
        std::optional(KCommand::NextFrame), std::optional(KCommand::NextKeyframe),
        std::optional<KCommand>()}) {
    SCOPED_TRACE(end ? CommandName(*end) : "the last frame");
    window->Playback().GoToFrame(90, true);
    Action(KCommand::Forward).Execute();
    EXPECT_EQ(caption().find("Dropped frames"), std::string::npos) << caption();
    // A tick a few frames late passes over the frames between.
    now += 41 * 4;
    window->Playback().Tick();
    ASSERT_TRUE(window->Playback().Playing());
    const int dropped = window->Playback().Dropped();
    ASSERT_GT(dropped, 0);
    EXPECT_NE(caption().find("Dropped frames: " + std::to_string(dropped)), std::string::npos)
        << caption();
    // The end draws the view again, without the count.
    QApplication::processEvents();
    int paints = 0;
    const auto render = view->OnRender;
    view->OnRender = [&](KGLViewport* v) {
      render(v);
      ++paints;
    };
    if (!end) {
      now += 41 * 20;
      window->Playback().Tick();
    } else {
      Action(*end).Execute();
    }
    ASSERT_FALSE(window->Playback().Playing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; }, kEventMs));
    view->OnRender = render;
    EXPECT_EQ(view->GetCaption().find("Dropped frames"), std::string::npos) << view->GetCaption();
    EXPECT_EQ(caption().find("Dropped frames"), std::string::npos) << caption();
    EXPECT_GT(window->Playback().Dropped(), 0);
  }
}

// A scene of about 200,000 triangles plays on the real timer and clock
// through to its last frame: every frame is drawn, or the frames the views
// could not keep up with are counted and the status line says so.
TEST_F(PlaybackTest, AHeavySceneShowsEveryFrameOrSaysItDropsFrames) {
  constexpr int Sides = 448;
  constexpr int Bands = 224;
  KGeometryInstance* instance = Scene().CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeGeometry, "Sphere", "", nullptr, nullptr);
  KGeometryResource* mesh = Scene().GetGeometryResource(instance->ResourceId);
  mesh->CreateVertices((Bands + 1) * Sides);
  for (int b = 0; b <= Bands; ++b) {
    for (int s = 0; s < Sides; ++s) {
      const double theta = M_PI * b / Bands;
      const double phi = 2.0 * M_PI * s / Sides;
      mesh->Vertices[static_cast<std::size_t>(b * Sides + s)].Position = KPoint(
          static_cast<float>(std::sin(theta) * std::cos(phi)),
          static_cast<float>(std::sin(theta) * std::sin(phi)), static_cast<float>(std::cos(theta)));
    }
  }
  KGeometrySurface* surface =
      mesh->Surfaces.empty() ? mesh->CreateSurface() : mesh->Surfaces.front().get();
  surface->Faces.clear();
  for (int b = 0; b < Bands; ++b) {
    for (int s = 0; s < Sides; ++s) {
      const int a = b * Sides + s;
      const int next = b * Sides + (s + 1) % Sides;
      KFace face;
      face.a = a, face.b = a + Sides, face.c = next;
      surface->Faces.push_back(face);
      face.a = next, face.b = a + Sides, face.c = next + Sides;
      surface->Faces.push_back(face);
    }
  }
  mesh->UpdateNormals();
  ASSERT_GE(surface->Faces.size(), 200000u);
  Scene().SetSetting(&KSceneParameters::TotalFrames, 24, true);
  window->Playback().RefreshRange();
  window->Playback().GoToFrame(1, true);
  QApplication::processEvents();

  std::vector<int> drawn;
  // The status line of a frame drawn while the playback had dropped frames,
  // with the count then.
  std::string droppingCaption;
  int droppingCount = 0;
  KGLWindow* view = window->Host().ActiveView();
  auto render = view->OnRender;
  view->OnRender = [&](KGLViewport* v) {
    render(v);
    if (window->Playback().Playing() || drawn.empty() ||
        drawn.back() != window->Host().FrameBar()->Pos()) {
      drawn.push_back(window->Host().FrameBar()->Pos());
    }
    if (window->Playback().Playing() && window->Playback().Dropped() > 0) {
      droppingCaption = v->GetCaption();
      droppingCount = window->Playback().Dropped();
    }
  };
  const auto start = std::chrono::steady_clock::now();
  Action(KCommand::Forward).Execute();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Playback().Playing(); }, 60000));
  const auto took = std::chrono::steady_clock::now() - start;
  (void)QTest::qWaitFor([&] { return !drawn.empty() && drawn.back() == 24; }, 5000);
  view->OnRender = render;

  EXPECT_EQ(window->Host().FrameBar()->Pos(), 24);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back(), 24);
  int missed = 0;
  for (int frame = 2; frame <= 24; ++frame) {
    if (std::find(drawn.begin(), drawn.end(), frame) == drawn.end()) ++missed;
  }
  EXPECT_LE(missed, window->Playback().Dropped());
  // Never faster than the rate: the last frame is due 23 frames in. The
  // playback's clock counts whole milliseconds, so its start may lie up to
  // a millisecond before the moment it read.
  EXPECT_GE(took, std::chrono::milliseconds(23 * 41 - 1));
  std::printf(
      "[ playback ] 23 frames at 24 fps in %lld ms, %d dropped, %d not drawn\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
      window->Playback().Dropped(), missed);
  if (droppingCount > 0) {
    EXPECT_NE(droppingCaption.find("Dropped frames: " + std::to_string(droppingCount)),
              std::string::npos)
        << droppingCaption;
  }
  // Once the playback ended the count is no longer told.
  view->grabFramebuffer();
  EXPECT_EQ(view->GetCaption().find("Dropped frames"), std::string::npos) << view->GetCaption();
  // A new scene starts without the old one's count.
  window->Playback().SetDropped(26);
  Scene().ClearModified();
  Action(KCommand::New).Execute();
  view = window->Host().ActiveView();
  view->grabFramebuffer();
  EXPECT_EQ(view->GetCaption().find("Dropped frames"), std::string::npos) << view->GetCaption();
}

}  // namespace
