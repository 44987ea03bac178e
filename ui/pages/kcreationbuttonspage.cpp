/*
 * Fills one creation page by walking its family's rows of KCreationKinds and making a linked
 * picture button for each. The host must already know the actions when Build runs, since both the
 * caption and the link come from them.
 */
#include "ui/pages/kcreationbuttonspage.h"

#include <QString>

#include "core/klog.h"
#include "platform/kaction.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kpage.h"
#include "ui/pages/kcommand.h"
#include "ui/pages/kpagehost.h"

KCreationButtonsPage::KCreationButtonsPage(KPageHost& host, KPage* page, Kind kind)
    : KPropertyPage(host, page), kind_(kind) {}

bool KCreationButtonsPage::Build() {
  auto* container = new KControlsContainer(Page());
  container->SetTopOffset(5);
  container->SetWidthOffset(5);
  for (const KCreationKinds::Kind* row : KCreationKinds::Buttons(kind_)) {
    const char* name = CommandName(row->command);
    KAction* action = Host().Action(row->command);
    if (action == nullptr) {
      WriteErrorLog("KCreationButtonsPage::Build Unknown action %s", name);
      return false;
    }
    auto* button = new KImageButton(container);
    button->setObjectName(name);
    // A kind has three consecutive pictures: Box, whose first is 21012, loads 21012, 21013 and
    // 21014, and passes 0 for the fourth.
    button->LoadImages(row->firstImage, row->firstImage + 1, row->firstImage + 2, 0);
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
