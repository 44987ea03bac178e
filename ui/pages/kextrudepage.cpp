/*
 * Builds the extrude page: a row of parameter groups on the left, a splitter, and a shape editor
 * that fills the rest. The editor works on the profile of the selected creator, handed to it by
 * SelectionChanged. The creator and its profile are looked up at each use and not stored, so the
 * handlers follow the selection. RefreshParameters brings the rows and the buttons' states up to
 * date, and BuildModifiers makes the tools that act on the profile and on the reference picture.
 */
#include "ui/pages/kextrudepage.h"

#include <algorithm>
#include <functional>

#include "core/kfileutils.h"
#include "objects/kgeometryinstance.h"
#include "platform/kaction.h"
#include "platform/kprompter.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kshape2.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcaptionfit.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kshapemodeler.h"
#include "ui/controls/kspinedit.h"
#include "ui/controls/ksplitter.h"
#include "ui/pages/kpagehost.h"

namespace {

using ExtrudeCreator = KGeometryResourceExtrudeCreator;

// The least width of the group row; Build widens it when the groups need more.
constexpr int ContainerWidth = 420;
constexpr int ModelerWidth = 300;
constexpr int ModifiersWidth = 165;

// The point tools' pictures (normal, hover, down, down hover), in the order
// of KExtrudePage::PointTool.
constexpr int ToolPictures[4] = {20004, 20000, 20012, 20008};
// Indexed by PointTool like the pictures, not by place in the row, so a new tool needs its entry
// at the same index in both.
constexpr const char* ToolNames[4] = {"btnSelectPoints", "btnAddPoints", "btnRotatePoints",
                                      "btnScalePoints"};
// The buttons' order in the row: add, select, rotate, scale.
constexpr int ToolOrder[4] = {1, 0, 2, 3};

}  // namespace

// The order matters: the groups come first because their widths fix the container's, the
// container's right edge then places the splitter, and the editor takes the space left over.
bool KExtrudePage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(ContainerWidth);
  if (container == nullptr) return false;
  container->SetAlign(KAlign::Left);
  container->SetWidth(ContainerWidth);
  KGroupBox* properties = CreatePropertiesGroup(container, "Extrude");
  if (properties == nullptr) return false;
  properties->SetExpanded(false);

  // The type's label ends where the list's column begins, starting inside
  // the group's frame (a label reaching past it would cover its line).
  GroupLayout layout;
  // The label ends at 8 + 65 = 73, two pixels short of the value column at 75.
  layout.labelLeft = 8;
  layout.labelWidth = 65;
  layout.valueLeft = 75;
  layout.controlLeft = 15;
  parameters_ =
      CreateGroup(container, "Parameters", 170,
                  {
                      KPageRow::Combo("Type", "cmbExtrudeType")
                          .At(75, 15)
                          .Width(85)
                          .Items({{0, "Linear"}, {1, "Radial"}})
                          .Pictures(Host().ExtrudeTypeImages(), {{0, 1}, {2, 3}})
                          .Bind(KPageBinding::Of(
                              &ExtrudeCreator::SetType,
                              [](const ExtrudeCreator& c) { return c.GetParameters().Type; })),
                      KPageRow::Float("Height", "edtExtrudeHeight")
                          .AtLeft(15)
                          .Widths(60, 0)
                          .Bind(KPageBinding::Of(
                              &ExtrudeCreator::SetHeight,
                              [](const ExtrudeCreator& c) { return c.GetParameters().Height; })),
                      KPageRow::Int("Segments", "edtExtrudeSegments")
                          .AtLeft(15)
                          .Widths(60, 0)
                          .Bind(KPageBinding::Of(
                              &ExtrudeCreator::SetSegments,
                              [](const ExtrudeCreator& c) { return c.GetParameters().Segments; })),
                  },
                  layout);
  if (parameters_ == nullptr) return false;
  // Made without rows; BuildModifiers places the controls in it by hand and needs the group to
  // exist.
  modifiers_ = CreateGroup(container, "Modifiers", ModifiersWidth, {});
  if (modifiers_ == nullptr || !BuildModifiers()) return false;
  if (CreateDistortionsGroup(container) == nullptr || CreateEventsGroup(container) == nullptr) {
    return false;
  }
  // The row shows its groups as they start (the properties collapsed) side
  // by side, however wide their captions made them.
  int groupsWidth = 0;
  for (const KControl* control : KControl::Components(container)) {
    if (dynamic_cast<const KGroupBox*>(control) != nullptr) groupsWidth += control->Width();
  }
  // Groups adding up to 380 leave the container at 420, while a sum of 510 widens it to 510. This
  // has to wait until the events group, the last one, is made.
  container->SetWidth(std::max(ContainerWidth, groupsWidth));
  container->ArrangeControls();

  auto* splitter = new KSplitter(Page());
  splitter->SetAlign(KAlign::Left);
  splitter->SetLeft(container->Left() + container->Width());
  splitter->SetMaxResizeOffset(ModelerWidth);

  // The editor is made last, so the handlers set up in BuildModifiers test modeler_ for null
  // before they use it.
  modeler_ = new KShapeModeler(Page());
  modeler_->setObjectName("shapeModeler");
  modeler_->SetWidth(ModelerWidth);
  modeler_->setMinimumWidth(ModelerWidth);
  modeler_->SetAlign(KAlign::Client);
  modeler_->OnShape2Change = [this](KControl*) {
    // Every change the editor makes is an undo step of the document.
    if (KScene* scene = Scene()) scene->MarkModified();
    Host().UpdateUndoActions();
  };
  return true;
}

