/*
 * Moves the scene's current frame, by playback or by single jumps, and keeps the frame bar, the
 * timeline and the scene on it together. Playback runs on a single-shot timer: StartPlayback arms
 * it, and Tick asks the playback clock which frame is due, shows it through GoToFrame and arms the
 * timer again unless the clock says stop. CreateMenus has to run before Bind, which connects the
 * timer and menus made there and finds the timeline page's controls. The first, last and step
 * commands stop playback before they move. Key commands work through the scene or the timeline and
 * then refresh the undo actions or the command states.
 */
#include "ui/mainwindow/kplaybackcommands.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/kaction.h"
#include "platform/kactionmenuitem.h"
#include "platform/kshortcuttext.h"
#include "scene/kscene.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kspinedit.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/ktimelinepage.h"

namespace {

// Wraps a handler that takes no arguments for an action. The member function of the same name
// hides it inside the class, so calls there need the leading colons.
void Bind(KAction* action, std::function<void()> handler) {
  action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
}

// A steady clock doesn't jump when the system time is changed. Its start point is arbitrary, so
// only the difference between two readings means anything.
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
  return QString::fromLatin1(caption.c_str());
}

// Copies the action's state as it is now. The item doesn't follow later changes, which is why the
// pop-up handlers call this at each opening.
void FollowAction(QAction* item, const KAction& action) {
  item->setEnabled(action.Enabled());
  item->setText(PopupCaption(action));
}

}  // namespace

KPlaybackCommands::KPlaybackCommands(KMainWindowHost& host) : host_(host) {}

void KPlaybackCommands::CreateMenus() {
  // The copy and paste items of the timeline's pop-ups take their captions
  // and states from their actions when the menu opens.
  QWidget* window = host_.Window();
  pmTimeline_ = new QMenu(window);
  pmTimeline_->setObjectName("pmTimeline");
  // The delete item is tied to its action here; the plain items below get their state from
  // FollowAction and are connected in Bind.
  KActionMenuItem::AddTo(pmTimeline_, host_.Action(KCommand::DeleteSelectedKeyframes));
  miCopyKeyframeValues_ = pmTimeline_->addAction("Copy keyframe values");
  miCopyKeyframeValues_->setObjectName("miCopyKeyframeValues");
  miPasteKeyframeValues_ = pmTimeline_->addAction("Paste keyframe values");
  miPasteKeyframeValues_->setObjectName("miPasteKeyframeValues");
  pmTimelineAllKeyframes_ = new QMenu(window);
  pmTimelineAllKeyframes_->setObjectName("pmTimelineAllKeyframes");
  miCopyCurrentAllKeyframes_ = pmTimelineAllKeyframes_->addAction("Copy key group");
  miCopyCurrentAllKeyframes_->setObjectName("miCopyCurrentAllKeyframes");
  miPasteCurrentAllKeyframes_ = pmTimelineAllKeyframes_->addAction("Paste key group");
  miPasteCurrentAllKeyframes_->setObjectName("miPasteCurrentAllKeyframes");
  host_.StyleMenu(pmTimeline_);
  host_.StyleMenu(pmTimelineAllKeyframes_);
  timer_ = new QTimer(window);
  // Just a starting value: StartPlayback and Tick both pass an interval of their own to start,
  // which replaces it.
  timer_->setInterval(33);
}

