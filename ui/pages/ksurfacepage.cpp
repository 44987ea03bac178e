/*
 * Builds the surface list and four groups of editors, and binds the editors to setters and getters
 * of KMaterial. Edits travel through the bindings to the current material, and a pick in the list
 * changes which material is current. Refresh carries the state back: it refills the surface and
 * texture lists, runs the bindings, and then applies KSurfacePageRules to show, hide and disable
 * controls. The editors collected in editors_ during Build are what Refresh switches on or off
 * together, so the narrower rules must come after that step.
 */
#include "ui/pages/ksurfacepage.h"

#include <QString>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "platform/kaction.h"
#include "platform/kalignment.h"
#include "platform/kunicodetext.h"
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

// The result can be null, and the callers in this file test for it before they use the action.
KAction* KSurfacePage::SurfaceAction(KCommand id) const { return Host().Action(id); }

// A button takes four consecutive picture ids, with the last two handed over in swapped order:
// 21342 gives 21342, 21343, 21345, 21344. The next button's pictures therefore start 4 higher, at
// 21346. A null action gets no link, so nothing here then changes the button's enabled state.
KImageButton* KSurfacePage::ActionButton(QObject* owner, const char* name, int first, int left,
                                         KAction* action) {
  KImageButton* button = KPageControls::MakeImageButton(owner, name, left, 16, first, first + 1,
                                                        first + 3, first + 2, action);
  button->SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop);
  // A surface that a mesh wears cannot be deleted: its button shows it.
  if (action != nullptr)
    buttonLinks_.push_back(std::make_unique<KActionEnabledLink>(button, action));
  return button;
}

// Without a container it fails before any control is made, and Refresh then returns at its test of
// lstSurfaces. Refresh comes last because it uses controls from all the groups without testing
// them.
bool KSurfacePage::Build() {
  container = CreateGroupContainer(500);
  if (container == nullptr) return false;
  BuildSurfaceList(container);
  BuildProperties(container);
  BuildFill(container);
  BuildLines(container);
  BuildPoints(container);
  Refresh();
  return true;
}

void KSurfacePage::BuildSurfaceList(QObject* owner) {
  KGroupBox* group =
      KPageControls::MakeGroup(owner, "Available surfaces", "gbAvailableSurfaces", 220, 200);
  group->SetCanExpand(false);
  btnCreateSurface =
      ActionButton(group, "btnCreateSurface", 21342, 15, SurfaceAction(KCommand::CreateSurface));
  // The three buttons stand edge to edge: each left is the left of the one before plus its actual
  // width.
  btnCopySurface = ActionButton(group, "btnCopySurface", 21346, 15 + btnCreateSurface->width(),
                                SurfaceAction(KCommand::CopySurface));
  btnDeleteSurface =
      ActionButton(group, "btnDeleteSurface", 21350, btnCopySurface->x() + btnCopySurface->width(),
                   SurfaceAction(KCommand::DeleteSurface));
  lstSurfaces = new KImageListBox(group);
  lstSurfaces->setObjectName("lstSurfaces");
  // In a group 220 wide and 200 high the list is 195 by 155, which leaves 10 at the right and 2 at
  // the foot. The four anchors tie it to all sides of the group.
  lstSurfaces->SetBounds(15, 43, group->width() - 25, group->height() - 45);
  lstSurfaces->SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop | KAlignment::AnchorRight |
                          KAlignment::AnchorBottom);
  // The ids in the list are the material ids that Refresh put there. A negative id means no
  // selection and must be dropped before the cast, which would turn -1 into a huge unsigned id.
  lstSurfaces->OnChange = [this](KControl*) {
    KScene* scene = Scene();
    if (scene == nullptr) return;
    const int id = lstSurfaces->GetSelectedID();
    if (id >= 0) scene->SetCurrentMaterial(static_cast<unsigned>(id), nullptr);
  };
  // The callback is optional: calling an empty std::function would throw, hence the test.
  lstSurfaces->OnDblClick = [this](KControl*) {
    if (OnRenameSurface) OnRenameSurface();
  };
}

