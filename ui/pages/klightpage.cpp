/*
 * Builds and refreshes the page of a selected light. The name and visible flag come from the group
 * shared with other objects, and the colour is bound here to the light's setter, with its getter
 * converting the stored colour to the packed RGB number that page values carry.
 */
#include "ui/pages/klightpage.h"

#include "objects/klight.h"
#include "scene/kscene.h"
#include "ui/controls/kgroupbox.h"
#include "ui/pages/kobjectpropertiesgroup.h"
#include "ui/pages/kpagehost.h"

bool KLightPage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(400);
  properties_ = KObjectPropertiesGroup::Create(*this, container, "Light");
  parameters_ = CreateGroup(container, "Parameters", 180,
                            {
                                KPageRow::Color("Color #", "colLightColor")
                                    .At(15, 15)
                                    .Bind(KPageBinding::Of(&KLight::SetColor,
                                                           [](const KLight& light) {
                                                             return light.Parameters.Color.ToRGB();
                                                           })),
                            });
  return properties_ != nullptr && parameters_ != nullptr;
}

void KLightPage::Refresh() {
  const KScene* scene = Scene();
  // Without a selected light neither the controls nor the frame bar's key marks are touched.
  if (scene == nullptr || scene->GetSelected<KLight>() == nullptr) {
    return;
  }
  RefreshBindings();
  Host().UpdateFrameBarKeys();
}
