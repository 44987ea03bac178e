#pragma once

#include "primitives/kgeometryresourceparametriccreator.h"
#include "primitives/kgeometryresourcespherecreatorparameters.h"
#include "primitives/ktilevertexmap.h"

// The sphere (type 6): a UV sphere around the z axis with one vertex at each
// pole. Its wireframe shows meridians, latitude circles, both or neither,
// optionally keeping the meridians off the pole caps; in tiling mode only
// the cells of the tile pattern are built (axis 1 the band row plus the
// number of sides, axis 2 the column).
class KGeometryResourceSphereCreator
    : public KGeometryResourceParametricCreator<KGeometryResourceSphereCreator,
                                                KGeometryResourceSphereCreatorParameters> {
 public:
  KGeometryResourceSphereCreator(KHistory* history, KGeometryResource* resource, int materialId);

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  bool Create() override;
  KGeometryResourceCreatorType GetType() override { return CreatorTypeSphere; }
  KGeometryResourceSphereCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignBlock(other);
  }

  using KGeometryResourceParametricCreator::BeginUpdate;
  using KGeometryResourceParametricCreator::EndUpdate;

  // Setters (value, commit); each rebuilds the mesh. A value is clamped
  // into its parameter's range (below).
  void SetRadius(float value, bool commit);
  void SetSides(int value, bool commit);
  void SetVerticalLines(bool value, bool commit);
  void SetHorizontalLines(bool value, bool commit);
  void SetEmptyPole(bool value, bool commit);

  // The line style code of the current flags (the published movie carries
  // it): 4 all lines with empty poles, 0 meridians with empty poles, 1 all
  // lines, 2 latitude circles only, 3 meridians only, 5 none.
  int GetLinesStyle() const;

  // The index of the vertex of a key (the vertex number of the full sphere)
  // during a tiled build: a key met for the first time gets the next index.
  int GetVertexIndex(unsigned key) { return vertexMap_.GetVertexIndex(key); }

  // The parameters' ranges: the setters and the build clamp to them, the
  // page's fields take them (KCreatorRange).
  static constexpr KCreatorRange<float> RadiusRange = KCreatorRange<float>::AtLeast(0.001f);
  static constexpr KCreatorRange<int> SidesRange = KCreatorRange<int>::Of(3, 100);

  // The block as the setters would have stored it; Create builds from it.
  static KGeometryResourceSphereCreatorParameters Clamped(
      const KGeometryResourceSphereCreatorParameters& p);

 private:
  bool CreateGrid(const KGeometryResourceSphereCreatorParameters& p, KGeometrySurface* surface);
  bool CreateTiled(const KGeometryResourceSphereCreatorParameters& p, KGeometrySurface* surface);
  // Places the vertex of vertex number key of the full sphere at index.
  void SetGridVertex(const KGeometryResourceSphereCreatorParameters& p, int index, unsigned key);

  KTileVertexMap vertexMap_;
};
