#pragma once

// A scene builder that stands in for the scene of the import framework,
// which does not exist yet: it makes real materials and fills real geometry
// resources with the reader's slots, and records every call in order.

#include <memory>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "import/kimportx.h"
#include "import/kimportxscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"

class RecordingBuilder : public KImportXSceneBuilder {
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

  RecordingBuilder() { InstallGeometryResourceCreators(); }

  KMaterial* CreateMaterial(const KImportX::KImportMaterial& record) override {
    if (failAt_ == calls.size()) return nullptr;
    auto material = std::make_unique<KMaterial>(nullptr, nullptr, nextId_++, record.name);
    KImportX::ApplyMaterial(record, material->Parameters);
    calls.push_back({'M', record.name, material->Id, {}, {}, material.get(), nullptr});
    materials.push_back(std::move(material));
    return materials.back().get();
  }
  bool CreateMeshInstance(const KImportXMesh& mesh, const std::string& name,
                          const std::vector<std::uint32_t>& slotTriangles, KMaterial* material,
                          unsigned& id) override {
    if (failAt_ == calls.size()) return false;
    id = nextId_++;
    auto resource =
        std::make_unique<KGeometryResource>(nullptr, nullptr, id, 0, CreatorTypeGeometry, name, "");
    if (!mesh.FillResource(slotTriangles, *resource)) return false;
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

 private:
  unsigned nextId_ = 1;
  std::size_t failAt_ = SIZE_MAX;
};
