#include "import/kimport.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>

#include "core/kbuildbudget.h"
#include "core/klog.h"
#include "core/klogrepeats.h"
#include "core/kmemory.h"
#include "core/kprogress.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "import/kimport3ds.h"
#include "import/kimportbuilder.h"
#include "import/kimportcollada.h"
#include "import/kimportlwo.h"
#include "import/kimportname.h"
#include "import/kimportoptions.h"
#include "import/kimportquestions.h"
#include "import/kimportstl.h"
#include "import/kimportx.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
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

// The note for the user on the imported meshes that have no face at all
// (every polygon of theirs failed, or the file gave none), which nothing
// would show; each is logged. Empty when every mesh has faces. `anyFaces`
// tells whether some mesh has faces.
std::string EmptyMeshesNote(const KScene& scene, const std::vector<KGeometryInstance*>& instances,
                            bool& anyFaces) {
  anyFaces = false;
  std::string names;
  std::vector<unsigned> seen;  // resources, for instances that share one
  for (const KGeometryInstance* instance : instances) {
    const KGeometryResource* resource = scene.GetGeometryResource(instance->ResourceId);
    if (resource == nullptr || std::find(seen.begin(), seen.end(), resource->Id) != seen.end())
      continue;
    seen.push_back(resource->Id);
    bool faces = false;
    for (const auto& surface : resource->Surfaces) faces = faces || !surface->Faces.empty();
    anyFaces = anyFaces || faces;
    if (faces) continue;
    WriteErrorLog("IM: mesh %s has no faces", instance->Parameters.Name.c_str());
    names += names.empty() ? "" : ", ";
    names += instance->Parameters.Name;
  }
  if (names.empty()) return names;
  return "The model file gave these meshes no faces, so they show nothing: " + names + ".";
}

// Why no importer accepted the file, for the user.
KFileProblem RefusalOf(const Registry& registry, const std::string& fileName) {
  KFileProblem problem = KFileProblem::OfOpening(fileName);
  if (problem.IsSet()) return problem;
  for (const bool byName : {false, true})
    for (KImport* importer : registry.importers) {
      problem = importer->Refusal(fileName, byName);
      if (problem.IsSet()) return problem;
    }
  return KFileProblem::NotThisFormat(
      "a model file of a format the program reads (3D Studio, binary STL, LightWave, DirectX or "
      "Collada)");
}

}  // namespace

KFileProblem KImport::Refusal(const std::string&, bool) { return {}; }

void KImport::NoteProblem(const KFileProblem& problem) {
  if (!problem_.IsSet()) problem_ = problem;
}

KFileProblem KImport::ElementBudgetProblem() const {
  return KFileProblem::TooLarge("it holds more than " + std::to_string(ElementBudget()) +
                                " vertices and faces, the most one import reads");
}

KFileProblem KImport::UnreadProblem(const std::string& fileName, std::uint64_t failures) {
  if (AllocationFailures() == failures) return KFileProblem::OfOpening(fileName);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(fileName, error);
  return KFileProblem::OutOfMemory(
      error ? KMemoryShortage::Now() : KMemoryShortage::Needing(static_cast<std::int64_t>(size)));
}

void KImport::LogUnreadable(const char* prefix, const std::string& fileName) {
  const std::string reason = KFileProblem::OpeningReason(fileName);
  if (reason.empty())
    WriteErrorLog("%s: %s cannot be read", prefix, fileName.c_str());
  else
    WriteErrorLog("%s: %s cannot be opened: %s", prefix, fileName.c_str(), reason.c_str());
}

std::string KImport::GroupName(const std::string& fileName) { return ImportBaseName(fileName); }

