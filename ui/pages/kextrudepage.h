#pragma once

#include "ui/pages/kcommand.h"
#include "ui/pages/kgeometryobjectpage.h"

class KButton;
class KCheckBox;
class KDownImageButton;
class KFloatSpinEdit;
class KGeometryResourceExtrudeCreator;
class KGroupBox;
class KShape2;
class KShapeModeler;

// The page of a radial or linear extrusion: the common groups, its type,
// height and segments, the point tools of the profile editor, the four
// operations on the profile and the reference picture behind it, beside the
// profile editor itself.
//
// The reference picture, its visibility and its zoom belong to the editor
// alone: they are not part of the document and stay as they are across
// selections and documents.
class KExtrudePage : public KGeometryObjectPage {
 public:
  using KGeometryObjectPage::KGeometryObjectPage;

  // The point tools, in the order of KShapeModelerMode.
  enum class PointTool { Select = 0, Add = 1, Rotate = 2, Scale = 3 };
  static constexpr KCommand ToolActions[4] = {
      KCommand::ExtrudeSelectPoints, KCommand::ExtrudeAddPoints, KCommand::ExtrudeRotatePoints,
      KCommand::ExtrudeScalePoints};
  static constexpr const char* ImageFilter =
      "All supported images|*.jpg;*.png;*.bmp|JPG images|*.jpg|PNG images|*.png|BMP "
      "images|*.bmp";

  bool Build() override;
  // Hands the editor the selected extrusion's profile, or none.
  void SelectionChanged() override;

  // The point tool's action ran: its button goes down, the others up, and
  // the editor takes the tool's mode.
  void SetPointTool(PointTool tool);

  KShapeModeler* Modeler() const { return modeler_; }
  KGroupBox* ParametersGroup() const { return parameters_; }
  KGroupBox* ModifiersGroup() const { return modifiers_; }

 protected:
  bool HasCreator() const override { return Creator() != nullptr; }
  void RefreshParameters() override;

 private:
  // The selected extrusion's creator and its profile; null without them.
  KGeometryResourceExtrudeCreator* Creator() const;
  KShape2* Profile() const;
  bool BuildModifiers();
  void ProfileOperation(void (KShape2::*operation)());
  void LoadReferenceBitmap();

  KGroupBox* parameters_ = nullptr;
  KGroupBox* modifiers_ = nullptr;
  KShapeModeler* modeler_ = nullptr;
  KDownImageButton* tools_[4] = {};
  KButton* changeEndPoint_ = nullptr;
  KButton* invertNormals_ = nullptr;
  KButton* alignH_ = nullptr;
  KButton* alignV_ = nullptr;
  KCheckBox* showReference_ = nullptr;
  KButton* loadReference_ = nullptr;
  KFloatSpinEdit* referenceZoom_ = nullptr;
};
