/*
 * Builds and refreshes the page of a selected camera: properties, field of view and three blocks
 * of mouse input. The blocks come from one table, which Build walks twice: first to describe the
 * rows and bind them to the camera, then to move the finished controls into a tighter layout.
 * Refresh shows or hides the mouse group by camera type and then reloads the bound values. It uses
 * the group pointer that Build sets, so Build must have succeeded before.
 */
#include "ui/pages/kcamerapage.h"

#include "objects/kcamera.h"
#include "scene/kscene.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/pages/kobjectpropertiesgroup.h"
#include "ui/pages/kpagehost.h"

namespace {

using Switch = bool KCameraParameters::*;
using Number = float KCameraParameters::*;

// One block of mouse input: its switch, then From and To on one row, then
// the multiplier.
struct MouseBlock {
  const char* caption;
  // The four control names serve twice: the rows are created under them and Build finds the
  // controls by them again for the layout, so each must be unique in the group.
  const char* check;
  const char* from;
  const char* to;
  const char* multiplier;
  // Members of KCameraParameters, read through the selected camera; the setters below write the
  // same four values, so each pair must name the same parameter.
  Switch on;
  Number min;
  Number max;
  Number factor;
  void (KCamera::*setOn)(bool, bool);
  void (KCamera::*setMin)(float, bool);
  void (KCamera::*setMax)(float, bool);
  void (KCamera::*setFactor)(float, bool);
};

// The order here is the order of the blocks on the page, from top to bottom.
const MouseBlock Blocks[] = {
    {"Z axis rotate", "cbCameraMouseEventsRotateX", "edtCameraMouseEventsMinRotateX",
     "edtCameraMouseEventsMaxRotateX", "edtCameraMouseEventsMultiplierRotateX",
     &KCameraParameters::MouseEventsRotateX, &KCameraParameters::MouseEventsMinRotateX,
     &KCameraParameters::MouseEventsMaxRotateX, &KCameraParameters::MouseEventsMultiplierRotateX,
     &KCamera::SetMouseEventsRotateX, &KCamera::SetMouseEventsMinRotateX,
     &KCamera::SetMouseEventsMaxRotateX, &KCamera::SetMouseEventsMultiplierRotateX},
    {"Y axis rotate", "cbCameraMouseEventsRotateY", "edtCameraMouseEventsMinRotateY",
     "edtCameraMouseEventsMaxRotateY", "edtCameraMouseEventsMultiplierRotateY",
     &KCameraParameters::MouseEventsRotateY, &KCameraParameters::MouseEventsMinRotateY,
     &KCameraParameters::MouseEventsMaxRotateY, &KCameraParameters::MouseEventsMultiplierRotateY,
     &KCamera::SetMouseEventsRotateY, &KCamera::SetMouseEventsMinRotateY,
     &KCamera::SetMouseEventsMaxRotateY, &KCamera::SetMouseEventsMultiplierRotateY},
    {"Zoom", "cbCameraMouseEventsZoom", "edtCameraMouseEventsMinZoom",
     "edtCameraMouseEventsMaxZoom", "edtCameraMouseEventsMultiplierZoom",
     &KCameraParameters::MouseEventsZoom, &KCameraParameters::MouseEventsMinZoom,
     &KCameraParameters::MouseEventsMaxZoom, &KCameraParameters::MouseEventsMultiplierZoom,
     &KCamera::SetMouseEventsZoom, &KCamera::SetMouseEventsMinZoom, &KCamera::SetMouseEventsMaxZoom,
     &KCamera::SetMouseEventsMultiplierZoom},
};

// Binds one number of a block and makes its edit depend on the block's switch. Both lambdas
// capture the member pointers by value, because they are called after this function has returned.
KPageBinding BlockValue(void (KCamera::*setter)(float, bool), float KCameraParameters::*field,
                        Switch enabledBy) {
  KPageBinding binding =
      KPageBinding::Of(setter, [field](const KCamera& camera) { return camera.Parameters.*field; });
  binding.EnabledWhen<KCamera>(
      [enabledBy](const KCamera& camera) { return camera.Parameters.*enabledBy; });
  return binding;
}

}  // namespace