void KSurfacePage::BuildProperties(QObject* owner) {
  gbSurfaceProperties =
      KPageControls::MakeGroup(owner, "Properties", "gbSurfaceProperties", 170, 200);
  KGroupBox* g = gbSurfaceProperties;
  // The frames behind the shading and lighting controls.
  auto frame = [g](int top, int height) {
    KGroupBox* box = KPageControls::MakeFrame(g, QString(), 10, top, 150, height);
    // The frame is a sibling of the controls it surrounds, not their parent, so it has to lie at
    // the bottom of the stacking order to leave them visible and open to the mouse.
    box->lower();
    return box;
  };
  KGroupBox* shadingFrame = frame(83, 82);
  // The position is provisional: the frame is moved beside the shading frame further down, and of
  // these numbers just the height of 85 lasts.
  KGroupBox* lightingFrame = frame(165, 85);
  KLabel* blending = KPageControls::MakeLabel(g, "Blending", "lblBlending", 19, 20, 68);
  cmbBlending = KPageControls::MakeCombo(g, "cmbBlending", 89, 15, 75);
  // The third argument is the item's id, which is the number stored in Blending, so the ids must
  // not change when items are reordered or renamed.
  cmbBlending->AddItem(-1, -1, 0, "Normal");
  cmbBlending->AddItem(-1, -1, 1, "Add");
  cmbBlending->SetItemIndex(0);
  BindSurface(cmbBlending, KPageRow::Kind::Combo, &KMaterial::SetBlending,
              [](const KMaterial& m) { return m.Parameters.Blending; });
  edtTransparency =
      KPageControls::MakeInt(g, "Transparency", "edtTransparency", 19, 40, {70, 50, 0, 100, 100});
  BindSurface(edtTransparency, KPageRow::Kind::Int, &KMaterial::SetTransparency,
              [](const KMaterial& m) { return m.Parameters.Transparency; });
  cbDoubleSided = KPageControls::MakeCheck(g, "Double sided ", "cbDoubleSided", 19, 64, 95, false);
  BindSurface(cbDoubleSided, KPageRow::Kind::Check, &KMaterial::SetDoubleSided,
              [](const KMaterial& m) { return m.Parameters.DoubleSided; });
  rbShadingLightingDisabled =
      KPageControls::MakeRadio(g, "Lighting disabled", "rbShadingLightingDisabled", 29, 93);
  rbShadingFlat = KPageControls::MakeRadio(g, "Flat", "rbShadingFlat", 29, 118);
  rbShadingSmooth = KPageControls::MakeRadio(g, "Smooth", "rbShadingSmooth", 29, 143);
  // The buttons stand in the order disabled, flat, smooth, but the stored numbers are 0, 2, 1. The
  // pairs keep the two orders apart.
  const std::pair<KRadioButton*, int> shadings[] = {
      {rbShadingLightingDisabled, 0}, {rbShadingFlat, 2}, {rbShadingSmooth, 1}};
  // A shading of none of the buttons shows Smooth.
  for (const auto& [radio, shading] : shadings) {
    // The three buttons share one getter and differ in their value, and the one whose value equals
    // the getter's result is the one to show. A stored 2 gives RadioFlat, also 2, and so selects
    // rbShadingFlat; a stored 7 gives RadioSmooth, 1, and selects rbShadingSmooth.
    BindSurface(
        radio, KPageRow::Kind::Radio, &KMaterial::SetShading,
        [](const KMaterial& m) {
          return static_cast<int>(KSurfacePageRules::RadioOfShading(m.Parameters.Shading));
        },
        shading);
  }
  edtSelfIllumination = KPageControls::MakeFloat(g, "Self illum.", "edtSelfIllumination", 29, 175,
                                                 {50, 50, 0.0f, 1.0f, 0.0f});
  BindSurface(edtSelfIllumination, KPageRow::Kind::Float, &KMaterial::SetSelfIllumination,
              [](const KMaterial& m) { return m.Parameters.SelfIllumination; });
  colSpecularColor = KPageControls::MakeColor(g, "Specular", "colSpecularColor", 29, 200, 50);
  BindSurface(colSpecularColor, KPageRow::Kind::Color, &KMaterial::SetSpecularColor,
              [](const KMaterial& m) { return m.Parameters.SpecularColor.ToRGB(); });
  edtShininess = KPageControls::MakeFloat(g, "Shininess", "edtShininess", 29, 225,
                                          {50, 50, 0.0f, 1000.0f, 0.0f});
  BindSurface(edtShininess, KPageRow::Kind::Float, &KMaterial::SetShininess,
              [](const KMaterial& m) { return m.Parameters.Shininess; });
  // A new editor has to be added here too, otherwise it stays usable when there is no current
  // surface.
  editors_.insert(editors_.end(), {cmbBlending, edtTransparency, cbDoubleSided,
                                   rbShadingLightingDisabled, rbShadingFlat, rbShadingSmooth,
                                   edtSelfIllumination, colSpecularColor, edtShininess});

  // The captions in the program's font: the blending list and the
  // transparency's box stand right of the widest caption of their column.
  const int grown = KCaptionFit::Column(70, edtTransparency) - 70;
  // If the fitted column is 84 wide, grown is 14: the label goes from 68 to 82 and the list moves
  // from 89 to 103, so the gap between them stays the same.
  blending->SetWidth(blending->width() + grown);
  cmbBlending->SetBounds(89 + grown, 15, std::max(75, cmbBlending->WholeWidth()),
                         cmbBlending->height());
  KCaptionFit::Checks(95 + grown, {cbDoubleSided});
  KCaptionFit::Checks(120, {rbShadingLightingDisabled, rbShadingFlat, rbShadingSmooth});
  // The button begins 19 inside the frame (29 against 10) and 10 are kept free at its right, which
  // makes the 29. A button 130 wide gives a frame of 159.
  shadingFrame->SetWidth(std::max(150, rbShadingLightingDisabled->width() + 29));
  // Below the shading frame the lighting controls would pass the foot of
  // the page: their frame stands beside it, at its height.
  const int lightingLeft = KPageControls::Right(shadingFrame) + 10;
  // This uses the shading frame's final width, so it must follow the widening above.
  lightingFrame->SetBounds(lightingLeft, shadingFrame->y(), 150, lightingFrame->height());
  KCaptionFit::Column(50, edtSelfIllumination, colSpecularColor, edtShininess);
  int top = lightingFrame->y() + 10;
  // Moves the three lighting controls from their first places into the moved frame: they start 10
  // below its top, at 93, 118 and 143. The frame grows to the widest of them plus a margin of 10:
  // with the frame at 170, a control ending at 319 asks for 159 instead of 150.
  for (KControl* control :
       std::initializer_list<KControl*>{edtSelfIllumination, colSpecularColor, edtShininess}) {
    control->move(lightingLeft + 19, top);
    top += 25;
    lightingFrame->SetWidth(
        std::max(lightingFrame->width(), KPageControls::Right(control) + 10 - lightingLeft));
  }
  // The group is fitted last, once the controls and both frames have their final places and
  // widths.
  FitGroupWidth(g, 10);
}

