// The main window's playback and keyframe commands: the playback timer,
// the frame and keyframe steps, Go to frame, the keys, the timeline's
// pop-up menus and the pivot commands.
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "platform/kaction.h"
#include "platform/kglwindow.h"
#include "platform/kshortcuttext.h"
#include "scene/kscene.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpanel.h"
#include "ui/controls/kspinedit.h"
#include "ui/tfrmombrisk3d.h"
#include "ui/tfrmtexturemanager.h"

namespace {

// Binds the playback, keyframe and pivot actions to their handlers and plays the scene with a
// single-shot timer. StartPlayback stores direction and speed, starts the clock and arms the
// timer; each timeout asks the clock which frame is due, shows it through GoToFrame and arms the
// timer again until the clock says stop. The first, last, single-frame and keyframe steps stop
// that timer first, then move through the same GoToFrame, which sets frame bar, timeline and scene
// together. Clipboard commands work on the timeline and keep the paste actions in step with what
// can be pasted.
void Bind(KAction* action, std::function<void()> handler) {
  action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
}

// The steady clock does not jump when the system time is changed, so differences between two
// readings stay valid. The value itself has no calendar meaning.
std::int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A pop-up item's caption: the action's, then four blanks and the shortcut
// when it has one.
QString PopupCaption(const KAction& action) {
  std::string caption = action.Caption();
  const std::string shortcut = ShortCutToText(action.ShortCut());
  if (!shortcut.empty()) {
    caption += "    " + shortcut;
  }
  // The caption's bytes are read as Latin-1, one character per byte.
  return QString::fromLatin1(caption.c_str());
}

// Copies the action's state once and sets up no link, so it has to run again each time a menu
// opens.
void FollowAction(QAction* item, const KAction& action) {
  item->setEnabled(action.Enabled());
  item->setText(PopupCaption(action));
}

}  // namespace

void TfrmOmbrisk3D::BindTimelineCommands() {
  // A time source set before this call is kept; the steady clock only fills an empty one.
  if (!playbackNow) {
    playbackNow = SteadyMilliseconds;
  }
  // Qt's default coarse timer may be off by about five percent, which would show at playback
  // rates. Single shot, because each tick works out its own wait before arming the timer again.
  timerTimeline->setTimerType(Qt::PreciseTimer);
  timerTimeline->setSingleShot(true);
  QObject::connect(timerTimeline, &QTimer::timeout, this, [this] { timerTimelineTimer(); });
  Bind(Action("actionSlowBackward"), [this] { StartPlayback(false, true); });
  Bind(Action("actionBackward"), [this] { StartPlayback(false, false); });
  Bind(Action("actionForward"), [this] { StartPlayback(true, false); });
  Bind(Action("actionSlowForward"), [this] { StartPlayback(true, true); });
  Bind(Action("actionStop"), [this] {
    BounceFocus();
    StopPlayback();
  });
  Bind(Action("actionGoToFirstFrame"), [this] { GoToFirstFrameExecute(); });
  Bind(Action("actionGoToLastFrame"), [this] { GoToLastFrameExecute(); });
  Bind(Action("actionPreviousFrame"), [this] { StepFrameExecute(-1); });
  Bind(Action("actionNextFrame"), [this] { StepFrameExecute(1); });
  Bind(Action("actionPreviousKeyframe"), [this] { StepKeyframeExecute(false); });
  Bind(Action("actionNextKeyframe"), [this] { StepKeyframeExecute(true); });
  Bind(Action("actionGoToFrame"), [this] { GoToFrameExecute(); });
  Bind(Action("actionSetKey"), [this] { SetKeyExecute(false); });
  Bind(Action("actionSetKeyGroup"), [this] { SetKeyExecute(true); });
  Bind(Action("actionDeleteSelectedKeyframes"), [this] {
    BounceFocus();
    timeline->DeleteSelectedKeys();
    UpdateUndoActions();
  });
  Bind(Action("actionCopyKeyframeValues"), [this] { KeyClipboardExecute(false, false); });
  Bind(Action("actionPasteKeyframeValues"), [this] { KeyClipboardExecute(false, true); });
  Bind(Action("actionCopyCurrentAllKeyframes"), [this] { KeyClipboardExecute(true, false); });
  Bind(Action("actionPasteCurrentAllKeyframes"), [this] { KeyClipboardExecute(true, true); });
  Bind(Action("actionCenterPivotPoint"), [this] { CenterPivotPointExecute(); });
  Bind(Action("actionCenterPivotPointToObject"), [this] { CenterPivotPointToObjectExecute(); });
  Bind(Action("actionManualObjectTransform"), [this] { ManualObjectTransformExecute(); });
  frmTextureManager = new TfrmTextureManager(this);
  Bind(Action("actionTextureManager"), [this] { TextureManagerExecute(); });

  // The timeline's pop-ups: the copy and paste items take the right-clicked
  // row and frame, then run their actions.
  QObject::connect(miCopyKeyframeValues, &QAction::triggered, this, [this] {
    // The position has to be taken before the action runs, since the action's handler passes no
    // row or frame to the timeline.
    timeline->TakeKeyPopupPosition();
    Action("actionCopyKeyframeValues")->Execute();
  });
  QObject::connect(miPasteKeyframeValues, &QAction::triggered, this, [this] {
    timeline->TakeKeyPopupPosition();
    Action("actionPasteKeyframeValues")->Execute();
  });
  QObject::connect(miCopyCurrentAllKeyframes, &QAction::triggered, this, [this] {
    timeline->TakeAllKeysPopupPosition();
    Action("actionCopyCurrentAllKeyframes")->Execute();
  });
  QObject::connect(miPasteCurrentAllKeyframes, &QAction::triggered, this, [this] {
    timeline->TakeAllKeysPopupPosition();
    Action("actionPasteCurrentAllKeyframes")->Execute();
  });
  QObject::connect(pmTimeline, &QMenu::aboutToShow, this, [this] { pmTimelinePopup(); });
  QObject::connect(pmTimelineAllKeyframes, &QMenu::aboutToShow, this,
                   [this] { pmTimelineAllKeyframesPopup(); });
  // Nothing is on the clipboards yet.
  Action("actionPasteKeyframeValues")->SetEnabled(false);
  Action("actionPasteCurrentAllKeyframes")->SetEnabled(false);
}

