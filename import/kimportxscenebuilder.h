#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/kimportx.h"

class KMatrix;
class KMaterial;
class KImportXMesh;

// Where the records of a DirectX file become scene objects: the one seam
// between the reader and the scene. KImportX::BuildScene calls it in the
// order the file makes its objects; the importer of the import framework
// implements it with the scene's creation calls, each recorded in the
// import's action, and keeps the created instances, materials and texture
// names for the shared building step.
class KImportXSceneBuilder {
 public:
  virtual ~KImportXSceneBuilder() = default;

  // The scene material of a record (KScene::CreateMaterial with its name,
  // then KImportX::ApplyMaterial; a texture file name that is not empty goes
  // to the import's texture names). Names arrive cleaned (CleanImportName).
  // Null when the scene cannot make one.
  virtual KMaterial* CreateMaterial(const KImportX::KImportMaterial& record) = 0;
  // One geometry instance of a mesh slot (a resource of the stored-geometry
  // creator named after the mesh, filled with KImportXMesh::FillResource
  // from the slot's triangles), with the material or, when it is null, one
  // of the scene's making. Its id goes to id. False when something cannot be
  // made.
  virtual bool CreateMeshInstance(const KImportXMesh& mesh, const std::string& name,
                                  const std::vector<std::uint32_t>& slotTriangles,
                                  KMaterial* material, unsigned& id) = 0;
  // A group of the listed objects (KScene::CreateGeometry) with the
  // matrix; its id goes to id. False when it cannot be made.
  virtual bool CreateGroup(const std::string& name, const std::vector<unsigned>& memberIds,
                           const KMatrix& matrix, unsigned& id) = 0;
};
