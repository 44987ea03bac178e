#pragma once

#include <cstdint>

#include "primitives/kgeometryresourcebasecreator.h"

// The parameters of the plain-mesh creator (chunk 0x6D00).
struct KGeometryResourceGeometryCreatorParameters {
  std::int32_t Reserved = 0;  // saved, loaded and copied; nothing else uses it
  bool Textured = false;      // the mesh carries texture coordinates
};

// The creator of a plain mesh (type 13): one that an importer filled or that
// was read back from a document. Its mesh is saved with the scene, and its
// Create refreshes the existing surfaces (common block, texture flag,
// normals) instead of building anything.
class KGeometryResourceGeometryCreator : public KGeometryResourceBaseCreator {
 public:
  KGeometryResourceGeometryCreator(KHistory* history, KGeometryResource* resource, int materialId);

  void Notify(KObject* sender, int flags) override { NotifyCreator(sender, flags); }
  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  bool Create() override;
  // Create without the normals: the surfaces take the common block and the
  // texture flag, and their buffers are to be built again. For a caller
  // that computes the normals itself after this (the import's weld), which
  // then are those Create would compute.
  bool RefreshSurfaces();
  KGeometryResourceCreatorType GetType() override { return CreatorTypeGeometry; }
  bool SupportsTexture() override { return true; }
  KGeometryResourceGeometryCreator* Assign(KGeometryResourceCreator* other) override;
  bool StoresGeometry() override { return true; }

  KGeometryResourceGeometryCreatorParameters CreatorParameters;
};