// Fills the modifiers group: the point tools in a row at the top, then two columns of controls.
// Widths are settled after a column is complete, because they depend on its widest caption.
bool KExtrudePage::BuildModifiers() {
  int toolLeft = 15;
  int rowBottom = 15;
  for (int tool : ToolOrder) {
    auto* button = new KDownImageButton(modifiers_);
    const int picture = ToolPictures[tool];
    // The four pictures have consecutive numbers: the add tool, first in the row, loads 20000 to
    // 20003.
    button->LoadImages(picture, picture + 1, picture + 2, picture + 3, 0);
    button->SetAutoDown(true);
    button->setObjectName(ToolNames[tool]);
    button->move(toolLeft, 15);
    button->SetAction(Host().Action(ToolActions[tool]));
    button->SetDown(tool == static_cast<int>(PointTool::Add));
    tools_[tool] = button;
    toolLeft += button->Width() + 7;
    // The columns start below the tallest tool button.
    rowBottom = std::max(rowBottom, 15 + button->Height());
  }

  // Two columns, the profile's tools and operations on the left, the
  // reference picture's controls on the right: one column of them all
  // passes the foot of the page. Each column is as wide as its widest
  // caption asks, and no narrower than the group's width less 30.
  int top = rowBottom + 4;
  int left = 15;
  // Reads left and top by reference, so changing those two variables is enough to begin the second
  // column.
  auto place = [&](KControl* control) {
    control->SetBounds(left, top, control->Width(), control->Height());
    top += control->Height() + 2;
  };
  // Makes a disabled button and stacks it in the current column. RefreshParameters enables the
  // profile's buttons, and the reference check box enables the loading one.
  auto button = [&](const char* caption, const char* name, std::function<void()> click) {
    auto* b = new KButton(modifiers_);
    b->SetCaption(caption);
    b->setObjectName(name);
    b->SetEnabled(false);
    b->OnClick = [click](KControl*) { click(); };
    place(b);
    return b;
  };
  changeEndPoint_ = button("Change end point", "btnChangeEndPoint",
                           [this] { ProfileOperation(&KShape2::ChangeEndPoint); });
  invertNormals_ = button("Invert normals", "btnInvertNormals",
                          [this] { ProfileOperation(&KShape2::InvertNormals); });
  alignH_ = button("Align points to line(H)", "btnAlignPointsH",
                   [this] { ProfileOperation(&KShape2::AlignSelectedPointsHorizontally); });
  alignV_ = button("Align points to line(V)", "btnAlignPointsV",
                   [this] { ProfileOperation(&KShape2::AlignSelectedPointsVertically); });
  // All four buttons take the width of the widest, at least 165 - 30 = 135. If the longest caption
  // asks for 150, they are 150 wide and the second column starts at 15 + 150 + 10 = 175.
  int width = ModifiersWidth - 30;
  for (const KButton* b : {changeEndPoint_, invertNormals_, alignH_, alignV_}) {
    width = std::max(width, b->WholeWidth());
  }
  for (KButton* b : {changeEndPoint_, invertNormals_, alignH_, alignV_}) b->SetWidth(width);

  left += width + 10;
  top = 15;
  showReference_ = new KCheckBox(modifiers_);
  showReference_->SetCaption("Show reference bitmap");
  showReference_->setObjectName("cbShowReferenceBitmap");
  place(showReference_);
  // Uses two controls that are made further down, which works because it runs on a click and not
  // here.
  showReference_->OnClick = [this](KControl*) {
    const bool on = showReference_->Checked();
    if (modeler_ != nullptr) modeler_->SetShowReferenceBitmap(on);
    loadReference_->SetEnabled(on);
    referenceZoom_->SetEnabled(on);
  };
  loadReference_ =
      button("Load reference bitmap", "btnLoadReferenceBitmap", [this] { LoadReferenceBitmap(); });

  referenceZoom_ = new KFloatSpinEdit(modifiers_);
  referenceZoom_->SetCaption("Zoom");
  referenceZoom_->setObjectName("edtReferenceZoom");
  KCaptionFit::Column(50, referenceZoom_);
  // A lower limit above zero keeps the zoom from reaching 0.
  referenceZoom_->SetMinValue(0.001f);
  referenceZoom_->SetMaxValue(1000.0f);
  referenceZoom_->SetValue(1.0f);
  referenceZoom_->SetEnabled(false);
  place(referenceZoom_);
  referenceZoom_->OnChange = [this](KControl*) {
    if (modeler_ != nullptr) modeler_->SetZoom(referenceZoom_->Value());
  };
  width = std::max({ModifiersWidth - 30, showReference_->WholeWidth() + 4,
                    loadReference_->WholeWidth(), referenceZoom_->Width()});
  showReference_->SetWidth(width);
  loadReference_->SetWidth(width);
  // The group grows to hold both columns and a margin of 15: with the second column at 175 and 135
  // wide it becomes 325.
  modifiers_->SetWidth(left + width + 15);
  return true;
}

