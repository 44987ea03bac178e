#include "ui/mainwindow/ktransformcommands.h"

#include <QFontMetrics>
#include <QMenu>
#include <algorithm>
#include <functional>
#include <optional>

#include "core/koptions.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "platform/kaction.h"
#include "platform/kactionmenuitem.h"
#include "platform/kshortcuttext.h"
#include "scene/kscene.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kpanel.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/mainwindow/ktoolstrip.h"
#include "ui/pages/kcommand.h"
#include "ui/pages/kcommandstate.h"

namespace {

constexpr float Range = 99999.0f;

// Every field holds the object's value whole: the untouched ones are
// applied with the one the user changes.
void SetEdit(KFloatSpinEdit* edit, float value) { edit->SetValueExactly(value); }

void SetEdits(KFloatSpinEdit* x, KFloatSpinEdit* y, KFloatSpinEdit* z, const KPoint& p) {
  SetEdit(x, p.x);
  SetEdit(y, p.y);
  SetEdit(z, p.z);
}

void SetRange(KFloatSpinEdit* edit, float minimum) {
  edit->SetMinValue(minimum);
  edit->SetMaxValue(Range);
}

void Bind(KAction* action, std::function<void()> handler) {
  action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
}

using Tool = KTransformCommands::Tool;

// The selected object the pop-up applies to, looked for in the order the
// pop-up applies to them, handed to f; false without one.
template <class F>
bool OnSelected(KScene& scene, F&& f) {
  if (auto* instance = scene.GetSelected<KGeometryInstance>()) return f(*instance);
  if (auto* camera = scene.GetSelected<KCamera>()) return f(*camera);
  if (auto* light = scene.GetSelected<KLight>()) return f(*light);
  if (auto* group = scene.GetSelected<KGeometryGroup>()) return f(*group);
  return false;
}

bool ShownAlike(const KPoint& a, const KPoint& b) {
  return KFloatSpinEdit::ShownAlike(a.x, b.x) && KFloatSpinEdit::ShownAlike(a.y, b.y) &&
         KFloatSpinEdit::ShownAlike(a.z, b.z);
}

}  // namespace

KTransformCommands::KTransformCommands(KMainWindowHost& host) : host_(host) {}

void KTransformCommands::AddToolButtons(KControlsContainer* strip) {
  for (const KCommandEntry* entry : CommandsOnBar(KToolBarId::Transform)) {
    KDownImageButton* button = KToolStrip::AddCommandButton(strip, *entry, host_.Action(entry->id));
    switch (entry->id) {
      case KCommand::Snap:
        btnSnap_ = button;
        break;
      case KCommand::MovePivotPoint:
        btnMovePivot_ = button;
        break;
      case KCommand::SelectObject:
        btnSelect_ = button;
        break;
      case KCommand::MoveObject:
        btnMove_ = button;
        break;
      case KCommand::RotateObject:
        btnRotate_ = button;
        break;
      case KCommand::ScaleObject:
        btnScale_ = button;
        break;
      default:
        break;
    }
    button->OnDisabledPress = [this, id = entry->id](KControl*) { Refused(id); };
  }
  auto* pivotMenu = new QMenu(host_.Window());
  pivotMenu->setObjectName("pmPivotPoint");
  for (KCommand id : {KCommand::CenterPivotPoint, KCommand::CenterPivotPointToObject}) {
    KActionMenuItem::AddTo(pivotMenu, host_.Action(id));
  }
  host_.StyleMenu(pivotMenu);
  btnMovePivot_->SetPopupMenu(pivotMenu);
}

void KTransformCommands::AddKeyButtons(KPanel* strip) {
  btnAutoKey_ = new KDownImageButton(strip);
  btnAutoKey_->setObjectName("btnAutoKey");
  btnAutoKey_->LoadImages(20020, 20021, 20023, 20024, 20092);
  btnAutoKey_->SetAlign(KAlign::Left);
  btnAutoKey_->SetAction(host_.Action(KCommand::AutoKey));
  btnSetKey_ = new KImageButton(strip);
  btnSetKey_->setObjectName("btnSetKey");
  btnSetKey_->LoadImages(20026, 20027, 20028, 20093);
  btnSetKey_->SetAlign(KAlign::Left);
  btnSetKey_->SetAction(host_.Action(KCommand::SetKey));
}

