#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "platform/kalignment.h"
#include "scene/kscene.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpage.h"
#include "ui/pages/kcreatorbinding.h"
#include "ui/pages/ktilinggroup.h"

class KGeometryInstance;
class KMaterial;

// What the pages of the tiled primitives (torus, box, sphere, plane) share:
// the row of groups Properties, Parameters, Tiling, Distortions and Events,
// the binding of the controls to the selected creator, and the refresh that
// fills the common groups, then the page's own values and the tile pattern,
// and applies the enabling rules. A page gives its Parameters group, its
// own randomised parameters and the values it shows.
template <class TCreator>
class KTiledPage {
 public:
  using Access = typename KCreatorBinding<TCreator>::Access;

  // What the page needs from the main window.
  struct Host {
    Access access;
    std::function<KScene*()> scene;
    // The common groups, made on the page's container (null on failure).
    std::function<KGroupBox*(KGroupBoxContainer* container, const QString& kind)> createProperties;
    std::function<KGroupBox*(KGroupBoxContainer* container)> createDistortions;
    std::function<KGroupBox*(KGroupBoxContainer* container)> createEvents;
    // Fills the common groups from the selected instance and its creator;
    // gives the creator's surface when the creator and its surface were
    // found (the page's own values are then shown), else null.
    std::function<KMaterial*(KGroupBox* properties, KGroupBox* distortions, KGroupBox* events,
                             TCreator* creator)>
        refreshCommon;
    std::function<void()> updateFrameBarKeys;
  };

  virtual ~KTiledPage() = default;

  // Builds the page's groups on page; false as soon as a group is missing.
  bool Build(KPage* page, Host host) {
    if (page == nullptr) return false;
    host_ = std::move(host);
    binding_.SetAccess(host_.access);
    container = new KGroupBoxContainer(page);
    container->SetBounds(0, 0, 500, page->height());
    container->SetAlign(KAlign::Client);
    const QString kind = Kind();
    gbProperties = host_.createProperties ? host_.createProperties(container, kind) : nullptr;
    if (gbProperties == nullptr) return false;
    gbParameters = new KGroupBox(container);
    gbParameters->setObjectName("gb" + kind + "Parameters");
    gbParameters->SetCaption("Parameters");
    gbParameters->SetBounds(0, 0, 180, gbParameters->height());
    if (!BuildParameters(gbParameters)) return false;
    if (tiling.Build(container, kind, RandomRows(), host_.access) == nullptr) return false;
    gbDistortions = host_.createDistortions ? host_.createDistortions(container) : nullptr;
    if (gbDistortions == nullptr) return false;
    gbEvents = host_.createEvents ? host_.createEvents(container) : nullptr;
    if (gbEvents == nullptr) return false;
    return true;
  }

  // Fills the page from the selected creator of the kind; no handler runs.
  void Refresh() {
    KScene* scene = host_.scene ? host_.scene() : nullptr;
    if (scene == nullptr) return;
    if (scene->GetSelectedGeometryInstance() != nullptr) {
      TCreator* creator = binding_.Selected();
      KMaterial* material =
          host_.refreshCommon ? host_.refreshCommon(gbProperties, gbDistortions, gbEvents, creator)
                              : nullptr;
      if (creator != nullptr && material != nullptr) {
        RefreshParameters(*creator, *material);
        tiling.Refresh(creator->GetParameters());
      }
      tiling.UpdateControls();
    }
    if (host_.updateFrameBarKeys) host_.updateFrameBarKeys();
  }

  KGroupBoxContainer* container = nullptr;
  KGroupBox* gbProperties = nullptr;
  KGroupBox* gbParameters = nullptr;
  KTilingGroup<TCreator> tiling;
  KGroupBox* gbDistortions = nullptr;
  KGroupBox* gbEvents = nullptr;

 protected:
  // The kind word: "Torus", "Box", "Sphere", "Plane".
  virtual QString Kind() const = 0;
  virtual bool BuildParameters(KGroupBox* group) = 0;
  // The page's own randomised parameters, drawn before the tile pattern's.
  virtual std::vector<KRandomRow<TCreator>> RandomRows() const = 0;
  // The page's own values and the enabling of its line controls.
  virtual void RefreshParameters(const TCreator& creator, const KMaterial& material) = 0;

  KCreatorBinding<TCreator>& Binding() { return binding_; }

 private:
  Host host_;
  KCreatorBinding<TCreator> binding_;
};
