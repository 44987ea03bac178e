#pragma once

// The scene builder of the model readers' fuzz targets: it stands in for
// the scene, which a fuzz target has none of. It makes real materials,
// fills real resources through the readers' fill steps, aborts when a
// filled face has a corner outside its resource or a call names an object
// it never made, welds each resource as the import does, and counts its
// calls.

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"

namespace fuzz {

class ImportSeam : public KImportSceneBuilder {
 public:
  KMaterial* CreateMaterial(const std::string& name,
                            const std::function<void(KMaterialParameters&)>& apply) override {
    ++calls;
    materials_.push_back(std::make_unique<KMaterial>(nullptr, nullptr, 1, name));
    apply(materials_.back()->Parameters);
    return materials_.back().get();
  }
  void AddTextureName(KMaterial*, const std::string&) override { ++calls; }
  bool CreateMeshInstance(const std::string& name,
                          const std::function<bool(KGeometryResource&)>& fill, KMaterial*,
                          unsigned& id) override {
    ++calls;
    KGeometryResource resource(nullptr, nullptr, 1, 0, CreatorTypeGeometry, name, "");
    if (!fill(resource)) return false;
    for (const auto& surface : resource.Surfaces)
      for (const KFace& face : surface->Faces)
        for (int corner : {face.a, face.b, face.c})
          if (corner < 0 || static_cast<std::size_t>(corner) >= resource.Vertices.size())
            std::abort();
    resource.WeldVertices();
    id = ++ids_;
    return true;
  }
  bool CreateSharedInstance(unsigned instanceId, const std::string&, unsigned& id) override {
    ++calls;
    Made(instanceId);
    id = ++ids_;
    return true;
  }
  bool PlaceInstance(unsigned id, const KMatrix&) override {
    ++calls;
    Made(id);
    return true;
  }
  bool CreateGroup(const std::string&, const std::vector<unsigned>& members, const KMatrix&,
                   unsigned& id) override {
    ++calls;
    for (unsigned member : members) Made(member);
    id = ++ids_;
    return true;
  }

  std::size_t calls = 0;

 private:
  void Made(unsigned id) const {
    if (id == 0 || id > ids_) std::abort();
  }

  std::vector<std::unique_ptr<KMaterial>> materials_;
  unsigned ids_ = 0;
};

}  // namespace fuzz
