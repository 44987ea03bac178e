// The step every import ends with: the import options applied to what the
// file made in the scene.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "core/kfileproblem.h"
#include "core/kfileutils.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kprogress.h"
#include "history/khistoryaction.h"
#include "import/kimport.h"
#include "import/kimportname.h"
#include "import/kimportoptions.h"
#include "import/kimportquestions.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcecreator.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "primitives/kgeometryresourcegeometrycreator.h"
#include "scene/kscene.h"

namespace {

// Groups nest at most this deep below the file's group when pivots are set.
constexpr int MaxPivotDepth = 1024;

// An extent at or below this is taken as none: a scale to the bound box
// would be meaningless (or infinite).
constexpr float TinyExtent = 1e-12f;

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The most images an import's error box names one by one, so that it fits
// the screen; the log has a line for every one.
constexpr std::size_t MostRefusedShown = 10;

// Finds the images a model names: beside the model first, then by asking
// the user. One search serves one import: the model's folder is listed at
// most once, and once the user cancels, nothing more is asked. An image
// that is there but cannot be loaded (damaged, cut short, no picture) is
// passed over for the next way of finding it; when none finds one it is
// told as it is, with its reason, and not asked for as if it were missing.
// The textures it makes are part of the import's step.
class TextureSearch {
 public:
  TextureSearch(KScene& scene, const std::string& modelFile, KHistoryAction* action)
      : scene_(scene),
        modelFile_(modelFile),
        folder_(GetDirectoryFromPath(modelFile)),
        action_(action) {}

  KTexture* Find(const std::string& name) {
    // Any folder the model file writes is ignored; a name that is no file
    // ("", ".", "..") is not looked for.
    const std::string file = ImportFileName(name);
    if (file.empty()) return nullptr;
    const std::size_t refusedBefore = refused_.size();
    if (KTexture* texture = FindBeside(file)) {
      // A file passed over for one that loads is no concern of the user's
      // (the log has it).
      refused_.resize(refusedBefore);
      return texture;
    }
    if (refused_.size() > refusedBefore) return nullptr;
    return Ask(file);
  }

  // The error box of the images found but not loaded, when there were any.
  void ShowRefused() const {
    KImportQuestions* questions = GetImportQuestions();
    if (refused_.empty() || questions == nullptr) return;
    std::string text;
    for (std::size_t i = 0; i < refused_.size() && i < MostRefusedShown; ++i)
      text += (i == 0 ? "" : "\n\n") + refused_[i];
    if (refused_.size() > MostRefusedShown)
      text += "\n\n" + std::to_string(refused_.size() - MostRefusedShown) +
              " more images could not be loaded either.";
    questions->ShowError(text);
  }

 private:
  KTexture* FindBeside(const std::string& file) {
    const std::string candidates[] = {file, ImportReplaceExtension(file, ".png"),
                                      ImportReplaceExtension(file, ".jpg"),
                                      ImportReplaceExtension(file, ".bmp")};
    // A name that already ends in one of the extensions is one file, tried
    // once.
    std::unordered_set<std::string> tried;
    for (const std::string& candidate : candidates)
      if (KTexture* texture = LoadBeside(candidate, tried)) return texture;
    // Model files written on systems whose file names ignore case often
    // spell their images otherwise than the files are named.
    for (const std::string& candidate : candidates)
      for (const std::string& entry : FolderEntries())
        if (entry != candidate && SameIgnoringCase(entry, candidate))
          if (KTexture* texture = LoadBeside(entry, tried)) return texture;
    return nullptr;
  }

  // Only a regular file beside the model is opened: a name in a model file
  // must not make the import read a folder, a pipe or a device.
  KTexture* LoadBeside(const std::string& file, std::unordered_set<std::string>& tried) {
    const std::string path = folder_ + file;
    if (!tried.insert(path).second || !IsRegularFile(path)) return nullptr;
    return Load(path);
  }

  KTexture* Load(const std::string& path) {
    KFileProblem problem;
    std::string information;
    KTexture* texture = scene_.CreateTexture(path, problem, information, action_);
    if (texture == nullptr) {
      refused_.push_back(KTexture::LoadingErrorText(path, problem));
      return nullptr;
    }
    if (!information.empty())
      if (KImportQuestions* questions = GetImportQuestions())
        questions->ShowInformation(information);
    return texture;
  }

