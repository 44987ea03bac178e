/*
 * Builds the import options dialog and copies its choices into a KImportOptions record. The
 * constructor lays out framed groups through the small Make helpers, placing many controls from
 * the actual heights of those above them, and hangs click handlers on the controls that switch
 * others on or off. Two update methods derive enabled states from checked states, and the
 * constructor runs each of them once to set the opening state. The controls are the only store of
 * the choices: GetImportOptions reads them when asked.
 */
#include "ui/tfrmimportgeometry.h"

#include "import/kimportoptions.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcaptionfit.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kradiobutton.h"

namespace {

KGroupBox* MakeGroup(KControl* parent, const char* caption, int left, int top, int width,
                     int height) {
  auto* group = new KGroupBox(parent);
  group->SetCaption(caption);
  group->SetCanExpand(false);
  group->SetBounds(left, top, width, height);
  return group;
}

KRadioButton* MakeRadio(KControl* parent, const char* caption, int left, int top, int width,
                        bool checked) {
  auto* radio = new KRadioButton(parent);
  radio->SetCaption(caption);
  radio->SetBounds(left, top, width, radio->Height());
  radio->SetChecked(checked);
  return radio;
}

KCheckBox* MakeCheck(KControl* parent, const char* caption, int left, int top, int width,
                     bool checked, bool leftAligned) {
  auto* check = new KCheckBox(parent);
  check->SetCaption(caption);
  check->SetBounds(left, top, width, check->Height());
  check->SetChecked(checked);
  check->SetLeftAligment(leftAligned);
  return check;
}

KFloatSpinEdit* MakeSpin(KControl* parent, const char* caption, int left, int top, float min,
                         float max, float value) {
  auto* spin = new KFloatSpinEdit(parent);
  spin->SetCaption(caption);
  // The limits go in before the value, so a start value such as 20 for the shininess meets its own
  // range of 0 to 1000 and not the control's default one.
  spin->SetMinValue(min);
  spin->SetMaxValue(max);
  spin->SetValue(value);
  spin->SetBounds(left, top, spin->Width(), spin->Height());
  return spin;
}

// The top for a control placed gap pixels under another. A control at top 20 with height 17 and a
// gap of 5 gives 42. It reads the current bounds, so the upper control must have been placed
// first.
int Below(const KControl* control, int gap) { return control->Top() + control->Height() + gap; }

}  // namespace

