/*
 * Lays out the camera's parameters as rows, each bound to a setter and a field of the selected
 * KCamera. Typing or clicking calls the setter with commit false, and leaving the control after a
 * change calls it with commit true. Refresh goes the other way and copies the camera's values into
 * the controls.
 */
#include "ui/pages/kpresentationcamerapage.h"

#include "objects/kcamera.h"
#include "scene/kscene.h"
#include "ui/controls/kgroupbox.h"
#include "ui/pages/kobjectpropertiesgroup.h"
#include "ui/pages/kpagehost.h"

namespace {

// The lambda captures the member pointer by value, because the binding is kept in the row long
// after this call returns.
KPageRow Rotation(const char* caption, const char* name, void (KCamera::*setter)(float, bool),
                  float KCameraParameters::*field) {
  return KPageRow::Float(caption, name)
      .AtLeft(19)
      .Range(-360, 360)
      .Bind(KPageBinding::Of(setter,
                             [field](const KCamera& camera) { return camera.Parameters.*field; }));
}

KPageRow Switch(const char* caption, const char* name, void (KCamera::*setter)(bool, bool),
                bool KCameraParameters::*field) {
  return KPageRow::Check(caption, name)
      .AtLeft(15)
      .Bind(KPageBinding::Of(setter,
                             [field](const KCamera& camera) { return camera.Parameters.*field; }));
}

}  // namespace

bool KPresentationCameraPage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(400);
  properties_ = KObjectPropertiesGroup::Create(*this, container, "Camera");
  // The first row fixes its top at 15; the others give only a left edge and follow below in list
  // order, so reordering them moves the controls.
  parameters_ = CreateGroup(
      container, "Parameters", 180,
      {
          KPageRow::Float("Field of view", "edtFOV")
              .At(19, 15)
              .Range(15, 179)
              .Initial(30)
              .Bind(KPageBinding::Of(&KCamera::SetFieldOfView,
                                     [](const KCamera& c) { return c.Parameters.FieldOfView; })),
          Rotation("Rotation X", "edtRotationX", &KCamera::SetRotationX,
                   &KCameraParameters::RotationX),
          Rotation("Rotation Y", "edtRotationY", &KCamera::SetRotationY,
                   &KCameraParameters::RotationY),
          Rotation("Rotation Z", "edtRotationZ", &KCamera::SetRotationZ,
                   &KCameraParameters::RotationZ),
          Switch("Enable moving", "cbEnableMoving", &KCamera::SetEnableMoving,
                 &KCameraParameters::EnableMoving),
          Switch("Enable scaling", "cbEnableScaling", &KCamera::SetEnableScaling,
                 &KCameraParameters::EnableScaling),
      });
  // Both groups are attempted before either is checked, so a failure of the first does not stop
  // the second.
  return properties_ != nullptr && parameters_ != nullptr;
}

void KPresentationCameraPage::Refresh() {
  const KScene* scene = Scene();
  // Without a selected camera the controls keep what they showed, and the frame bar is not
  // updated.
  if (scene == nullptr || scene->GetSelected<KCamera>() == nullptr) {
    return;
  }
  RefreshBindings();
  Host().UpdateFrameBarKeys();
}
