#pragma once

#include "primitives/kgeometryresourcegearcreatorparameters.h"
#include "primitives/kgeometryresourceparametriccreator.h"

// The gear wheel (type 9): a ring between the bore and the external radius
// with teeth standing out from it, extruded along z in Segments layers; each
// layer may be turned against the one below (twist) and the outer profile
// may widen towards the top (taper).
class KGeometryResourceGearCreator
    : public KGeometryResourceParametricCreator<KGeometryResourceGearCreator,
                                                KGeometryResourceGearCreatorParameters> {
 public:
  KGeometryResourceGearCreator(KHistory* history, KGeometryResource* resource, int materialId);

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  bool Create() override;
  KGeometryResourceCreatorType GetType() override { return CreatorTypeGear; }
  KGeometryResourceGearCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignBlock(other);
  }

  // Setters (value, commit); each rebuilds the mesh.
  void SetTeeth(int value, bool commit);          // into 3 .. 50
  void SetTeethHeight(float value, bool commit);  // below 0.001 becomes 0.001
  // Below 0.001 becomes 0.001; otherwise at or above the external radius it
  // becomes external radius - 0.001.
  void SetInternalRadius(float value, bool commit);
  // Below 0.001 becomes 0.001; otherwise at or below the internal radius it
  // becomes internal radius + 0.001.
  void SetExternalRadius(float value, bool commit);
  void SetBase(float value, bool commit);    // into 0 .. 1
  void SetTwist(int value, bool commit);     // into 0 .. 180
  void SetTaper(float value, bool commit);   // below 0 becomes 0
  void SetHeight(float value, bool commit);  // below 0.001 becomes 0.001
  void SetSegments(int value, bool commit);  // into 1 .. 50

  // The block as the setters would have stored it; Create builds from it.
  static KGeometryResourceGearCreatorParameters Clamped(
      const KGeometryResourceGearCreatorParameters& p);

  static float ClampInternalRadius(float value, float externalRadius);
  static float ClampExternalRadius(float value, float internalRadius);
};