TfrmImportGeometry::TfrmImportGeometry(QWidget* owner)
    : KModalForm(owner, "Import geometry parameters", 625, 341) {
  KControl* client = Client();
  btnImport = new KButton(client);
  btnImport->SetCaption("Import");
  btnImport->SetBounds((ClientWidth() - btnImport->Width()) / 2,
                       ClientHeight() - btnImport->Height() - 5, btnImport->Width(),
                       btnImport->Height());
  // Only the modal result is set here; the choices stay in the controls until GetImportOptions
  // reads them.
  btnImport->OnClick = [this](KControl*) { SetModalResult(Ok); };
  SetDefaultButton(btnImport);

  KGroupBox* modify = MakeGroup(client, "Modify geometry", 0, 10, 295, 150);
  rbUseScaleFactor = MakeRadio(modify, "Use scale factor", 20, 20, 250, true);
  // The 25 is the radio button's own top of 20 plus a gap of 5.
  seScaleFactor =
      MakeSpin(modify, "Scale factor", 20, rbUseScaleFactor->Height() + 25, 0.001f, 100.0f, 0.1f);
  rbScaleToBoundBox =
      MakeRadio(modify, "Scale to bound box", 20, Below(seScaleFactor, 5), 250, false);
  seBoundBoxSize =
      MakeSpin(modify, "Bound box size", 20, Below(rbScaleToBoundBox, 5), 0.001f, 100.0f, 1.0f);
  cbCenterGeometry =
      MakeCheck(modify, "Center geometry", 20, Below(seBoundBoxSize, 5), 120, true, true);
  rbUseScaleFactor->OnClick = [this](KControl*) { UpdateScaleMode(); };
  rbScaleToBoundBox->OnClick = [this](KControl*) { UpdateScaleMode(); };
  // The radio buttons got their first states before the handlers were attached, so the spin edits
  // are matched to them here: the scale factor enabled, the box size disabled.
  UpdateScaleMode();

  // The group above starts at 10, so its height of 150 plus 20 gives a top of 170, which leaves a
  // gap of 10.
  KGroupBox* group = MakeGroup(client, "Geometry group", 0, modify->Height() + 20, 295, 70);
  rbCreateGroup = MakeRadio(group, "Create group with all geometries", 20, 20, 250, true);
  rbIndividualGeometries = MakeRadio(group, "Create individual geometries", 20,
                                     rbCreateGroup->Height() + 25, 250, false);

  KGroupBox* images = MakeGroup(client, "Images", 0, Below(group, 10), 295, 50);
  cbPickAllImages = MakeCheck(images, "Pick all images", 20, 20, 120, true, true);

  KGroupBox* lighting = MakeGroup(client, "Lighting parameters", 300, 10, 320, 150);
  cbApplyToAllSurfaces =
      MakeCheck(lighting, "Apply to all imported sufaces", 20, 20, 250, false, true);
  cbApplyToAllSurfaces->OnClick = [this](KControl*) { UpdateLightingControls(); };
  const int innerTop = cbApplyToAllSurfaces->Height() + 20;
  KGroupBox* modes = MakeGroup(lighting, "", 10, innerTop, 150, 85);
  rbLightingDisabled = MakeRadio(modes, "Lighting disabled", 10, 10, 120, true);
  rbFlat = MakeRadio(modes, "Flat", 10, 35, 120, false);
  rbSmooth = MakeRadio(modes, "Smooth", 10, 60, 120, false);
  // The left edge is the first inner group's left of 10 plus its width of 150, so the two frames
  // meet at 160.
  KGroupBox* values = MakeGroup(lighting, "", modes->Width() + 10, innerTop, 150, 85);
  seSelfIllumination = MakeSpin(values, "Self illum.", 10, 10, 0.0f, 1.0f, 0.1f);
  cbSpecular = MakeCheck(values, "Specular", 10, 36, 75, false, false);
  seShininess = MakeSpin(values, "Shininess", 10, 59, 0.0f, 1000.0f, 20.0f);
  for (KFloatSpinEdit* spin : {seSelfIllumination, seShininess}) {
    spin->SetEditWith(50);
  }
  // The captions 50 pixels wide, or as wide as the program's font needs.
  KCaptionFit::Column(50, seSelfIllumination, seShininess);
  UpdateLightingControls();
}

// Both states are worked out afresh from the radio buttons, so either button's click can call
// this. A disabled edit keeps its value.
void TfrmImportGeometry::UpdateScaleMode() {
  seScaleFactor->SetEnabled(rbUseScaleFactor->Checked());
  seBoundBoxSize->SetEnabled(rbScaleToBoundBox->Checked());
}

void TfrmImportGeometry::UpdateLightingControls() {
  const bool enabled = cbApplyToAllSurfaces->Checked();
  // The element type is spelled out because the list mixes three control classes, from which the
  // compiler could not deduce a common one.
  for (KControl* control : std::initializer_list<KControl*>{
           rbLightingDisabled, rbFlat, rbSmooth, seSelfIllumination, cbSpecular, seShininess}) {
    control->SetEnabled(enabled);
  }
}

// The record must exist: options is dereferenced without a test.
void TfrmImportGeometry::GetImportOptions(KImportOptions* options) const {
  options->UseScaleFactor = rbUseScaleFactor->Checked();
  options->ScaleFactor = seScaleFactor->Value();
  options->BoundBoxSize = seBoundBoxSize->Value();
  options->CenterGeometry = cbCenterGeometry->Checked();
  options->CreateGroup = rbCreateGroup->Checked();
  options->PickAllImages = cbPickAllImages->Checked();
  options->ApplyToAllSurfaces = cbApplyToAllSurfaces->Checked();
  // The record numbers the modes as the material's shading does.
  if (rbLightingDisabled->Checked()) {
    options->LightingMode = 0;
  } else if (rbSmooth->Checked()) {
    // Smooth is 1 and flat 2, although the dialog shows Flat above Smooth, so a button's position
    // cannot serve as the number.
    options->LightingMode = 1;
  } else if (rbFlat->Checked()) {
    options->LightingMode = 2;
  }
  options->Specular = cbSpecular->Checked();
  options->SelfIllumination = seSelfIllumination->Value();
  options->Shininess = seShininess->Value();
}
