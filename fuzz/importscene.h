#pragma once

// The import's scene step as the model readers' fuzz targets run it: over
// one real scene and history kept for the whole run. A read that fails, or
// an import that fails, must leave the scene and its history as they were;
// an import that succeeds must leave meshes whose corners lie inside their
// resources, and its one undo step must bring the scene back to where it
// was.

#include <cstddef>
#include <cstdlib>
#include <string>

#include "core/klog.h"
#include "history/khistory.h"
#include "import/kimport.h"
#include "import/kimportoptions.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "scene/kscene.h"
#include "tests/support/scenedump.h"

namespace fuzz {

// The scene but its id counters, which an import taken back may move.
inline std::string SceneState(const KScene& scene) {
  const std::string dump = DumpScene(scene);
  return dump.substr(dump.find('\n') + 1);
}

inline void CheckCorners(const KScene& scene) {
  for (const auto& [id, resource] : scene.Objects().Resources())
    for (const auto& surface : resource->Surfaces)
      for (const KFace& face : surface->Faces)
        for (int corner : {face.a, face.b, face.c})
          if (corner < 0 || static_cast<std::size_t>(corner) >= resource->Vertices.size())
            std::abort();
}

// Runs the scene step over what the reader's last read left (read tells
// whether it succeeded). grouped chooses between the file's group and
// individual objects. Images are not looked for: the fuzzer's folder is no
// model's.
inline void ImportIntoScene(KImport& reader, bool read, bool grouped) {
  static KHistory history;
  static KScene* scene = [] {
    SetLogFolder("/dev/null/none");  // the log's own failures are silent
    return new KScene(&history);
  }();
  KImportOptions options;
  options.PickAllImages = false;
  options.UseScaleFactor = false;
  options.CreateGroup = grouped;
  const std::string before = SceneState(*scene);
  const std::size_t undos = history.GetUndoCount();
  if (!read || !reader.ImportRecords(scene, "fuzz.model", &options)) {
    if (SceneState(*scene) != before || history.GetUndoCount() != undos) std::abort();
    return;
  }
  CheckCorners(*scene);
  if (history.GetUndoCount() != undos + 1 || !history.Undo() || SceneState(*scene) != before)
    std::abort();
  history.Clear();
}

}  // namespace fuzz
