#include "import/kimport.h"

#include <memory>

#include "core/klog.h"
#include "core/kmemory.h"
#include "import/kimport3ds.h"
#include "import/kimportlwo.h"
#include "import/kimportname.h"
#include "import/kimportstl.h"
#include "import/kimportx.h"

namespace {

template <class TImporter>
std::unique_ptr<KImport> Make() {
  return MakeUniqueOrLog<TImporter>(nullptr);
}

using Factory = std::unique_ptr<KImport> (*)();

// The importers in the order they are asked. The Collada importer takes
// the fifth slot once it is built.
constexpr Factory Factories[] = {
    &Make<KImport3DS>, &Make<KImportSTL>, &Make<KImportLWO>, &Make<KImportX>, nullptr,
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
