#pragma once

#include <iosfwd>

#include "core/kobject.h"

class KHistory;
class KScene;
class KGeometryResource;
class KGeometrySurface;

// The type id of a creator. Resources whose creator type is below 200 are
// saved with the scene; 201 (letters of a text) and 202 (clones) never are.
using KGeometryResourceCreatorType = int;

// The parameters every creator has.
struct KGeometryResourceBaseCreatorParameters {
  int DistortionType = 0;  // 0 none, 1 noise
  float DistortionMaxRange = 0.05f;
  int MaterialId = 0;    // the scene material that the surfaces use
  int SmoothAngle = 30;  // crease angle of the normals, degrees
};

// The base of the creators: the object that rebuilds a resource's mesh from a
// small block of parameters. This is the part of the interface the mesh
// resource relies on; the change protocol, the setters and the persistence of
// the common block come with the concrete creators.
class KGeometryResourceBaseCreator : public KObject {
 public:
  KGeometryResourceBaseCreator(KHistory* history, KGeometryResource* resource, int materialId);
  ~KGeometryResourceBaseCreator() override;

  // Re-applies the common block on flag 32 and passes the remaining flags to
  // the resource, unless the resource is the sender.
  void Notify(KObject* sender, int flags) override;

  // The creator's own parameter record in the scene document, and its
  // version-0 form.
  virtual bool SaveData(std::ostream& out, int& size) = 0;
  virtual bool LoadData(std::istream& in, int size) = 0;
  virtual bool LoadParameters(std::istream& in) = 0;

  virtual bool Init() { return true; }
  // Rebuilds the owning resource's mesh; the base builds nothing.
  virtual bool Create() { return true; }
  virtual KGeometryResourceCreatorType GetType() { return 0; }
  virtual int GetChildResourceCount() { return 0; }
  virtual bool SupportsTexture() { return false; }
  // Copies the common block of other; returns other, or null for null.
  virtual KGeometryResourceBaseCreator* Assign(KGeometryResourceBaseCreator* other);
  // True when the mesh itself is saved with the scene.
  virtual bool StoresGeometry() { return false; }

  KScene* GetScene() const;
  void ApplyCommonParameters();
  void ApplyCommonToSurface(KGeometrySurface* surface) const;

  KHistory* History;
  KGeometryResource* Resource;
  KGeometryResourceBaseCreatorParameters Parameters;
  KGeometryResourceBaseCreatorParameters Snapshot;
  bool ChangePending = false;
};

// Builds the creator of a type, runs its Init and Create and returns it; null
// for a type that has no creator class.
KGeometryResourceBaseCreator* CreateGeometryResourceCreator(KGeometryResourceCreatorType type,
                                                            KHistory* history,
                                                            KGeometryResource* resource,
                                                            int materialId);

// True exactly for the 3D text (type 8), whose resource is an array.
bool IsTextCreatorType(KGeometryResourceCreatorType type);
