#include "ui/pages/ksurfacepage.h"

#include <QString>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "platform/kaction.h"
#include "platform/kalignment.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcaptionfit.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpagehost.h"
#include "ui/pages/ksurfacepagerules.h"

namespace {

constexpr std::uint32_t kLabelColor = 0x999999;

int Right(const QWidget* control) { return control->x() + control->width(); }

KLabel* MakeLabel(QObject* owner, const char* caption, const char* name, int left, int top,
                  int width) {
  auto* label = new KLabel(owner);
  label->setObjectName(name);
  label->SetCaption(caption);
  label->SetAlignment(KLabel::Alignment::Right);
  label->SetFontColor(kLabelColor);
  label->SetBounds(left, top, width, 16);
  return label;
}

KGroupBox* MakeGroup(QObject* owner, const char* caption, const char* name, int width, int height) {
  auto* group = new KGroupBox(owner);
  group->setObjectName(name);
  group->SetCaption(caption);
  group->SetBounds(0, 0, width, height);
  return group;
}

KFloatSpinEdit* MakeFloat(QObject* owner, const char* caption, const char* name, int left, int top,
                          int captionWidth, float min, float max, float value) {
  auto* edit = new KFloatSpinEdit(owner);
  edit->setObjectName(name);
  edit->SetCaption(caption);
  edit->SetCaptionWith(captionWidth);
  edit->SetEditWith(50);
  edit->SetMinValue(min);
  edit->SetMaxValue(max);
  edit->SetValue(value);
  edit->SetBounds(left, top, edit->width(), edit->height());
  return edit;
}

KSpinEdit* MakeInt(QObject* owner, const char* caption, const char* name, int left, int top,
                   int min, int max, int value) {
  auto* edit = new KSpinEdit(owner);
  edit->setObjectName(name);
  edit->SetCaption(caption);
  edit->SetCaptionWith(70);
  edit->SetEditWith(50);
  edit->SetMinValue(min);
  edit->SetMaxValue(max);
  edit->SetValue(value);
  edit->SetBounds(left, top, edit->width(), edit->height());
  return edit;
}

KColorEdit* MakeColor(QObject* owner, const char* caption, const char* name, int left, int top,
                      int captionWidth) {
  auto* edit = new KColorEdit(owner);
  edit->setObjectName(name);
  edit->SetCaption(caption);
  edit->SetCaptionWith(captionWidth);
  edit->SetBounds(left, top, edit->width(), edit->height());
  return edit;
}

KCheckBox* MakeCheck(QObject* owner, const char* caption, const char* name, int left, int top,
                     int width) {
  auto* box = new KCheckBox(owner);
  box->setObjectName(name);
  box->SetCaption(caption);
  box->SetLeftAligment(false);
  box->SetBounds(left, top, width, box->height());
  return box;
}

KRadioButton* MakeRadio(QObject* owner, const char* caption, const char* name, int left, int top) {
  auto* radio = new KRadioButton(owner);
  radio->setObjectName(name);
  radio->SetCaption(caption);
  radio->SetLeftAligment(true);
  radio->SetBounds(left, top, 120, radio->height());
  return radio;
}

KImageButton* MakeActionButton(QObject* owner, const char* name, int first, int left,
                               KAction* action) {
  auto* button = new KImageButton(owner);
  button->setObjectName(name);
  button->LoadImages(first, first + 1, first + 3, first + 2);
  button->SetBounds(left, 16, button->width(), button->height());
  button->SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop);
  if (action != nullptr) button->SetAction(action);
  return button;
}

}  // namespace

KMaterial* KSurfacePage::Editable() const {
  KScene* scene = Scene();
  if (scene == nullptr || Host().Updating()) return nullptr;
  return scene->GetCurrentMaterial();
}

KAction* KSurfacePage::SurfaceAction(const char* name) const { return Host().Action(name); }

