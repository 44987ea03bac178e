/*
 * Puts together the properties group for pages whose object has no geometry, using the shared
 * bindings so that one set of rows serves several kinds of object.
 */
#include "ui/pages/kobjectpropertiesgroup.h"

#include "ui/pages/kobjectbindings.h"
#include "ui/pages/kpropertypage.h"

// Nothing is stored here: the page has to keep the returned pointer if it needs the group later.
KGroupBox* KObjectPropertiesGroup::Create(KPropertyPage& page, KGroupBoxContainer* container,
                                          const char* kind) {
  return page.CreateGroup(
      container, "Properties", Width,
      {
          KPageRow::Label("Object:", kind),
          KPageRow::Edit("Name in scene:", "edtObjectName").Bind(KObjectBindings::Name()),
          KPageRow::Check("Visible:", "cbObjectVisible")
              .AtLeft(19)
              .Width(90)
              .MarkRight()
              .Bind(KObjectBindings::Visible()),
      });
}
