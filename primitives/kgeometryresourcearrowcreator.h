#pragma once

#include "primitives/kgeometryresourcearrowcreatorparameters.h"
#include "primitives/kgeometryresourceparametriccreator.h"

// The arrow (type 10): a flat arrow of constant thickness, a triangular head
// whose tip points along -x and a shaft that leaves the head's base along +x,
// straight or bent by Alfa degrees into a circular arc in the x-y plane
// (towards -y for a positive bend), in Segments pieces either way.
class KGeometryResourceArrowCreator
    : public KGeometryResourceParametricCreator<KGeometryResourceArrowCreator,
                                                KGeometryResourceArrowCreatorParameters> {
 public:
  KGeometryResourceArrowCreator(KHistory* history, KGeometryResource* resource, int materialId);

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  bool Create() override;
  KGeometryResourceCreatorType GetType() override { return CreatorTypeArrow; }
  KGeometryResourceArrowCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignBlock(other);
  }

  // Setters (value, commit); each rebuilds the mesh. A value is clamped
  // into its parameter's range (below).
  void SetAlfa(int value, bool commit);
  void SetSegments(int value, bool commit);
  void SetLength(float value, bool commit);
  // Below 0.001 becomes 0.001; wider than the head, head width - 0.001.
  void SetWidth(float value, bool commit);
  void SetHeight(float value, bool commit);
  // Below 0.001 becomes 0.001; narrower than the shaft, width + 0.001.
  void SetHeadWidth(float value, bool commit);
  void SetHeadLength(float value, bool commit);

  // The signed radius of the bent shaft's centre line, length * 180 /
  // (alfa * pi) of the block as Create builds it; 0 for a straight shaft.
  float GetBendRadius() const;

  // The parameters' ranges: the setters and the build clamp to them, the
  // page's fields take them (KCreatorRange).
  static constexpr KCreatorRange<int> AlfaRange = KCreatorRange<int>::Of(-360, 360);
  // The field takes at most 50; a document may hold up to 100.
  static constexpr KCreatorRange<int> SegmentsRange = KCreatorRange<int>::Of(1, 100).Field(1, 50);
  static constexpr KCreatorRange<float> LengthRange = KCreatorRange<float>::AtLeast(0.001f);
  static constexpr KCreatorRange<float> HeightRange = KCreatorRange<float>::AtLeast(0.001f);
  static constexpr KCreatorRange<float> HeadLengthRange = KCreatorRange<float>::AtLeast(0.001f);
  // Besides, the shaft stays narrower than the head (ClampWidth).
  static constexpr KCreatorRange<float> WidthRange = KCreatorRange<float>::AtLeast(0.001f);
  // Besides, the head stays wider than the shaft (ClampHeadWidth).
  static constexpr KCreatorRange<float> HeadWidthRange = KCreatorRange<float>::AtLeast(0.001f);

  // The block as the setters would have stored it; Create builds from it.
  static KGeometryResourceArrowCreatorParameters Clamped(
      const KGeometryResourceArrowCreatorParameters& p);

  static float ClampWidth(float value, float headWidth);
  static float ClampHeadWidth(float value, float width);
};
