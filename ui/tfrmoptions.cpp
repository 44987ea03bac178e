/*
 * Builds the options form and moves values between its controls and a KOptions. The constructor
 * first fills six groups, then measures the captions, widens the columns and the form, and only
 * then centres the buttons on the final width. Execute runs ReadOptions, the modal form and, after
 * Apply, WriteOptions, the save and the redraw, in that order. ReadOptions and WriteOptions go
 * through the options one by one, so an option added to one needs its line in the other.
 */
#include "ui/tfrmoptions.h"

#include <QRect>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "core/koptions.h"
#include "platform/kcanvas.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcaptionfit.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"

namespace {

// Three columns of 200 and 4 pixels to spare make the form's starting width of 604; two rows of
// GroupHeight take 200 of its 242, which leaves 42 for the buttons.
constexpr int GroupWidth = 200;
constexpr int GroupHeight = 100;
constexpr int ControlLeft = 15;
constexpr int CheckWidth = 180;
constexpr int EditCaptionWidth = 90;
// Above zero, so that the edits cannot yield a snap step of 0.
constexpr float MinSnapStep = 0.001f;
constexpr float MaxSnapStep = 999999.0f;

// The size is a starting one: the constructor sets the bounds again once the captions are
// measured. Expanding is off because the rows are placed at fixed heights.
KGroupBox* MakeGroup(KControl* client, const char* caption, int left, int top) {
  auto* group = new KGroupBox(client);
  group->SetCaption(caption);
  group->SetCanExpand(false);
  group->SetBounds(left, top, GroupWidth, GroupHeight);
  return group;
}

// The controls of a group one under the other, 4 pixels apart.
void Stack(std::initializer_list<KControl*> controls) {
  // With controls 20 pixels high the tops are 20, 44 and 68, and the third ends at 88, inside the
  // 100 of GroupHeight. The height does not grow, so a fourth such control would not fit.
  int top = 20;
  for (KControl* control : controls) {
    control->SetLeft(ControlLeft);
    control->SetTop(top);
    top += control->Height() + 4;
  }
}

// The narrowest width of the group that shows its title and its controls
// whole, 10 pixels to spare at the right; no narrower than GroupWidth.
int WholeWidth(const KGroupBox* group) {
  const QRect title = group->CaptionLayout().cell;
  int width = std::max(GroupWidth, title.x() + title.width() + 10);
  for (const KControl* control : KControl::Components(group)) {
    // A control at 15 and 210 wide asks for 15 + 210 + 10 = 235. The widths must be final by now,
    // so the constructor fits the captions first.
    width = std::max(width, control->Left() + control->Width() + 10);
  }
  return width;
}

// Serves check boxes and radio buttons alike: T needs a constructor taking the group, SetCaption
// and SetWidth. The place comes later, from Stack.
template <class T>
T* MakeCheck(KGroupBox* group, const char* caption) {
  auto* control = new T(group);
  control->SetCaption(caption);
  control->SetWidth(CheckWidth);
  return control;
}

// The range is set here, before ReadOptions gives a value, so a stored step of 0 shows as
// MinSnapStep.
KFloatSpinEdit* MakeStep(KGroupBox* group, const char* caption) {
  auto* edit = new KFloatSpinEdit(group);
  edit->SetCaption(caption);
  edit->SetCaptionWith(EditCaptionWidth);
  edit->SetMaxValue(MaxSnapStep);
  edit->SetMinValue(MinSnapStep);
  return edit;
}

}  // namespace

