#include "ui/pages/keventsgroup.h"

#include "ui/pages/kpropertypage.h"

KGroupBox* KEventsGroup::Create(KPropertyPage& page, KGroupBoxContainer* container) {
  return page.CreateGroup(container, "Events", 200, {});
}

void KEventsGroup::Refresh(KPropertyPage&, const KGeometryInstance*, KGroupBox*) {}
