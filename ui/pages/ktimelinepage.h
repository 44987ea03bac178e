#pragma once

#include "ui/pages/kpropertypage.h"

class KCheckBox;
class KGroupBox;
class KHintWindow;
class KImageButton;
class KSpinEdit;

// The timeline page: the playback bar (the seven playback buttons of the
// window's commands, the slow-motion factor, the loop with its start and
// end frames, the current frame and the total frames) above the keyframe
// timeline, which the window puts on the page after the pages are built.
// It also makes the Go to frame pop-up, which the window's command opens.
//
// The current frame moves the frame bar, the timeline and the scene at
// once; the total frames are the scene's (one undo step an entry) and are
// shown on the scene page too. The slow-motion factor and the loop are the
// playback's own and are not stored.
class KTimelinePage : public KPropertyPage {
 public:
  using KPropertyPage::KPropertyPage;

  bool Build() override;

  // The frame edits' maxima and both pages' total-frames edits after the
  // scene's total changed (or was shown).
  static void ShowTotalFrames(KPage* anyPage, int totalFrames);

  KGroupBox* PlaybackGroup() const { return playback_; }
  KSpinEdit* SlowMotion() const { return slowMotion_; }
  KCheckBox* Loop() const { return loop_; }
  KSpinEdit* StartFrame() const { return startFrame_; }
  KSpinEdit* EndFrame() const { return endFrame_; }
  KSpinEdit* CurrentFrame() const { return currentFrame_; }
  KSpinEdit* TotalFrames() const { return totalFrames_; }
  KHintWindow* GoToFrameWindow() const { return goToFrame_; }
  KSpinEdit* GoToFrameEdit() const { return frame_; }

 private:
  bool BuildGoToFrame();
  // The frame bar, the timeline and the scene go to the frame.
  void GoToFrame(int frame);

  KGroupBox* playback_ = nullptr;
  KSpinEdit* slowMotion_ = nullptr;
  KCheckBox* loop_ = nullptr;
  KSpinEdit* startFrame_ = nullptr;
  KSpinEdit* endFrame_ = nullptr;
  KSpinEdit* currentFrame_ = nullptr;
  KSpinEdit* totalFrames_ = nullptr;
  KHintWindow* goToFrame_ = nullptr;
  KSpinEdit* frame_ = nullptr;
};