bool KSurfacePage::Build() {
  container = CreateGroupContainer(500);
  if (container == nullptr) return false;
  BuildSurfaceList(container);
  BuildProperties(container);
  BuildFill(container);
  BuildLines(container);
  BuildPoints(container);
  SetActionEnabled("actionCopySurface", false);
  SetActionEnabled("actionDeleteSurface", false);
  Refresh();
  return true;
}

void KSurfacePage::BuildSurfaceList(QObject* owner) {
  KGroupBox* group = MakeGroup(owner, "Available surfaces", "gbAvailableSurfaces", 220, 200);
  group->SetCanExpand(false);
  btnCreateSurface =
      MakeActionButton(group, "btnCreateSurface", 21342, 15, SurfaceAction("actionCreateSurface"));
  btnCopySurface = MakeActionButton(group, "btnCopySurface", 21346, 15 + btnCreateSurface->width(),
                                    SurfaceAction("actionCopySurface"));
  btnDeleteSurface = MakeActionButton(group, "btnDeleteSurface", 21350,
                                      btnCopySurface->x() + btnCopySurface->width(),
                                      SurfaceAction("actionDeleteSurface"));
  lstSurfaces = new KImageListBox(group);
  lstSurfaces->setObjectName("lstSurfaces");
  lstSurfaces->SetBounds(15, 43, group->width() - 25, group->height() - 45);
  lstSurfaces->SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop | KAlignment::AnchorRight |
                          KAlignment::AnchorBottom);
  lstSurfaces->OnChange = [this](KControl*) {
    KScene* scene = Scene();
    if (scene == nullptr) return;
    const int id = lstSurfaces->GetSelectedID();
    if (id >= 0) scene->SetCurrentMaterial(static_cast<unsigned>(id), nullptr);
  };
  lstSurfaces->OnDblClick = [this](KControl*) {
    if (OnRenameSurface) OnRenameSurface();
  };
}

