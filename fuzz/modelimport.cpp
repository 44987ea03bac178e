// Feeds one model reader (STL, LightWave or 3D Studio, chosen at build
// time) a file held in memory, then runs the import's scene step over a
// real scene. A read that fails, or an import that fails, must leave the
// scene and its history as they were; an import that succeeds must leave
// meshes whose corners lie inside their resources, and its one undo step
// must bring the scene back to where it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/klog.h"
#include "history/khistory.h"
#include "import/kimportoptions.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "scene/kscene.h"
#include "tests/support/scenedump.h"
#if MODELIMPORT_STL
#include "import/kimportstl.h"
#elif MODELIMPORT_LWO
#include "import/kimportlwo.h"
#else
#include "import/kimport3ds.h"
#endif

namespace {

// The scene but its id counters, which an import taken back may move.
std::string State(const KScene& scene) {
  const std::string dump = DumpScene(scene);
  return dump.substr(dump.find('\n') + 1);
}

void CheckCorners(const KScene& scene) {
  for (const auto& [id, resource] : scene.geometryResources)
    for (const auto& surface : resource->Surfaces)
      for (const KFace& face : surface->Faces)
        for (int corner : {face.a, face.b, face.c})
          if (corner < 0 || static_cast<std::size_t>(corner) >= resource->Vertices.size())
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static KHistory history;
  static KScene* scene = [] {
    SetLogFolder("/dev/null/none");  // the log's own failures are silent
    return new KScene(&history);
  }();
  // Images are not looked for: the fuzzer's folder is no model's.
  static const KImportOptions options = [] {
    KImportOptions o;
    o.PickAllImages = false;
    o.UseScaleFactor = false;
    return o;
  }();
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
  const std::string before = State(*scene);
  const std::size_t undos = history.GetUndoCount();
  if (!read || !reader.ImportRecords(scene, "fuzz.model", &options)) {
    if (State(*scene) != before || history.GetUndoCount() != undos) std::abort();
    return 0;
  }
  CheckCorners(*scene);
  if (history.GetUndoCount() != undos + 1 || !history.Undo() || State(*scene) != before)
    std::abort();
  history.Clear();
  return 0;
}
