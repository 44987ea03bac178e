#pragma once

#include <vector>

#include "objects/kmaterial.h"
#include "scene/kscene.h"
#include "ui/controls/kgroupbox.h"
#include "ui/pages/kgeometryobjectpage.h"
#include "ui/pages/kpagehost.h"
#include "ui/pages/kpageobjects.h"

// What the pages of the cylinder, extruded sphere, gear-wheel, arrow and
// textured plane share besides the common groups: their own groups are
// rows bound to the creator of the selected instance (TCreator), shown only
// when that creator and its surface are found; a row may be enabled only
// while the surface draws surface lines.
template <class TCreator>
class KPrimitivePage : public KGeometryObjectPage {
 public:
  using KGeometryObjectPage::KGeometryObjectPage;

 protected:
  // The setter (value, commit) and the value a row shows.
  template <class V, class G>
  static KPageBinding Field(void (TCreator::*setter)(V, bool), G getter) {
    return KPageBinding::OfParameter(setter, getter);
  }
  // The same, for a row enabled only while the creator's surface draws
  // surface lines.
  template <class V, class G>
  static KPageBinding LinesField(void (TCreator::*setter)(V, bool), G getter) {
    KPageBinding binding = Field(setter, getter);
    binding.enabled = [](const KScene& scene, unsigned id) {
      const TCreator* creator = KPageObjects::Find<TCreator>(scene, id);
      const KMaterial* surface = creator != nullptr ? SurfaceOf(scene, *creator) : nullptr;
      return surface != nullptr && surface->Parameters.SurfaceLines;
    };
    return binding;
  }

  // A group of the page's own, refreshed from the creator.
  KGroupBox* OwnGroup(KGroupBoxContainer* container, const char* name, const char* caption,
                      int width, const std::vector<KPageRow>& rows) {
    KGroupBox* group = CreateGroup(container, QString::fromLatin1(caption), width, rows);
    if (group != nullptr) {
      group->setObjectName(QString::fromLatin1(name));
      own_.push_back(group);
    }
    return group;
  }

  TCreator* SelectedCreator() const {
    KScene* scene = Scene();
    unsigned id = 0;
    if (scene == nullptr || !KPageObjects::SelectedId(*scene, id)) {
      return nullptr;
    }
    return KPageObjects::Find<TCreator>(*scene, id);
  }
  static const KMaterial* SurfaceOf(const KScene& scene, const TCreator& creator) {
    return scene.GetMaterial(static_cast<unsigned>(creator.GetMaterialId()));
  }

  bool HasCreator() const override { return SelectedCreator() != nullptr; }
  // The own groups, when the creator's surface is found (else they keep
  // what they showed).
  void RefreshParameters() override {
    const KScene* scene = Scene();
    const TCreator* creator = SelectedCreator();
    if (scene != nullptr && creator != nullptr && SurfaceOf(*scene, *creator) != nullptr) {
      for (const KGroupBox* group : own_) {
        RefreshRows(group);
      }
    }
    AfterRefresh();
  }
  // What a page does after its own groups' refresh.
  virtual void AfterRefresh() {}

 private:
  std::vector<const KGroupBox*> own_;
};