void KPlaybackCommands::Bind() {
  // A clock that was set earlier is kept, so the time source can be replaced before Bind runs.
  if (!playbackNow_) {
    playbackNow_ = SteadyMilliseconds;
  }
  QWidget* window = host_.Window();
  timer_->setTimerType(Qt::PreciseTimer);
  // Fires once for each start, and Tick starts it again after its frame is shown. A slow frame
  // therefore delays the next tick instead of letting timeouts follow at a fixed rate.
  timer_->setSingleShot(true);
  QObject::connect(timer_, &QTimer::timeout, window, [this] { Tick(); });
  ::Bind(host_.Action(KCommand::SlowBackward), [this] { StartPlayback(false, true); });
  ::Bind(host_.Action(KCommand::Backward), [this] { StartPlayback(false, false); });
  ::Bind(host_.Action(KCommand::Forward), [this] { StartPlayback(true, false); });
  ::Bind(host_.Action(KCommand::SlowForward), [this] { StartPlayback(true, true); });
  ::Bind(host_.Action(KCommand::Stop), [this] {
    host_.BounceFocus();
    StopPlayback();
  });
  ::Bind(host_.Action(KCommand::GoToFirstFrame), [this] { GoToFirstFrameExecute(); });
  ::Bind(host_.Action(KCommand::GoToLastFrame), [this] { GoToLastFrameExecute(); });
  ::Bind(host_.Action(KCommand::PreviousFrame), [this] { StepFrameExecute(-1); });
  ::Bind(host_.Action(KCommand::NextFrame), [this] { StepFrameExecute(1); });
  ::Bind(host_.Action(KCommand::PreviousKeyframe), [this] { StepKeyframeExecute(false); });
  ::Bind(host_.Action(KCommand::NextKeyframe), [this] { StepKeyframeExecute(true); });
  ::Bind(host_.Action(KCommand::GoToFrame), [this] { GoToFrameExecute(); });
  ::Bind(host_.Action(KCommand::SetKey), [this] { SetKeyExecute(false); });
  ::Bind(host_.Action(KCommand::SetKeyGroup), [this] { SetKeyExecute(true); });
  ::Bind(host_.Action(KCommand::DeleteSelectedKeyframes), [this] {
    host_.BounceFocus();
    host_.Timeline()->DeleteSelectedKeys();
    host_.UpdateUndoActions();
  });
  ::Bind(host_.Action(KCommand::CopyKeyframeValues), [this] { KeyClipboardExecute(false, false); });
  ::Bind(host_.Action(KCommand::PasteKeyframeValues), [this] { KeyClipboardExecute(false, true); });
  ::Bind(host_.Action(KCommand::CopyCurrentAllKeyframes),
         [this] { KeyClipboardExecute(true, false); });
  ::Bind(host_.Action(KCommand::PasteCurrentAllKeyframes),
         [this] { KeyClipboardExecute(true, true); });

  // The timeline's pop-ups: the copy and paste items take the right-clicked
  // row and frame, then run their actions.
  KFrameModeler* timeline = host_.Timeline();
  timeline->SetKeyPopupMenu(pmTimeline_);
  timeline->SetAllKeyPopupMenu(pmTimelineAllKeyframes_);
  QObject::connect(miCopyKeyframeValues_, &QAction::triggered, window, [this] {
    // The position has to be taken before the action runs, because the same action can also be
    // executed without the menu and then works on whatever position the timeline already holds.
    host_.Timeline()->TakeKeyPopupPosition();
    host_.Action(KCommand::CopyKeyframeValues)->Execute();
  });
  QObject::connect(miPasteKeyframeValues_, &QAction::triggered, window, [this] {
    host_.Timeline()->TakeKeyPopupPosition();
    host_.Action(KCommand::PasteKeyframeValues)->Execute();
  });
  QObject::connect(miCopyCurrentAllKeyframes_, &QAction::triggered, window, [this] {
    host_.Timeline()->TakeAllKeysPopupPosition();
    host_.Action(KCommand::CopyCurrentAllKeyframes)->Execute();
  });
  QObject::connect(miPasteCurrentAllKeyframes_, &QAction::triggered, window, [this] {
    host_.Timeline()->TakeAllKeysPopupPosition();
    host_.Action(KCommand::PasteCurrentAllKeyframes)->Execute();
  });
  // The signal comes just before the menu appears, so captions and enabled states are current when
  // it is drawn.
  QObject::connect(pmTimeline_, &QMenu::aboutToShow, window, [this] { TimelinePopup(); });
  QObject::connect(pmTimelineAllKeyframes_, &QMenu::aboutToShow, window,
                   [this] { TimelineAllKeyframesPopup(); });

  // Playback reads the timeline page's loop, frames and slow-motion factor
  // at every tick, and presses its buttons; Go to frame opens its pop-up.
  if (auto* page = host_.Pages()->Get<KTimelinePage>(KPageSet::Timeline)) {
    cbLoop_ = page->Loop();
    edtStartFrame_ = page->StartFrame();
    edtEndFrame_ = page->EndFrame();
    edtSlowMotion_ = page->SlowMotion();
    hwGoToFrame_ = page->GoToFrameWindow();
    edtFrame_ = page->GoToFrameEdit();
    // The order has to match the index worked out in StartPlayback: slow backward 0, backward 1,
    // forward 2, slow forward 3. The list must also have a name for every entry of
    // playbackButtons_.
    const char* const buttons[] = {"btnSlowBackward", "btnBackward", "btnForward",
                                   "btnSlowForward"};
    for (std::size_t i = 0; i < playbackButtons_.size(); ++i) {
      // A control of another type gives null here, and the loops over the buttons skip null
      // entries.
      playbackButtons_[i] =
          dynamic_cast<KImageButton*>(KPageControls::FindControlByName(page->Page(), buttons[i]));
    }
  }
}

