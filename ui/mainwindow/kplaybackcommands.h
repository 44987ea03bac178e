#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "ui/kplaybackclock.h"

class KCheckBox;
class KHintWindow;
class KImageButton;
class KMainWindowHost;
class KSpinEdit;
class QAction;
class QMenu;
class QTimer;

// The main window's playback and keyframe commands: the playback timer and
// its buttons on the timeline page, the frame and keyframe steps, Go to
// frame, the keys, and the timeline's pop-up menus with the key clipboard.
class KPlaybackCommands {
 public:
  explicit KPlaybackCommands(KMainWindowHost& host);

  // The timeline's two pop-up menus (after the window's actions exist).
  void CreateMenus();
  // Binds the playback, frame and key actions, gives the timeline its
  // pop-ups and takes the timeline page's playback controls.
  void Bind();

  // Starts (or changes) the playback's direction and speed.
  void StartPlayback(bool forward, bool slow);
  // The timer off and the playback buttons up; the views are drawn again,
  // without the count of dropped frames.
  void StopPlayback();
  bool Playing() const;
  bool Forward() const { return playForward_; }
  bool Slow() const { return playSlow_; }
  // One tick of the playback timer.
  void Tick();
  // The monotonic clock the playback reads (milliseconds; steady_clock
  // unless a test puts its own in).
  void SetClock(std::function<std::int64_t()> now) { playbackNow_ = std::move(now); }
  // Frames passed over by the running (or last) playback; the active view's
  // status line tells while the playback runs and there are any; a new
  // scene starts at none.
  int Dropped() const { return playbackDropped_; }
  void SetDropped(int count) { playbackDropped_ = count; }

  // The frame bar's frame, or the timeline's, made the other's and the
  // scene's (their change handlers).
  void FollowFrameBar();
  void FollowTimeline();
  // The timeline's and the frame bar's last frame from the scene.
  void RefreshRange();
  // Makes the frame current in the bar, the timeline and the scene (the bar's
  // clamped frame when barFrame), then redraws when asked.
  void GoToFrame(int frame, bool barFrame, bool redraw = true);
  void GoToFirstFrameExecute();
  void GoToLastFrameExecute();
  void StepFrameExecute(int delta);
  void StepKeyframeExecute(bool next);
  void GoToFrameExecute();
  void SetKeyExecute(bool allTracks);
  void KeyClipboardExecute(bool allKeys, bool paste);
  // Whether the timeline had keys selected when its key pop-up last opened
  // (Delete selected keyframes is run from there); true before the first.
  bool KeysSelectedAtPopup() const { return keysSelectedAtPopup_; }

 private:
  void ReleasePlaybackButtons();
  void TimelinePopup();
  void TimelineAllKeyframesPopup();

  KMainWindowHost& host_;
  bool keysSelectedAtPopup_ = true;
  QTimer* timer_ = nullptr;
  // From the start of a playback to its stop, also inside a tick (when the
  // single-shot timer has fired and is not started again yet).
  bool playing_ = false;
  bool playForward_ = true;
  bool playSlow_ = false;
  KPlaybackClock playbackClock_;
  std::function<std::int64_t()> playbackNow_;
  int playbackDropped_ = 0;
  // The Timeline page's playback controls, read at every tick; null until
  // the page makes them (then: no loop, slow-motion factor 3).
  KCheckBox* cbLoop_ = nullptr;
  KSpinEdit* edtStartFrame_ = nullptr;
  KSpinEdit* edtEndFrame_ = nullptr;
  KSpinEdit* edtSlowMotion_ = nullptr;
  // Slow backward, Backward, Forward, Slow forward; null until made.
  std::array<KImageButton*, 4> playbackButtons_{};
  // The Go to frame pop-up, the timeline page's.
  KHintWindow* hwGoToFrame_ = nullptr;
  KSpinEdit* edtFrame_ = nullptr;
  // The timeline's pop-ups and their copy and paste items.
  QMenu* pmTimeline_ = nullptr;
  QMenu* pmTimelineAllKeyframes_ = nullptr;
  QAction* miCopyKeyframeValues_ = nullptr;
  QAction* miPasteKeyframeValues_ = nullptr;
  QAction* miCopyCurrentAllKeyframes_ = nullptr;
  QAction* miPasteCurrentAllKeyframes_ = nullptr;
};