void KSurfacePage::BuildProperties(QObject* owner) {
  gbSurfaceProperties = MakeGroup(owner, "Properties", "gbSurfaceProperties", 170, 200);
  KGroupBox* g = gbSurfaceProperties;
  // The frames behind the shading and lighting controls.
  auto frame = [g](int top, int height) {
    auto* box = new KGroupBox(g);
    box->SetCanExpand(false);
    box->SetTabStop(false);
    box->SetBounds(10, top, 150, height);
    box->lower();
    return box;
  };
  KGroupBox* shadingFrame = frame(83, 82);
  KGroupBox* lightingFrame = frame(165, 85);
  KLabel* blending = MakeLabel(g, "Blending", "lblBlending", 19, 20, 68);
  cmbBlending = new KImageComboBox(g);
  cmbBlending->setObjectName("cmbBlending");
  KPageControls::ApplyComboColors(cmbBlending);
  cmbBlending->SetBounds(89, 15, 75, cmbBlending->height());
  cmbBlending->AddItem(-1, -1, 0, "Normal");
  cmbBlending->AddItem(-1, -1, 1, "Add");
  cmbBlending->SetItemIndex(0);
  cmbBlending->OnChange = [this](KControl*) {
    if (KMaterial* m = Editable()) m->SetBlending(cmbBlending->ItemIndexID());
  };
  edtTransparency = MakeInt(g, "Transparency", "edtTransparency", 19, 40, 0, 100, 100);
  BindValue(edtTransparency, &KMaterial::SetTransparency);
  cbDoubleSided = MakeCheck(g, "Double sided ", "cbDoubleSided", 19, 64, 95);
  BindCheck(cbDoubleSided, &KMaterial::SetDoubleSided);
  rbShadingLightingDisabled =
      MakeRadio(g, "Lighting disabled", "rbShadingLightingDisabled", 29, 93);
  rbShadingFlat = MakeRadio(g, "Flat", "rbShadingFlat", 29, 118);
  rbShadingSmooth = MakeRadio(g, "Smooth", "rbShadingSmooth", 29, 143);
  BindShading(rbShadingLightingDisabled, 0);
  BindShading(rbShadingFlat, 2);
  BindShading(rbShadingSmooth, 1);
  edtSelfIllumination =
      MakeFloat(g, "Self illum.", "edtSelfIllumination", 29, 175, 50, 0.0f, 1.0f, 0.0f);
  BindValue(edtSelfIllumination, &KMaterial::SetSelfIllumination);
  colSpecularColor = MakeColor(g, "Specular", "colSpecularColor", 29, 200, 50);
  BindValue(colSpecularColor, &KMaterial::SetSpecularColor);
  edtShininess = MakeFloat(g, "Shininess", "edtShininess", 29, 225, 50, 0.0f, 1000.0f, 0.0f);
  BindValue(edtShininess, &KMaterial::SetShininess);
  editors_.insert(editors_.end(), {cmbBlending, edtTransparency, cbDoubleSided,
                                   rbShadingLightingDisabled, rbShadingFlat, rbShadingSmooth,
                                   edtSelfIllumination, colSpecularColor, edtShininess});

  // The captions in the program's font: the blending list and the
  // transparency's box stand right of the widest caption of their column.
  const int grown = KCaptionFit::Column(70, edtTransparency) - 70;
  blending->SetWidth(blending->width() + grown);
  cmbBlending->SetBounds(89 + grown, 15, std::max(75, cmbBlending->WholeWidth()),
                         cmbBlending->height());
  KCaptionFit::Checks(95 + grown, {cbDoubleSided});
  KCaptionFit::Checks(120, {rbShadingLightingDisabled, rbShadingFlat, rbShadingSmooth});
  shadingFrame->SetWidth(std::max(150, rbShadingLightingDisabled->width() + 29));
  // Below the shading frame the lighting controls would pass the foot of
  // the page: their frame stands beside it, at its height.
  const int lightingLeft = Right(shadingFrame) + 10;
  lightingFrame->SetBounds(lightingLeft, shadingFrame->y(), 150, lightingFrame->height());
  KCaptionFit::Column(50, edtSelfIllumination, colSpecularColor, edtShininess);
  int top = lightingFrame->y() + 10;
  for (KControl* control :
       std::initializer_list<KControl*>{edtSelfIllumination, colSpecularColor, edtShininess}) {
    control->move(lightingLeft + 19, top);
    top += 25;
    lightingFrame->SetWidth(std::max(lightingFrame->width(), Right(control) + 10 - lightingLeft));
  }
  FitGroupWidth(g, 10);
}