// Playback ------------------------------------------------------------------

bool KPlaybackCommands::Playing() const { return playing_; }

// Starts playback or changes its direction and speed while it runs. Starting a running timer again
// replaces the pending timeout, so no stop is needed in between.
void KPlaybackCommands::StartPlayback(bool forward, bool slow) {
  host_.BounceFocus();
  playForward_ = forward;
  playSlow_ = slow;
  // A new mode counts its frames from now, on from the frame shown.
  playbackClock_.Start(playbackNow_());
  playbackDropped_ = 0;
  playing_ = true;
  // Without a scene the rate is taken as 24, and without the page the slow-motion factor as 3.
  // Tick uses the same values, and the two have to agree or the first interval would differ from
  // the following ones.
  const int fps = host_.Scene() != nullptr ? host_.Scene()->GetParameters().FramesPerSecond : 24;
  const int factor = edtSlowMotion_ != nullptr ? edtSlowMotion_->Value() : 3;
  timer_->start(KPlaybackClock::FrameInterval(fps, slow, factor));
  // Forward adds 2, and equal flags add 1. Slow forward gives 2 + 1 = 3, forward 2 + 0 = 2,
  // backward 0 + 1 = 1 and slow backward 0. The loop then presses that button and releases the
  // others.
  const int pressed = (forward ? 2 : 0) + (forward == slow ? 1 : 0);
  for (std::size_t i = 0; i < playbackButtons_.size(); ++i) {
    if (playbackButtons_[i] != nullptr) {
      playbackButtons_[i]->SetDown(static_cast<int>(i) == pressed);
    }
  }
}

void KPlaybackCommands::ReleasePlaybackButtons() {
  for (KImageButton* button : playbackButtons_) {
    if (button != nullptr) {
      button->SetDown(false);
    }
  }
}

// May be called when nothing plays: the timer and buttons are reset either way, but the views are
// redrawn only if playback was running.
void KPlaybackCommands::StopPlayback() {
  timer_->stop();
  ReleasePlaybackButtons();
  if (playing_) {
    playing_ = false;
    // The dropped frames were the playback's to tell.
    host_.RedrawViews();
  }
}