void KSurfacePage::BuildFill(QObject* owner) {
  gbSurfaceFill = KPageControls::MakeGroup(owner, "Fill", "gbSurfaceFill", 207, 187);
  gbSurfaceFill->SetCanExpand(true);
  KGroupBox* g = gbSurfaceFill;
  // Inside the frame (a label reaching past it would cover its line), its
  // right edge where the column of captions ends.
  KPageControls::MakeLabel(g, "Shader", "lblSurfaceFillShader", 10, 20, 67);
  // The rows are not in the order of the ids: Texture has id 3 and stands before Cartoon with id
  // 2. The id is what FillShader stores, so a stored shader must be picked by id and not by row.
  cmbSurfaceFillShader = KPageControls::MakeCombo(g, "cmbSurfaceFillShader", 80, 15, 75);
  cmbSurfaceFillShader->AddItem(-1, -1, 0, "None");
  cmbSurfaceFillShader->AddItem(-1, -1, 1, "Solid color");
  cmbSurfaceFillShader->AddItem(-1, -1, 3, "Texture");
  cmbSurfaceFillShader->AddItem(-1, -1, 2, "Cartoon");
  cmbSurfaceFillShader->SetItemIndex(1);
  // The width is measured after the items are in, since it has to hold the longest of their
  // captions.
  cmbSurfaceFillShader->SetWidth(std::max(75, cmbSurfaceFillShader->WholeWidth()));
  BindSurface(cmbSurfaceFillShader, KPageRow::Kind::Combo, &KMaterial::SetFillShader,
              [](const KMaterial& m) { return m.Parameters.FillShader; });
  const int below = 15 + cmbSurfaceFillShader->height() + 2;
  colFillShaderColor =
      KPageControls::MakeColor(g, "Fill color #", "colFillShaderColor", 10, below, 70);
  BindSurface(colFillShaderColor, KPageRow::Kind::Color, &KMaterial::SetFillShaderColor,
              [](const KMaterial& m) { return m.Parameters.FillColor.ToRGB(); });
  edtCartoonShaderLevels = KPageControls::MakeInt(
      g, "Levels", "edtCartoonShaderLevels", 10,
      colFillShaderColor->y() + colFillShaderColor->height() + 2, {70, 50, 2, 50, 5});
  BindSurface(edtCartoonShaderLevels, KPageRow::Kind::Int, &KMaterial::SetCartoonShaderLevels,
              [](const KMaterial& m) { return m.Parameters.CartoonShaderLevels; });
  colCartoonShaderLineColor = KPageControls::MakeColor(
      g, "Line color #", "colCartoonShaderLineColor", 10,
      edtCartoonShaderLevels->y() + edtCartoonShaderLevels->height() + 12, 70);
  BindSurface(colCartoonShaderLineColor, KPageRow::Kind::Color,
              &KMaterial::SetCartoonShaderLineColor,
              [](const KMaterial& m) { return m.Parameters.CartoonShaderLineColor.ToRGB(); });
  edtCartoonShaderLineThickness = KPageControls::MakeFloat(
      g, "Thickness", "edtCartoonShaderLineThickness", 10,
      colCartoonShaderLineColor->y() + colCartoonShaderLineColor->height() + 2,
      {70, 50, 0.0f, 10.0f, 1.0f});
  BindSurface(edtCartoonShaderLineThickness, KPageRow::Kind::Float,
              &KMaterial::SetCartoonShaderLineThickness,
              [](const KMaterial& m) { return m.Parameters.CartoonShaderLineThickness; });

  // The texture controls take the same area as the fill colour and cartoon controls. That works
  // because no shader shows both sets: ControlsOfShader gives texture together with neither of the
  // other two flags.
  lblTexture = KPageControls::MakeLabel(g, "Texture", "lblTexture", 10, 45, 67);
  cmbTexture = KPageControls::MakeCombo(g, "cmbTexture", 80, 40, 120);
  cmbTexture->AddItem(-1, -1, 0, "None");
  cmbTexture->SetItemIndex(0);
  // The refresh fills the list with the scene's textures before it picks.
  BindControl(cmbTexture, KPageRow::Kind::Combo,
              KPageBinding::Of(&KMaterial::SetTexture, [](const KMaterial& m) {
                return m.Parameters.TextureId;
              }).ShownByPage());
  btnSurfaceTextureMeneger = new KButton(g);
  btnSurfaceTextureMeneger->setObjectName("btnSurfaceTextureMeneger");
  // The button borrows the action's caption, so both read the same. Without an action it is left
  // without this caption, and a click does nothing.
  if (KAction* manager = SurfaceAction(KCommand::TextureManager))
    btnSurfaceTextureMeneger->SetCaption(QString::fromStdString(manager->Caption()));
  btnSurfaceTextureMeneger->SetBounds(80, 40 + cmbTexture->height() + 2, 120,
                                      btnSurfaceTextureMeneger->height());
  // The action is looked up again at each click instead of being kept from the time of building.
  btnSurfaceTextureMeneger->OnClick = [this](KControl*) {
    if (KAction* manager = SurfaceAction(KCommand::TextureManager)) manager->Execute();
  };
  editors_.insert(editors_.end(), {cmbSurfaceFillShader, colFillShaderColor, edtCartoonShaderLevels,
                                   colCartoonShaderLineColor, edtCartoonShaderLineThickness,
                                   cmbTexture, btnSurfaceTextureMeneger});
}