  KTexture* Ask(const std::string& file) {
    KImportQuestions* questions = GetImportQuestions();
    if (cancelled_ || questions == nullptr) return nullptr;
    std::string chosen;
    if (!questions->ChooseImage(modelFile_, file, chosen)) {
      cancelled_ = true;
      return nullptr;
    }
    return Load(chosen);
  }

  // The names of the regular files in the model's folder, listed once.
  const std::vector<std::string>& FolderEntries() {
    if (listed_) return entries_;
    listed_ = true;
    std::error_code error;
    const std::filesystem::path folder = folder_.empty() ? "." : folder_;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      std::error_code kind;
      if (it->is_regular_file(kind)) entries_.push_back(it->path().filename().string());
    }
    return entries_;
  }

  KScene& scene_;
  std::string modelFile_;
  std::string folder_;
  KHistoryAction* action_;
  std::vector<std::string> entries_;
  bool listed_ = false;
  bool cancelled_ = false;
  // The messages of the images found but not loaded, in the order tried.
  std::vector<std::string> refused_;
};

// The materials' images as textures, in the order the materials were made:
// the textures' ids, and the images the user is asked for, come in the
// file's order on every import.
void ApplyTextures(KScene& scene, const std::string& fileName,
                   const std::map<KMaterial*, std::string>& textureNames,
                   const std::vector<KMaterial*>& materials, KHistoryAction* action) {
  TextureSearch search(scene, fileName, action);
  std::map<std::string, KTexture*> resolved;  // also the names not found
  std::size_t done = 0;
  for (KMaterial* material : materials) {
    // A cancelled import is taken back whole: what was not loaded is no
    // longer the user's concern.
    if (!KProgress::Step(static_cast<double>(done++) / static_cast<double>(materials.size())))
      return;
    const auto named = textureNames.find(material);
    if (named == textureNames.end()) continue;
    const std::string& name = named->second;
    auto it = resolved.find(name);
    if (it == resolved.end()) it = resolved.emplace(name, search.Find(name)).first;
    KTexture* texture = it->second;
    if (material != nullptr && texture != nullptr) {
      material->Parameters.TextureId = static_cast<std::int32_t>(texture->Id);
      material->Parameters.FillShader = 3;
    }
  }
  search.ShowRefused();
}

// The instances' distinct mesh resources, in the instances' order.
std::vector<KGeometryResource*> Resources(const KScene& scene,
                                          const std::vector<KGeometryInstance*>& instances) {
  std::vector<KGeometryResource*> resources;
  std::unordered_set<const KGeometryResource*> seen;
  for (const KGeometryInstance* instance : instances) {
    if (instance == nullptr) continue;
    KGeometryResource* resource = scene.GetGeometryResource(instance->ResourceId);
    if (resource != nullptr && seen.insert(resource).second) resources.push_back(resource);
  }
  return resources;
}

// The common box of the instances, each under its world transform.
KBoundBox WorldBox(const KScene& scene, const std::vector<KGeometryInstance*>& instances) {
  KBoundBox box;
  bool first = true;
  for (const KGeometryInstance* instance : instances) {
    if (instance == nullptr) continue;
    KMatrix m;
    instance->MultWorldMatrix(m, true);
    const KBoundBox own = KImport::GetInstanceBoundBox(&scene, instance, m);
    if (first)
      box = own;
    else
      box.Add(own);
    first = false;
  }
  return box;
}

float ScaleFactor(const KScene& scene, const std::vector<KGeometryInstance*>& instances,
                  const KImportOptions& options) {
  float s = options.ScaleFactor;
  if (!options.UseScaleFactor) {
    const KPoint size = WorldBox(scene, instances).GetSize();
    float extent = size.x;
    if (extent < size.y) extent = size.y;
    if (extent < size.z) extent = size.z;
    if (!std::isfinite(extent) || extent <= TinyExtent) {
      WriteErrorLog("KImport::CreateSceneObjects bound box without extent, scale factor 1");
      return 1.0f;
    }
    s = options.BoundBoxSize / extent;
  }
  if (!std::isfinite(s) || s <= 0.0f) {
    WriteErrorLog("KImport::CreateSceneObjects scale factor %g refused, scale factor 1",
                  static_cast<double>(s));
    return 1.0f;
  }
  return s;
}

// The transform t applied before the group's own, or before every
// instance's world transform.
void Transform(KGeometryGroup* group, const std::vector<KGeometryInstance*>& instances,
               const KMatrix& t, KHistoryAction* action) {
  if (group != nullptr) {
    KMatrix m = t;
    group->MultLocalMatrix(m, true);
    group->ApplyImportMatrix(m, action);
    return;
  }
  for (KGeometryInstance* instance : instances) {
    if (instance == nullptr) continue;
    KMatrix m = t;
    instance->MultWorldMatrix(m, true);
    instance->ApplyImportMatrix(m, action);
  }
}

