#pragma once

#include "primitives/kgeometryresourcecylindercreatorparameters.h"
#include "primitives/kgeometryresourceparametriccreator.h"

// The cylinder (type 4): a closed cylinder around the z axis, or a slice of
// one closed by two flat walls through the axis, with flat caps. The side
// faces alternate their diagonal from quad to quad; the vertical side edges
// are drawn only when VerticalLines is set.
class KGeometryResourceCylinderCreator
    : public KGeometryResourceParametricCreator<KGeometryResourceCylinderCreator,
                                                KGeometryResourceCylinderCreatorParameters> {
 public:
  KGeometryResourceCylinderCreator(KHistory* history, KGeometryResource* resource, int materialId);

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  bool Create() override;
  KGeometryResourceCreatorType GetType() override { return CreatorTypeCylinder; }
  KGeometryResourceCylinderCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignBlock(other);
  }

  // Setters (value, commit); each rebuilds the mesh.
  void SetRadius(float value, bool commit);  // below 0.001 becomes 0.001
  void SetHeight(float value, bool commit);  // below 0.001 becomes 0.001
  void SetSides(int value, bool commit);     // into 3 .. 100
  void SetVerticalLines(bool value, bool commit);
  void SetSlicing(bool value, bool commit);
  void SetAngle(float value, bool commit);  // into 0 .. 359

  // The block as the setters would have stored it; Create builds from it,
  // so a loaded document's values build a sound mesh and stay as loaded.
  static KGeometryResourceCylinderCreatorParameters Clamped(
      const KGeometryResourceCylinderCreatorParameters& p);
};
