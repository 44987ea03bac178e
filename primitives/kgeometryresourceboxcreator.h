#pragma once

#include <vector>

#include "primitives/kgeometryresourceboxcreatorparameters.h"
#include "primitives/kgeometryresourceparametriccreator.h"

class KGeometrySurface;
class KTilePattern;

// The box (type 5): an axis-aligned cube centred on the origin whose six
// sides are grids of segments x segments cells of two triangles each. It has
// four forms: the single box (segments 1, no tiling), the segmented box, the
// tiled box (only the cells of the tile pattern) and the skew-tiled box (a
// pattern of half cells along the diagonals). Points on the cube's edges and
// corners are shared by the sides that meet there, so the cube is one
// welded mesh; the two-pass forms count their vertices and faces first and
// then write into arrays of exactly that size.
class KGeometryResourceBoxCreator
    : public KGeometryResourceParametricCreator<KGeometryResourceBoxCreator,
                                                KGeometryResourceBoxCreatorParameters> {
 public:
  KGeometryResourceBoxCreator(KHistory* history, KGeometryResource* resource, int materialId);

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  bool Create() override;
  KGeometryResourceCreatorType GetType() override { return CreatorTypeBox; }
  KGeometryResourceBoxCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignBlock(other);
  }

  using KGeometryResourceParametricCreator::BeginUpdate;
  using KGeometryResourceParametricCreator::EndUpdate;

  // Setters (value, commit); each rebuilds the mesh. A value is clamped
  // into its parameter's range (below).
  void SetSize(float value, bool commit);
  void SetSegments(int value, bool commit);
  void SetSkewTiling(bool value, bool commit);
  void SetLinesMode(int value, bool commit);

  // The parameters' ranges: the setters and the build clamp to them, the
  // page's fields take them (KCreatorRange).
  static constexpr KCreatorRange<float> SizeRange = KCreatorRange<float>::AtLeast(0.001f);
  // The field takes up to 99999; the box keeps at most 100.
  static constexpr KCreatorRange<int> SegmentsRange =
      KCreatorRange<int>::Of(1, 100).FieldAtLeast(1);

  static float ClampSize(float value);
  static int ClampSegments(int value);

 private:
  enum class Form { Segmented, Tiled, SkewTiled };

  // One triangle of a cell: its corners as (row offset, column offset) from
  // the cell's point, in face order, and its edge bits.
  struct Triangle {
    int corners[3][2];
    int edgeBits;
  };

  bool CreateSingle(double size);
  bool CreateTwoPass(Form form, const KTilePattern& pattern, int linesMode,
                     KGeometrySurface* surface);
  void FillSkewPattern(const KTilePattern& pattern);
  // The triangles of cell (r, c) of the current form, appended to out.
  int CellTriangles(Form form, const KTilePattern& pattern, int linesMode, int r, int c,
                    Triangle out[2]) const;

  void PrepareTables();
  void ResetSideCache();
  int ReserveGridVertex(int r, int c, int side);
  int MakeGridVertex(int r, int c, int side);
  // The cache slot of point (r, c) of a side, and its grid point.
  int& VertexSlot(int r, int c, int side, int point[3]);
  int& EdgeSlot(int side, int position, int edgeColumn);
  int MakeVertex(int& slot, const int point[3]);

  // Work state of one Create; nothing carries over to the next.
  int s_ = 1;  // segments of the build
  double buildSize_ = 1.0;
  std::vector<int> edgeCache_;  // 12 x (s_ + 1)
  std::vector<int> sideCache_;  // (s_ + 1) x (s_ + 1)
  int cornerCache_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<int> halfCellPattern_;  // (2S) x (2S)
  std::vector<int> cellTypes_;        // s_ x s_
  int faceCount_ = 0;
  int vertexCount_ = 0;
  int faceNumber_ = 0;
  int vertexNumber_ = 0;
};