bool KImport::Import(KScene* scene, const std::string& fileName, const KImportOptions* options) {
  // Each kind of complaint about the file is logged once, with its count.
  KLogRepeats repeats;
  problem_ = {};
  if (scene == nullptr) return false;
  // A cancel is the user's doing: what the read noted on the way (a file
  // that ended early) is no reason the import failed.
  auto cancelled = [&] {
    WriteErrorLog("IM: '%s' import cancelled", fileName.c_str());
    problem_ = {};
    return false;
  };
  // The reading, then the building and the finish of the objects.
  {
    KProgress::Part reading(0.0, 0.4);
    if (!KProgress::Step(0.0)) return cancelled();
    bool read = false;
    // Memory that ran out is the reason, whatever the reader made of it;
    // a reader that said how much it needed is kept to its words.
    if (RanOutOfMemory([&] { read = Read(fileName); }) &&
        problem_.GetKind() != KFileProblem::Kind::OutOfMemory)
      problem_ = KFileProblem::OutOfMemory(KMemoryShortage::Now());
    if (KProgress::Cancelled()) return cancelled();
    if (!read) return false;
  }
  KProgress::Part building(0.4, 1.0);
  if (!KProgress::Step(0.0)) return cancelled();
  if (!ImportRecords(scene, fileName, options)) {
    // ImportRecords logged the cancel.
    if (KProgress::Cancelled()) problem_ = {};
    return false;
  }
  return true;
}

bool KImport::ImportRecords(KScene* scene, const std::string& fileName,
                            const KImportOptions* options) {
  if (scene == nullptr) return false;
  // A scene the import is taken back from is as it was, its modified flag
  // too (a document saved before needs no saving after).
  const bool wasModified = scene->IsModified();
  std::unique_ptr<KHistoryAction> action =
      MakeUniqueOrLog<KHistoryAction>("IM: Memory allocation error (action)", scene->GetHistory());
  if (action == nullptr) return false;
  const KImportOptions defaults;
  if (options == nullptr) options = &defaults;

  // What the import builds counts against a budget of its own, of the
  // memory the process may still take: a build past it is refused before
  // it takes the room.
  KBuildBudget budget(KBuildBudget::Unlimited, KBuildBudget::Unlimited);
  bool built = false;
  std::string emptyNote;
  bool anyFaces = true;
  bool anyMesh = false;
  // Memory running out anywhere in the build refuses the import, also where
  // a step took the failure in and went on.
  const bool outOfMemory = RanOutOfMemory([&] {
    budget = KBuildBudget::ForMachine();
    KBuildBudget::Scope scope(&budget);
    KImportBuilder builder(*scene, *action);
    builder.namesInstancesAfterMeshes = NamesInstancesAfterMeshes();
    std::vector<unsigned> topLevelIds;
    {
      KProgress::Part building(0.0, 0.05);
      built = BuildScene(builder, topLevelIds);
    }
    KGeometryGroup* group = nullptr;
    if (built && BuildsFileGroup()) {
      if (!topLevelIds.empty()) group = scene->GetGeometryGroup(topLevelIds.back());
    } else if (built && !topLevelIds.empty()) {
      group = scene->CreateGeometry(CleanImportName(GroupName(fileName)), topLevelIds,
                                    GroupMatrix(), action.get());
      built = group != nullptr;
    }
    if (built && !budget.Exceeded()) {
      if (group != nullptr) scene->SelectObject(group->Id, action.get());
      KProgress::Part finishing(0.05, 1.0);
      CreateSceneObjects(scene, action.get(), group, builder.createdInstances, fileName, options,
                         builder.textureNames, builder.createdMaterials);
      // A cancel may have left a mesh empty half way: that is no note.
      if (!KProgress::Cancelled())
        emptyNote = EmptyMeshesNote(*scene, builder.createdInstances, anyFaces);
      anyMesh = !builder.createdInstances.empty();
    }
  });
  // A cancelled import is taken back like a failed one.
  if (built && !KProgress::Cancelled()) KProgress::Step(1.0);
  if (KProgress::Cancelled()) {
    WriteErrorLog("IM: '%s' import cancelled", fileName.c_str());
    built = false;
  }
  if (outOfMemory) {
    WriteErrorLog("IM: Memory allocation error (import)");
    problem_ = KFileProblem::OutOfMemory(KMemoryShortage::Now());
    built = false;
  }
  if (budget.Exceeded()) {
    WriteErrorLog("IM: '%s' is too large to import: %s", fileName.c_str(),
                  budget.Refusal().c_str());
    problem_ = KFileProblem::OutOfMemory(KMemoryShortage::Of(budget));
    built = false;
  }
  if (built && !anyMesh) {
    // The file holds no mesh at all: there is nothing to take in.
    WriteErrorLog("IM: no mesh was made: the file holds none");
    NoteProblem(KFileProblem::NoMesh());
    built = false;
  } else if (built && !anyFaces) {
    // Meshes were made, and not one face: nothing would show, so nothing is
    // taken in.
    WriteErrorLog(
        "IM: no face was made: the file's meshes are empty or their polygons did not triangulate");
    const std::uint64_t polygons = PolygonsWithoutFaces();
    NoteProblem(polygons > 0 ? KFileProblem::UnusablePolygons(polygons)
                             : KFileProblem::EmptyMeshes());
    built = false;
  }
  // The last chance to cancel is here, the whole work done and checked:
  // from here on the import ends without asking again.
  if (built && !KProgress::Commit()) {
    WriteErrorLog("IM: '%s' import cancelled", fileName.c_str());
    built = false;
  }
  if (!built) {
    // Everything the build made is taken back, newest first; the action is
    // then dropped without reaching the history.
    action->Rollback();
    if (!wasModified) scene->ClearModified();
    return false;
  }
  problem_ = {};
  if (scene->GetHistory() != nullptr) scene->GetHistory()->AddAction(std::move(action));
  scene->Notify(nullptr, NotifyRedraw | NotifyModified | NotifyAnimation);
  if (const char* message = FinishedMessage()) WriteErrorLog("%s", message);
  if (!emptyNote.empty())
    if (KImportQuestions* questions = GetImportQuestions()) questions->ShowInformation(emptyNote);
  return true;
}