void KSurfacePage::BuildFill(QObject* owner) {
  gbSurfaceFill = MakeGroup(owner, "Fill", "gbSurfaceFill", 207, 187);
  gbSurfaceFill->SetCanExpand(true);
  KGroupBox* g = gbSurfaceFill;
  // Inside the frame (a label reaching past it would cover its line), its
  // right edge where the column of captions ends.
  MakeLabel(g, "Shader", "lblSurfaceFillShader", 10, 20, 67);
  cmbSurfaceFillShader = new KImageComboBox(g);
  cmbSurfaceFillShader->setObjectName("cmbSurfaceFillShader");
  KPageControls::ApplyComboColors(cmbSurfaceFillShader);
  cmbSurfaceFillShader->SetBounds(80, 15, 75, cmbSurfaceFillShader->height());
  cmbSurfaceFillShader->AddItem(-1, -1, 0, "None");
  cmbSurfaceFillShader->AddItem(-1, -1, 1, "Solid color");
  cmbSurfaceFillShader->AddItem(-1, -1, 3, "Texture");
  cmbSurfaceFillShader->AddItem(-1, -1, 2, "Cartoon");
  cmbSurfaceFillShader->SetItemIndex(1);
  cmbSurfaceFillShader->SetWidth(std::max(75, cmbSurfaceFillShader->WholeWidth()));
  cmbSurfaceFillShader->OnChange = [this](KControl*) {
    if (KMaterial* m = Editable()) m->SetFillShader(cmbSurfaceFillShader->ItemIndexID());
  };
  const int below = 15 + cmbSurfaceFillShader->height() + 2;
  colFillShaderColor = MakeColor(g, "Fill color #", "colFillShaderColor", 10, below, 70);
  BindValue(colFillShaderColor, &KMaterial::SetFillShaderColor);
  edtCartoonShaderLevels =
      MakeInt(g, "Levels", "edtCartoonShaderLevels", 10,
              colFillShaderColor->y() + colFillShaderColor->height() + 2, 2, 50, 5);
  BindValue(edtCartoonShaderLevels, &KMaterial::SetCartoonShaderLevels);
  colCartoonShaderLineColor =
      MakeColor(g, "Line color #", "colCartoonShaderLineColor", 10,
                edtCartoonShaderLevels->y() + edtCartoonShaderLevels->height() + 12, 70);
  BindValue(colCartoonShaderLineColor, &KMaterial::SetCartoonShaderLineColor);
  edtCartoonShaderLineThickness =
      MakeFloat(g, "Thickness", "edtCartoonShaderLineThickness", 10,
                colCartoonShaderLineColor->y() + colCartoonShaderLineColor->height() + 2, 70, 0.0f,
                10.0f, 1.0f);
  BindValue(edtCartoonShaderLineThickness, &KMaterial::SetCartoonShaderLineThickness);

  lblTexture = MakeLabel(g, "Texture", "lblTexture", 10, 45, 67);
  cmbTexture = new KImageComboBox(g);
  cmbTexture->setObjectName("cmbTexture");
  KPageControls::ApplyComboColors(cmbTexture);
  cmbTexture->SetBounds(80, 40, 120, cmbTexture->height());
  cmbTexture->AddItem(-1, -1, 0, "None");
  cmbTexture->SetItemIndex(0);
  cmbTexture->OnChange = [this](KControl*) {
    if (KMaterial* m = Editable()) m->SetTexture(cmbTexture->ItemIndexID(), true);
  };
  btnSurfaceTextureMeneger = new KButton(g);
  btnSurfaceTextureMeneger->setObjectName("btnSurfaceTextureMeneger");
  if (KAction* manager = SurfaceAction("actionTextureManager"))
    btnSurfaceTextureMeneger->SetCaption(QString::fromStdString(manager->Caption()));
  btnSurfaceTextureMeneger->SetBounds(80, 40 + cmbTexture->height() + 2, 120,
                                      btnSurfaceTextureMeneger->height());
  btnSurfaceTextureMeneger->OnClick = [this](KControl*) {
    if (KAction* manager = SurfaceAction("actionTextureManager")) manager->Execute();
  };
  editors_.insert(editors_.end(), {cmbSurfaceFillShader, colFillShaderColor, edtCartoonShaderLevels,
                                   colCartoonShaderLineColor, edtCartoonShaderLineThickness,
                                   cmbTexture, btnSurfaceTextureMeneger});
}

void KSurfacePage::BuildLines(QObject* owner) {
  gbSurfaceLines = MakeGroup(owner, "Lines", "gbSurfaceLines", 167, 187);
  gbSurfaceLines->SetCanExpand(true);
  KGroupBox* g = gbSurfaceLines;
  cbSurfaceLines = MakeCheck(g, "Visible", "cbSurfaceLines", 10, 15, 92);
  BindCheck(cbSurfaceLines, &KMaterial::SetSurfaceLines);
  edtLinesThickness = MakeFloat(g, "Thickness", "edtLinesThickness", 10,
                                15 + cbSurfaceLines->height() + 2, 70, 0.1f, 10.0f, 1.0f);
  BindValue(edtLinesThickness, &KMaterial::SetLinesThickness);
  colLinesColor = MakeColor(g, "Color #", "colLinesColor", 10, edtLinesThickness->y() + 25, 70);
  BindValue(colLinesColor, &KMaterial::SetLinesColor);
  cbCartoonLines = MakeCheck(g, "Shaking lines", "cbCartoonLines", 10, colLinesColor->y() + 25, 92);
  BindCheck(cbCartoonLines, &KMaterial::SetShakingLines);
  edtCartoonLineRange = MakeFloat(g, "Max range", "edtCartoonLineRange", 10,
                                  cbCartoonLines->y() + 25, 70, 0.0f, 0.5f, 0.02f);
  BindValue(edtCartoonLineRange, &KMaterial::SetCartoonLineRange);
  editors_.insert(editors_.end(), {cbSurfaceLines, edtLinesThickness, colLinesColor, cbCartoonLines,
                                   edtCartoonLineRange});
  // Both marks at the right, one above the other, past the longer caption.
  KCaptionFit::Checks(92, {cbSurfaceLines, cbCartoonLines});
  KCaptionFit::Column(70, edtLinesThickness, colLinesColor, edtCartoonLineRange);
  FitGroupWidth(g, 10);
}

