/*
 * Turns a small parameter block into a cube mesh and reads and writes that block. Create clamps
 * size and segments into work fields, empties the resource, then writes either the fixed
 * eight-vertex box or the result of CreateTwoPass. The two-pass build asks CellTriangles for the
 * triangles of each cell, and finds points shared between cells and sides through the slots that
 * VertexSlot picks. These steps share the work fields, so s_ must be set before PrepareTables
 * sizes the tables, and FillSkewPattern must run before a skew-tiled walk. SaveData and the two
 * loaders work on the block alone and build no mesh.
 */
#include "primitives/kgeometryresourceboxcreator.h"

#include <istream>
#include <ostream>

#include "core/klog.h"
#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/ktilepattern.h"

namespace {

const char* const ClassName = "KGeometryResourceBoxCreator";

// The six sides in building order. A point of row r and column c of a side
// is the grid point with r on the row axis, c on the column axis and the
// fixed coordinate (0 or segments) on the remaining axis (0 x, 1 y, 2 z).
// The edge columns name the cube edge on which each border of the side
// lies: row 0, column 0, row segments, column segments.
struct Side {
  int rowAxis;
  int columnAxis;
  int fixedAxis;
  bool fixedAtEnd;
  int edges[4];
};

// Both sides that meet at an edge must name the same edge number: row 0 of side 0 is y = 0, z = 0,
// and so is column 0 of side 1, and both give edge 0. Opposite sides swap their row and column
// axes, which reverses the winding, so the same triangle shapes face outwards on all six.
constexpr Side Sides[6] = {
    {1, 0, 2, false, {0, 3, 2, 1}},  {0, 2, 1, false, {4, 0, 5, 8}},
    {2, 1, 0, false, {3, 4, 11, 7}}, {0, 1, 2, true, {11, 8, 9, 10}},
    {2, 0, 1, true, {2, 7, 10, 6}},  {1, 2, 0, true, {5, 1, 6, 9}},
};

// Indexes into Side::edges; the values must follow the order in which the table lists the borders.
enum EdgeColumn { EdgeAtRow0 = 0, EdgeAtColumn0 = 1, EdgeAtRowEnd = 2, EdgeAtColumnEnd = 3 };

// The triangles of the skew-tiled box, corners as (row offset, column
// offset); entry 0 is never used, shape 5 is the same triangle as shape 4.
constexpr int Shapes[6][3][2] = {
    {{0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 1}, {0, 1}},
    {{1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}},
};

// The single box: vertex n has x from bit 2, y from bit 1 and z from bit 0;
// faces (a, b, c, edge bits), the shared diagonal of each side unflagged.
constexpr int SingleFaces[12][4] = {
    {0, 1, 2, 5}, {1, 3, 2, 3}, {3, 7, 2, 5}, {2, 7, 6, 6}, {2, 6, 0, 5}, {4, 0, 6, 5},
    {0, 4, 1, 5}, {4, 5, 1, 3}, {1, 5, 3, 5}, {5, 7, 3, 3}, {5, 6, 7, 6}, {4, 6, 5, 5},
};

// Edge bits of the two triangles of a segmented cell by mode index (lines
// mode 1 -> 2, 2 -> 3, anything else -> 1); index 0 is never chosen.
constexpr int FirstBits[4] = {7, 3, 3, 4};
// Bit 2 of the first triangle and bit 0 of the second are the cell's diagonal. So 3 and 6 show the
// cell's outline without it, while 4 and 1 show the diagonal alone.
constexpr int SecondBits[4] = {7, 6, 6, 1};

}  // namespace

KGeometryResourceBoxCreator::KGeometryResourceBoxCreator(KHistory* history,
                                                         KGeometryResource* resource,
                                                         int materialId)
    : KGeometryResourceParametricCreator(history, resource, materialId) {}

float KGeometryResourceBoxCreator::ClampSize(float value) { return SizeRange.Clamp(value); }