void KTransformCommands::Bind() {
  ::Bind(host_.Action(KCommand::SelectObject),
         [this] { ToolExecute(btnSelect_, KEditMode::Select); });
  ::Bind(host_.Action(KCommand::MoveObject), [this] { ToolExecute(btnMove_, KEditMode::Move); });
  ::Bind(host_.Action(KCommand::RotateObject),
         [this] { ToolExecute(btnRotate_, KEditMode::Rotate); });
  ::Bind(host_.Action(KCommand::ScaleObject), [this] { ToolExecute(btnScale_, KEditMode::Scale); });
  ::Bind(host_.Action(KCommand::MovePivotPoint),
         [this] { ToolExecute(btnMovePivot_, KEditMode::MovePivot); });
  ::Bind(host_.Action(KCommand::AutoKey), [this] { AutoKeyExecute(); });
  ::Bind(host_.Action(KCommand::Snap), [this] { SnapExecute(); });
  ::Bind(host_.Action(KCommand::CenterPivotPoint), [this] { CenterPivotPointExecute(); });
  ::Bind(host_.Action(KCommand::CenterPivotPointToObject),
         [this] { CenterPivotPointToObjectExecute(); });
  ::Bind(host_.Action(KCommand::ManualObjectTransform), [this] { ManualObjectTransformExecute(); });
}

// The tools ----------------------------------------------------------------

KDownImageButton* KTransformCommands::ButtonOf(KCommand id) const {
  switch (id) {
    case KCommand::MovePivotPoint:
      return btnMovePivot_;
    case KCommand::SelectObject:
      return btnSelect_;
    case KCommand::MoveObject:
      return btnMove_;
    case KCommand::RotateObject:
      return btnRotate_;
    case KCommand::ScaleObject:
      return btnScale_;
    case KCommand::Snap:
      return btnSnap_;
    case KCommand::AutoKey:
      return btnAutoKey_;
    default:
      return nullptr;
  }
}

bool KTransformCommands::ToolDown(KCommand id) const {
  const KDownImageButton* button = ButtonOf(id);
  return button != nullptr && button->Down();
}

bool KTransformCommands::AutoKey() const { return btnAutoKey_ != nullptr && btnAutoKey_->Down(); }

KTransformCommands::Tool KTransformCommands::PressedTool() const {
  auto pressed = [&](KDownImageButton* button, KCommand id) {
    return button->Down() && host_.Action(id)->Enabled();
  };
  if (pressed(btnMovePivot_, KCommand::MovePivotPoint)) return Tool::Pivot;
  if (pressed(btnRotate_, KCommand::RotateObject)) return Tool::Rotate;
  if (pressed(btnMove_, KCommand::MoveObject)) return Tool::Move;
  if (pressed(btnScale_, KCommand::ScaleObject)) return Tool::Scale;
  return Tool::None;
}

void KTransformCommands::ResetTools() {
  refusal_.reset();
  for (KDownImageButton* button : {btnMovePivot_, btnSelect_, btnRotate_, btnScale_}) {
    button->SetDown(false);
  }
  btnMove_->SetDown(true);
}

void KTransformCommands::ToolExecute(KDownImageButton* button, KEditMode editMode) {
  host_.BounceFocus();
  refusal_.reset();
  for (KDownImageButton* tool : {btnMovePivot_, btnSelect_, btnMove_, btnRotate_, btnScale_}) {
    tool->SetDown(tool == button);
  }
  if (KScene* scene = host_.Scene()) {
    scene->SetEditMode(editMode);
  }
  UpdateToolActions();
  host_.UpdateFrameBarKeys();
}

void KTransformCommands::AutoKeyExecute() {
  host_.BounceFocus();
  if (KScene* scene = host_.Scene()) {
    scene->SetAutoKey(AutoKey());
  }
  UpdateToolActions();
}

void KTransformCommands::SnapExecute() {
  const bool on = host_.Action(KCommand::Snap)->Checked();
  GetOptions().snap = on;
  btnSnap_->SetDown(on);
}

void KTransformCommands::UpdateToolActions() {
  host_.UpdateCommandStates();
  const auto enabled = [this](KCommand id) { return host_.Action(id)->Enabled(); };
  btnSetKey_->SetEnabled(enabled(KCommand::SetKey));
  if ((!enabled(KCommand::RotateObject) && btnRotate_->Down()) ||
      (!enabled(KCommand::ScaleObject) && btnScale_->Down()) ||
      (!enabled(KCommand::MovePivotPoint) && btnMovePivot_->Down()) ||
      (!enabled(KCommand::MoveObject) && btnMove_->Down())) {
    if (enabled(KCommand::MoveObject)) {
      host_.Action(KCommand::MoveObject)->Execute();
    } else if (enabled(KCommand::SelectObject)) {
      host_.Action(KCommand::SelectObject)->Execute();
    }
  }
  if (!refusal_) {
    return;
  }
  const KScene* scene = host_.Scene();
  const unsigned selection = scene != nullptr ? scene->Selection().GetId() : 0;
  if (selection != refusal_->selection || AutoKey() != refusal_->autoKey) {
    // The tool that waited for AUTO is chosen now that it is on.
    const bool choose =
        refusal_->waitsForAuto && selection == refusal_->selection && enabled(refusal_->command);
    const KCommand command = refusal_->command;
    refusal_.reset();
    if (choose) {
      host_.Action(command)->Execute();
    }
    host_.RedrawViews();
  }
}

