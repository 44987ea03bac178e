#pragma once

#include "primitives/kgeometryresourceextrudedspherecreatorparameters.h"
#include "primitives/kgeometryresourceparametriccreator.h"

// The extruded sphere (type 11): a sphere studded with boxes. Every cell of
// the inner latitude bands carries a box that floats above the sphere; the
// two polar bands carry one cap each; the sphere itself is built on demand.
class KGeometryResourceExtrudedSphereCreator
    : public KGeometryResourceParametricCreator<KGeometryResourceExtrudedSphereCreator,
                                                KGeometryResourceExtrudedSphereCreatorParameters> {
 public:
  KGeometryResourceExtrudedSphereCreator(KHistory* history, KGeometryResource* resource,
                                         int materialId);

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  bool Create() override;
  KGeometryResourceCreatorType GetType() override { return CreatorTypeExtrudedSphere; }
  KGeometryResourceExtrudedSphereCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignBlock(other);
  }

  // Setters (value, commit); each rebuilds the mesh.
  void SetRadius(float value, bool commit);  // below 0.001 becomes 0.001
  void SetSides(int value, bool commit);     // into 5 .. 100
  void SetInsideSphere(bool value, bool commit);
  void SetBaseFaces(bool value, bool commit);
  void SetBottomAndTop(bool value, bool commit);
  void SetAllLines(bool value, bool commit);
  void SetBaseSize(float value, bool commit);      // below 0 becomes 0.001, above 100 becomes 100
  void SetTopSize(float value, bool commit);       // into 0 .. 100
  void SetNearDistance(float value, bool commit);  // below 0 becomes 0
  void SetFarDistance(float value, bool commit);   // below 0 becomes 0

  static float ClampBaseSize(float value);

  // The block as the setters would have stored it; Create builds from it.
  static KGeometryResourceExtrudedSphereCreatorParameters Clamped(
      const KGeometryResourceExtrudedSphereCreatorParameters& p);
};
