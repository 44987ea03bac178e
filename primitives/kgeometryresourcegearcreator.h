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

  // Setters (value, commit); each rebuilds the mesh. A value is clamped
  // into its parameter's range (below).
  void SetTeeth(int value, bool commit);
  void SetTeethHeight(float value, bool commit);
  // Below 0.001 becomes 0.001; otherwise at or above the external radius it
  // becomes external radius - 0.001.
  void SetInternalRadius(float value, bool commit);
  // Below 0.001 becomes 0.001; otherwise at or below the internal radius it
  // becomes internal radius + 0.001.
  void SetExternalRadius(float value, bool commit);
  void SetBase(float value, bool commit);
  void SetTwist(int value, bool commit);
  void SetTaper(float value, bool commit);
  void SetHeight(float value, bool commit);
  void SetSegments(int value, bool commit);

  // The parameters' ranges: the setters and the build clamp to them, the
  // page's fields take them (KCreatorRange).
  static constexpr KCreatorRange<int> TeethRange = KCreatorRange<int>::Of(3, 50);
  static constexpr KCreatorRange<float> TeethHeightRange = KCreatorRange<float>::AtLeast(0.001f);
  // The field takes 0.001 and up; the gear keeps 0 to 1.
  static constexpr KCreatorRange<float> BaseRange =
      KCreatorRange<float>::Of(0.0f, 1.0f).FieldAtLeast(0.001f);
  static constexpr KCreatorRange<int> TwistRange = KCreatorRange<int>::Of(0, 180);
  static constexpr KCreatorRange<float> TaperRange = KCreatorRange<float>::AtLeast(0.0f);
  static constexpr KCreatorRange<float> HeightRange = KCreatorRange<float>::AtLeast(0.001f);
  static constexpr KCreatorRange<int> SegmentsRange = KCreatorRange<int>::Of(1, 50);
  // Besides, the bore stays inside the tooth roots (ClampInternalRadius).
  static constexpr KCreatorRange<float> InternalRadiusRange = KCreatorRange<float>::AtLeast(0.001f);
  // Besides, the tooth roots stay outside the bore (ClampExternalRadius).
  static constexpr KCreatorRange<float> ExternalRadiusRange = KCreatorRange<float>::AtLeast(0.001f);

  // The block as the setters would have stored it; Create builds from it.
  static KGeometryResourceGearCreatorParameters Clamped(
      const KGeometryResourceGearCreatorParameters& p);

  static float ClampInternalRadius(float value, float externalRadius);
  static float ClampExternalRadius(float value, float internalRadius);
};
