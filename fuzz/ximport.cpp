// Feeds the DirectX reader a file of the input after a header of its form
// (text, or binary with the float size chosen by the first byte), then
// builds every slot of every mesh into a geometry resource through a builder
// without a scene, and welds it as the import does.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/klog.h"
#include "import/kimportscenebuilder.h"
#include "import/kimportx.h"
#include "mesh/kgeometryresource.h"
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
    resource.WeldVertices();
    id = ++ids_;
    return true;
  }
  bool CreateGroup(const std::string&, const std::vector<unsigned>&, const KMatrix&,
                   unsigned& id) override {
    id = ++ids_;
    return true;
  }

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
  std::string file;
  const char* body = reinterpret_cast<const char*>(data);
#if XIMPORT_TEXT
  file = "xof 0303txt 0032";
#else
  if (size == 0) return 0;
  file = (data[0] & 1) != 0 ? "xof 0303bin 0064" : "xof 0303bin 0032";
  ++body;
  --size;
#endif
  file.append(body, size);
  KImportX reader;
  if (!reader.ReadBuffer(file.data(), file.size())) return 0;
  Builder builder;
  std::vector<unsigned> ids;
  reader.BuildScene(builder, ids);
  return 0;
}