KBoundBox GroupBox(const KScene* scene, KGeometryGroup* group, KMatrix m, int depth) {
  KBoundBox box;
  if (group == nullptr) return box;
  KBoundBox members;
  bool first = true;
  const std::vector<std::uint32_t> childIds = group->Parameters.ChildIds;
  for (unsigned id : childIds) {
    KBoundBox b;
    if (KGeometryGroup* child = scene->GetGeometryGroup(id);
        child != nullptr && child != group && depth < MaxPivotDepth) {
      KMatrix own;
      child->MultLocalMatrix(own, true);
      b = GroupBox(scene, child, own, depth + 1);
      KImport::SetGroupPivot(child, b.GetCenter());
    } else if (KGeometryInstance* instance = scene->GetGeometryInstance(id)) {
      KMatrix own;
      instance->MultLocalMatrix(own, true);
      b = KImport::GetInstanceBoundBox(scene, instance, own);
      KImport::SetInstancePivot(instance, b.GetCenter());
    }
    if (first)
      members = b;
    else
      members.Add(b);
    first = false;
  }
  KPoint corners[8];
  members.GetCorners(corners);
  box.Set(corners[0].Transform(m));
  for (int i = 1; i < 8; ++i) box.Add(corners[i].Transform(m));
  return box;
}

}  // namespace

KBoundBox KImport::GetInstanceBoundBox(const KScene* scene, const KGeometryInstance* instance,
                                       KMatrix m) {
  KBoundBox box;
  if (scene == nullptr || instance == nullptr) return box;
  const KGeometryResource* resource = scene->GetGeometryResource(instance->ResourceId);
  if (resource == nullptr || resource->Vertices.empty()) return box;
  box.Set(resource->Vertices.front().Position.Transform(m));
  for (const KVertex& vertex : resource->Vertices) box.Add(vertex.Position.Transform(m));
  return box;
}

KBoundBox KImport::GetGroupBoundBox(const KScene* scene, KGeometryGroup* group, KMatrix m) {
  if (scene == nullptr) return KBoundBox();
  return GroupBox(scene, group, m, 0);
}

void KImport::SetInstancePivot(KGeometryInstance* instance, const KPoint& point) {
  if (instance == nullptr) return;
  instance->Parameters.Pivot = point;
  instance->Parameters.BasePivot = point;
}

void KImport::SetGroupPivot(KGeometryGroup* group, const KPoint& point) {
  if (group == nullptr) return;
  group->Parameters.Pivot = point;
  group->Parameters.BasePivot = point;
}

void KImport::UngroupAll(KScene* scene, KGeometryGroup* group, KHistoryAction* action) {
  if (scene == nullptr || group == nullptr) return;
  // Level by level, so that deep nesting takes no deep recursion.
  std::vector<unsigned> level{group->Id};
  while (!level.empty()) {
    std::vector<unsigned> next;
    for (unsigned id : level) {
      KGeometryGroup* current = scene->GetGeometryGroup(id);
      if (current == nullptr) continue;
      const std::vector<std::uint32_t> childIds = current->Parameters.ChildIds;
      scene->UngroupGeometryGroup(id, action);
      for (unsigned child : childIds)
        if (scene->GetGeometryGroup(child) != nullptr) next.push_back(child);
    }
    level.swap(next);
  }
}

