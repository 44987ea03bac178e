#pragma once

// The scene builder of the model readers' benchmarks: it does the scene's
// share of an import without a scene, making real materials and real filled
// resources and keeping them until it goes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"

namespace bench {

class ImportBuilder : public KImportSceneBuilder {
 public:
  KMaterial* CreateMaterial(const std::string& name,
                            const std::function<void(KMaterialParameters&)>& apply) override {
    materials_.push_back(std::make_unique<KMaterial>(nullptr, nullptr, 1, name));
    apply(materials_.back()->Parameters);
    return materials_.back().get();
  }
  void AddTextureName(KMaterial*, const std::string&) override {}
  bool CreateMeshInstance(const std::string& name,
                          const std::function<bool(KGeometryResource&)>& fill, KMaterial*,
                          unsigned& id) override {
    resources_.push_back(
        std::make_unique<KGeometryResource>(nullptr, nullptr, 1, 0, CreatorTypeGeometry, name, ""));
    id = ++ids_;
    return fill(*resources_.back());
  }
  bool CreateSharedInstance(unsigned, const std::string&, unsigned& id) override {
    id = ++ids_;
    return true;
  }
  bool PlaceInstance(unsigned, const KMatrix&) override { return true; }
  bool CreateGroup(const std::string&, const std::vector<unsigned>&, const KMatrix&,
                   unsigned& id) override {
    id = ++ids_;
    return true;
  }

 private:
  std::vector<std::unique_ptr<KMaterial>> materials_;
  std::vector<std::unique_ptr<KGeometryResource>> resources_;
  unsigned ids_ = 0;
};

}  // namespace bench