// Null when there is no scene or the selection holds no extrude creator, so callers have to test
// the result.
KGeometryResourceExtrudeCreator* KExtrudePage::Creator() const {
  KScene* scene = Scene();
  return scene != nullptr ? scene->GetSelected<KGeometryResourceExtrudeCreator>() : nullptr;
}

KShape2* KExtrudePage::Profile() const {
  KGeometryResourceExtrudeCreator* creator = Creator();
  return creator != nullptr ? creator->GetProfile() : nullptr;
}

// Runs one of the profile's operations, given as a member function pointer, and then tells the
// scene. Scene() is used there without a test because a profile is found only through a scene.
void KExtrudePage::ProfileOperation(void (KShape2::*operation)()) {
  KShape2* profile = Profile();
  if (profile == nullptr) return;
  // An operation refused for memory changed nothing.
  if (TellIfOutOfMemory([&] { (profile->*operation)(); }, Host().Window())) return;
  // The profile reports a change of its geometry as a repaint and a
  // rebuild only; the document is changed all the same, and the page shows
  // the new counts.
  Scene()->Notify(nullptr, NotifyModified);
}

// Puts the chosen tool's button down and the others up, then switches the editor's mode. The
// enum's value is the index into tools_, so its order must match the tables at the top.
void KExtrudePage::SetPointTool(PointTool tool) {
  for (int i = 0; i < 4; ++i) {
    if (tools_[i] != nullptr) tools_[i]->SetDown(i == static_cast<int>(tool));
  }
  if (modeler_ == nullptr) return;
  switch (tool) {
    case PointTool::Select:
      modeler_->SetSelectPointsMode();
      break;
    case PointTool::Add:
      modeler_->SetAddPointsMode();
      break;
    case PointTool::Rotate:
      modeler_->SetRotatePointsMode();
      break;
    case PointTool::Scale:
      modeler_->SetScalePointsMode();
      break;
  }
}

void KExtrudePage::LoadReferenceBitmap() {
  KPrompter::FileRequest request;
  request.filter = ImageFilter;
  request.initialFolder = Host().OpenSaveFolder();
  request.mustExist = true;
  std::string fileName;
  // A cancelled dialog leaves the folder and the picture as they were.
  if (!Prompter().ChooseFile(request, Host().Window(), fileName)) return;
  // The folder is remembered before loading, whatever becomes of the picture.
  Host().SetOpenSaveFolder(GetDirectoryFromPath(fileName));
  if (modeler_ != nullptr) modeler_->LoadReferenceBitmap(fileName);
}

// Hands the editor the new selection's profile, or null when there is none, so that it does not
// keep the profile of the former selection.
void KExtrudePage::SelectionChanged() {
  if (modeler_ != nullptr) modeler_->SetShape(Profile());
}

void KExtrudePage::RefreshParameters() {
  KGeometryResourceExtrudeCreator* creator = Creator();
  if (creator != nullptr) {
    RefreshRows(parameters_);
    const KShape2* profile = creator->GetProfile();
    // The profile's end point and normals need at least two points: a profile with a single point
    // leaves both buttons disabled. Aligning asks the same of the selected points.
    const bool points = profile != nullptr && profile->GetPointCount() > 1;
    const bool selected = profile != nullptr && profile->GetSelectedPointCount() > 1;
    changeEndPoint_->SetEnabled(points);
    invertNormals_->SetEnabled(points);
    alignH_->SetEnabled(selected);
    alignV_->SetEnabled(selected);
    // The cast relies on Build making this row with KPageRow::Float under the same name; change
    // the two together.
    auto* height = static_cast<KFloatSpinEdit*>(RowControl(parameters_, "edtExtrudeHeight"));
    // Type 1 is "Radial" in the type list, and there the same parameter is captioned as a radius.
    height->SetCaption(creator->GetParameters().Type == 1 ? "Radius" : "Height");
  }
}