void KImport::CreateSceneObjects(KScene* scene, KHistoryAction* action, KGeometryGroup* group,
                                 std::vector<KGeometryInstance*>& createdInstances,
                                 const std::string& fileName, const KImportOptions* options,
                                 std::map<KMaterial*, std::string>& textureNames,
                                 std::vector<KMaterial*>& createdMaterials) {
  if (scene == nullptr || options == nullptr) return;

  if (options->ApplyToAllSurfaces) {
    for (KMaterial* material : createdMaterials) {
      if (material == nullptr) continue;
      KMaterialParameters& p = material->Parameters;
      p.Shading = options->LightingMode;
      p.SelfIllumination = std::clamp(options->SelfIllumination, 0.0f, 1.0f);
      p.Shininess = std::clamp(options->Shininess, 0.0f, 1000.0f);
      p.SpecularEnabled = options->Specular;
    }
  }

  const std::vector<KGeometryResource*> resources = Resources(*scene, createdInstances);
  // The progress: the images a tenth (when there are any), then the welds
  // and the rebuilds, each mesh's part its share of the vertices (welds) or
  // faces (rebuilds). The welds and the rebuilds are the long part of a
  // large model's import; once the user cancels, the rest is skipped and
  // the import taken back.
  std::vector<const KGeometryResourceGeometryCreator*> storedCreators(resources.size());
  double weldWork = 0;
  double rebuildWork = 0;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    storedCreators[i] =
        dynamic_cast<const KGeometryResourceGeometryCreator*>(resources[i]->Creator.get());
    weldWork += static_cast<double>(resources[i]->Vertices.size());
    if (storedCreators[i] == nullptr && resources[i]->Creator != nullptr)
      rebuildWork += static_cast<double>(resources[i]->GetFaceCount());
  }
  const double imagesEnd = options->PickAllImages && !textureNames.empty() ? 0.1 : 0.0;
  const double welds = weldWork + rebuildWork > 0 ? weldWork / (weldWork + rebuildWork) : 1.0;
  const double weldsEnd = imagesEnd + (1.0 - imagesEnd) * welds;

  if (options->PickAllImages) {
    KProgress::Part images(0.0, imagesEnd);
    ApplyTextures(*scene, fileName, textureNames, createdMaterials, action);
  }
  if (!KProgress::Step(imagesEnd)) return;

  // A stored mesh's surfaces take its creator's settings before its weld,
  // so that the weld's normals are those the rebuild would compute again
  // (the steps between move groups and instances, never a mesh): its
  // rebuild then leaves them.
  std::vector<bool> rebuilt(resources.size(), false);
  double welded = 0;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const double own = static_cast<double>(resources[i]->Vertices.size());
    auto share = [&](double done) {
      return weldWork > 0 ? imagesEnd + (weldsEnd - imagesEnd) * done / weldWork : imagesEnd;
    };
    KProgress::Part part(share(welded), share(welded + own));
    welded += own;
    if (!KProgress::Step(0.0)) return;
    auto* stored = dynamic_cast<KGeometryResourceGeometryCreator*>(resources[i]->Creator.get());
    if (stored != nullptr) stored->RefreshSurfaces();
    rebuilt[i] = resources[i]->WeldVertices() && stored != nullptr;
    if (KProgress::Cancelled()) return;
  }
  if (!KProgress::Step(weldsEnd)) return;

  if (!options->CreateGroup) {
    for (KGeometryInstance* instance : createdInstances) {
      if (instance == nullptr) continue;
      KMatrix m;
      instance->MultWorldMatrix(m, true);
      instance->ApplyImportMatrix(m, action);
    }
    UngroupAll(scene, group, action);
    // The selection goes into the import's step: undone, the import leaves
    // no selection of objects that no longer exist.
    if (!createdInstances.empty() && createdInstances.front() != nullptr)
      scene->SelectObject(createdInstances.front()->Id, action);
    group = nullptr;
  }

  const float s = ScaleFactor(*scene, createdInstances, *options);
  KMatrix scale;
  scale.Scale(s, s, s);
  Transform(group, createdInstances, scale, action);

  if (options->CenterGeometry) {
    const KPoint c = WorldBox(*scene, createdInstances).GetCenter();
    KMatrix move;
    move.Translate(-c.x, -c.y, -c.z);
    Transform(group, createdInstances, move, action);
  }

  double rebuiltWork = 0;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    if (resources[i]->Creator == nullptr || rebuilt[i]) continue;
    const double own =
        storedCreators[i] == nullptr ? static_cast<double>(resources[i]->GetFaceCount()) : 0.0;
    auto share = [&](double done) {
      return rebuildWork > 0 ? weldsEnd + (1.0 - weldsEnd) * done / rebuildWork : weldsEnd;
    };
    KProgress::Part part(share(rebuiltWork), share(rebuiltWork + own));
    rebuiltWork += own;
    if (!KProgress::Step(0.0)) return;
    resources[i]->Creator->Create();
    if (KProgress::Cancelled()) return;
  }

  if (group != nullptr) {
    KMatrix m;
    group->MultLocalMatrix(m, true);
    SetGroupPivot(group, GetGroupBoundBox(scene, group, m).GetCenter());
  } else {
    for (KGeometryInstance* instance : createdInstances) {
      if (instance == nullptr) continue;
      KMatrix m;
      instance->MultLocalMatrix(m, true);
      SetInstancePivot(instance, GetInstanceBoundBox(scene, instance, m).GetCenter());
    }
  }
}
