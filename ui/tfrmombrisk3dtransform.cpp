// The main window's numerical transform pop-up: the selection's position,
// rotation, scale or pivot typed in, absolute or as offsets.
#include <QFontMetrics>
#include <algorithm>
#include <optional>

#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "platform/kaction.h"
#include "scene/kscene.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/tfrmombrisk3d.h"

namespace {

// Lets the user type a transform for the selected instance, group, camera or light.
// ManualObjectTransformExecute finds the pressed tool, fills the edits and opens the pop-up. Each
// edit change then runs ApplyTransformPopup(false), which alters the object live without an undo
// step; when the pop-up loses focus or hides, one call with true commits the result. Filling the
// edits happens between BeginUpdate and EndUpdate, so their change handlers do not write the
// values back. transformOpen makes the closing run once, and applyCount tells it whether there was
// a change to commit.
constexpr float Range = 99999.0f;

// None stands for no usable tool: no button is down, or the action of the one that is down is
// disabled.
enum class Tool { None, Move, Rotate, Scale, Pivot };

void SetEdit(KFloatSpinEdit* edit, float value) { edit->SetValue(value); }

void SetEdits(KFloatSpinEdit* x, KFloatSpinEdit* y, KFloatSpinEdit* z, const KPoint& p) {
  SetEdit(x, p.x);
  SetEdit(y, p.y);
  SetEdit(z, p.z);
}

// The upper limit is the same for each tool; just the lower one varies, as scale must stay above
// zero.
void SetRange(KFloatSpinEdit* edit, float minimum) {
  edit->SetMinValue(minimum);
  edit->SetMaxValue(Range);
}

}  // namespace

void TfrmOmbrisk3D::CreateTransformPopup() {
  hwTransform = new KHintWindow(this);
  hwTransform->resize(375, 160);
  // The values are committed once, whichever way the pop-up goes: the
  // focus leaving it, or the pop-up hidden (a click elsewhere, the main
  // window activated), which takes the focus out of the program first.
  auto close = [this](KControl*) {
    // The flag is cleared before applying, so if exit and hide both arrive, or one sets off the
    // other, the second finds nothing to do.
    if (transformOpen) {
      transformOpen = false;
      ApplyTransformPopup(true);
    }
  };
  hwTransform->OnExit = close;
  hwTransform->OnHide = close;
  gbTransform = new KGroupBox(hwTransform);
  gbTransform->SetCaption("Rotate");
  gbTransform->SetCanExpand(false);
  gbTransform->SetTabStop(false);
  gbTransform->SetBounds(10, 10, 350, 135);
  cbOffsetValues = new KCheckBox(hwTransform);
  cbOffsetValues->SetCaption("Offset values");
  cbOffsetValues->SetLeftAligment(false);
  // 100 wide unless the caption needs more in the program's font.
  const int captionWidth =
      QFontMetrics(cbOffsetValues->font()).horizontalAdvance(cbOffsetValues->Caption());
  // A caption 50 wide gives 90 and so keeps the minimum of 100; one 80 wide gives 120.
  cbOffsetValues->SetBounds(26, 30, std::max(100, captionWidth + 40), cbOffsetValues->Height());
  cbOffsetValues->SetTabStop(true);
  cbOffsetValues->OnClick = [this](KControl*) { OffsetValuesClick(); };
  // Each row names the member that receives the edit, its caption and its place. Column 0 has to
  // come before column 1, whose position is taken from the finished Z edit.
  const struct {
    KFloatSpinEdit** field;
    const char* caption;
    int column;
    int row;
  } edits[] = {{&edtTransformX, "X", 0, 0},     {&edtTransformY, "Y", 0, 1},
               {&edtTransformZ, "Z", 0, 2},     {&edtTargetX, "Target X", 1, 0},
               {&edtTargetY, "Target Y", 1, 1}, {&edtTargetZ, "Target Z", 1, 2}};
  int left = 24;
  for (const auto& e : edits) {
    auto* edit = new KFloatSpinEdit(gbTransform);
    edit->SetCaption(e.caption);
    edit->SetCaptionWith(70);
    SetRange(edit, -Range);
    // Set before OnChange is attached, so building the pop-up applies nothing.
    edit->SetValue(0.0f);
    if (e.column == 1 && e.row == 0) {
      // The second column starts at the right edge of the first: a Z edit 100 wide, placed at 24,
      // gives 124. The value then holds for the remaining target rows.
      left = edtTransformZ->Width() + 24;
    }
    // With a check box 20 high and edits 22 high, the three rows start at 44, 72 and 100.
    const int top = cbOffsetValues->Height() + 24 + e.row * (edit->Height() + 6);
    edit->SetBounds(left, top, edit->Width(), edit->Height());
    // The edit's own text field keeps the single-key shortcuts away while
    // it has the focus.
    edit->OnChange = [this](KControl*) { ApplyTransformPopup(false); };
    *e.field = edit;
  }
}

