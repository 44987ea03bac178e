#pragma once

#include <functional>
#include <string>

#include "platform/ksettingsstore.h"
#include "ui/kmodalform.h"

class KButton;
class KCheckBox;
class KColorEdit;
class KFloatSpinEdit;
class KGroupBox;
class KOptions;
class KRadioButton;
class KSpinEdit;

// The "Options" dialog: edits a copy of the application options in its
// controls; only "Apply" copies them back.
class TfrmOptions : public KModalForm {
 public:
  explicit TfrmOptions(QWidget* owner = nullptr);

  // The Options command once the main window has committed the focused
  // value: the options of the settings shown in the controls, the dialog
  // shown modally; on Apply the controls go back into the options, the
  // whole settings file is written and the views redrawn. Otherwise
  // nothing changes and nothing is written. The modal result.
  int Execute(const std::string& settingsPath, const KSettingsStore::Window& settings,
              const std::function<void()>& redrawViews);

  // The options into the controls (the edits clamp to their ranges), and
  // the controls back into the options. With no radio button checked the
  // key creation option keeps its value.
  void ReadOptions(const KOptions& options);
  void WriteOptions(KOptions& options) const;

  KGroupBox* grpMotion;
  KGroupBox* grpSnap;
  KGroupBox* grpScene;
  KGroupBox* grpCreate;
  KGroupBox* grpDisplay;
  KGroupBox* grpExport;
  KCheckBox* cbShowFrameDots;
  KCheckBox* cbKeyframeNumbers;
  KSpinEdit* edtMotionLength;
  KFloatSpinEdit* edtMoveSnap;
  KFloatSpinEdit* edtRotateSnap;
  KFloatSpinEdit* edtScaleSnap;
  KColorEdit* colBackground;
  KRadioButton* rbCreateActiveKey;
  KRadioButton* rbCreateKeyGroup;
  KRadioButton* rbCreateNoKey;
  KCheckBox* cbShowRenderRegion;
  KCheckBox* cbUseSceneBackground;
  KCheckBox* cbExportHidden;
  KButton* btnApply;
  KButton* btnCancel;
};
