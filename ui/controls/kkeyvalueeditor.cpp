/*
 * Builds the pop-up's controls and carries edits between them and one spline key. Open finds the
 * key by frame, stores the object, row and frame, fills the fields and shows the window. From then
 * on a field's handler calls Target to find the key again and writes through the track's setters,
 * with a commit flag that tells an edit in progress from a finished one. The easing combo's
 * selected id drives the parameter ranges, the enabled fields and the preview, so it has to be set
 * before LoadParams and UpdateEasingPreview run.
 */
#include "ui/controls/kkeyvalueeditor.h"

#include <QHideEvent>
#include <algorithm>

#include "core/keasing.h"
#include "core/kpoint.h"
#include "objects/kbezierspline.h"
#include "scene/kscene.h"
#include "ui/controls/keasingpreview.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/ktimelinerows.h"

namespace {

KGroupBox* MakeBox(QWidget* parent, const char* caption, int left, int top, int width, int height) {
  auto* box = new KGroupBox(parent);
  box->SetCaption(caption);
  box->SetCanExpand(false);
  box->SetBounds(left, top, width, height);
  return box;
}

KFloatSpinEdit* MakeEdit(QWidget* parent, const char* caption, int captionWidth, int left,
                         int top) {
  auto* edit = new KFloatSpinEdit(parent);
  edit->SetCaption(caption);
  edit->SetCaptionWith(captionWidth);
  edit->SetLeft(left);
  edit->SetTop(top);
  return edit;
}

KImageComboBox* MakeCombo(QWidget* parent, int left, int top) {
  auto* combo = new KImageComboBox(parent);
  combo->SetBounds(left, top, 105, combo->Height());
  combo->SetBgdColor(0x383838);
  combo->SetBgdOverColor(0x2E2E2E);
  combo->SetFontOverColor(0x00CCFF);
  combo->SetFontPickColor(0x00CCFF);
  combo->SetDrawOverFrame(true);
  combo->SetOverFrameColors(0x4A4A4A, 0x191919);
  return combo;
}

}  // namespace

KKeyValueEditor::KKeyValueEditor(QObject* owner) : KHintWindow(owner) {
  SetBounds(Left(), Top(), 360, 260);
  DisableAutoHide();
  // Enter ends the editing: the field commits what was typed, the pop-up
  // closes, and the focus leaving the field makes it one undo step.
  OnApply = [this](KControl*) { HideWindow(); };

  valuesBox_ = MakeBox(this, "Values", 10, 10, 140, 120);
  const char* axes[] = {"X ", "Y ", "Z "};
  for (int axis = 0; axis < 3; ++axis) {
    values_[axis] = MakeEdit(valuesBox_, axes[axis], 30, 10, 20 + 30 * axis);
    // Both handlers write the same three values; only the flag differs. OnChange leaves the change
    // open while the user types, and OnExit closes it.
    values_[axis]->OnChange = [this](KControl*) { KeyValueChange(false); };
    values_[axis]->OnExit = [this](KControl*) { KeyValueChange(true); };
  }

  splineBox_ = MakeBox(this, "Spline type", 10, 130, 140, 50);
  splineType_ = MakeCombo(splineBox_, 20, 20);
  // The third argument is the id the track stores, and it differs from the list position: Linear
  // is listed first but has id 1, Bezier second with id 0. Code that talks to the track must
  // therefore use SelectByID and ItemIndexID, not the item index.
  splineType_->AddItem(0, 0, 1, "Linear");
  splineType_->AddItem(0, 0, 0, "Bezier");
  splineType_->SetItemIndex(0);
  splineType_->OnChange = [this](KControl*) { SplineTypeChange(); };

  tweenBox_ = MakeBox(this, "Tween", 150, 10, 190, 230);
  easing_ = MakeCombo(tweenBox_, 65, 20);
  const char* easings[] = {"None",      "Ease in",    "Ease out",     "Ease in-out",
                           "Bounce in", "Bounce out", "Bounce in-out"};
  // Here id and position agree, 0 for "None" to 6 for "Bounce in-out". The id goes unchanged to
  // the track and to the easing functions, so reordering the captions would change what a choice
  // does.
  for (int id = 0; id < 7; ++id) easing_->AddItem(0, 0, id, easings[id]);
  easing_->SetItemIndex(0);
  easing_->OnChange = [this](KControl*) { EasingTypeChange(); };

  const char* params[] = {"Parameter ", "Add. param. 1", "Add. param. 2"};
  for (int param = 0; param < 3; ++param) {
    params_[param] = MakeEdit(tweenBox_, params[param], 75, 10, 50 + 30 * param);
    // These limits hold only until the first LoadParams, which sets the range of the key's easing
    // type.
    params_[param]->SetMinValue(-1);
    params_[param]->SetMaxValue(1);
    params_[param]->SetValue(1);
    params_[param]->SetEnabled(false);
    params_[param]->OnExit = [this, param](KControl*) { EasingParamChange(param, true); };
  }
  // OnExit is set once above, but OnChange has a function of its own because LoadParams takes it
  // off and has to put it back.
  AttachParams();
  // The captions show whole in the program's font: the column as wide as
  // the widest of them, the same for the three, and the box and the pop-up
  // wider by as much.
  int captionWidth = 75;
  for (KFloatSpinEdit* edit : params_) {
    captionWidth = std::max(captionWidth, edit->CaptionFitWith());
  }
  for (KFloatSpinEdit* edit : params_) edit->SetCaptionWith(captionWidth);
  // With a widest caption of 90 the box grows from 190 to 205 and the pop-up from 360 to 375.
  // Captions that fit in 75 change nothing.
  tweenBox_->SetWidth(tweenBox_->Width() + captionWidth - 75);
  SetWidth(Width() + captionWidth - 75);

  preview_ = new KEasingPreview(tweenBox_);
  preview_->SetBounds(20, 140, 150, 80);
}