bool KTransformCommands::Refused(KCommand id) {
  KCommandState state = KCommandState::Of(host_.Scene(), nullptr);
  state.autoKey = AutoKey();
  Refusal refusal;
  refusal.command = id;
  const std::string need = RefusalNeed(id, state, refusal.waitsForAuto);
  if (need.empty() || !state.scene) {
    return false;
  }
  const KAction* action = host_.Action(id);
  refusal.note = action->Caption();
  if (action->ShortCut() != 0) {
    refusal.note += " (" + ShortCutToText(action->ShortCut()) + ")";
  }
  refusal.note += ": " + need;
  refusal.selection = host_.Scene()->Selection().GetId();
  refusal.autoKey = state.autoKey;
  refusal_ = std::move(refusal);
  host_.RedrawViews();
  return true;
}

const std::string& KTransformCommands::RefusalNote() const {
  static const std::string none;
  return refusal_ ? refusal_->note : none;
}

// The pivot ----------------------------------------------------------------

void KTransformCommands::CenterPivotPointExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  if (KGeometryInstance* instance = scene->GetSelected<KGeometryInstance>()) {
    instance->CenterPivot();
  } else if (KGeometryGroup* group = scene->GetSelected<KGeometryGroup>()) {
    group->CenterPivot();
  }
  host_.UpdateUndoActions();
}

void KTransformCommands::CenterPivotPointToObjectExecute() {
  host_.BounceFocus();
  if (KScene* scene = host_.Scene()) {
    scene->SetPivotCenterPicking(true);
  }
}

// The numerical transform pop-up -------------------------------------------

void KTransformCommands::CreatePopup() {
  hwTransform_ = new KHintWindow(host_.Window());
  hwTransform_->setObjectName("hwTransform");
  hwTransform_->resize(375, 160);
  // The values are committed once, whichever way the pop-up goes: the
  // focus leaving it, or the pop-up hidden (a click elsewhere, the main
  // window activated), which takes the focus out of the program first.
  auto close = [this](KControl*) {
    if (transformOpen_) {
      transformOpen_ = false;
      ApplyTransformPopup(true);
    }
  };
  hwTransform_->OnExit = close;
  hwTransform_->OnHide = close;
  gbTransform_ = new KGroupBox(hwTransform_);
  gbTransform_->setObjectName("gbTransform");
  gbTransform_->SetCaption("Rotate");
  gbTransform_->SetCanExpand(false);
  gbTransform_->SetTabStop(false);
  gbTransform_->SetBounds(10, 10, 350, 135);
  cbOffsetValues_ = new KCheckBox(hwTransform_);
  cbOffsetValues_->setObjectName("cbOffsetValues");
  cbOffsetValues_->SetCaption("Offset values");
  cbOffsetValues_->SetLeftAligment(false);
  // 100 wide unless the caption needs more in the program's font.
  const int captionWidth =
      QFontMetrics(cbOffsetValues_->font()).horizontalAdvance(cbOffsetValues_->Caption());
  cbOffsetValues_->SetBounds(26, 30, std::max(100, captionWidth + 40), cbOffsetValues_->Height());
  cbOffsetValues_->SetTabStop(true);
  cbOffsetValues_->OnClick = [this](KControl*) { OffsetValuesClick(); };
  const struct {
    KFloatSpinEdit** field;
    const char* name;
    const char* caption;
    int column;
    int row;
  } edits[] = {{&edtTransformX_, "edtTransformX", "X", 0, 0},
               {&edtTransformY_, "edtTransformY", "Y", 0, 1},
               {&edtTransformZ_, "edtTransformZ", "Z", 0, 2},
               {&edtTargetX_, "edtTargetX", "Target X", 1, 0},
               {&edtTargetY_, "edtTargetY", "Target Y", 1, 1},
               {&edtTargetZ_, "edtTargetZ", "Target Z", 1, 2}};
  int left = 24;
  for (const auto& e : edits) {
    auto* edit = new KFloatSpinEdit(gbTransform_);
    edit->setObjectName(e.name);
    edit->SetCaption(e.caption);
    edit->SetCaptionWith(70);
    SetRange(edit, -Range);
    edit->SetValue(0.0f);
    if (e.column == 1 && e.row == 0) {
      left = edtTransformZ_->Width() + 24;
    }
    const int top = cbOffsetValues_->Height() + 24 + e.row * (edit->Height() + 6);
    edit->SetBounds(left, top, edit->Width(), edit->Height());
    // The edit's own text field keeps the single-key shortcuts away while
    // it has the focus.
    edit->OnChange = [this](KControl*) { ApplyTransformPopup(false); };
    *e.field = edit;
  }
}

