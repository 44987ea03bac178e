#pragma once

// A scene builder that stands in for the scene of the import framework,
// which does not exist yet: it makes real materials and fills real geometry
// resources through the readers' fill steps, and records every call in
// order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"

class RecordingBuilder : public KImportSceneBuilder {
 public:
  struct Call {
    char kind;  // 'M' material, 'I' instance, 'G' group
    std::string name;
    unsigned id = 0;
    std::vector<unsigned> members;          // G
    KMatrix matrix;                         // G
    KMaterial* material = nullptr;          // M, I
    KGeometryResource* resource = nullptr;  // I
  };

  KMaterial* CreateMaterial(const std::string& name,
                            const std::function<void(KMaterialParameters&)>& apply) override {
    if (failAt_ == calls.size()) return nullptr;
    auto material = std::make_unique<KMaterial>(nullptr, nullptr, nextId_++, name);
    apply(material->Parameters);
    calls.push_back({'M', name, material->Id, {}, {}, material.get(), nullptr});
    materials.push_back(std::move(material));
    return materials.back().get();
  }
  void AddTextureName(KMaterial* material, const std::string& fileName) override {
    textureNames[material] = fileName;
  }
  bool CreateMeshInstance(const std::string& name,
                          const std::function<bool(KGeometryResource&)>& fill, KMaterial* material,
                          unsigned& id) override {
    if (failAt_ == calls.size()) return false;
    id = nextId_++;
    auto resource =
        std::make_unique<KGeometryResource>(nullptr, nullptr, id, 0, CreatorTypeGeometry, name, "");
    if (!fill(*resource)) return false;
    calls.push_back({'I', name, id, {}, {}, material, resource.get()});
    resources.push_back(std::move(resource));
    return true;
  }
  bool CreateGroup(const std::string& name, const std::vector<unsigned>& memberIds,
                   const KMatrix& matrix, unsigned& id) override {
    if (failAt_ == calls.size()) return false;
    id = nextId_++;
    calls.push_back({'G', name, id, memberIds, matrix, nullptr, nullptr});
    return true;
  }

  // The call of that number fails.
  void FailAt(std::size_t call) { failAt_ = call; }

  std::string Kinds() const {
    std::string kinds;
    for (const Call& call : calls) kinds += call.kind;
    return kinds;
  }

  std::vector<Call> calls;
  std::vector<std::unique_ptr<KMaterial>> materials;
  std::vector<std::unique_ptr<KGeometryResource>> resources;
  std::map<KMaterial*, std::string> textureNames;

 private:
  unsigned nextId_ = 1;
  std::size_t failAt_ = SIZE_MAX;
};
