/*
 * Connects a page to the container that owns it, finding the container's type by dynamic_cast on
 * each call. Titles and registration work with both container types, while activation and button
 * display reach only KPageContainer.
 */
#include "ui/controls/kpage.h"

#include "platform/kalignment.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kroundpagecontainer.h"

KPage::KPage(QObject* owner, bool showButton) : KControl(owner) {
  hide();
  SetTop(0);
  SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop | KAlignment::AnchorRight |
             KAlignment::AnchorBottom);
  SetAlign(KAlign::None);
  // Registration comes last, so the container receives a page that is already hidden and anchored.
  if (auto* container = dynamic_cast<KPageContainer*>(owner)) {
    container->AddPage(this, showButton);
  } else if (auto* round = dynamic_cast<KRoundPageContainer*>(owner)) {
    round->AddPage(this, showButton);
  }
}

void KPage::SetTitle(const QString& title) {
  // Stored before ArrangeButtons, which reads the title for the button's caption.
  title_ = title;
  if (auto* container = dynamic_cast<KPageContainer*>(Owner())) {
    container->ArrangeButtons();
  } else if (auto* round = dynamic_cast<KRoundPageContainer*>(Owner())) {
    round->ArrangeButtons();
  }
}

bool KPage::IsActive() const {
  auto* container = dynamic_cast<KPageContainer*>(Owner());
  // A page on a rounded container gets false here, even while it is shown.
  return container != nullptr && container->IsActivePage(this);
}

void KPage::ShowPageButton() {
  if (auto* container = dynamic_cast<KPageContainer*>(Owner())) {
    container->ShowPageButton(this);
  }
}

void KPage::Activate(KPage* buttonPage) {
  if (auto* container = dynamic_cast<KPageContainer*>(Owner())) {
    container->SetActivePage(this, buttonPage);
  }
}
