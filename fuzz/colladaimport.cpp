// Feeds the Collada reader a document held in memory, then builds what it
// read through a recording builder without a scene: every material, every
// resource filled from its part, shared instances, placements and groups.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/klog.h"
#include "import/kimportcollada.h"
#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"

namespace {

class Builder : public KImportSceneBuilder {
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
    KGeometryResource resource(nullptr, nullptr, 1, 0, CreatorTypeGeometry, name, "");
    if (!fill(resource)) return false;
    // Every face must name vertices of its resource.
    const int n = static_cast<int>(resource.Vertices.size());
    for (const auto& surface : resource.Surfaces)
      for (const KFace& f : surface->Faces)
        if (f.a < 0 || f.a >= n || f.b < 0 || f.b >= n || f.c < 0 || f.c >= n) __builtin_trap();
    id = ++ids_;
    instances_.push_back(id);
    return true;
  }
  bool CreateSharedInstance(unsigned instanceId, const std::string&, unsigned& id) override {
    if (instanceId == 0 || instanceId > ids_) __builtin_trap();
    id = ++ids_;
    return true;
  }
  bool PlaceInstance(unsigned id, const KMatrix&) override { return id != 0 && id <= ids_; }
  bool CreateGroup(const std::string&, const std::vector<unsigned>& members, const KMatrix&,
                   unsigned& id) override {
    for (unsigned member : members)
      if (member == 0 || member > ids_) __builtin_trap();
    id = ++ids_;
    return true;
  }

 private:
  std::vector<std::unique_ptr<KMaterial>> materials_;
  std::vector<unsigned> instances_;
  unsigned ids_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    SetLogFolder("/dev/null/none");  // the log's own failures are silent
    InstallGeometryResourceCreators();
    return true;
  }();
  (void)quiet;
  static KImportCollada reader;  // one reader for every import, as in the program
  reader.SetObjectBudget(20000);
  if (!reader.ReadBuffer(reinterpret_cast<const char*>(data), size, "fuzz")) return 0;
  Builder builder;
  unsigned sceneGroup = 0;
  reader.BuildScene(builder, sceneGroup);
  return 0;
}