// Switching the mode only reloads the edits: zeros for offsets, the selection's own values for
// absolute input. The object is not touched.
void TfrmOmbrisk3D::OffsetValuesClick() { FillTransformPopup(); }

namespace {

// The buttons are tested in a fixed order, so pivot wins over rotate, move and scale if more than
// one is down. The tool is looked up again at each fill and apply, not remembered from the
// opening.
Tool PressedTool(const TfrmOmbrisk3D& window) {
  auto pressed = [&](KDownImageButton* button, const char* action) {
    return button->Down() && window.Action(action)->Enabled();
  };
  if (pressed(window.btnMovePivot, "actionMovePivotPoint")) return Tool::Pivot;
  if (pressed(window.btnRotate, "actionRotateObject")) return Tool::Rotate;
  if (pressed(window.btnMove, "actionMoveObject")) return Tool::Move;
  if (pressed(window.btnScale, "actionScaleObject")) return Tool::Scale;
  return Tool::None;
}

}  // namespace

void TfrmOmbrisk3D::ManualObjectTransformExecute() {
  BounceFocus();
  if (!scene) {
    return;
  }
  const Tool tool = PressedTool(*this);
  bool show = tool != Tool::None;
  bool wide = false;
  switch (tool) {
    case Tool::Pivot:
      gbTransform->SetCaption("Move pivot");
      // Only instances and groups have a pivot to type in, so for other selections the pop-up
      // stays closed.
      show = scene->GetSelected<KGeometryInstance>() != nullptr ||
             scene->GetSelected<KGeometryGroup>() != nullptr;
      break;
    case Tool::Rotate:
      gbTransform->SetCaption("Rotate");
      break;
    case Tool::Move:
      gbTransform->SetCaption("Move");
      if (const KCamera* camera = scene->GetSelected<KCamera>()) {
        // Camera types 1 to 3 also show the target column; for the rest the pop-up stays narrow.
        wide = camera->Parameters.Type >= 1 && camera->Parameters.Type <= 3;
      }
      break;
    case Tool::Scale:
      gbTransform->SetCaption("Scale");
      break;
    case Tool::None:
      break;
  }
  FillTransformPopup();
  if (!show) {
    return;
  }
  hwTransform->resize(wide ? 375 : 225, hwTransform->height());
  gbTransform->SetBounds(gbTransform->Left(), gbTransform->Top(), wide ? 350 : 200,
                         gbTransform->Height());
  for (KFloatSpinEdit* edit : {edtTargetX, edtTargetY, edtTargetZ}) {
    edit->setVisible(wide);
  }
  // The count starts at zero for each opening, so closing without an edit commits nothing. The
  // flag is raised last, just before showing, and arms the close handler.
  applyCount = 0;
  transformOpen = true;
  hwTransform->ShowAt((width() - hwTransform->width()) / 2, (height() - hwTransform->height()) / 2);
}

