// Feeds the LightWave reader the input as a whole file held in memory, then
// builds its objects through a builder without a scene that records the
// calls and fills real geometry resources, and checks that every face of
// every resource names vertices the resource has.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/klog.h"
#include "import/kimportlwo.h"
#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"

namespace {

class RecordingBuilder : public KImportSceneBuilder {
 public:
  KMaterial* CreateMaterial(const std::string& name,
                            const std::function<void(KMaterialParameters&)>& apply) override {
    calls += 'M';
    materials_.push_back(std::make_unique<KMaterial>(nullptr, nullptr, 1, name));
    apply(materials_.back()->Parameters);
    return materials_.back().get();
  }
  void AddTextureName(KMaterial* material, const std::string&) override {
    bool known = false;
    for (const auto& made : materials_) known = known || made.get() == material;
    if (!known) std::abort();
    calls += 'T';
  }
  bool CreateMeshInstance(const std::string& name,
                          const std::function<bool(KGeometryResource&)>& fill, KMaterial* material,
                          unsigned& id) override {
    if (material == nullptr) std::abort();
    calls += 'I';
    KGeometryResource resource(nullptr, nullptr, 1, 0, CreatorTypeGeometry, name, "");
    if (!fill(resource)) return false;
    const int vertices = static_cast<int>(resource.Vertices.size());
    for (const auto& surface : resource.Surfaces)
      for (const KFace& face : surface->Faces)
        for (int index : {face.a, face.b, face.c})
          if (index < 0 || index >= vertices) std::abort();
    id = ++ids_;
    return true;
  }
  bool CreateGroup(const std::string&, const std::vector<unsigned>& members, const KMatrix&,
                   unsigned& id) override {
    if (members.empty()) std::abort();
    calls += 'G';
    id = ++ids_;
    return true;
  }

  std::string calls;

 private:
  std::vector<std::unique_ptr<KMaterial>> materials_;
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
  // A copy of its own, so that a read past the input is seen.
  const std::string file(reinterpret_cast<const char*>(data), size);
  KImportLWO reader;
  if (!reader.ReadBuffer(file.data(), file.size())) {
    if (!reader.Layers().empty() || !reader.Tags().empty() || !reader.Surfaces().empty())
      std::abort();
    return 0;
  }
  RecordingBuilder builder;
  std::vector<unsigned> ids;
  if (!reader.BuildScene(builder, ids)) std::abort();  // the builder never fails
  if (ids.size() !=
      static_cast<std::size_t>(std::count(builder.calls.begin(), builder.calls.end(), 'I')))
    std::abort();
  return 0;
}
