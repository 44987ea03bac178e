/*
 * Builds the playback bar and the frame pop-up, and keeps the frame numbers shown in several
 * places in step. Build() lays the bar out from left to right, each control placed from the one
 * before it, so the order of creation is the order on the bar. A frame entered in the bar or the
 * pop-up goes through GoToFrame(), which moves the frame bar, the timeline and the scene and then
 * redraws the views. A new total goes through the binding's follow-up to ShowTotalFrames(), which
 * finds the edits by object name, so renaming one in Build() alone would silently stop its
 * updates.
 */
#include "ui/pages/ktimelinepage.h"

#include <algorithm>

#include "scene/kscene.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpagehost.h"
#include "ui/pages/kpageset.h"

namespace {

// Both colours are greys with three equal components, so the byte order of the colour value makes
// no difference here.
constexpr std::uint32_t PlaybackColor = 0x1D1D1D;
constexpr std::uint32_t PlaybackFrameColor = 0x565656;

struct PlaybackButton {
  const char* name;
  KCommand action;
  // First of three consecutive picture numbers: 21033 stands for 21033, 21034 and 21035.
  int normal;
  int down;  // 0: no down pictures
  bool autoDown;
};
const PlaybackButton PlaybackButtons[] = {
    {"btnGoToFirstFrame", KCommand::GoToFirstFrame, 21033, 0, false},
    {"btnSlowBackward", KCommand::SlowBackward, 21037, 21040, true},
    {"btnBackward", KCommand::Backward, 21041, 21044, true},
    {"btnStop", KCommand::Stop, 21045, 0, false},
    {"btnForward", KCommand::Forward, 21049, 21052, true},
    {"btnSlowForward", KCommand::SlowForward, 21053, 21056, true},
    {"btnGoToLastFrame", KCommand::GoToLastFrame, 21057, 0, true},
};

// Makes one captioned number edit of the bar. The callers pass a start value inside min and max,
// and set OnChange afterwards, so the first SetValue() here cannot run a page handler.
KSpinEdit* MakeFrameEdit(KGroupBox* group, const char* caption, const char* name, int left,
                         int captionWidth, int editWidth, int min, int max, int maxLength,
                         int value) {
  auto* edit = new KSpinEdit(group);
  edit->setObjectName(name);
  edit->SetCaption(caption);
  edit->SetTopCaption(true);
  // Never narrower than the caption above the box.
  edit->SetCaptionWith(std::max(captionWidth, edit->CaptionFitWith()));
  edit->SetEditWith(editWidth);
  edit->SetFgdColor(PlaybackColor);
  edit->SetMinValue(min);
  edit->SetMaxValue(max);
  edit->SetMaxLength(maxLength);
  edit->SetValue(value);
  edit->move(left, 9);
  return edit;
}

// The spin edit of the name on the page, also inside its row of groups.
KSpinEdit* FindEdit(const KPage* page, const char* name) {
  if (auto* edit = dynamic_cast<KSpinEdit*>(KPageControls::FindControlByName(page, name))) {
    return edit;
  }
  for (KControl* control : KControl::Components(page)) {
    if (dynamic_cast<KGroupBoxContainer*>(control) == nullptr) continue;
    if (auto* edit = dynamic_cast<KSpinEdit*>(KPageControls::FindControlByName(control, name))) {
      return edit;
    }
  }
  return nullptr;
}

}  // namespace