// Playback ------------------------------------------------------------------

bool TfrmOmbrisk3D::Playing() const { return timerTimeline->isActive(); }

void TfrmOmbrisk3D::StartPlayback(bool forward, bool slow) {
  BounceFocus();
  playForward = forward;
  playSlow = slow;
  // A new mode counts its frames from now, on from the frame shown.
  playbackClock.Start(playbackNow());
  playbackDropped = 0;
  // Without a scene the rate is 24 frames a second, and without the slow motion edit the factor is
  // 3. The tick handler uses the same defaults, so both reach the same interval.
  const int fps = scene ? scene->GetParameters().FramesPerSecond : 24;
  const int factor = edtSlowMotion != nullptr ? edtSlowMotion->Value() : 3;
  timerTimeline->start(KPlaybackClock::FrameInterval(fps, slow, factor));
  // Gives the button's index in the order slow backward, backward, forward, slow forward. Backward
  // at normal speed is 0 + 1 = 1 because both flags are false; slow forward is 2 + 1 = 3; forward
  // is 2 + 0 = 2. The loop then releases the other buttons as it presses this one.
  const int pressed = (forward ? 2 : 0) + (forward == slow ? 1 : 0);
  for (std::size_t i = 0; i < playbackButtons.size(); ++i) {
    if (playbackButtons[i] != nullptr) {
      playbackButtons[i]->SetDown(static_cast<int>(i) == pressed);
    }
  }
}

void TfrmOmbrisk3D::ReleasePlaybackButtons() {
  for (KImageButton* button : playbackButtons) {
    if (button != nullptr) {
      button->SetDown(false);
    }
  }
}

void TfrmOmbrisk3D::StopPlayback() {
  timerTimeline->stop();
  ReleasePlaybackButtons();
}