TfrmOptions::TfrmOptions(QWidget* owner) : KModalForm(owner, "Options", 604, 242) {
  KControl* client = Client();
  grpMotion = MakeGroup(client, "Motion spline display", 0, 0);
  grpSnap = MakeGroup(client, "Snap step", 200, 0);
  grpScene = MakeGroup(client, "Default scene settings", 400, 0);
  grpCreate = MakeGroup(client, "Create geometry / light / camera", 0, 100);
  grpDisplay = MakeGroup(client, "Display", 200, 100);
  grpExport = MakeGroup(client, "Export", 400, 100);

  cbShowFrameDots = MakeCheck<KCheckBox>(grpMotion, "Show frame dots");
  cbKeyframeNumbers = MakeCheck<KCheckBox>(grpMotion, "Keyframe number on spline");
  edtMotionLength = new KSpinEdit(grpMotion);
  edtMotionLength->SetCaption("Motion length");
  edtMotionLength->SetCaptionWith(EditCaptionWidth);
  edtMotionLength->SetMaxValue(999999);
  edtMotionLength->SetMinValue(1);
  Stack({cbShowFrameDots, cbKeyframeNumbers, edtMotionLength});

  edtMoveSnap = MakeStep(grpSnap, "Move");
  edtRotateSnap = MakeStep(grpSnap, "Rotate (deg)");
  edtScaleSnap = MakeStep(grpSnap, "Scale");
  Stack({edtMoveSnap, edtRotateSnap, edtScaleSnap});

  colBackground = new KColorEdit(grpScene);
  colBackground->SetCaption("Background color");
  // The program's font is wider than the one the width was chosen for: the
  // caption gets the room it needs, which the group still has.
  colBackground->SetCaptionWith(std::max(
      EditCaptionWidth, KCanvas::TextWidthIn(colBackground->font(), "Background color") + 4));
  Stack({colBackground});

  // The order on screen is not that of the stored numbers: from the top, the buttons stand for 1,
  // 2 and 0 in createObjectOptions.
  rbCreateActiveKey = MakeCheck<KRadioButton>(grpCreate, "Create active operation key");
  rbCreateKeyGroup = MakeCheck<KRadioButton>(grpCreate, "Create group of keys");
  rbCreateNoKey = MakeCheck<KRadioButton>(grpCreate, "Do not create any key");
  Stack({rbCreateActiveKey, rbCreateKeyGroup, rbCreateNoKey});

  cbShowRenderRegion = MakeCheck<KCheckBox>(grpDisplay, "Show render region");
  cbUseSceneBackground = MakeCheck<KCheckBox>(grpDisplay, "Use scene background color");
  Stack({cbShowRenderRegion, cbUseSceneBackground});

  cbExportHidden = MakeCheck<KCheckBox>(grpExport, "Export hidden objects");
  Stack({cbExportHidden});

  // The check boxes, radio buttons and groups as wide as their captions ask
  // in the program's font; the groups of a column take one width, and the
  // form grows to hold the three columns.
  KCaptionFit::Checks(CheckWidth,
                      {cbShowFrameDots, cbKeyframeNumbers, rbCreateActiveKey, rbCreateKeyGroup,
                       rbCreateNoKey, cbShowRenderRegion, cbUseSceneBackground, cbExportHidden});
  int left = 0;
  // Each pair is a column, the upper group first and the lower one beneath it.
  for (const auto& [upper, lower] :
       {std::pair{grpMotion, grpCreate}, std::pair{grpSnap, grpDisplay},
        std::pair{grpScene, grpExport}}) {
    // The wider need decides for both. Columns of 230, 205 and 205 start at 0, 230 and 435 and end
    // at 640.
    const int width = std::max(WholeWidth(upper), WholeWidth(lower));
    upper->SetBounds(left, 0, width, GroupHeight);
    lower->SetBounds(left, GroupHeight, width, GroupHeight);
    left += width;
  }
  // In that case the form becomes 644 wide; it never gets narrower than it was. The height stays,
  // as only widths were fitted.
  SetClientSize(std::max(ClientWidth(), left + 4), ClientHeight());

  btnApply = new KButton(client);
  btnApply->SetCaption("Apply");
  btnCancel = new KButton(client);
  btnCancel->SetCaption("Cancel");
  // Both buttons and the 5 pixels between them are centred as one block. With buttons 75 wide in a
  // form of 604 the block is 155, Apply starts at (604 - 155) / 2 = 224 and Cancel at 304.
  const int pair = btnApply->Width() + 5 + btnCancel->Width();
  const int top = ClientHeight() - btnApply->Height() - 5;
  btnApply->SetBounds((ClientWidth() - pair) / 2, top, btnApply->Width(), btnApply->Height());
  btnCancel->SetBounds(btnApply->Left() + btnApply->Width() + 5, top, btnCancel->Width(),
                       btnCancel->Height());
  btnApply->OnClick = [this](KControl*) { SetModalResult(Ok); };
  btnCancel->OnClick = [this](KControl*) { SetModalResult(Cancel); };
  SetDefaultButton(btnApply);
}

