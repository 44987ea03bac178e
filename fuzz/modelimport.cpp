// Feeds one model reader (STL, LightWave or 3D Studio, chosen at build
// time) a file held in memory, then builds its records through a scene builder that
// fills and welds real resources and records every call. A read that fails
// must leave nothing to build (the scene an import fails in stays as it
// was); a read that succeeds must build meshes whose corners lie inside
// their resources.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/klog.h"
#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"
#if MODELIMPORT_STL
#include "import/kimportstl.h"
#elif MODELIMPORT_LWO
#include "import/kimportlwo.h"
#else
#include "import/kimport3ds.h"
#endif

namespace {

class RecordingSeam : public KImportSceneBuilder {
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
  bool CreateGroup(const std::string&, const std::vector<unsigned>&, const KMatrix&,
                   unsigned& id) override {
    ++calls;
    id = ++ids_;
    return true;
  }

  std::size_t calls = 0;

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
#if MODELIMPORT_STL
  static KImportSTL reader;
  const bool read = reader.ReadBuffer(data, size, "fuzz.stl");
#elif MODELIMPORT_LWO
  static KImportLWO reader;
  const bool read = reader.ReadBuffer(reinterpret_cast<const char*>(data), size);
#else
  static KImport3DS reader;
  const bool read = reader.ReadBuffer(data, size);
#endif
  RecordingSeam seam;
  std::vector<unsigned> ids;
  const bool built = reader.BuildScene(seam, ids);
  if (!read && (seam.calls != 0 || !ids.empty() || !built)) std::abort();
  return 0;
}