void KSurfacePage::BuildLines(QObject* owner) {
  gbSurfaceLines = KPageControls::MakeGroup(owner, "Lines", "gbSurfaceLines", 167, 187);
  gbSurfaceLines->SetCanExpand(true);
  KGroupBox* g = gbSurfaceLines;
  cbSurfaceLines = KPageControls::MakeCheck(g, "Visible", "cbSurfaceLines", 10, 15, 92, false);
  BindSurface(cbSurfaceLines, KPageRow::Kind::Check, &KMaterial::SetSurfaceLines,
              [](const KMaterial& m) { return m.Parameters.SurfaceLines; });
  edtLinesThickness =
      KPageControls::MakeFloat(g, "Thickness", "edtLinesThickness", 10,
                               15 + cbSurfaceLines->height() + 2, {70, 50, 0.1f, 10.0f, 1.0f});
  BindSurface(edtLinesThickness, KPageRow::Kind::Float, &KMaterial::SetLinesThickness,
              [](const KMaterial& m) { return m.Parameters.LinesThickness; });
  colLinesColor =
      KPageControls::MakeColor(g, "Color #", "colLinesColor", 10, edtLinesThickness->y() + 25, 70);
  BindSurface(colLinesColor, KPageRow::Kind::Color, &KMaterial::SetLinesColor,
              [](const KMaterial& m) { return m.Parameters.LinesColor.ToRGB(); });
  cbCartoonLines = KPageControls::MakeCheck(g, "Shaking lines", "cbCartoonLines", 10,
                                            colLinesColor->y() + 25, 92, false);
  // The names change along the way: cbCartoonLines edits ShakingLines, and edtCartoonLineRange
  // below edits LinesMaxRange.
  BindSurface(cbCartoonLines, KPageRow::Kind::Check, &KMaterial::SetShakingLines,
              [](const KMaterial& m) { return m.Parameters.ShakingLines; });
  edtCartoonLineRange =
      KPageControls::MakeFloat(g, "Max range", "edtCartoonLineRange", 10, cbCartoonLines->y() + 25,
                               {70, 50, 0.0f, 0.5f, 0.02f});
  BindSurface(edtCartoonLineRange, KPageRow::Kind::Float, &KMaterial::SetCartoonLineRange,
              [](const KMaterial& m) { return m.Parameters.LinesMaxRange; });
  editors_.insert(editors_.end(), {cbSurfaceLines, edtLinesThickness, colLinesColor, cbCartoonLines,
                                   edtCartoonLineRange});
  // Both marks at the right, one above the other, past the longer caption.
  KCaptionFit::Checks(92, {cbSurfaceLines, cbCartoonLines});
  KCaptionFit::Column(70, edtLinesThickness, colLinesColor, edtCartoonLineRange);
  FitGroupWidth(g, 10);
}

