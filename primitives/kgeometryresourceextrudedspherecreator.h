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

  // Setters (value, commit); each rebuilds the mesh. A value is clamped
  // into its parameter's range (below).
  void SetRadius(float value, bool commit);
  void SetSides(int value, bool commit);
  void SetInsideSphere(bool value, bool commit);
  void SetBaseFaces(bool value, bool commit);
  void SetBottomAndTop(bool value, bool commit);
  void SetAllLines(bool value, bool commit);
  void SetBaseSize(float value, bool commit);  // below 0 becomes 0.001, above 100 becomes 100
  void SetTopSize(float value, bool commit);
  void SetNearDistance(float value, bool commit);
  void SetFarDistance(float value, bool commit);

  // The parameters' ranges: the setters and the build clamp to them, the
  // page's fields take them (KCreatorRange).
  static constexpr KCreatorRange<float> RadiusRange = KCreatorRange<float>::AtLeast(0.001f);
  // The field takes 3 to 50; the sphere keeps 5 to 100.
  static constexpr KCreatorRange<int> SidesRange = KCreatorRange<int>::Of(5, 100).Field(3, 50);
  static constexpr KCreatorRange<float> TopSizeRange = KCreatorRange<float>::Of(0.0f, 100.0f);
  // The field takes at most 100.
  static constexpr KCreatorRange<float> NearDistanceRange =
      KCreatorRange<float>::AtLeast(0.0f).Field(0.0f, 100.0f);
  // The field takes at most 100.
  static constexpr KCreatorRange<float> FarDistanceRange =
      KCreatorRange<float>::AtLeast(0.0f).Field(0.0f, 100.0f);
  // Below 0 a base becomes 0.001, not 0 (ClampBaseSize).
  static constexpr KCreatorRange<float> BaseSizeRange = KCreatorRange<float>::Of(0.0f, 100.0f);

  static float ClampBaseSize(float value);

  // The block as the setters would have stored it; Create builds from it.
  static KGeometryResourceExtrudedSphereCreatorParameters Clamped(
      const KGeometryResourceExtrudedSphereCreatorParameters& p);
};