int KGeometryResourceBoxCreator::ClampSegments(int value) { return SegmentsRange.Clamp(value); }

void KGeometryResourceBoxCreator::SetSize(float value, bool commit) {
  SetField(&Block::Size, ClampSize(value), commit);
}
// Clamping comes before SetField, so the block holds what the build will use: 500 segments are
// stored as 100.
void KGeometryResourceBoxCreator::SetSegments(int value, bool commit) {
  SetField(&Block::Segments, ClampSegments(value), commit);
}
// Changes the mesh only while Tiling is set, since Create looks at this flag in that branch alone.
void KGeometryResourceBoxCreator::SetSkewTiling(bool value, bool commit) {
  SetField(&Block::SkewTiling, value, commit);
}
// Stored as given, because CellTriangles takes every value other than 1 and 2 as edge lines. The
// tiled forms ignore it.
void KGeometryResourceBoxCreator::SetLinesMode(int value, bool commit) {
  SetField(&Block::LinesMode, value, commit);
}

// A false return after Clear leaves the resource without its former mesh; an edit that must keep
// the old mesh on failure goes through RebuildMesh.
bool KGeometryResourceBoxCreator::Create() {
  if (Resource == nullptr) return false;
  // The mesh is built from the block as the setters would have stored it: a
  // loaded document may hold any values, which stay as loaded.
  const KGeometryResourceBoxCreatorParameters& p = CreatorParameters;
  // s_ is a divisor in MakeVertex and sizes the tables, so it must lie within 1 to 100 whatever
  // the block holds. At 100 the segmented box has 6 x 100 x 100 x 2 = 120000 faces, well within an
  // int.
  s_ = ClampSegments(p.Segments);
  buildSize_ = ClampSize(p.Size);
  const KTilePattern pattern(p.FilledAxis1, p.FilledAxis2, p.EmptyAxis1, p.EmptyAxis2,
                             p.OffsetAxis1, p.OffsetAxis2, p.LogicalSum);

  Resource->Clear();
  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourceBoxCreator::Create Cannot create surface");
    return false;
  }
  ApplyCommonToSurface(surface);

  bool built = false;
  bool tiled = false;
  // Tiling is tested first, so a tiled box of one segment still follows the pattern instead of
  // becoming the fixed box.
  if (p.Tiling) {
    tiled = true;
    built =
        CreateTwoPass(p.SkewTiling ? Form::SkewTiled : Form::Tiled, pattern, p.LinesMode, surface);
  } else if (s_ == 1) {
    if (!Resource->CreateVertices(8) || !surface->CreateFaces(12)) return false;
    int vertex = 0;
    const double half = buildSize_ / 2;
    // For n = 6, binary 110, x and y are at +half and z is at -half. SingleFaces depends on this
    // numbering.
    for (int n = 0; n < 8; ++n)
      AddVertex(vertex, -half + buildSize_ * ((n >> 2) & 1), -half + buildSize_ * ((n >> 1) & 1),
                -half + buildSize_ * (n & 1));
    int face = 0;
    for (const auto& f : SingleFaces) AddFace(surface, face, f[0], f[1], f[2], f[3]);
    built = true;
  } else {
    built = CreateTwoPass(Form::Segmented, pattern, p.LinesMode, surface);
  }
  if (!built) return false;
  // Tiled cells arrive with all three edge flags on, diagonals included. Shared edges can be found
  // only once the whole mesh exists, so this follows the build.
  if (tiled) HideInnerEdges();
  Resource->UpdateNormals();
  return true;
}