// Refresh applies no rule of its own to these three controls: size and colour are not tied to the
// "Visible" mark there, unlike the shaking lines, which depend on theirs.
void KSurfacePage::BuildPoints(QObject* owner) {
  gbSurfacePoints = KPageControls::MakeGroup(owner, "Points", "gbSurfacePoints", 147, 187);
  gbSurfacePoints->SetCanExpand(true);
  KGroupBox* g = gbSurfacePoints;
  cbSurfacePoints = KPageControls::MakeCheck(g, "Visible", "cbSurfacePoints", 10, 15, 72, false);
  BindSurface(cbSurfacePoints, KPageRow::Kind::Check, &KMaterial::SetSurfacePoints,
              [](const KMaterial& m) { return m.Parameters.SurfacePoints; });
  edtPointsSize =
      KPageControls::MakeFloat(g, "Size", "edtPointsSize", 10, 15 + cbSurfacePoints->height() + 2,
                               {50, 50, 0.1f, 10.0f, 1.0f});
  BindSurface(edtPointsSize, KPageRow::Kind::Float, &KMaterial::SetPointsSize,
              [](const KMaterial& m) { return m.Parameters.PointsSize; });
  colPointsColor =
      KPageControls::MakeColor(g, "Color #", "colPointsColor", 10, edtPointsSize->y() + 25, 50);
  BindSurface(colPointsColor, KPageRow::Kind::Color, &KMaterial::SetPointsColor,
              [](const KMaterial& m) { return m.Parameters.PointsColor.ToRGB(); });
  editors_.insert(editors_.end(), {cbSurfacePoints, edtPointsSize, colPointsColor});
}

// The setter's signature selects the overload: this one takes setters with a second bool argument
// and passes on a radio button's value. The templates are defined in this source file, so a call
// from another one would not link.
template <class V, class G>
void KSurfacePage::BindSurface(KControl* control, KPageRow::Kind kind,
                               void (KMaterial::*setter)(V, bool), G getter, double value) {
  BindControl(control, kind, KPageBinding::Of(setter, getter), value);
}

// For setters with one argument. It has no value parameter, so it does not suit radio buttons,
// which need one to tell them apart.
template <class V, class G>
void KSurfacePage::BindSurface(KControl* control, KPageRow::Kind kind, void (KMaterial::*setter)(V),
                               G getter) {
  BindControl(control, kind, KPageBinding::Of(setter, getter));
}