void TfrmOmbrisk3D::FillTransformPopup() {
  // Each way out of this method needs its own EndUpdate, or later edits would be ignored by
  // ApplyTransformPopup.
  BeginUpdate();
  if (cbOffsetValues->Checked()) {
    for (KFloatSpinEdit* edit : {edtTransformX, edtTransformY, edtTransformZ}) {
      // A previous scale may have left the minimum at 0.01, which would not admit the zero set
      // next or a negative offset.
      SetRange(edit, -Range);
    }
    for (KFloatSpinEdit* edit :
         {edtTransformX, edtTransformY, edtTransformZ, edtTargetX, edtTargetY, edtTargetZ}) {
      SetEdit(edit, 0.0f);
    }
    EndUpdate();
    return;
  }
  const Tool tool = scene ? PressedTool(*this) : Tool::None;
  // With auto key down the edits show the current values of an instance or group, otherwise the
  // base values. Cameras and lights have a single set here.
  const bool current = btnAutoKey->Down();
  KGeometryInstance* instance = scene ? scene->GetSelected<KGeometryInstance>() : nullptr;
  KGeometryGroup* group = scene ? scene->GetSelected<KGeometryGroup>() : nullptr;
  KCamera* camera = scene ? scene->GetSelected<KCamera>() : nullptr;
  KLight* light = scene ? scene->GetSelected<KLight>() : nullptr;
  // Stays empty when the selection has no value for the tool, such as scale with a camera; the
  // edits then keep their numbers.
  std::optional<KPoint> values;
  switch (tool) {
    case Tool::Rotate:
      if (instance != nullptr) {
        values = current ? instance->Parameters.Rotation : instance->Parameters.BaseRotation;
      } else if (group != nullptr) {
        values = current ? group->Parameters.Rotation : group->Parameters.BaseRotation;
      } else if (camera != nullptr) {
        values = camera->Parameters.Rotation;
      } else if (light != nullptr) {
        values = light->Parameters.Rotation;
      }
      break;
    case Tool::Move:
      if (instance != nullptr) {
        values = current ? instance->Parameters.Position : instance->Parameters.BasePosition;
      } else if (group != nullptr) {
        values = current ? group->Parameters.Position : group->Parameters.BasePosition;
      } else if (camera != nullptr) {
        values = camera->Parameters.Position;
        SetEdits(edtTargetX, edtTargetY, edtTargetZ, camera->Parameters.Target);
      } else if (light != nullptr) {
        values = light->Parameters.Position;
      }
      break;
    case Tool::Pivot:
      if (instance != nullptr) {
        values = current ? instance->Parameters.Pivot : instance->Parameters.BasePivot;
      } else if (group != nullptr) {
        values = current ? group->Parameters.Pivot : group->Parameters.BasePivot;
      }
      break;
    case Tool::Scale:
      if (instance != nullptr) {
        values = current ? instance->Parameters.Scale : instance->Parameters.BaseScale;
      } else if (group != nullptr) {
        values = current ? group->Parameters.Scale : group->Parameters.BaseScale;
      }
      break;
    case Tool::None:
      break;
  }
  if (tool != Tool::None) {
    for (KFloatSpinEdit* edit : {edtTransformX, edtTransformY, edtTransformZ}) {
      // The range is changed before the values go in, so that a negative position fits after a
      // scale, and a scale cannot be typed below 0.01.
      SetRange(edit, tool == Tool::Scale ? 0.01f : -Range);
    }
  }
  if (values) {
    SetEdits(edtTransformX, edtTransformY, edtTransformZ, *values);
  }
  EndUpdate();
}