// Samples the pattern at two by two half cells for each cell, then reduces each group of four to
// one shape number, 0 for an empty cell.
void KGeometryResourceBoxCreator::FillSkewPattern(const KTilePattern& pattern) {
  const int halves = 2 * s_;
  halfCellPattern_.assign(static_cast<size_t>(halves) * halves, 0);
  for (int i = 0; i < halves; ++i)
    for (int f = 0; f < halves; ++f)
      halfCellPattern_[static_cast<size_t>(i) * halves + f] =
          pattern.IsHalfCellBuilt(i, f, s_) ? 1 : 0;

  cellTypes_.assign(static_cast<size_t>(s_) * s_, 0);
  auto half = [&](int i, int f) { return halfCellPattern_[static_cast<size_t>(i) * halves + f]; };
  for (int r = 0; r < s_; ++r) {
    for (int c = 0; c < s_; ++c) {
      const int p = half(2 * r, 2 * c);
      const int q = half(2 * r, 2 * c + 1);
      const int u = half(2 * r + 1, 2 * c);
      const int v = half(2 * r + 1, 2 * c + 1);
      // The order of the tests matters: u and v count only when p and q are both built. With p, q
      // and u built but not v, the type is 1, the triangle without corner (1, 1); with all four it
      // is 5, the whole cell.
      int type = 0;
      if (!p)
        type = q ? 3 : 0;
      else if (!q)
        type = 4;
      else if (!u)
        type = 2;
      else
        type = v ? 5 : 1;
      cellTypes_[static_cast<size_t>(r) * s_ + c] = type;
    }
  }
}

// Returns how many entries of out are filled, 0 to 2; the caller must not read past that count.
// Corners are offsets, to which the caller adds r and c.
int KGeometryResourceBoxCreator::CellTriangles(Form form, const KTilePattern& pattern,
                                               int linesMode, int r, int c, Triangle out[2]) const {
  static constexpr Triangle FirstTriangle = {{{0, 0}, {1, 0}, {1, 1}}, 7};
  static constexpr Triangle SecondTriangle = {{{0, 0}, {1, 1}, {0, 1}}, 7};
  switch (form) {
    case Form::Segmented: {
      const int index = linesMode == 1 ? 2 : linesMode == 2 ? 3 : 1;
      out[0] = FirstTriangle;
      out[1] = SecondTriangle;
      out[0].edgeBits = FirstBits[index];
      out[1].edgeBits = SecondBits[index];
      // With s_ = 2, cell (1, 0) keeps 3 for its first triangle and 0 for its second, while cell
      // (0, 1) keeps 0 and 6. A cell away from the border ends with 0 in both.
      if (index == 1) {
        // Edge lines: only the border of the side.
        out[0].edgeBits &= (c == 0 ? 1 : 0) | (r == s_ - 1 ? 2 : 0);
        out[1].edgeBits &= (r == 0 ? 4 : 0) | (c == s_ - 1 ? 2 : 0);
      }
      return 2;
    }
    case Form::Tiled:
      if (!pattern.IsCellBuilt(r, c)) return 0;
      out[0] = FirstTriangle;
      out[1] = SecondTriangle;
      return 2;
    case Form::SkewTiled: {
      const int type = cellTypes_[static_cast<size_t>(r) * s_ + c];
      if (type == 0) return 0;
      auto shape = [](int t) {
        Triangle triangle{};
        for (int k = 0; k < 3; ++k) {
          triangle.corners[k][0] = Shapes[t][k][0];
          triangle.corners[k][1] = Shapes[t][k][1];
        }
        triangle.edgeBits = 7;
        return triangle;
      };
      out[0] = shape(type);
      // Shape 2 completes shape 5 along the diagonal from (0, 0) to (1, 1).
      if (type != 5) return 1;
      out[1] = shape(2);
      return 2;
    }
  }
  return 0;
}

