#include "ui/pages/kcreationbuttonspage.h"

#include <QString>

#include "core/klog.h"
#include "platform/kaction.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kpage.h"
#include "ui/pages/kpagehost.h"

namespace {

using Button = KCreationButtonsPage::Button;

constexpr Button GeometryButtons[] = {
    {"actionCreatePlane", 21018},
    {"actionCreateTexturedPlane", 21101},
    {"actionCreateBox", 21012},
    {"actionCreateSphere", 21021},
    {"actionCreateExtrudedSphere", 21095},
    {"actionCreateTorus", 21006},
    {"actionCreateCylinder", 21015},
    {"actionCreateArrow", 21092},
    {"actionCreateText", 21086},
    {"actionCreateGear", 21089},
    {"actionCreateExtrudeLinear", 21000},
    {"actionCreateExtrudeRadial", 21003},
    {"actionImportGeometry", 21126},
};

constexpr Button CameraButtons[] = {
    {"actionCreateFreeCamera", 21065},
    {"actionCreateTargetCamera", 21068},
    {"actionCreatePhotoTargetCamera", 21098},
    {"actionCreatePresentationCamera", 21130},
};

constexpr Button LightButtons[] = {
    {"actionCreatePointLight", 21071},
    {"actionCreateDirectionalLight", 21074},
};

}  // namespace

KCreationButtonsPage::KCreationButtonsPage(KPageHost& host, KPage* page, Kind kind)
    : KPropertyPage(host, page), kind_(kind) {}

std::span<const Button> KCreationButtonsPage::Buttons(Kind kind) {
  switch (kind) {
    case Kind::Geometry:
      return GeometryButtons;
    case Kind::Camera:
      return CameraButtons;
    case Kind::Light:
      break;
  }
  return LightButtons;
}

bool KCreationButtonsPage::Build() {
  auto* container = new KControlsContainer(Page());
  container->SetTopOffset(5);
  container->SetWidthOffset(5);
  for (const Button& row : Buttons(kind_)) {
    KAction* action = Host().Action(row.action);
    if (action == nullptr) {
      WriteErrorLog("KCreationButtonsPage::Build Unknown action %s", row.action);
      return false;
    }
    auto* button = new KImageButton(container);
    button->setObjectName(row.action);
    button->LoadImages(row.firstImage, row.firstImage + 1, row.firstImage + 2, 0);
    button->SetCaption(QString::fromStdString(action->Caption()));
    // As wide as its caption, which it shows whole under the picture
    // centred over it.
    button->SetWidth(button->WholeWidth());
    button->SetPictureCentred(true);
    button->SetAction(action);
    container->AddControl(button);
  }
  return true;
}
