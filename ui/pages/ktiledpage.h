#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "objects/kmaterial.h"
#include "scene/kscene.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpage.h"
#include "ui/pages/kgeometryobjectpage.h"
#include "ui/pages/kpagehost.h"
#include "ui/pages/kpageobjects.h"
#include "ui/pages/ktilinggroup.h"

// What the pages of the tiled primitives (torus, box, sphere, plane) share:
// the groups Properties, Parameters, Tiling, Distortions and Events, the binding of the controls to
// the selected creator (the page's binding, KPropertyPage::BindControl), and the refresh that shows
// the page's own values and the tile pattern through those bindings and applies the enabling
// rules. A page gives its Parameters group, its own randomised parameters and the enabling of its
// line controls.
template <class TCreator>
class KTiledPage : public KGeometryObjectPage {
 public:
  using KGeometryObjectPage::KGeometryObjectPage;

  // Builds the page's groups; false as soon as one cannot be made.
  bool Build() override {
    container = CreateGroupContainer(500);
    if (container == nullptr) return false;
    const QString kind = Kind();
    if (CreatePropertiesGroup(container, Kind()) == nullptr) return false;
    gbParameters = new KGroupBox(container);
    gbParameters->setObjectName("gb" + kind + "Parameters");
    gbParameters->SetCaption("Parameters");
    gbParameters->SetBounds(0, 0, 180, gbParameters->height());
    if (!BuildParameters(gbParameters)) return false;
    FitGroupWidth(gbParameters);
    if (tiling.Build(*this, container, kind, RandomRows(), [this] { return SelectedCreator(); }) ==
        nullptr)
      return false;
    return CreateDistortionsGroup(container) != nullptr && CreateEventsGroup(container) != nullptr;
  }

  KGroupBoxContainer* container = nullptr;
  KGroupBox* gbParameters = nullptr;
  KTilingGroup<TCreator> tiling;

 protected:
  bool HasCreator() const override { return SelectedCreator() != nullptr; }

  // The page's own values and the tile pattern once the creator's surface
  // is found (else they keep what they showed), then the tiling rule.
  void RefreshParameters() override {
    KScene* scene = Scene();
    TCreator* creator = SelectedCreator();
    const KMaterial* material =
        creator != nullptr ? scene->GetMaterial(creator->GetMaterialId()) : nullptr;
    if (creator != nullptr && material != nullptr) {
      RefreshRows(gbParameters);
      RefreshRows(tiling.Group());
      EnableOwnControls(*creator, *material);
    }
    tiling.UpdateControls();
  }

  // The kind word: "Torus", "Box", "Sphere", "Plane".
  virtual const char* Kind() const = 0;
  virtual bool BuildParameters(KGroupBox* group) = 0;
  // The page's own randomised parameters, drawn before the tile pattern's.
  virtual std::vector<KRandomRow<TCreator>> RandomRows() const = 0;
  // The enabling of the page's line controls.
  virtual void EnableOwnControls(const TCreator& creator, const KMaterial& material) = 0;

  // Binds a control of the Parameters group to the creator's setter; the
  // getter takes the creator's parameter block; value is a radio button's.
  template <class V, class G>
  void BindParameter(KControl* control, KPageRow::Kind kind, void (TCreator::*setter)(V, bool),
                     G getter, double value = 0) {
    BindControl(control, kind, KPageBinding::OfParameter(setter, getter), value);
  }

 private:
  TCreator* SelectedCreator() const {
    KScene* scene = Scene();
    unsigned id = 0;
    if (scene == nullptr || !KPageObjects::SelectedId(*scene, id)) return nullptr;
    return KPageObjects::Find<TCreator>(*scene, id);
  }
};