void KSurfacePage::BuildPoints(QObject* owner) {
  gbSurfacePoints = MakeGroup(owner, "Points", "gbSurfacePoints", 147, 187);
  gbSurfacePoints->SetCanExpand(true);
  KGroupBox* g = gbSurfacePoints;
  cbSurfacePoints = MakeCheck(g, "Visible", "cbSurfacePoints", 10, 15, 72);
  BindCheck(cbSurfacePoints, &KMaterial::SetSurfacePoints);
  edtPointsSize = MakeFloat(g, "Size", "edtPointsSize", 10, 15 + cbSurfacePoints->height() + 2, 50,
                            0.1f, 10.0f, 1.0f);
  BindValue(edtPointsSize, &KMaterial::SetPointsSize);
  colPointsColor = MakeColor(g, "Color #", "colPointsColor", 10, edtPointsSize->y() + 25, 50);
  BindValue(colPointsColor, &KMaterial::SetPointsColor);
  editors_.insert(editors_.end(), {cbSurfacePoints, edtPointsSize, colPointsColor});
}

template <class Edit, class T>
void KSurfacePage::BindValue(Edit* edit, void (KMaterial::*set)(T, bool)) {
  edit->OnChange = [this, edit, set](KControl*) {
    if (KMaterial* m = Editable()) (m->*set)(edit->Value(), false);
  };
  edit->OnExit = [this, edit, set](KControl*) {
    if (KMaterial* m = Editable()) (m->*set)(edit->Value(), true);
  };
}

void KSurfacePage::BindCheck(KCheckBox* box, void (KMaterial::*set)(bool, bool)) {
  box->OnClick = [this, box, set](KControl*) {
    if (KMaterial* m = Editable()) (m->*set)(box->Checked(), false);
  };
  box->OnExit = [this, box, set](KControl*) {
    if (KMaterial* m = Editable()) (m->*set)(box->Checked(), true);
  };
}

void KSurfacePage::BindShading(KRadioButton* radio, int shading) {
  radio->OnClick = [this, radio, shading](KControl*) {
    if (!radio->Checked()) return;
    if (KMaterial* m = Editable()) m->SetShading(shading, true);
  };
}

void KSurfacePage::SetShaderControls(bool texture, bool cartoon, bool fillColor) {
  btnSurfaceTextureMeneger->setVisible(texture);
  lblTexture->setVisible(texture);
  cmbTexture->setVisible(texture);
  edtCartoonShaderLevels->setVisible(cartoon);
  colCartoonShaderLineColor->setVisible(cartoon);
  edtCartoonShaderLineThickness->setVisible(cartoon);
  colFillShaderColor->setVisible(fillColor);
}

void KSurfacePage::SetActionEnabled(const char* name, bool enabled) {
  if (KAction* action = SurfaceAction(name)) action->SetEnabled(enabled);
}

void KSurfacePage::SetAllEnabled(bool enabled) {
  for (KControl* control : editors_) control->SetEnabled(enabled);
}