bool KTimelinePage::Build() {
  playback_ = new KGroupBox(Page());
  playback_->setObjectName("gbPlayback");
  playback_->SetCaption("");
  playback_->SetCanExpand(false);
  playback_->SetBgdColor(PlaybackColor);
  playback_->SetColor(PlaybackColor);
  playback_->SetFrameColor(PlaybackFrameColor);
  playback_->SetAlign(KAlign::Top);
  playback_->SetHeight(50);

  // Runs along the row: with buttons 24 wide they would start at 200, 224, 248 and so on. After
  // the loop it is the right edge of the last button, from which the slow-motion edit is placed.
  int left = 200;
  for (const PlaybackButton& b : PlaybackButtons) {
    auto* button = new KImageButton(playback_);
    button->setObjectName(b.name);
    button->LoadImages(b.normal, b.normal + 1, b.normal + 2, 0);
    // One picture serves all three down states. In the table it is the number after the normal
    // three, as 21044 follows 21041 to 21043.
    if (b.down != 0) button->LoadDownImages(b.down, b.down, b.down);
    button->SetAutoDown(b.autoDown);
    // The button gets no click handler here; what it does comes from the host's action for the
    // command.
    button->SetAction(Host().Action(b.action));
    button->move(left, 24);
    left += button->Width();
  }

  slowMotion_ =
      MakeFrameEdit(playback_, "Slow motion", "edtSlowMotion", left + 10, 70, 20, 2, 30, 2, 3);
  loop_ = new KCheckBox(playback_);
  loop_->setObjectName("cbLoop");
  loop_->SetCaption("Loop");
  loop_->SetLeftAligment(false);
  loop_->SetBounds(KPageControls::Right(slowMotion_), 27, 70, loop_->Height());
  // The start and end edits are made further down, so the handler reads the members when the click
  // comes, not now. Both edits are switched off below until the box is clicked on.
  loop_->OnClick = [this](KControl*) {
    startFrame_->SetEnabled(loop_->Checked());
    endFrame_->SetEnabled(loop_->Checked());
  };
  startFrame_ = MakeFrameEdit(playback_, "Start frame", "edtStartFrame",
                              KPageControls::Right(loop_), 80, 40, 1, 100, 5, 1);
  startFrame_->SetEnabled(false);
  endFrame_ = MakeFrameEdit(playback_, "End frame", "edtEndFrame",
                            KPageControls::Right(startFrame_), 80, 40, 1, 100, 5, 50);
  endFrame_->SetEnabled(false);
  currentFrame_ = MakeFrameEdit(playback_, "Current frame", "edtCurrentFrame",
                                KPageControls::Right(endFrame_) + 20, 80, 40, 1, 100, 5, 1);
  // Set after the edit has its start value, so building the page does not send the scene to frame
  // 1.
  currentFrame_->OnChange = [this](KControl*) { GoToFrame(currentFrame_->Value()); };
  // The start total of 100 agrees with the maximum of 100 given to the three frame edits above;
  // from then on ShowTotalFrames() keeps them equal.
  totalFrames_ = MakeFrameEdit(playback_, "Total frames", "edtTimelineTotalFrames",
                               KPageControls::Right(currentFrame_), 80, 40, 50, 999999, 5, 100);
  // The total frames are the scene's; the edits that depend on them follow.
  BindControl(totalFrames_, KPageRow::Kind::Int,
              KPageBinding::OfSetting(&KSceneParameters::TotalFrames).Then([this] {
                ShowTotalFrames(Page(), totalFrames_->Value());
              }));
  return BuildGoToFrame();
}

// The pop-up hangs on the host's window, not on the page, yet its handlers capture this page and
// write to currentFrame_. The page must therefore live as long as the pop-up can take input.
bool KTimelinePage::BuildGoToFrame() {
  goToFrame_ = new KHintWindow(Host().Window());
  goToFrame_->setObjectName("hwGoToFrame");
  goToFrame_->resize(225, 80);
  auto* group = new KGroupBox(goToFrame_);
  group->setObjectName("gbGoToFrame");
  group->SetCaption("Go to frame");
  group->SetCanExpand(false);
  group->SetTabStop(false);
  group->SetBounds(10, 10, 200, 55);
  frame_ = new KSpinEdit(group);
  frame_->setObjectName("edtFrame");
  frame_->SetCaption("Frame");
  frame_->SetCaptionWith(70);
  frame_->SetValue(1);
  frame_->move(9, 20);
  frame_->OnChange = [this](KControl*) {
    currentFrame_->SetValue(frame_->Value());
    GoToFrame(frame_->Value());
  };
  // Enter ends the choice: the keys go back to the views, and the pop-up
  // closes as it does whenever its focus goes.
  frame_->OnEnterKeyPressed = [this](KControl*) {
    goToFrame_->HideWindow();
    Host().FocusActiveView();
  };
  return true;
}

// The bar, the timeline and the scene may each be absent, and the others still move. The views are
// redrawn last, after the scene has applied the frame, or they would show the old one.
void KTimelinePage::GoToFrame(int frame) {
  KFrameControlBar* bar = Host().FrameBar();
  if (bar != nullptr) bar->SetPos(frame);
  if (KFrameModeler* timeline = Host().Timeline()) timeline->SetPos(frame);
  if (KScene* scene = Scene()) {
    // The bar's position is read back after SetPos(), so the scene follows what the bar holds
    // rather than what was asked for. Without a bar the asked frame is used as it is.
    scene->SetCurrentFrame(bar != nullptr ? bar->Pos() : frame);
    scene->ApplyCurrentFrame();
  }
  Host().RedrawViews();
}

// Static, so that another page can call it with itself: the way to both pages leads from the given
// page to its owning container. Nothing happens when the page is null or not in a container.
void KTimelinePage::ShowTotalFrames(KPage* anyPage, int totalFrames) {
  auto* container = anyPage != nullptr ? dynamic_cast<KPageContainer*>(anyPage->Owner()) : nullptr;
  if (container == nullptr) return;
  const auto& pages = container->Pages();
  // While the pages are still being added the scene page may not exist yet. This one test also
  // covers the timeline's index, which holds as long as that index is not the higher of the two.
  if (static_cast<int>(pages.size()) <= KPageSet::ScenePage) return;
  const KPage* timeline = pages[KPageSet::Timeline];
  for (const char* name : {"edtStartFrame", "edtEndFrame", "edtCurrentFrame"}) {
    if (KSpinEdit* edit = FindEdit(timeline, name)) edit->SetMaxValue(totalFrames);
  }
  if (KSpinEdit* edit = FindEdit(timeline, "edtTimelineTotalFrames")) edit->SetValue(totalFrames);
  if (KSpinEdit* edit = FindEdit(pages[KPageSet::ScenePage], "edtSceneTotalFrames")) {
    edit->SetValue(totalFrames);
  }
}
