#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/kactionenabledlink.h"
#include "ui/pages/kcommand.h"
#include "ui/pages/kpropertypage.h"

class KAction;
class KButton;
class KCheckBox;
class KColorEdit;
class KControl;
class KFloatSpinEdit;
class KGroupBox;
class KGroupBoxContainer;
class KImageButton;
class KImageComboBox;
class KImageListBox;
class KLabel;
class KMaterial;
class KRadioButton;
class KSpinEdit;
class QObject;

// The "Surface" page: the list of the scene's surfaces and the parameters of
// the current one in four groups (Properties, Fill, Lines, Points). Every
// edit goes to the scene's current surface through its setters: a value
// applies while it changes and becomes one undo step when its control is
// left; combo boxes and radio buttons commit at once. The page is brought
// up to date only by Refresh, which the main window runs after every
// selection change and scene modification.
class KSurfacePage : public KPropertyPage {
 public:
  using KPropertyPage::KPropertyPage;

  bool Build() override;
  void Refresh() override;

  // Renames the current surface (a double click on the list); the main
  // window gives its rename command.
  std::function<void()> OnRenameSurface;

  KGroupBoxContainer* container = nullptr;
  KImageListBox* lstSurfaces = nullptr;
  KImageButton* btnCreateSurface = nullptr;
  KImageButton* btnCopySurface = nullptr;
  KImageButton* btnDeleteSurface = nullptr;
  KGroupBox* gbSurfaceProperties = nullptr;
  KImageComboBox* cmbBlending = nullptr;
  KSpinEdit* edtTransparency = nullptr;
  KCheckBox* cbDoubleSided = nullptr;
  KRadioButton* rbShadingLightingDisabled = nullptr;
  KRadioButton* rbShadingFlat = nullptr;
  KRadioButton* rbShadingSmooth = nullptr;
  KFloatSpinEdit* edtSelfIllumination = nullptr;
  KColorEdit* colSpecularColor = nullptr;
  KFloatSpinEdit* edtShininess = nullptr;
  KGroupBox* gbSurfaceFill = nullptr;
  KImageComboBox* cmbSurfaceFillShader = nullptr;
  KColorEdit* colFillShaderColor = nullptr;
  KSpinEdit* edtCartoonShaderLevels = nullptr;
  KColorEdit* colCartoonShaderLineColor = nullptr;
  KFloatSpinEdit* edtCartoonShaderLineThickness = nullptr;
  KLabel* lblTexture = nullptr;
  KImageComboBox* cmbTexture = nullptr;
  KButton* btnSurfaceTextureMeneger = nullptr;
  KGroupBox* gbSurfaceLines = nullptr;
  KCheckBox* cbSurfaceLines = nullptr;
  KFloatSpinEdit* edtLinesThickness = nullptr;
  KColorEdit* colLinesColor = nullptr;
  KCheckBox* cbCartoonLines = nullptr;
  KFloatSpinEdit* edtCartoonLineRange = nullptr;
  KGroupBox* gbSurfacePoints = nullptr;
  KCheckBox* cbSurfacePoints = nullptr;
  KFloatSpinEdit* edtPointsSize = nullptr;
  KColorEdit* colPointsColor = nullptr;

 private:
  void BuildSurfaceList(QObject* owner);
  void BuildProperties(QObject* owner);
  void BuildFill(QObject* owner);
  void BuildLines(QObject* owner);
  void BuildPoints(QObject* owner);

  KAction* SurfaceAction(KCommand id) const;
  // A button of the surface list's row that runs the action (when there is
  // one) and is enabled while the action is, its pictures from first on.
  KImageButton* ActionButton(QObject* owner, const char* name, int first, int left,
                             KAction* action);

  // Binds a control to a setter of the current surface and the getter of
  // its value; value is a radio button's.
  template <class V, class G>
  void BindSurface(KControl* control, KPageRow::Kind kind, void (KMaterial::*setter)(V, bool),
                   G getter, double value = 0);
  template <class V, class G>
  void BindSurface(KControl* control, KPageRow::Kind kind, void (KMaterial::*setter)(V), G getter);

  void SetShaderControls(bool texture, bool cartoon, bool fillColor);
  void SetAllEnabled(bool enabled);

  // Every control of the four parameter groups, for enabling them together.
  std::vector<KControl*> editors_;
  // The list's buttons following their actions' enabled state.
  std::vector<std::unique_ptr<KActionEnabledLink>> buttonLinks_;
};
