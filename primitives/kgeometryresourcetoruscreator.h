#pragma once

#include "primitives/kgeometryresourceparametriccreator.h"
#include "primitives/kgeometryresourcetoruscreatorparameters.h"
#include "primitives/ktilevertexmap.h"

// The torus (type 3): a ring torus around the z axis as a grid of quads that
// wraps in both directions; in tiling mode only the cells of the tile
// pattern are built (axis 1 the ring index around the z axis, axis 2 the
// index around the tube).
class KGeometryResourceTorusCreator
    : public KGeometryResourceParametricCreator<KGeometryResourceTorusCreator,
                                                KGeometryResourceTorusCreatorParameters> {
 public:
  KGeometryResourceTorusCreator(KHistory* history, KGeometryResource* resource, int materialId);

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  bool Create() override;
  KGeometryResourceCreatorType GetType() override { return CreatorTypeTorus; }
  KGeometryResourceTorusCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignBlock(other);
  }

  using KGeometryResourceParametricCreator::BeginUpdate;
  using KGeometryResourceParametricCreator::EndUpdate;

  // Setters (value, commit); each rebuilds the mesh. A value is clamped
  // into its parameter's range (below).
  void SetRadius1(float value, bool commit);
  void SetRadius2(float value, bool commit);
  void SetSides1(int value, bool commit);
  void SetSides2(int value, bool commit);
  void SetRadius1Lines(bool value, bool commit);
  void SetRadius2Lines(bool value, bool commit);

  // The index of the vertex of a key (ring index * sides 2 + tube index)
  // during a tiled build: a key met for the first time gets the next index.
  int GetVertexIndex(unsigned key) { return vertexMap_.GetVertexIndex(key); }

  // The parameters' ranges: the setters and the build clamp to them, the
  // page's fields take them (KCreatorRange).
  static constexpr KCreatorRange<float> Radius1Range = KCreatorRange<float>::AtLeast(0.001f);
  static constexpr KCreatorRange<float> Radius2Range = KCreatorRange<float>::AtLeast(0.001f);
  static constexpr KCreatorRange<int> Sides1Range = KCreatorRange<int>::Of(3, 100);
  static constexpr KCreatorRange<int> Sides2Range = KCreatorRange<int>::Of(3, 100);

  // The block as the setters would have stored it; Create builds from it.
  static KGeometryResourceTorusCreatorParameters Clamped(
      const KGeometryResourceTorusCreatorParameters& p);

 private:
  bool CreateGrid(const KGeometryResourceTorusCreatorParameters& p, KGeometrySurface* surface);
  bool CreateTiled(const KGeometryResourceTorusCreatorParameters& p, KGeometrySurface* surface);
  void SetGridVertex(const KGeometryResourceTorusCreatorParameters& p, int index, int s, int b);

  KTileVertexMap vertexMap_;
};
