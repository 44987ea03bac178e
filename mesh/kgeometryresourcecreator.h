#pragma once

#include <iosfwd>

#include "core/kobject.h"

// The type id of a creator, as the scene document stores it. Resources
// whose creator type is below 200 are saved with the scene; 201 (letters of
// a text) and 202 (clones) never are. A document may name a number that is
// none of these (KGeometryResource::StoredCreatorType keeps it).
enum KGeometryResourceCreatorType : int {
  CreatorTypeNone = 0,  // no creator
  CreatorTypeRadialExtrude = 1,
  CreatorTypeLinearExtrude = 2,
  CreatorTypeTorus = 3,
  CreatorTypeCylinder = 4,
  CreatorTypeBox = 5,
  CreatorTypeSphere = 6,
  CreatorTypePlane = 7,
  CreatorTypeText = 8,
  CreatorTypeGear = 9,
  CreatorTypeArrow = 10,
  CreatorTypeExtrudedSphere = 11,
  CreatorTypeTexturedPlane = 12,
  CreatorTypeGeometry = 13,
  CreatorTypeLetter = 201,
  CreatorTypeClone = 202,
};

// What a geometry resource, and the scene that saves and loads it, need of
// the creator that rebuilds its mesh: the virtual operations of the creators
// (primitives/, whose KGeometryResourceBaseCreator implements them) and the
// material id of the creator's common block. The resource owns its creator
// through this interface and builds it through the factory that primitives/
// installs (KGeometryResource::InstallCreatorFactory), so that the mesh
// never includes the creators.
class KGeometryResourceCreator : public KObject {
 public:
  ~KGeometryResourceCreator() override;

  // The creator's own parameter record in the scene document: SaveData adds
  // the bytes it writes to size; LoadData reads a chunk body of size bytes;
  // LoadParameters reads the version-0 form.
  virtual bool SaveData(std::ostream& out, int& size) = 0;
  virtual bool LoadData(std::istream& in, int size) = 0;
  virtual bool LoadParameters(std::istream& in) = 0;

  // One-time set-up after construction.
  virtual bool Init() = 0;
  // Rebuilds the owning resource's mesh.
  virtual bool Create() = 0;
  virtual KGeometryResourceCreatorType GetType() = 0;
  virtual int GetChildResourceCount() = 0;
  virtual bool SupportsTexture() = 0;
  // Copies the parameters of another creator (the common block, and the
  // creator's own block when other is of the same class); returns other as
  // this creator's class, or null.
  virtual KGeometryResourceCreator* Assign(KGeometryResourceCreator* other) = 0;
  // True when the mesh itself is saved with the scene.
  virtual bool StoresGeometry() = 0;

  // The material id of the common block, which the creator copies into the
  // surfaces it builds.
  virtual int GetMaterialId() const = 0;
  // Sets it without an undo step or a notification (cloning).
  virtual void StoreMaterialId(int materialId) = 0;
};