KKeyValueEditor::~KKeyValueEditor() = default;

void KKeyValueEditor::AttachParams() {
  for (int param = 0; param < 3; ++param)
    params_[param]->OnChange = [this, param](KControl*) { EasingParamChange(param, false); };
}

bool KKeyValueEditor::Open(KScene* scene, int objectId, int rowId, int frame, int x, int y) {
  // The old target goes first, so the early returns below leave HasTarget false instead of
  // pointing at the previous key.
  scene_ = nullptr;
  KBezierSpline* track = KTimelineRows::FindTrack(scene, objectId, rowId);
  if (track == nullptr) return false;
  // The fields are reused for rows of different kinds, so the lower limit is set again on each
  // opening, before the values go in: 0.1 for scale, -99999 for the other rows.
  const float lowest = rowId == KTimelineRows::TrackRowScale ? 0.1f : -99999.0f;
  for (KFloatSpinEdit* edit : values_) edit->SetMinValue(lowest);
  int index = -1;
  for (int i = 0; i < track->GetKeyCount(); ++i) {
    if (track->GetKeyFrame(i) == frame) {
      index = i;
      break;
    }
  }
  if (index < 0) return false;

  scene_ = scene;
  objectId_ = objectId;
  rowId_ = rowId;
  frame_ = frame;
  const KPoint value = track->GetKeyValue(index);
  // Whole: the three are written back together when one changes.
  values_[0]->SetValueExactly(value.x);
  values_[1]->SetValueExactly(value.y);
  values_[2]->SetValueExactly(value.z);
  // The combos are selected before LoadParams, which takes the easing type from the combo and not
  // from the track.
  splineType_->SelectByID(track->GetKeyInterpolation(index));
  easing_->SelectByID(track->GetKeyEasing(index));
  LoadParams(track, index);
  UpdateEasingPreview();

  // Opening on another key while the pop-up is already shown keeps the suspension it has;
  // hideEvent, which releases it, has not run in between.
  if (!isVisible()) suspension_.emplace();
  ShowAt(x, y);
  return true;
}

