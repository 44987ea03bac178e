/*
 * Builds a page of three groups and tells whether the selection yields a creator.
 */
#include "ui/pages/kplaingeometrypage.h"

#include "scene/kscene.h"

bool KPlainGeometryPage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(500);
  // The chain stops at the first group that fails, leaving later ones unmade.
  return CreatePropertiesGroup(container, "Geometry") != nullptr &&
         CreateDistortionsGroup(container) != nullptr && CreateEventsGroup(container) != nullptr;
}

bool KPlainGeometryPage::HasCreator() const {
  return Scene() != nullptr && Scene()->GetSelected<KGeometryResourceGeometryCreator>() != nullptr;
}