// Changes visibility alone; whether a control can be used is settled separately by SetAllEnabled
// and the rules in Refresh. The flags match the fields of KSurfacePageRules::ShaderControls.
void KSurfacePage::SetShaderControls(bool texture, bool cartoon, bool fillColor) {
  btnSurfaceTextureMeneger->setVisible(texture);
  lblTexture->setVisible(texture);
  cmbTexture->setVisible(texture);
  edtCartoonShaderLevels->setVisible(cartoon);
  colCartoonShaderLineColor->setVisible(cartoon);
  edtCartoonShaderLineThickness->setVisible(cartoon);
  colFillShaderColor->setVisible(fillColor);
}

void KSurfacePage::SetAllEnabled(bool enabled) {
  for (KControl* control : editors_) control->SetEnabled(enabled);
}

void KSurfacePage::Refresh() {
  // The list is still null before Build, or after a Build that got no container, and then no other
  // control exists either.
  if (lstSurfaces == nullptr) return;
  KScene* scene = Scene();
  KMaterial* m = scene != nullptr ? scene->GetCurrentMaterial() : nullptr;
  // With no scene or no current surface, the shader shows "None", its dependent controls are
  // hidden and the editors are disabled. The bindings are not run on this path, so there is no
  // surface whose values they would need. The list's buttons are not in editors_ and keep
  // following their actions.
  if (m == nullptr) {
    cmbSurfaceFillShader->SetItemIndexID(0);
    SetShaderControls(false, false, false);
    SetAllEnabled(false);
    lstSurfaces->Clear();
    return;
  }
  // The list is rebuilt on each pass, which picks up created, deleted and renamed surfaces. Items
  // carry the material's id, and that is how the current one is found again after the clearing.
  lstSurfaces->Clear();
  for (const auto& [id, material] : scene->Objects().Materials()) {
    lstSurfaces->AddItem(-1, -1, static_cast<int>(id),
                         KUnicodeText::ToQString(material->Parameters.Name));
  }
  lstSurfaces->EndUpdate();
  lstSurfaces->SelectByID(static_cast<int>(m->Id));
  // Everything is enabled first and the rules below then take some controls out again. Run later,
  // this call would undo them.
  SetAllEnabled(true);

  // The current surface's values, then what they show and enable.
  RefreshBindings();
  const KMaterialParameters& p = m->Parameters;
  if (const auto shown = KSurfacePageRules::ControlsOfShader(p.FillShader))
    SetShaderControls(shown->texture, shown->cartoon, shown->fillColor);
  // With lines off, both controls are disabled. With lines on and shaking off, just the range is.
  cbCartoonLines->SetEnabled(KSurfacePageRules::ShakingLinesEnabled(p.SurfaceLines));
  edtCartoonLineRange->SetEnabled(
      KSurfacePageRules::LineRangeEnabled(p.SurfaceLines, p.ShakingLines));

  // The textures are refilled before the pick, because an id can be selected only once its item is
  // in the list.
  cmbTexture->Clear();
  cmbTexture->AddItem(-1, -1, 0, "None");
  bool found = false;
  for (const auto& [id, texture] : scene->Objects().Textures()) {
    cmbTexture->AddItem(-1, -1, static_cast<int>(id),
                        KUnicodeText::ToQString(texture->Parameters.Name));
    // Id 0 stands for no texture. An id the scene does not hold also ends at "None": with a stored
    // 5 and textures 2 and 7, found stays false and row 0 is picked, while the material's
    // TextureId is left as it is.
    if (p.TextureId != 0 && static_cast<int>(id) == p.TextureId) found = true;
  }
  if (found)
    cmbTexture->SetItemIndexID(p.TextureId);
  else
    cmbTexture->SetItemIndex(0);
  cmbTexture->SetEnabled(true);
  btnSurfaceTextureMeneger->SetEnabled(true);

  // Comes after SetAllEnabled, so that shading 0 leaves these three disabled.
  const bool lighting = KSurfacePageRules::LightingControlsEnabled(p.Shading);
  edtSelfIllumination->SetEnabled(lighting);
  colSpecularColor->SetEnabled(lighting);
  edtShininess->SetEnabled(lighting);
}