void TfrmOmbrisk3D::timerTimelineTimer() {
  // The range, loop flag, rate and slow factor are read afresh on each tick, so changing them
  // during playback takes effect without a restart.
  KPlaybackRange range;
  range.max = frameBar->Max();
  range.loop = cbLoop != nullptr && cbLoop->Checked();
  range.startFrame = edtStartFrame != nullptr ? edtStartFrame->Value() : 1;
  range.endFrame = edtEndFrame != nullptr ? edtEndFrame->Value() : range.max;
  const int fps = scene ? scene->GetParameters().FramesPerSecond : 24;
  const int factor = edtSlowMotion != nullptr ? edtSlowMotion->Value() : 3;
  const KPlaybackTick tick =
      playbackClock.Tick(playbackNow(), frameBar->Pos(), playForward,
                         KPlaybackClock::FrameInterval(fps, playSlow, factor), range);
  // A tick without steps leaves the shown frame alone and just arms the timer for the remaining
  // wait.
  if (tick.steps > 0) {
    playbackDropped += tick.dropped;
    GoToFrame(tick.frame, true);
  }
  // Checked after the frame is shown, so a tick that both steps and stops still displays its last
  // frame.
  if (tick.stop) {
    StopPlayback();
    return;
  }
  // QTimer takes an int of milliseconds, so a longer wait is cut to the largest int before the
  // cast.
  timerTimeline->start(static_cast<int>(std::min<std::int64_t>(tick.wait, 0x7FFFFFFF)));
}

// Frames --------------------------------------------------------------------

void TfrmOmbrisk3D::GoToFrame(int frame, bool barFrame, bool redraw) {
  frameBar->SetPos(frame);
  timeline->SetPos(frame);
  if (scene) {
    // With barFrame the scene takes the position the bar reports after SetPos, so both agree even
    // if the bar did not accept the number as given. Otherwise the scene gets the requested frame
    // itself.
    scene->SetCurrentFrame(barFrame ? frameBar->Pos() : frame);
    scene->ApplyCurrentFrame();
  }
  if (redraw) {
    RedrawViews();
  }
}

void TfrmOmbrisk3D::GoToFirstFrameExecute() {
  BounceFocus();
  timerTimeline->stop();
  GoToFrame(1, true);
  ReleasePlaybackButtons();
}

void TfrmOmbrisk3D::GoToLastFrameExecute() {
  BounceFocus();
  timerTimeline->stop();
  GoToFrame(frameBar->Max(), true);
  ReleasePlaybackButtons();
}

void TfrmOmbrisk3D::StepFrameExecute(int delta) {
  BounceFocus();
  timerTimeline->stop();
  const int pos = frameBar->Pos();
  // There is no wrap-around: at frame 1 a step back does nothing, and at the bar's maximum a step
  // forward does nothing. GoToFrame is told not to redraw because the call below does it in either
  // case.
  if ((delta < 0 && pos > 1) || (delta > 0 && pos != frameBar->Max())) {
    GoToFrame(pos + delta, false, false);
  }
  RedrawViews();
  ReleasePlaybackButtons();
}

void TfrmOmbrisk3D::StepKeyframeExecute(bool next) {
  BounceFocus();
  timerTimeline->stop();
  const int pos = frameBar->Pos();
  if (scene) {
    std::vector<int> frames;
    scene->GetKeyFrames(KScene::KeyTracks::EditModeTrack, frames);
    scene->GetKeyFrames(KScene::KeyTracks::OtherTracks, frames);
    // Both kinds of track can have a key on the same frame. Sorting comes first because unique
    // drops only neighbouring duplicates and the searches below need ordered frames.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    if (next) {
      // Finds the first key strictly after the current frame. With keys at 1, 10 and 20, frame 10
      // goes to 20, and frame 20 stays where it is.
      const auto found = std::upper_bound(frames.begin(), frames.end(), pos);
      if (found != frames.end()) {
        GoToFrame(*found, false);
      }
    } else {
      // Finds the first key at or after the current frame, so the one before it is strictly
      // earlier. With keys at 1, 10 and 20, frame 10 goes to 1, frame 15 to 10, and frame 1 stays.
      const auto found = std::lower_bound(frames.begin(), frames.end(), pos);
      if (found != frames.begin()) {
        GoToFrame(*(found - 1), false);
      }
    }
  }
  ReleasePlaybackButtons();
}