// Shows the frame that is due and arms the next timeout. Range, rate and factor are read anew each
// time, so a change on the page takes effect during playback. The position comes from the frame
// bar, so a frame bar moved in the meantime is where playback goes on from.
void KPlaybackCommands::Tick() {
  KPlaybackRange range;
  range.max = host_.FrameBar()->Max();
  range.loop = cbLoop_ != nullptr && cbLoop_->Checked();
  range.startFrame = edtStartFrame_ != nullptr ? edtStartFrame_->Value() : 1;
  // Without the page the range is the whole bar, from 1 to its maximum.
  range.endFrame = edtEndFrame_ != nullptr ? edtEndFrame_->Value() : range.max;
  const int fps = host_.Scene() != nullptr ? host_.Scene()->GetParameters().FramesPerSecond : 24;
  const int factor = edtSlowMotion_ != nullptr ? edtSlowMotion_->Value() : 3;
  const KPlaybackTick tick =
      playbackClock_.Tick(playbackNow_(), host_.FrameBar()->Pos(), playForward_,
                          KPlaybackClock::FrameInterval(fps, playSlow_, factor), range);
  // With no step due the frame stays as it is, and the timer is just armed for the remaining wait.
  if (tick.steps > 0) {
    playbackDropped_ += tick.dropped;
    GoToFrame(tick.frame, true);
  }
  // Checked after the move, so the frame of the last tick is still shown. Returning here keeps the
  // timer from being armed again.
  if (tick.stop) {
    StopPlayback();
    return;
  }
  // The wait is 64 bits wide and the timer takes an int, so it is capped at 2147483647 before the
  // cast.
  timer_->start(static_cast<int>(std::min<std::int64_t>(tick.wait, 0x7FFFFFFF)));
}

// Frames --------------------------------------------------------------------

void KPlaybackCommands::FollowFrameBar() {
  host_.Timeline()->SetPos(host_.FrameBar()->Pos());
  if (KScene* scene = host_.Scene()) {
    scene->SetCurrentFrame(host_.FrameBar()->Pos());
    scene->ApplyCurrentFrame();
  }
  host_.RedrawViews();
}

// The other direction: the timeline leads. The scene is still given the bar's position, read back
// after the bar was set.
void KPlaybackCommands::FollowTimeline() {
  host_.FrameBar()->SetPos(host_.Timeline()->Pos());
  if (KScene* scene = host_.Scene()) {
    scene->SetCurrentFrame(host_.FrameBar()->Pos());
    scene->ApplyCurrentFrame();
  }
  host_.RedrawViews();
}

// Brings both controls to the scene's frame count, then refreshes the timeline so that it works
// with the new maximum. Without a scene the old ranges stay.
void KPlaybackCommands::RefreshRange() {
  const KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  host_.Timeline()->SetMax(scene->GetParameters().TotalFrames);
  host_.FrameBar()->SetMax(scene->GetParameters().TotalFrames);
  host_.Timeline()->Refresh(1 | 2);
}

// Sets bar, timeline and scene to one frame. With barFrame the scene takes the position the bar
// reports after it was set, otherwise the number asked for. A caller that redraws by itself passes
// false for redraw.
void KPlaybackCommands::GoToFrame(int frame, bool barFrame, bool redraw) {
  host_.FrameBar()->SetPos(frame);
  host_.Timeline()->SetPos(frame);
  if (KScene* scene = host_.Scene()) {
    scene->SetCurrentFrame(barFrame ? host_.FrameBar()->Pos() : frame);
    scene->ApplyCurrentFrame();
  }
  if (redraw) {
    host_.RedrawViews();
  }
}

void KPlaybackCommands::GoToFirstFrameExecute() {
  host_.BounceFocus();
  StopPlayback();
  GoToFrame(1, true);
}

void KPlaybackCommands::GoToLastFrameExecute() {
  host_.BounceFocus();
  StopPlayback();
  GoToFrame(host_.FrameBar()->Max(), true);
}

// Moves by one frame, with delta -1 or 1; the check looks at the position before the step and not
// at the target.
void KPlaybackCommands::StepFrameExecute(int delta) {
  host_.BounceFocus();
  StopPlayback();
  const int pos = host_.FrameBar()->Pos();
  // At frame 1 a step back does nothing, and neither does a step forward at the maximum; from 10 a
  // step back goes to 9. The move leaves out its own redraw because the views are redrawn below in
  // either case.
  if ((delta < 0 && pos > 1) || (delta > 0 && pos != host_.FrameBar()->Max())) {
    GoToFrame(pos + delta, false, false);
  }
  host_.RedrawViews();
}

