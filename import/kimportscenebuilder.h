#pragma once

#include <functional>
#include <string>
#include <vector>

class KGeometryResource;
class KMatrix;
class KMaterial;
struct KMaterialParameters;

// Where the records an importer read become scene objects: the one seam
// between every model reader and the scene. A reader first reads its whole
// file into records, then calls the seam in the order the file makes its
// objects. The importer of the import framework implements it with the
// scene's creation calls, each recorded in the import's action, and keeps
// the created instances, materials and texture names for the shared
// building step; tests and fuzz targets implement it without a scene.
//
// Names arrive cleaned (CleanImportName). A call that returns null or false
// ends the build; the caller then makes no further call.
class KImportSceneBuilder {
 public:
  virtual ~KImportSceneBuilder() = default;

  // A scene material of that name (KScene::CreateMaterial); apply then writes
  // the file's values into its parameters, directly and without an undo item
  // of its own. Null when the scene cannot make one.
  virtual KMaterial* CreateMaterial(const std::string& name,
                                    const std::function<void(KMaterialParameters&)>& apply) = 0;
  // The image file name the file gives a material this build created, as the
  // file writes it (the shared building step looks for it beside the model).
  // A later name for the same material replaces the earlier one.
  virtual void AddTextureName(KMaterial* material, const std::string& fileName) = 0;
  // One geometry instance of a new resource with the stored-geometry creator,
  // both named name, with the material or, when it is null, one of the
  // scene's making. fill writes the empty resource's vertices and surfaces
  // (false: the resource cannot hold them). Its id goes to id. False when
  // something cannot be made or fill fails.
  virtual bool CreateMeshInstance(const std::string& name,
                                  const std::function<bool(KGeometryResource&)>& fill,
                                  KMaterial* material, unsigned& id) = 0;
  // A group of the listed instances and groups (KScene::CreateGeometry) with
  // the matrix; its id goes to id. False when it cannot be made.
  virtual bool CreateGroup(const std::string& name, const std::vector<unsigned>& memberIds,
                           const KMatrix& matrix, unsigned& id) = 0;
};