bool KGeometryResourceBoxCreator::CreateTwoPass(Form form, const KTilePattern& pattern,
                                                int linesMode, KGeometrySurface* surface) {
  PrepareTables();
  if (form == Form::SkewTiled) FillSkewPattern(pattern);

  // The counting pass and the building pass walk the same cells: side by
  // side, column c outside, row r inside.
  auto walk = [&](auto&& triangle) {
    for (int side = 0; side < 6; ++side) {
      // sideCache_ is keyed by row and column alone, so without this reset point (1, 1) of one
      // side would pass for (1, 1) of the next. Edge and corner slots are kept, which is what
      // welds the sides.
      ResetSideCache();
      for (int c = 0; c < s_; ++c) {
        for (int r = 0; r < s_; ++r) {
          Triangle triangles[2];
          const int n = CellTriangles(form, pattern, linesMode, r, c, triangles);
          for (int k = 0; k < n; ++k) triangle(side, r, c, triangles[k]);
        }
      }
    }
  };

  walk([&](int side, int r, int c, const Triangle& t) {
    for (const auto& corner : t.corners) ReserveGridVertex(r + corner[0], c + corner[1], side);
    ++faceCount_;
  });
  // The counts must be used here, because the next PrepareTables sets them back to 0. An untiled
  // box of 2 segments gives 26 vertices and 48 faces.
  if (!Resource->CreateVertices(vertexCount_) || !surface->CreateFaces(faceCount_)) return false;

  PrepareTables();
  walk([&](int side, int r, int c, const Triangle& t) {
    // The passes number points differently: in an untiled box the first cell reserves (0, 0) as 0,
    // while here (1, 1) becomes 0. Only the totals have to agree.
    int index[3];
    // The vertices are made last corner first.
    for (int k = 2; k >= 0; --k)
      index[k] = MakeGridVertex(r + t.corners[k][0], c + t.corners[k][1], side);
    AddFace(surface, faceNumber_, index[0], index[1], index[2], t.edgeBits);
  });
  return true;
}

// A slot of -1 means that its point has no number yet.
void KGeometryResourceBoxCreator::PrepareTables() {
  edgeCache_.assign(static_cast<size_t>(12) * (s_ + 1), -1);
  sideCache_.assign(static_cast<size_t>(s_ + 1) * (s_ + 1), -1);
  for (int& corner : cornerCache_) corner = -1;
  faceCount_ = 0;
  vertexCount_ = 0;
  faceNumber_ = 0;
  vertexNumber_ = 0;
}

void KGeometryResourceBoxCreator::ResetSideCache() {
  for (int& entry : sideCache_) entry = -1;
}

// The position is the grid coordinate along the edge, so both sides count from the same end. With
// s_ = 4, point (2, 0) of side 0 and point (0, 2) of side 2 both give slot 3 x 5 + 2 = 17.
int& KGeometryResourceBoxCreator::EdgeSlot(int side, int position, int edgeColumn) {
  const int edge = Sides[side].edges[edgeColumn];
  return edgeCache_[static_cast<size_t>(edge) * (s_ + 1) + position];
}

// The result refers into a table, so it must not be kept across a PrepareTables call.
int& KGeometryResourceBoxCreator::VertexSlot(int r, int c, int side, int point[3]) {
  const Side& info = Sides[side];
  point[info.rowAxis] = r;
  point[info.columnAxis] = c;
  point[info.fixedAxis] = info.fixedAtEnd ? s_ : 0;
  const bool rowBorder = r == 0 || r == s_;
  const bool columnBorder = c == 0 || c == s_;
  // Corners come first because three edges meet there, and edge slots would give each edge its own
  // copy. Point (0, s_, 0) takes slot 2, as in the single box.
  if (rowBorder && columnBorder)
    return cornerCache_[(point[0] == s_ ? 4 : 0) | (point[1] == s_ ? 2 : 0) |
                        (point[2] == s_ ? 1 : 0)];
  if (r == 0) return EdgeSlot(side, c, EdgeAtRow0);
  if (c == 0) return EdgeSlot(side, r, EdgeAtColumn0);
  if (r == s_) return EdgeSlot(side, c, EdgeAtRowEnd);
  if (c == s_) return EdgeSlot(side, r, EdgeAtColumnEnd);
  return sideCache_[static_cast<size_t>(r) * (s_ + 1) + c];
}

