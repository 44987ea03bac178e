#pragma once

#include <QString>
#include <string>

#include "ui/kmodalform.h"

class KButton;
class KInnerEdit;
class KLabel;
class KScene;

// The "Set surface name" dialog: the name of the current surface in an
// edit, "Ok" and "Cancel". It only collects the name; Execute applies it.
class TfrmMaterialName : public KModalForm {
 public:
  // The longest name that can be typed.
  static constexpr int MaxNameLength = 512;

  explicit TfrmMaterialName(QWidget* owner = nullptr);

  // The surface list's double click: with the main window's shortcuts
  // suspended throughout, the scene's current surface's name is shown and
  // the dialog opened modally; on Ok the typed name renames the surface (one
  // undo step when it differs). Without a scene or a current surface
  // nothing is shown. The modal result, None when nothing was shown.
  int Execute(KScene* scene);

  // A name as the edit shows it and back; every character is kept.
  static QString NameToText(const std::string& name);
  static std::string TextToName(const QString& text);

  KLabel* lblName;
  KInnerEdit* edtName;
  KButton* btnOk;
  KButton* btnCancel;
};