bool KCameraPage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(400);
  properties_ = KObjectPropertiesGroup::Create(*this, container, "Camera");
  parameters_ = CreateGroup(
      container, "Parameters", 180,
      {
          KPageRow::Float("Field of view", "edtFOV")
              .At(19, 15)
              .Range(15, 179)
              .Initial(30)
              .Bind(KPageBinding::Of(&KCamera::SetFieldOfView,
                                     [](const KCamera& c) { return c.Parameters.FieldOfView; })),
      });
  // Each block adds four rows: switch, From, To and multiplier. To must come straight after From,
  // since it joins the row before it.
  std::vector<KPageRow> rows;
  for (const MouseBlock& block : Blocks) {
    rows.push_back(KPageRow::Check(block.caption, block.check)
                       .AtLeft(15)
                       .Width(90)
                       .Bind(KPageBinding::Of(block.setOn, [on = block.on](const KCamera& c) {
                         // The member pointer is copied into the lambda, so the getter does not
                         // depend on the loop's reference.
                         return c.Parameters.*on;
                       })));
    rows.push_back(KPageRow::Float("From", block.from)
                       .AtLeft(15)
                       .Widths(50, 0)
                       .Initial(-10)
                       .Bind(BlockValue(block.setMin, block.min, block.on)));
    rows.push_back(KPageRow::Float("To", block.to)
                       .OnSameRow(155)
                       .Widths(20, 0)
                       .Initial(10)
                       .Bind(BlockValue(block.setMax, block.max, block.on)));
    rows.push_back(KPageRow::Float("Multiplier", block.multiplier)
                       .AtLeft(15)
                       .Widths(50, 0)
                       .Initial(1.1)
                       .Bind(BlockValue(block.setFactor, block.factor, block.on)));
  }
  mouseEvents_ = CreateGroup(container, "Mouse events", 280, rows);
  // All three groups are tried before this test; it must stand before the layout below, which
  // looks up controls in the mouse group.
  if (properties_ == nullptr || parameters_ == nullptr || mouseEvents_ == nullptr) {
    return false;
  }
  // Three blocks of three rows pass the foot of the page: each block's
  // multiplier stands on the row of its switch, its box above the box of
  // To, and From and To on the row below.
  int top = 15;
  for (const MouseBlock& block : Blocks) {
    KControl* check = RowControl(mouseEvents_, block.check);
    // The casts hold because these names were given to Float rows above; a row of another kind
    // would need another type here.
    auto* from = static_cast<KFloatSpinEdit*>(RowControl(mouseEvents_, block.from));
    auto* to = static_cast<KFloatSpinEdit*>(RowControl(mouseEvents_, block.to));
    auto* factor = static_cast<KFloatSpinEdit*>(RowControl(mouseEvents_, block.multiplier));
    check->move(15, top + 1);
    // Lines up the two edit boxes by their caption widths. With To at x 155 and a caption of 20,
    // and a multiplier caption of 50, the multiplier goes to 155 + 20 - 50 = 125, and both boxes
    // start at 175.
    factor->move(to->x() + to->CaptionWith() - factor->CaptionWith(), top);
    from->move(15, top + factor->height() + 4);
    to->move(to->x(), from->y());
    // With edits 22 high, a block at 15 has its From row at 15 + 22 + 4 = 41, and the next block
    // starts at 41 + 22 + 8 = 71.
    top = from->y() + from->height() + 8;
  }
  // Comes last, since the moves above change how far the controls reach.
  FitGroupWidth(mouseEvents_);
  return true;
}

void KCameraPage::Refresh() {
  const KScene* scene = Scene();
  // Without a scene or a selected camera the page is left as it was.
  const KCamera* camera = scene != nullptr ? scene->GetSelected<KCamera>() : nullptr;
  if (camera == nullptr) {
    return;
  }
  // The mouse input is a targeted camera's; a free camera's group is
  // refreshed hidden.
  const int type = camera->Parameters.Type;
  mouseEvents_->setVisible(type == 1 || type == 2);
  RefreshBindings();
  Host().UpdateFrameBarKeys();
}