const std::vector<KImport*>& GetImporters() {
  Registry& registry = TheRegistry();
  FillRegistry(registry);
  return registry.importers;
}

bool ImportGeometry(const std::string& fileName, const std::function<bool(KImport&)>& import,
                    KFileProblem* refusal) {
  Registry& registry = TheRegistry();
  if (!FillRegistry(registry)) {
    if (refusal != nullptr) *refusal = KFileProblem::OutOfMemory(KMemoryShortage::Now());
    return false;
  }
  // A file that cannot be opened (missing, not allowed, a folder, a pipe
  // or a device) is offered to no importer: the log says why, as the
  // user's message does, and nothing waits on a pipe.
  const std::string unopened = KFileProblem::OpeningReason(fileName);
  if (!unopened.empty()) {
    WriteErrorLog("IM: %s cannot be opened: %s", fileName.c_str(), unopened.c_str());
    if (refusal != nullptr) *refusal = KFileProblem::CannotOpen(unopened);
    return false;
  }
  for (KImport* importer : registry.importers)
    if (importer->CheckFormat(fileName)) return import(*importer);
  WriteErrorLog("IM: Unknown import format");
  if (refusal != nullptr) *refusal = RefusalOf(registry, fileName);
  return false;
}

bool ImportGeometry(KScene* scene, const std::string& fileName, const KImportOptions* options,
                    KFileProblem* problem) {
  KFileProblem refusal;
  KImport* used = nullptr;
  const bool imported = ImportGeometry(
      fileName,
      [&](KImport& importer) {
        used = &importer;
        return importer.Import(scene, fileName, options);
      },
      &refusal);
  const KFileProblem said = imported ? KFileProblem() : used ? used->Problem() : refusal;
  // What the user is told of memory, for the one who reads the log.
  if (said.GetKind() == KFileProblem::Kind::OutOfMemory)
    WriteErrorLog("IM: '%s' not imported: %s", fileName.c_str(), said.Text().c_str());
  if (problem != nullptr) *problem = said;
  return imported;
}