void TfrmOmbrisk3D::GoToFrameExecute() {
  BounceFocus();
  if (!scene) {
    return;
  }
  if (hwGoToFrame == nullptr) return;
  // The limits are set before the value, as the edit could still carry the range of a shorter
  // scene.
  edtFrame->SetMinValue(1);
  edtFrame->SetMaxValue(scene->GetParameters().TotalFrames);
  edtFrame->SetValue(scene->GetCurrentFrame());
  hwGoToFrame->ShowAt((width() - hwGoToFrame->width()) / 2, (height() - hwGoToFrame->height()) / 2);
}

// Keys ----------------------------------------------------------------------

void TfrmOmbrisk3D::SetKeyExecute(bool allTracks) {
  BounceFocus();
  if (!scene) {
    return;
  }
  scene->SetKey(allTracks);
  UpdateUndoActions();
}

// The two flags choose between two separate clipboards and between copy and paste. A paste can add
// an undo step, so it refreshes Undo and Redo; a copy changes only whether the matching paste is
// enabled.
void TfrmOmbrisk3D::KeyClipboardExecute(bool allKeys, bool paste) {
  BounceFocus();
  if (allKeys) {
    paste ? timeline->PasteAllKeys() : timeline->CopyAllKeys();
  } else {
    paste ? timeline->PasteKeyValues() : timeline->CopyKeyValues();
  }
  if (paste) {
    UpdateUndoActions();
  } else {
    // Paste follows what the copy left: nothing to paste, nothing enabled.
    Action(allKeys ? "actionPasteCurrentAllKeyframes" : "actionPasteKeyframeValues")
        ->SetEnabled(allKeys ? timeline->CanPasteAllKeys() : timeline->CanPasteKeyValues());
  }
}

void TfrmOmbrisk3D::pmTimelinePopup() {
  // The actions are brought up to date first, because the menu items below copy their state as it
  // is at that moment.
  Action("actionDeleteSelectedKeyframes")->SetEnabled(timeline->GetSelectedKeyCount() != 0);
  Action("actionCopyKeyframeValues")->SetEnabled(true);
  Action("actionPasteKeyframeValues")->SetEnabled(timeline->CanPasteKeyValues());
  FollowAction(miCopyKeyframeValues, *Action("actionCopyKeyframeValues"));
  FollowAction(miPasteKeyframeValues, *Action("actionPasteKeyframeValues"));
}

void TfrmOmbrisk3D::pmTimelineAllKeyframesPopup() {
  Action("actionPasteCurrentAllKeyframes")->SetEnabled(timeline->CanPasteAllKeys());
  FollowAction(miCopyCurrentAllKeyframes, *Action("actionCopyCurrentAllKeyframes"));
  FollowAction(miPasteCurrentAllKeyframes, *Action("actionPasteCurrentAllKeyframes"));
}

// The texture manager -------------------------------------------------------

void TfrmOmbrisk3D::TextureManagerExecute() {
  BounceFocus();
  // The scene is handed over at each opening, since the window may have replaced it since the last
  // one. The window keeps ownership.
  frmTextureManager->SetScene(scene.get());
  frmTextureManager->ShowModal();
  UpdateUndoActions();
  if (scene) {
    OnSelectionChanged(scene.get());
  }
}

// The pivot -----------------------------------------------------------------

void TfrmOmbrisk3D::CenterPivotPointExecute() {
  BounceFocus();
  if (!scene) {
    return;
  }
  // An instance or a group has its pivot centred; with another selection nothing moves.
  if (KGeometryInstance* instance = scene->GetSelected<KGeometryInstance>()) {
    instance->CenterPivot();
  } else if (KGeometryGroup* group = scene->GetSelected<KGeometryGroup>()) {
    group->CenterPivot();
  }
  UpdateUndoActions();
}

void TfrmOmbrisk3D::CenterPivotPointToObjectExecute() {
  BounceFocus();
  if (scene) {
    // Just switches picking on; the pivot is not moved by this command itself.
    scene->SetPivotCenterPicking(true);
  }
}