void TfrmOmbrisk3D::ApplyTransformPopup(bool closing) {
  // The second test ignores changes raised while the pop-up is being filled or reset.
  if (!scene || updating) {
    return;
  }
  // Closing after no change: the object is as the pop-up found it. Applying
  // the shown values again would open a change with nothing to commit it,
  // whose snapshot a later step of the object would then record.
  if (closing && applyCount == 0) {
    return;
  }
  const bool commit = closing;
  const bool offset = cbOffsetValues->Checked();
  const bool autoKey = btnAutoKey->Down();
  const KPoint v(edtTransformX->Value(), edtTransformY->Value(), edtTransformZ->Value());
  const KPoint t(edtTargetX->Value(), edtTargetY->Value(), edtTargetZ->Value());
  const Tool tool = PressedTool(*this);
  const int mode = OperationOf(scene->GetEditMode());

  // The commit pattern: live without a step; on closing either keys at the
  // current frame (auto key) or the whole change as one undo step.
  auto pattern = [&](auto set, auto keys) {
    set(false);
    if (!commit) {
      RedrawViews();
    } else if (autoKey) {
      keys();
    } else {
      set(true);
      RedrawViews();
    }
  };
  bool applied = true;
  if (KGeometryInstance* instance = scene->GetSelected<KGeometryInstance>()) {
    auto keys = [&] { instance->CreateKeys(mode, false); };
    switch (tool) {
      case Tool::Move:
        pattern([&](bool r) { offset ? instance->MoveBy(v, r) : instance->SetPosition(v, r); },
                keys);
        break;
      case Tool::Pivot:
        // The pivot bypasses the pattern: a single call carries the commit flag, and no keys are
        // made even with auto key down.
        offset ? instance->MovePivotBy(v, commit) : instance->SetPivot(v, commit);
        RedrawViews();
        break;
      case Tool::Rotate:
        pattern([&](bool r) { offset ? instance->RotateBy(v, r) : instance->SetRotation(v, r); },
                keys);
        break;
      case Tool::Scale:
        pattern([&](bool r) { offset ? instance->ScaleBy(v, r) : instance->SetScale(v, r); }, keys);
        break;
      case Tool::None:
        applied = false;
        break;
    }
  } else if (KCamera* camera = scene->GetSelected<KCamera>()) {
    auto keys = [&] { camera->CreateKeys(mode, false); };
    if (tool == Tool::Move) {
      // The current pose is read once: the live and the committing call
      // must set the same values.
      const KPoint position = offset ? camera->Parameters.Position + v : v;
      const KPoint target = offset ? camera->Parameters.Target + t : t;
      pattern([&](bool r) { camera->SetPositionAndTarget(position, target, r); }, keys);
    } else if (tool == Tool::Rotate) {
      const KRotate r(v);
      pattern([&](bool c) { offset ? camera->RotateBy(r, c) : camera->SetRotation(r, c); }, keys);
    } else {
      applied = false;
    }
  } else if (KLight* light = scene->GetSelected<KLight>()) {
    auto keys = [&] { light->CreateKeys(mode, false); };
    if (tool == Tool::Move) {
      // Worked out once for the same reason as the camera's pose: adding the offset inside the
      // lambda would count it twice on closing.
      const KPoint position = offset ? light->Parameters.Position + v : v;
      pattern([&](bool r) { light->SetPosition(position, r); }, keys);
    } else if (tool == Tool::Rotate) {
      const KRotate r(v);
      pattern([&](bool c) { offset ? light->RotateBy(r, c) : light->SetRotation(r, c); }, keys);
    } else {
      applied = false;
    }
  } else if (KGeometryGroup* group = scene->GetSelected<KGeometryGroup>()) {
    auto keys = [&] { group->CreateKeys(mode, false); };
    switch (tool) {
      case Tool::Move:
        pattern([&](bool r) { offset ? group->MoveBy(v, r) : group->SetPosition(v, r); }, keys);
        break;
      case Tool::Pivot:
        offset ? group->MovePivotBy(v, commit) : group->SetPivot(v, commit);
        RedrawViews();
        break;
      case Tool::Rotate:
        pattern([&](bool r) { offset ? group->RotateBy(v, r) : group->SetRotation(v, r); }, keys);
        break;
      case Tool::Scale:
        pattern([&](bool r) { offset ? group->ScaleBy(v, r) : group->SetScale(v, r); }, keys);
        break;
      case Tool::None:
        applied = false;
        break;
    }
  } else {
    applied = false;
  }
  if (!applied) {
    return;
  }
  // One live change is enough for the closing call to go ahead and commit.
  ++applyCount;
  // Offsets go back to zero once applied, so each counts once: a move of 5 followed by one of 3
  // adds up to 8, and the closing call adds 0. The update guard keeps this reset from being
  // applied as a change.
  if (offset) {
    BeginUpdate();
    for (KFloatSpinEdit* edit : {edtTransformX, edtTransformY, edtTransformZ}) {
      SetEdit(edit, 0.0f);
    }
    if (scene->GetSelected<KCamera>() != nullptr) {
      for (KFloatSpinEdit* edit : {edtTargetX, edtTargetY, edtTargetZ}) {
        SetEdit(edit, 0.0f);
      }
    }
    EndUpdate();
  }
  // Live changes add no undo step, so Undo and Redo need refreshing just after a commit.
  if (commit) {
    UpdateUndoActions();
  }
}