void KTransformCommands::OffsetValuesClick() { FillTransformPopup(); }

void KTransformCommands::ManualObjectTransformExecute() {
  KScene* scene = host_.Scene();
  host_.BounceFocus();
  if (scene == nullptr) {
    return;
  }
  const Tool tool = PressedTool();
  bool show = tool != Tool::None;
  bool wide = false;
  switch (tool) {
    case Tool::Pivot:
      gbTransform_->SetCaption("Move pivot");
      show = scene->GetSelected<KGeometryInstance>() != nullptr ||
             scene->GetSelected<KGeometryGroup>() != nullptr;
      break;
    case Tool::Rotate:
      gbTransform_->SetCaption("Rotate");
      break;
    case Tool::Move:
      gbTransform_->SetCaption("Move");
      if (const KCamera* camera = scene->GetSelected<KCamera>()) {
        wide = camera->Parameters.Type >= 1 && camera->Parameters.Type <= 3;
      }
      break;
    case Tool::Scale:
      gbTransform_->SetCaption("Scale");
      break;
    case Tool::None:
      break;
  }
  FillTransformPopup();
  if (!show) {
    return;
  }
  hwTransform_->resize(wide ? 375 : 225, hwTransform_->height());
  gbTransform_->SetBounds(gbTransform_->Left(), gbTransform_->Top(), wide ? 350 : 200,
                          gbTransform_->Height());
  for (KFloatSpinEdit* edit : {edtTargetX_, edtTargetY_, edtTargetZ_}) {
    edit->setVisible(wide);
  }
  applyCount_ = 0;
  transformOpen_ = true;
  opening_ = Opening();
  opening_.id = scene->Selection().GetId();
  opening_.tool = tool;
  ReadValues(*scene, tool, opening_.values, opening_.target);
  OnSelected(*scene, [this](const auto& object) {
    opening_.changePending = object.ChangePending;
    return true;
  });
  hwTransform_->ShowAt((host_.Window()->width() - hwTransform_->width()) / 2,
                       (host_.Window()->height() - hwTransform_->height()) / 2);
}

bool KTransformCommands::ReadValues(const KScene& scene, Tool tool, KPoint& values,
                                    KPoint& target) const {
  const bool current = AutoKey();
  const KGeometryInstance* instance = scene.GetSelected<KGeometryInstance>();
  const KGeometryGroup* group = scene.GetSelected<KGeometryGroup>();
  const KCamera* camera = scene.GetSelected<KCamera>();
  const KLight* light = scene.GetSelected<KLight>();
  std::optional<KPoint> read;
  switch (tool) {
    case Tool::Rotate:
      if (instance != nullptr) {
        read = current ? instance->Parameters.Rotation : instance->Parameters.BaseRotation;
      } else if (group != nullptr) {
        read = current ? group->Parameters.Rotation : group->Parameters.BaseRotation;
      } else if (camera != nullptr) {
        read = camera->Parameters.Rotation;
      } else if (light != nullptr) {
        read = light->Parameters.Rotation;
      }
      break;
    case Tool::Move:
      if (instance != nullptr) {
        read = current ? instance->Parameters.Position : instance->Parameters.BasePosition;
      } else if (group != nullptr) {
        read = current ? group->Parameters.Position : group->Parameters.BasePosition;
      } else if (camera != nullptr) {
        read = camera->Parameters.Position;
        target = camera->Parameters.Target;
      } else if (light != nullptr) {
        read = light->Parameters.Position;
      }
      break;
    case Tool::Pivot:
      if (instance != nullptr) {
        read = current ? instance->Parameters.Pivot : instance->Parameters.BasePivot;
      } else if (group != nullptr) {
        read = current ? group->Parameters.Pivot : group->Parameters.BasePivot;
      }
      break;
    case Tool::Scale:
      if (instance != nullptr) {
        read = current ? instance->Parameters.Scale : instance->Parameters.BaseScale;
      } else if (group != nullptr) {
        read = current ? group->Parameters.Scale : group->Parameters.BaseScale;
      }
      break;
    case Tool::None:
      break;
  }
  if (read) {
    values = *read;
  }
  return read.has_value();
}

