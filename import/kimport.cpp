#include "import/kimport.h"

#include <memory>
#include <new>

#include "core/klog.h"
#include "core/kmemory.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "import/kimport3ds.h"
#include "import/kimportbuilder.h"
#include "import/kimportcollada.h"
#include "import/kimportlwo.h"
#include "import/kimportname.h"
#include "import/kimportoptions.h"
#include "import/kimportstl.h"
#include "import/kimportx.h"
#include "objects/kgeometrygroup.h"
#include "scene/kscene.h"

namespace {

template <class TImporter>
std::unique_ptr<KImport> Make() {
  return MakeUniqueOrLog<TImporter>(nullptr);
}

using Factory = std::unique_ptr<KImport> (*)();

// The importers in the order they are asked.
constexpr Factory Factories[] = {
    &Make<KImport3DS>, &Make<KImportSTL>, &Make<KImportLWO>, &Make<KImportX>, &Make<KImportCollada>,
};

struct Registry {
  std::vector<std::unique_ptr<KImport>> owned;
  std::vector<KImport*> importers;
  bool filled = false;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Makes the importers on the first call; false when one cannot be made.
bool FillRegistry(Registry& registry) {
  if (registry.filled) return true;
  registry.filled = true;
  int number = 0;
  for (Factory factory : Factories) {
    ++number;
    if (factory == nullptr) continue;
    std::unique_ptr<KImport> importer = factory();
    if (importer == nullptr ||
        !TryAllocate([&] { registry.owned.reserve(registry.owned.size() + 1); }) ||
        !TryAllocate([&] { registry.importers.push_back(importer.get()); })) {
      WriteErrorLog("IM: Memory allocation error (%d)", number);
      return false;
    }
    registry.owned.push_back(std::move(importer));
  }
  return true;
}

}  // namespace

std::string KImport::GroupName(const std::string& fileName) { return ImportBaseName(fileName); }

bool KImport::Import(KScene* scene, const std::string& fileName, const KImportOptions* options) {
  return scene != nullptr && Read(fileName) && ImportRecords(scene, fileName, options);
}

bool KImport::ImportRecords(KScene* scene, const std::string& fileName,
                            const KImportOptions* options) {
  if (scene == nullptr) return false;
  std::unique_ptr<KHistoryAction> action =
      MakeUniqueOrLog<KHistoryAction>("IM: Memory allocation error (action)", scene->history);
  if (action == nullptr) return false;
  const KImportOptions defaults;
  if (options == nullptr) options = &defaults;

  bool built = false;
  const bool room = TryAllocate([&] {
    KImportBuilder builder(*scene, *action);
    std::vector<unsigned> topLevelIds;
    built = BuildScene(builder, topLevelIds);
    KGeometryGroup* group = nullptr;
    if (built && BuildsFileGroup()) {
      if (!topLevelIds.empty()) group = scene->GetGeometryGroup(topLevelIds.back());
    } else if (built && !topLevelIds.empty()) {
      group = scene->CreateGeometry(CleanImportName(GroupName(fileName)), topLevelIds,
                                    GroupMatrix(), action.get());
      built = group != nullptr;
    }
    if (built) {
      if (group != nullptr) scene->SelectObject(group->Id, action.get());
      CreateSceneObjects(scene, action.get(), group, builder.createdInstances, fileName, options,
                         builder.textureNames, builder.createdMaterials);
    }
  });
  if (!room) {
    WriteErrorLog("IM: Memory allocation error (import)");
    built = false;
  }
  if (!built) {
    // Everything the build made is taken back, newest first; the action is
    // then dropped without reaching the history.
    action->Rollback();
    return false;
  }
  if (scene->history != nullptr) scene->history->AddAction(std::move(action));
  scene->Notify(nullptr, NotifyRedraw | NotifyModified | NotifyAnimation);
  if (const char* message = FinishedMessage()) WriteErrorLog("%s", message);
  return true;
}

const std::vector<KImport*>& GetImporters() {
  Registry& registry = TheRegistry();
  FillRegistry(registry);
  return registry.importers;
}

bool ImportGeometry(const std::string& fileName, const std::function<bool(KImport&)>& import) {
  Registry& registry = TheRegistry();
  if (!FillRegistry(registry)) return false;
  for (KImport* importer : registry.importers)
    if (importer->CheckFormat(fileName)) return import(*importer);
  WriteErrorLog("IM: Unknown import format");
  return false;
}

bool ImportGeometry(KScene* scene, const std::string& fileName, const KImportOptions* options) {
  return ImportGeometry(
      fileName, [&](KImport& importer) { return importer.Import(scene, fileName, options); });
}
