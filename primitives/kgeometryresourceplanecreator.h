#pragma once

#include "primitives/kgeometryresourceparametriccreator.h"
#include "primitives/kgeometryresourceplanecreatorparameters.h"
#include "primitives/ktilevertexmap.h"

// The plane (type 7): a square grid in the xy plane, centred on the origin
// and facing +z, drawn with its outline or with all grid lines; in tiling
// mode only the cells of the tile pattern are built (axis 1 the x index,
// axis 2 the y index).
class KGeometryResourcePlaneCreator
    : public KGeometryResourceParametricCreator<KGeometryResourcePlaneCreator,
                                                KGeometryResourcePlaneCreatorParameters> {
 public:
  KGeometryResourcePlaneCreator(KHistory* history, KGeometryResource* resource, int materialId);

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  bool Create() override;
  KGeometryResourceCreatorType GetType() override { return CreatorTypePlane; }
  KGeometryResourcePlaneCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignBlock(other);
  }

  using KGeometryResourceParametricCreator::BeginUpdate;
  using KGeometryResourceParametricCreator::EndUpdate;

  // Setters (value, commit); each rebuilds the mesh. A value is clamped
  // into its parameter's range (below).
  void SetSize(float value, bool commit);
  void SetSides(int value, bool commit);
  void SetLinesMode(int value, bool commit);

  // The index of the vertex of a key (x index + 1000 * y index) during a
  // tiled build: a key met for the first time gets the next index.
  int GetVertexIndex(unsigned key) { return vertexMap_.GetVertexIndex(key); }

  // The parameters' ranges: the setters and the build clamp to them, the
  // page's fields take them (KCreatorRange).
  static constexpr KCreatorRange<float> SizeRange = KCreatorRange<float>::AtLeast(0.001f);
  // The field takes up to 99999; the plane keeps at most 100.
  static constexpr KCreatorRange<int> SidesRange = KCreatorRange<int>::Of(1, 100).FieldAtLeast(1);

  static float ClampSize(float value);
  static int ClampSides(int value);

 private:
  bool CreateGrid(const KGeometryResourcePlaneCreatorParameters& p);
  bool CreateTiled(const KGeometryResourcePlaneCreatorParameters& p);

  KTileVertexMap vertexMap_;
};