// The number is saved first because AddVertex advances vertexNumber_. With size 2 and 4 segments,
// step is 0.5 and half is 1, so grid coordinate 3 lands at 0.5.
int KGeometryResourceBoxCreator::MakeVertex(int& slot, const int point[3]) {
  const int number = vertexNumber_;
  const double step = buildSize_ / s_;
  const double half = buildSize_ / 2;
  AddVertex(vertexNumber_, point[0] * step - half, point[1] * step - half, point[2] * step - half);
  slot = number;
  return number;
}

int KGeometryResourceBoxCreator::ReserveGridVertex(int r, int c, int side) {
  int point[3];
  int& slot = VertexSlot(r, c, side, point);
  if (slot == -1) slot = vertexCount_++;
  return slot;
}

int KGeometryResourceBoxCreator::MakeGridVertex(int r, int c, int side) {
  int point[3];
  int& slot = VertexSlot(r, c, side, point);
  if (slot != -1) return slot;
  return MakeVertex(slot, point);
}

// Writes the block unclamped, so out-of-range values from a document survive a save. The field
// order must match both loaders.
bool KGeometryResourceBoxCreator::SaveData(std::ostream& out, int& size) {
  const KGeometryResourceBoxCreatorParameters& p = CreatorParameters;
  auto message = [](int field) { return SavingMessage(ClassName, field); };
  return KStreamUtils::Save(out, size, p.Size, message(1).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.Segments), message(2).c_str()) &&
         KStreamUtils::Save(out, size, p.Tiling, message(3).c_str()) &&
         KStreamUtils::Save(out, size, p.SkewTiling, message(4).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.FilledAxis1), message(5).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.FilledAxis2), message(6).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.EmptyAxis1), message(7).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.EmptyAxis2), message(8).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.OffsetAxis1), message(9).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.OffsetAxis2), message(10).c_str()) &&
         KStreamUtils::Save(out, size, p.LogicalSum, message(11).c_str()) &&
         KStreamUtils::Save(out, size, p.LinesMode, message(12).c_str());
}

// Fields read before a failure keep their new values: an 8-byte body fills Size and Segments, then
// fails at field 3.
bool KGeometryResourceBoxCreator::LoadData(std::istream& in, int size) {
  KGeometryResourceBoxCreatorParameters& p = CreatorParameters;
  KRecordReader reader(in, size, ClassName);
  // Counts are stored as uint32; their bits go into the int fields as they are.
  return reader.Read(p.Size, 1) && reader.Read(p.Segments, 2) && reader.Read(p.Tiling, 3) &&
         reader.Read(p.SkewTiling, 4) && reader.Read(p.FilledAxis1, 5) &&
         reader.Read(p.FilledAxis2, 6) && reader.Read(p.EmptyAxis1, 7) &&
         reader.Read(p.EmptyAxis2, 8) && reader.Read(p.OffsetAxis1, 9) &&
         reader.Read(p.OffsetAxis2, 10) && reader.Read(p.LogicalSum, 11) &&
         reader.Read(p.LinesMode, 12) && reader.SkipRest(13);
}

// No size is given here, so nothing after LinesMode is skipped.
bool KGeometryResourceBoxCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  KGeometryResourceBoxCreatorParameters& p = CreatorParameters;
  return v0.Read(p.Size) && v0.Read(p.Segments) && v0.Read(p.Tiling) && v0.Read(p.SkewTiling) &&
         v0.Read(p.FilledAxis1) && v0.Read(p.FilledAxis2) && v0.Read(p.EmptyAxis1) &&
         v0.Read(p.EmptyAxis2) && v0.Read(p.OffsetAxis1) && v0.Read(p.OffsetAxis2) &&
         v0.Read(p.LogicalSum) && v0.Read(p.LinesMode);
}