void TfrmOptions::ReadOptions(const KOptions& options) {
  cbShowFrameDots->SetChecked(options.showFrameDots);
  cbKeyframeNumbers->SetChecked(options.showKeyFrameLabels);
  cbShowRenderRegion->SetChecked(options.showRenderingRegion);
  cbExportHidden->SetChecked(options.exportHiddenObjects);
  cbUseSceneBackground->SetChecked(options.useBackgroundSceneColor);
  // An out-of-range value is changed just by being shown: a length of 0 becomes 1 in the edit, and
  // Apply then stores 1.
  edtMotionLength->SetValue(options.motionLength);
  edtMoveSnap->SetValue(options.moveSnap);
  edtRotateSnap->SetValue(options.rotateSnap);
  edtScaleSnap->SetValue(options.scaleSnap);
  // A value outside 0 to 2 (an edited settings file) checks none.
  rbCreateNoKey->SetChecked(false);
  rbCreateActiveKey->SetChecked(false);
  rbCreateKeyGroup->SetChecked(false);
  // A value of 7 matches none of the three tests, and WriteOptions then leaves the 7 in place.
  rbCreateNoKey->SetChecked(options.createObjectOptions == 0);
  rbCreateActiveKey->SetChecked(options.createObjectOptions == 1);
  rbCreateKeyGroup->SetChecked(options.createObjectOptions == 2);
  colBackground->SetValue(options.defaultSceneBackgroundColor);
}

// Changes the options in memory only; saving them is left to Execute.
void TfrmOptions::WriteOptions(KOptions& options) const {
  options.showFrameDots = cbShowFrameDots->Checked();
  options.showKeyFrameLabels = cbKeyframeNumbers->Checked();
  options.showRenderingRegion = cbShowRenderRegion->Checked();
  options.exportHiddenObjects = cbExportHidden->Checked();
  options.useBackgroundSceneColor = cbUseSceneBackground->Checked();
  options.motionLength = edtMotionLength->Value();
  options.moveSnap = edtMoveSnap->Value();
  options.rotateSnap = edtRotateSnap->Value();
  options.scaleSnap = edtScaleSnap->Value();
  // There is no final else: with no button checked the stored number is not touched.
  if (rbCreateNoKey->Checked()) {
    options.createObjectOptions = 0;
  } else if (rbCreateActiveKey->Checked()) {
    options.createObjectOptions = 1;
  } else if (rbCreateKeyGroup->Checked()) {
    options.createObjectOptions = 2;
  }
  options.defaultSceneBackgroundColor = colBackground->Value();
}

// The settings are const, but the options they point to are not: WriteOptions changes the caller's
// own object. The pointer must not be null, as it is used without a test.
int TfrmOptions::Execute(const std::string& settingsPath, const KSettingsStore::Window& settings,
                         const std::function<void()>& redrawViews) {
  ReadOptions(*settings.options);
  // Any result other than Ok counts as a refusal and goes back to the caller as it is.
  if (ShowModal() != Ok) {
    return ModalResult();
  }
  // Must come before the save, which would otherwise write the old values.
  WriteOptions(*settings.options);
  // A write that fails is logged by the store and shown to nobody.
  KSettingsStore::Save(settingsPath, settings);
  // An empty function is allowed and means no redraw. The redraw does not depend on whether the
  // save succeeded.
  if (redrawViews) {
    redrawViews();
  }
  return Ok;
}