// Jumps to the nearest keyframe after or before the current frame and stays put when there is none
// on that side.
void KPlaybackCommands::StepKeyframeExecute(bool next) {
  host_.BounceFocus();
  StopPlayback();
  const int pos = host_.FrameBar()->Pos();
  if (KScene* scene = host_.Scene()) {
    std::vector<int> frames;
    scene->GetKeyFrames(KScene::KeyTracks::EditModeTrack, frames);
    scene->GetKeyFrames(KScene::KeyTracks::OtherTracks, frames);
    // Sorted first, because unique drops only equal neighbours and both searches need ascending
    // order. The frames 10, 1, 10, 25 become 1, 10, 25.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    if (next) {
      // Finds the first keyframe beyond the position, so with keys at 1, 10 and 25 frame 10 leads
      // to 25, and from 25 there is no move.
      const auto found = std::upper_bound(frames.begin(), frames.end(), pos);
      if (found != frames.end()) {
        GoToFrame(*found, false);
      }
    } else {
      // Finds the first keyframe at or after the position; the one before it is the target. With
      // keys at 1, 10 and 25, frame 12 finds 25 and goes to 10, and frame 10 finds itself and goes
      // to 1. At the beginning of the list there is nothing earlier.
      const auto found = std::lower_bound(frames.begin(), frames.end(), pos);
      if (found != frames.begin()) {
        GoToFrame(*(found - 1), false);
      }
    }
  }
}

// Only fills and opens the pop-up; the frame doesn't change here, and running playback isn't
// stopped.
void KPlaybackCommands::GoToFrameExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  if (hwGoToFrame_ == nullptr) return;
  // The limits are set before the value, so the current frame is not measured against the range of
  // an earlier opening.
  edtFrame_->SetMinValue(1);
  edtFrame_->SetMaxValue(scene->GetParameters().TotalFrames);
  edtFrame_->SetValue(scene->GetCurrentFrame());
  const QWidget* window = host_.Window();
  // Centred in the window: with a window 1200 wide and a pop-up of 300 the left edge is 450.
  hwGoToFrame_->ShowAt((window->width() - hwGoToFrame_->width()) / 2,
                       (window->height() - hwGoToFrame_->height()) / 2);
}

// Keys ----------------------------------------------------------------------

void KPlaybackCommands::SetKeyExecute(bool allTracks) {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  // Both key commands end here: Set key passes false and the key group command true. The undo
  // actions are refreshed afterwards because the scene may have a new step to undo.
  scene->SetKey(allTracks);
  host_.UpdateUndoActions();
}

// Serves the four copy and paste commands: allKeys picks the timeline's pair of calls and paste
// picks one of the two.
void KPlaybackCommands::KeyClipboardExecute(bool allKeys, bool paste) {
  host_.BounceFocus();
  if (allKeys) {
    paste ? host_.Timeline()->PasteAllKeys() : host_.Timeline()->CopyAllKeys();
  } else {
    paste ? host_.Timeline()->PasteKeyValues() : host_.Timeline()->CopyKeyValues();
  }
  if (paste) {
    host_.UpdateUndoActions();
  } else {
    // Paste follows what the copy left: nothing to paste, nothing enabled.
    host_.UpdateCommandStates();
  }
}

void KPlaybackCommands::TimelinePopup() {
  keysSelectedAtPopup_ = host_.Timeline()->GetSelectedKeyCount() != 0;
  // The states have to be brought up to date before FollowAction copies them, or the items would
  // show those from before the menu was asked for.
  host_.UpdateCommandStates();
  FollowAction(miCopyKeyframeValues_, *host_.Action(KCommand::CopyKeyframeValues));
  FollowAction(miPasteKeyframeValues_, *host_.Action(KCommand::PasteKeyframeValues));
}

// Same order as in TimelinePopup, but the count of selected keys is not recorded here.
void KPlaybackCommands::TimelineAllKeyframesPopup() {
  host_.UpdateCommandStates();
  FollowAction(miCopyCurrentAllKeyframes_, *host_.Action(KCommand::CopyCurrentAllKeyframes));
  FollowAction(miPasteCurrentAllKeyframes_, *host_.Action(KCommand::PasteCurrentAllKeyframes));
}
