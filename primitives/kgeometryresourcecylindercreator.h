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

  // Setters (value, commit); each rebuilds the mesh. A value is clamped
  // into its parameter's range (below).
  void SetRadius(float value, bool commit);
  void SetHeight(float value, bool commit);
  void SetSides(int value, bool commit);
  void SetVerticalLines(bool value, bool commit);
  void SetSlicing(bool value, bool commit);
  void SetAngle(float value, bool commit);

  // The parameters' ranges: the setters and the build clamp to them, the
  // page's fields take them (KCreatorRange).
  static constexpr KCreatorRange<float> RadiusRange = KCreatorRange<float>::AtLeast(0.001f);
  static constexpr KCreatorRange<float> HeightRange = KCreatorRange<float>::AtLeast(0.001f);
  static constexpr KCreatorRange<int> SidesRange = KCreatorRange<int>::Of(3, 100);
  static constexpr KCreatorRange<float> AngleRange = KCreatorRange<float>::Of(0.0f, 359.0f);

  // The block as the setters would have stored it; Create builds from it,
  // so a loaded document's values build a sound mesh and stay as loaded.
  static KGeometryResourceCylinderCreatorParameters Clamped(
      const KGeometryResourceCylinderCreatorParameters& p);
};