void KSurfacePage::Refresh() {
  if (lstSurfaces == nullptr) return;
  KScene* scene = Scene();
  KMaterial* m = scene != nullptr ? scene->GetCurrentMaterial() : nullptr;
  if (m == nullptr) {
    cmbSurfaceFillShader->SetItemIndexID(0);
    SetShaderControls(false, false, false);
    SetAllEnabled(false);
    lstSurfaces->Clear();
    SetActionEnabled("actionCopySurface", false);
    SetActionEnabled("actionDeleteSurface", false);
    return;
  }
  lstSurfaces->Clear();
  for (const auto& [id, material] : scene->Objects().Materials()) {
    lstSurfaces->AddItem(-1, -1, static_cast<int>(id),
                         QString::fromStdString(material->Parameters.Name));
  }
  lstSurfaces->EndUpdate();
  lstSurfaces->SelectByID(static_cast<int>(m->Id));
  SetActionEnabled("actionCopySurface", true);
  SetActionEnabled("actionDeleteSurface", scene->CanRemoveCurrentMaterial());
  SetAllEnabled(true);

  const KMaterialParameters& p = m->Parameters;
  cmbSurfaceFillShader->SetItemIndexID(p.FillShader);
  if (const auto shown = KSurfacePageRules::ControlsOfShader(p.FillShader))
    SetShaderControls(shown->texture, shown->cartoon, shown->fillColor);

  colLinesColor->SetValue(p.LinesColor.ToRGB());
  cbSurfaceLines->SetChecked(p.SurfaceLines);
  cbCartoonLines->SetChecked(p.ShakingLines);
  cbCartoonLines->SetEnabled(KSurfacePageRules::ShakingLinesEnabled(p.SurfaceLines));
  edtLinesThickness->SetValue(p.LinesThickness);
  edtCartoonLineRange->SetEnabled(
      KSurfacePageRules::LineRangeEnabled(p.SurfaceLines, p.ShakingLines));
  edtCartoonLineRange->SetValue(p.LinesMaxRange);

  edtCartoonShaderLevels->SetValue(p.CartoonShaderLevels);
  edtCartoonShaderLineThickness->SetValue(p.CartoonShaderLineThickness);
  colCartoonShaderLineColor->SetValue(p.CartoonShaderLineColor.ToRGB());
  colFillShaderColor->SetValue(p.FillColor.ToRGB());

  colPointsColor->SetValue(p.PointsColor.ToRGB());
  edtPointsSize->SetValue(p.PointsSize);
  cbSurfacePoints->SetChecked(p.SurfacePoints);

  edtTransparency->SetValue(p.Transparency);
  cmbBlending->SetItemIndexID(p.Blending);
  cbDoubleSided->SetChecked(p.DoubleSided);
  switch (KSurfacePageRules::RadioOfShading(p.Shading)) {
    case KSurfacePageRules::RadioLightingDisabled:
      rbShadingLightingDisabled->SetChecked(true);
      break;
    case KSurfacePageRules::RadioFlat:
      rbShadingFlat->SetChecked(true);
      break;
    case KSurfacePageRules::RadioSmooth:
      rbShadingSmooth->SetChecked(true);
      break;
  }

  cmbTexture->Clear();
  cmbTexture->AddItem(-1, -1, 0, "None");
  bool found = false;
  for (const auto& [id, texture] : scene->Objects().Textures()) {
    cmbTexture->AddItem(-1, -1, static_cast<int>(id),
                        QString::fromStdString(texture->Parameters.Name));
    if (p.TextureId != 0 && static_cast<int>(id) == p.TextureId) found = true;
  }
  if (found)
    cmbTexture->SetItemIndexID(p.TextureId);
  else
    cmbTexture->SetItemIndex(0);
  cmbTexture->SetEnabled(true);
  btnSurfaceTextureMeneger->SetEnabled(true);

  const bool lighting = KSurfacePageRules::LightingControlsEnabled(p.Shading);
  edtSelfIllumination->SetEnabled(lighting);
  colSpecularColor->SetEnabled(lighting);
  edtShininess->SetEnabled(lighting);
  edtSelfIllumination->SetValue(p.SelfIllumination);
  edtShininess->SetValue(p.Shininess);
  colSpecularColor->SetValue(p.SpecularColor.ToRGB());
}