void KKeyValueEditor::Close() {
  // The target is dropped before hiding, so an OnExit raised while the window closes finds scene_
  // already null. Hiding by Enter keeps the target, which lets that last OnExit commit.
  scene_ = nullptr;
  HideWindow();
}

// Qt delivers this event however the window gets hidden, so releasing the suspension here covers
// Enter, Esc and Close alike.
void KKeyValueEditor::hideEvent(QHideEvent* event) {
  KHintWindow::hideEvent(event);
  suspension_.reset();
}

// Searches by frame on each call because an index kept from Open could shift when keys are added
// or removed. When nothing matches, the index is left untouched.
KBezierSpline* KKeyValueEditor::Target(int* index) const {
  KBezierSpline* track = KTimelineRows::FindTrack(scene_, objectId_, rowId_);
  if (track == nullptr) return nullptr;
  for (int i = 0; i < track->GetKeyCount(); ++i) {
    if (track->GetKeyFrame(i) == frame_) {
      *index = i;
      return track;
    }
  }
  return nullptr;
}

void KKeyValueEditor::KeyValueChange(bool commit) {
  int index = 0;
  if (KBezierSpline* track = Target(&index)) {
    // The setter takes a whole point, so changing one axis also writes the other two from their
    // fields. That is why Open loads them unrounded.
    track->SetKeyValue(index, KPoint(values_[0]->Value(), values_[1]->Value(), values_[2]->Value()),
                       commit);
  }
  if (OnKeyChange) OnKeyChange();
}

void KKeyValueEditor::SplineTypeChange() {
  int index = 0;
  if (KBezierSpline* track = Target(&index))
    track->SetKeyInterpolation(index, splineType_->ItemIndexID(), true);
}

void KKeyValueEditor::EasingTypeChange() {
  int index = 0;
  if (KBezierSpline* track = Target(&index)) {
    track->SetKeyEasing(index, easing_->ItemIndexID(), true);
    // Ranges depend on the easing type, so the fields are reloaded from the key after the new type
    // is stored, and the preview is drawn from them last.
    LoadParams(track, index);
  }
  UpdateEasingPreview();
}

void KKeyValueEditor::EasingParamChange(int param, bool commit) {
  int index = 0;
  if (KBezierSpline* track = Target(&index)) {
    const float value = params_[param]->Value();
    if (param == 0)
      track->SetKeyEasingParam1(index, value, commit);
    else if (param == 1)
      track->SetKeyEasingParam2(index, value, commit);
    else
      track->SetKeyEasingParam3(index, value, commit);
  }
  if (!commit) UpdateEasingPreview();
}

void KKeyValueEditor::LoadParams(KBezierSpline* track, int index) {
  const int type = easing_->ItemIndexID();
  const float max[] = {EasingParam1Max(type), EasingParam2Max(type), EasingParam3Max(type)};
  const float min[] = {EasingParam1Min(type), EasingParam2Min(type), EasingParam3Min(type)};
  const float value[] = {track->GetKeyEasingParam1(index), track->GetKeyEasingParam2(index),
                         track->GetKeyEasingParam3(index)};
  for (int param = 0; param < 3; ++param) {
    // With the handler off, setting the limits and the value cannot write back to the key through
    // EasingParamChange while the fields are half loaded. The range goes in before the value, so
    // the value meets the new type's limits and not the previous one's.
    params_[param]->OnChange = nullptr;
    params_[param]->SetMaxValue(max[param]);
    params_[param]->SetMinValue(min[param]);
    params_[param]->SetValue(value[param]);
  }
  AttachParams();
}

// Reads the type and parameters from the controls, not from the key, so it must come after
// LoadParams when the key or type has changed.
void KKeyValueEditor::UpdateEasingPreview() {
  const int type = easing_->ItemIndexID();
  params_[0]->SetEnabled(EasingUsesParam1(type));
  params_[1]->SetEnabled(EasingUsesParam2(type));
  params_[2]->SetEnabled(EasingUsesParam3(type));
  preview_->SetCurve(type, params_[0]->Value(), params_[1]->Value(), params_[2]->Value());
}
