#pragma once

#include "ui/kmodalform.h"

class KButton;
class KCheckBox;
class KFloatSpinEdit;
class KRadioButton;
struct KImportOptions;

// The import options dialog: how an imported model is scaled, centred,
// grouped and lit. It lives for the whole run and is only hidden between
// imports, so the next import starts from the last choices. "Import" is
// the only way to an Ok result.
class TfrmImportGeometry : public KModalForm {
 public:
  explicit TfrmImportGeometry(QWidget* owner = nullptr);

  // The controls' states into the record, enabled or not.
  void GetImportOptions(KImportOptions* options) const;

  KButton* btnImport = nullptr;
  KRadioButton* rbUseScaleFactor = nullptr;
  KRadioButton* rbScaleToBoundBox = nullptr;
  KFloatSpinEdit* seScaleFactor = nullptr;
  KFloatSpinEdit* seBoundBoxSize = nullptr;
  KCheckBox* cbCenterGeometry = nullptr;
  KRadioButton* rbCreateGroup = nullptr;
  KRadioButton* rbIndividualGeometries = nullptr;
  KCheckBox* cbPickAllImages = nullptr;
  KCheckBox* cbApplyToAllSurfaces = nullptr;
  KRadioButton* rbLightingDisabled = nullptr;
  KRadioButton* rbFlat = nullptr;
  KRadioButton* rbSmooth = nullptr;
  KFloatSpinEdit* seSelfIllumination = nullptr;
  KCheckBox* cbSpecular = nullptr;
  KFloatSpinEdit* seShininess = nullptr;

 private:
  void UpdateScaleMode();
  void UpdateLightingControls();
};
