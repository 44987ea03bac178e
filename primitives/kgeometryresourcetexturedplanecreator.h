#pragma once

#include "primitives/kgeometryresourceparametriccreator.h"
#include "primitives/kgeometryresourcetexturedplanecreatorparameters.h"

// The textured plane (type 12): a rectangle in the plane z = 0, centred on
// the origin, divided into a grid of cells, with texture coordinates that
// map a whole image once onto it (u from 0 at the left edge to 1 at the
// right, v from 1 at the bottom edge to 0 at the top).
class KGeometryResourceTexturedPlaneCreator
    : public KGeometryResourceParametricCreator<KGeometryResourceTexturedPlaneCreator,
                                                KGeometryResourceTexturedPlaneCreatorParameters> {
 public:
  KGeometryResourceTexturedPlaneCreator(KHistory* history, KGeometryResource* resource,
                                        int materialId);

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  bool Create() override;
  KGeometryResourceCreatorType GetType() override { return CreatorTypeTexturedPlane; }
  bool SupportsTexture() override { return true; }
  KGeometryResourceTexturedPlaneCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignBlock(other);
  }

  // The texture id kept with the parameters (undone with them).
  virtual int GetTextureId();
  virtual void SetTextureId(int value, bool commit);

  // Setters (value, commit); each rebuilds the mesh. A value is clamped
  // into its parameter's range (below).
  void SetWidth(float value, bool commit);
  void SetHeight(float value, bool commit);
  void SetWidthSegments(int value, bool commit);
  void SetHeightSegments(int value, bool commit);
  void SetLinesMode(int value, bool commit);

  // The parameters' ranges: the setters and the build clamp to them, the
  // page's fields take them (KCreatorRange).
  static constexpr KCreatorRange<float> WidthRange = KCreatorRange<float>::AtLeast(0.001f);
  static constexpr KCreatorRange<float> HeightRange = KCreatorRange<float>::AtLeast(0.001f);
  static constexpr KCreatorRange<int> WidthSegmentsRange = KCreatorRange<int>::Of(1, 100);
  // The field takes up to 99999; the plane keeps at most 100.
  static constexpr KCreatorRange<int> HeightSegmentsRange =
      KCreatorRange<int>::Of(1, 100).FieldAtLeast(1);

  // The block as the setters would have stored it; Create builds from it.
  static KGeometryResourceTexturedPlaneCreatorParameters Clamped(
      const KGeometryResourceTexturedPlaneCreatorParameters& p);
};