void KTransformCommands::FillTransformPopup() {
  KScene* scene = host_.Scene();
  host_.BeginUpdate();
  if (cbOffsetValues_->Checked()) {
    for (KFloatSpinEdit* edit : {edtTransformX_, edtTransformY_, edtTransformZ_}) {
      SetRange(edit, -Range);
    }
    for (KFloatSpinEdit* edit :
         {edtTransformX_, edtTransformY_, edtTransformZ_, edtTargetX_, edtTargetY_, edtTargetZ_}) {
      SetEdit(edit, 0.0f);
    }
    host_.EndUpdate();
    return;
  }
  const Tool tool = scene ? PressedTool() : Tool::None;
  if (tool != Tool::None) {
    for (KFloatSpinEdit* edit : {edtTransformX_, edtTransformY_, edtTransformZ_}) {
      SetRange(edit, tool == Tool::Scale ? 0.01f : -Range);
    }
  }
  KPoint values;
  KPoint target;
  if (scene != nullptr && ReadValues(*scene, tool, values, target)) {
    SetEdits(edtTransformX_, edtTransformY_, edtTransformZ_, values);
    if (tool == Tool::Move && scene->GetSelected<KCamera>() != nullptr) {
      SetEdits(edtTargetX_, edtTargetY_, edtTargetZ_, target);
    }
  }
  host_.EndUpdate();
}

bool KTransformCommands::RevertUnchanged(KScene& scene) {
  const Tool tool = PressedTool();
  KPoint values;
  KPoint target;
  if (tool != opening_.tool || scene.Selection().GetId() != opening_.id || opening_.changePending ||
      !ReadValues(scene, tool, values, target) || !ShownAlike(values, opening_.values) ||
      !ShownAlike(target, opening_.target)) {
    return false;
  }
  // Offsets that add up to none, or steps back, may leave the values a
  // little off those of the opening: the record the change began with
  // (the opening's) is put back whole.
  return OnSelected(scene, [](auto& object) {
    if (!object.ChangePending) return false;
    object.Parameters = object.ParametersSnapshot;
    object.CancelChange();
    return true;
  });
}

void KTransformCommands::ApplyTransformPopup(bool closing) {
  KScene* scene = host_.Scene();
  if (scene == nullptr || host_.Updating()) {
    return;
  }
  // Closing after no change: the object is as the pop-up found it. Applying
  // the shown values again would open a change with nothing to commit it,
  // whose snapshot a later step of the object would then record.
  if (closing && applyCount_ == 0) {
    return;
  }
  if (closing && RevertUnchanged(*scene)) {
    host_.RedrawViews();
    host_.UpdateUndoActions();
    return;
  }
  const bool commit = closing;
  const bool offset = cbOffsetValues_->Checked();
  const bool autoKey = AutoKey();
  const KPoint v(edtTransformX_->Value(), edtTransformY_->Value(), edtTransformZ_->Value());
  const KPoint t(edtTargetX_->Value(), edtTargetY_->Value(), edtTargetZ_->Value());
  const Tool tool = PressedTool();
  const int mode = OperationOf(scene->GetEditMode());

  // The commit pattern: live without a step; on closing either keys at the
  // current frame (auto key) or the whole change as one undo step.
  auto pattern = [&](auto set, auto keys) {
    set(false);
    if (!commit) {
      host_.RedrawViews();
    } else if (autoKey) {
      keys();
    } else {
      set(true);
      host_.RedrawViews();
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
        offset ? instance->MovePivotBy(v, commit) : instance->SetPivot(v, commit);
        host_.RedrawViews();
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
        host_.RedrawViews();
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
  ++applyCount_;
  if (offset) {
    host_.BeginUpdate();
    for (KFloatSpinEdit* edit : {edtTransformX_, edtTransformY_, edtTransformZ_}) {
      SetEdit(edit, 0.0f);
    }
    if (scene->GetSelected<KCamera>() != nullptr) {
      for (KFloatSpinEdit* edit : {edtTargetX_, edtTargetY_, edtTargetZ_}) {
        SetEdit(edit, 0.0f);
      }
    }
    host_.EndUpdate();
  }
  if (commit) {
    host_.UpdateUndoActions();
  }
}
