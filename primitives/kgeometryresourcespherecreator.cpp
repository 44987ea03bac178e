/*
 * Builds the sphere's mesh from its parameter block and moves that block to and from streams.
 * Create makes one surface from a clamped copy and hands both to the full or the tiled build. The
 * two builds share one numbering of the full sphere's vertices, south pole 0, then circle by
 * circle, north pole last, and SetGridVertex turns such a number into a position. The full build
 * uses the number as the vertex index too; the tiled build maps it to a compact index through
 * vertexMap_, which is why its vertices are created after its faces.
 */
#include "primitives/kgeometryresourcespherecreator.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "core/klog.h"
#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/ktilepattern.h"

namespace {

const char* const ClassName = "KGeometryResourceSphereCreator";
constexpr double Pi = 3.14159265358979323846;

// Edge bits (bit 0 edge 0, bit 1 edge 1, bit 2 edge 2) of the four kinds of
// face, by line style code.
struct SphereEdgeBits {
  // The masks fit the vertex order CreateGrid gives each kind of face. Edge 1 of a south face is
  // the first circle and edge 0 of a north face the last one, their other edges being meridians.
  // In faceA and faceB edge 0 is a circle, edge 2 a meridian and edge 1 the cell's diagonal.
  int south;
  int faceA;
  int faceB;
  int north;
};
// The index is the code from GetLinesStyle, so rows and codes must change together. No faceA or
// faceB value has bit 1 set, which keeps the diagonals undrawn.
constexpr SphereEdgeBits EdgeBits[6] = {
    {2, 4, 4, 1},  // 0 meridians between the first and last circle, which are drawn
    {5, 5, 5, 7},  // 1 meridians and circles
    {2, 1, 1, 1},  // 2 circles only
    {5, 4, 4, 6},  // 3 meridians only
    {2, 5, 5, 1},  // 4 circles, and meridians off the pole caps
    {0, 0, 0, 0},  // 5 no lines
};

}  // namespace

KGeometryResourceSphereCreator::KGeometryResourceSphereCreator(KHistory* history,
                                                               KGeometryResource* resource,
                                                               int materialId)
    : KGeometryResourceParametricCreator(history, resource, materialId) {}

KGeometryResourceSphereCreatorParameters KGeometryResourceSphereCreator::Clamped(
    const KGeometryResourceSphereCreatorParameters& p) {
  // The full copy carries over the flags and LogicalSum, which have no range. Sides of at least 3
  // also ensures at least two bands, so there is always a circle between the poles.
  KGeometryResourceSphereCreatorParameters c = p;
  c.Radius = RadiusRange.Clamp(p.Radius);
  c.Sides = SidesRange.Clamp(p.Sides);
  c.FilledAxis1 = KTilePattern::ClampFilled(p.FilledAxis1);
  c.FilledAxis2 = KTilePattern::ClampFilled(p.FilledAxis2);
  c.EmptyAxis1 = KTilePattern::ClampEmpty(p.EmptyAxis1);
  c.EmptyAxis2 = KTilePattern::ClampEmpty(p.EmptyAxis2);
  c.OffsetAxis1 = KTilePattern::ClampOffset(p.OffsetAxis1);
  c.OffsetAxis2 = KTilePattern::ClampOffset(p.OffsetAxis2);
  return c;
}

void KGeometryResourceSphereCreator::SetRadius(float value, bool commit) {
  SetField(&Block::Radius, RadiusRange.Clamp(value), commit);
}
void KGeometryResourceSphereCreator::SetSides(int value, bool commit) {
  SetField(&Block::Sides, SidesRange.Clamp(value), commit);
}
void KGeometryResourceSphereCreator::SetVerticalLines(bool value, bool commit) {
  SetField(&Block::VerticalLines, value, commit);
}
void KGeometryResourceSphereCreator::SetHorizontalLines(bool value, bool commit) {
  SetField(&Block::HorizontalLines, value, commit);
}
void KGeometryResourceSphereCreator::SetEmptyPole(bool value, bool commit) {
  SetField(&Block::EmptyPole, value, commit);
}

// EmptyPole counts only while meridians are drawn: without them the code is 2 or 5 whatever its
// value.
int KGeometryResourceSphereCreator::GetLinesStyle() const {
  const KGeometryResourceSphereCreatorParameters& p = CreatorParameters;
  if (!p.VerticalLines) return p.HorizontalLines ? 2 : 5;
  if (p.EmptyPole) return p.HorizontalLines ? 4 : 0;
  return p.HorizontalLines ? 1 : 3;
}

// Undoes the numbering 1 + (circle - 1) * sides + column. With 6 sides there are 3 bands and the
// north pole is 13; key 8 gives circle 2, column 1, which is latitude 120 - 90 = 30 degrees and
// longitude 60 degrees.
void KGeometryResourceSphereCreator::SetGridVertex(
    const KGeometryResourceSphereCreatorParameters& p, int index, unsigned key) {
  const int sides = p.Sides;
  const int bands = (sides + 1) / 2;
  const unsigned last = static_cast<unsigned>((bands - 1) * sides + 1);
  const double radius = p.Radius;
  if (key == 0) {
    AddVertex(index, 0.0, 0.0, -radius);
    return;
  }
  if (key >= last) {
    AddVertex(index, 0.0, 0.0, radius);
    return;
  }
  const int circle = static_cast<int>((key - 1) / static_cast<unsigned>(sides)) + 1;
  const int column = static_cast<int>((key - 1) % static_cast<unsigned>(sides));
  const double latitude = circle * Pi / bands - Pi / 2;
  const double longitude = 2 * Pi * column / sides;
  AddVertex(index, radius * std::cos(latitude) * std::cos(longitude),
            radius * std::cos(latitude) * std::sin(longitude), radius * std::sin(latitude));
}

bool KGeometryResourceSphereCreator::Create() {
  if (Resource == nullptr) return false;
  const KGeometryResourceSphereCreatorParameters p = Clamped(CreatorParameters);

  Resource->Clear();
  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourceSphereCreator::Create Cannot create surface");
    return false;
  }
  ApplyCommonToSurface(surface);
  return p.Tiling ? CreateTiled(p, surface) : CreateGrid(p, surface);
}

bool KGeometryResourceSphereCreator::CreateGrid(const KGeometryResourceSphereCreatorParameters& p,
                                                KGeometrySurface* surface) {
  const int sides = p.Sides;
  const int bands = (sides + 1) / 2;
  // This is bands - 1 circles of sides vertices plus two poles. With 30 sides there are 15 bands,
  // 14 circles and 422 vertices; 13 middle bands of 60 faces and two caps of 30 make 840 faces.
  const int vertexCount = ((sides - 3) / 2 + 1) * sides + 2;
  if (!Resource->CreateVertices(vertexCount) ||
      !surface->CreateFaces(2 * sides * ((sides - 3) / 2) + 2 * sides))
    return false;

  const int style = GetLinesStyle();
  const SphereEdgeBits& bits = EdgeBits[style];
  const int south = 0;
  const int north = vertexCount - 1;
  auto at = [sides](int circle, int column) { return 1 + (circle - 1) * sides + column; };

  int face = 0;
  auto add = [&](int a, int b, int c, int edgeBits) {
    // The flag must be set before AddFace, which moves face on to the next one.
    surface->Faces[static_cast<size_t>(face)].ShadingFlags = KFace::SmoothFace;
    AddFace(surface, face, a, b, c, edgeBits);
  };

  SetGridVertex(p, south, 0);
  for (int l = 1; l < bands; ++l) {
    // Faces of this pass already name vertices of circle l + 1, which get their positions in the
    // next pass, so the normals have to wait until the loop is done.
    for (int c = 0; c < sides; ++c) SetGridVertex(p, at(l, c), static_cast<unsigned>(at(l, c)));
    for (int c = 0; c < sides; ++c) {
      // The last column wraps to column 0, closing the band without a doubled seam vertex.
      const int cn = (c + 1) % sides;
      if (l == 1) add(south, at(1, cn), at(1, c), bits.south);
      if (l < bands - 1) {
        int a = bits.faceA;
        int b = bits.faceB;
        // Meridians with empty poles: the first and last circle are drawn.
        if (style == 0 && l == bands - 2) a = 5;
        // In style 0 the first circle is edge 0 of faceB at l = 1, and the last circle is edge 0
        // of faceA at l = bands - 2; 5 adds that edge to the meridian's 4.
        if (style == 0 && l == 1) b = 5;
        add(at(l + 1, cn), at(l + 1, c), at(l, cn), a);
        add(at(l, c), at(l, cn), at(l + 1, c), b);
      } else {
        add(at(l, c), at(l, cn), north, bits.north);
      }
    }
  }
  SetGridVertex(p, north, static_cast<unsigned>(north));
  Resource->UpdateNormals();
  return true;
}

bool KGeometryResourceSphereCreator::CreateTiled(const KGeometryResourceSphereCreatorParameters& p,
                                                 KGeometrySurface* surface) {
  const int sides = p.Sides;
  const int bands = (sides + 1) / 2;
  const unsigned north = static_cast<unsigned>((bands - 1) * sides + 1);
  const KTilePattern pattern(p.FilledAxis1, p.FilledAxis2, p.EmptyAxis1, p.EmptyAxis2,
                             p.OffsetAxis1, p.OffsetAxis2, p.LogicalSum);
  // The pattern sees the band row moved up by the number of sides: with 30 sides, row 1 is tested
  // as 31.
  auto built = [&](int row, int column) { return pattern.IsCellBuilt(row + sides, column); };

  int faces = 0;
  // Band j lies between circles j - 1 and j. The first and last bands touch a pole and have one
  // triangle per cell, the others two; the total must match what the loop below adds.
  for (int j = 1; j <= bands; ++j)
    for (int c = 0; c < sides; ++c)
      if (built(j, c)) faces += (j == 1 || j == bands) ? 1 : 2;
  if (!surface->CreateFaces(faces)) return false;

  auto at = [sides](int circle, int column) {
    return static_cast<unsigned>(1 + (circle - 1) * sides + column);
  };
  vertexMap_.Clear();
  int face = 0;
  auto add = [&](unsigned a, unsigned b, unsigned c) {
    // Separate statements fix the order in which new keys get their indices; as arguments of one
    // call their order of evaluation would be open.
    const int ia = GetVertexIndex(a);
    const int ib = GetVertexIndex(b);
    const int ic = GetVertexIndex(c);
    surface->Faces[static_cast<size_t>(face)].ShadingFlags = KFace::SmoothFace;
    AddFace(surface, face, ia, ib, ic, 7);
  };
  for (int j = 1; j <= bands; ++j) {
    for (int c = 0; c < sides; ++c) {
      if (!built(j, c)) continue;
      const int cn = (c + 1) % sides;
      if (j == 1) {
        add(0, at(1, cn), at(1, c));
      } else if (j == bands) {
        add(at(bands - 1, c), at(bands - 1, cn), north);
      } else {
        // The cell is split from (j - 1, c) to (j, cn), the other diagonal than in CreateGrid.
        add(at(j - 1, c), at(j, cn), at(j, c));
        add(at(j - 1, cn), at(j, cn), at(j - 1, c));
      }
    }
  }

  // Only now is the number of distinct corners known. The map is a member and outlives the call,
  // so it is emptied on failure too.
  if (!Resource->CreateVertices(vertexMap_.GetCount())) {
    vertexMap_.Clear();
    return false;
  }
  for (const auto& [key, index] : vertexMap_.GetIndices()) SetGridVertex(p, index, key);
  HideInnerEdges();
  vertexMap_.Clear();
  Resource->UpdateNormals();
  return true;
}

// The order of the fields is the format and must match both loaders. Nine values of 4 bytes and
// four bools make the 40 bytes of the chunk.
bool KGeometryResourceSphereCreator::SaveData(std::ostream& out, int& size) {
  const KGeometryResourceSphereCreatorParameters& p = CreatorParameters;
  auto save = [&](auto value, int field) {
    return KStreamUtils::Save(out, size, value, SavingMessage(ClassName, field).c_str());
  };
  auto count = [](int value) { return static_cast<unsigned>(value); };
  return save(p.Radius, 1) && save(count(p.Sides), 2) && save(p.HorizontalLines, 3) &&
         save(p.VerticalLines, 4) && save(p.EmptyPole, 5) && save(p.Tiling, 6) &&
         save(count(p.FilledAxis1), 7) && save(count(p.FilledAxis2), 8) &&
         save(count(p.EmptyAxis1), 9) && save(count(p.EmptyAxis2), 10) &&
         save(count(p.OffsetAxis1), 11) && save(count(p.OffsetAxis2), 12) && save(p.LogicalSum, 13);
}

bool KGeometryResourceSphereCreator::LoadData(std::istream& in, int size) {
  KGeometryResourceSphereCreatorParameters& p = CreatorParameters;
  KRecordReader reader(in, size, ClassName);
  // Counts are stored as uint32; their bits go into the int fields as they are.
  return reader.Read(p.Radius, 1) && reader.Read(p.Sides, 2) && reader.Read(p.HorizontalLines, 3) &&
         reader.Read(p.VerticalLines, 4) && reader.Read(p.EmptyPole, 5) &&
         reader.Read(p.Tiling, 6) && reader.Read(p.FilledAxis1, 7) &&
         reader.Read(p.FilledAxis2, 8) && reader.Read(p.EmptyAxis1, 9) &&
         reader.Read(p.EmptyAxis2, 10) && reader.Read(p.OffsetAxis1, 11) &&
         reader.Read(p.OffsetAxis2, 12) && reader.Read(p.LogicalSum, 13) && reader.SkipRest(14);
}

// No size is passed here, so there is no rest to skip: exactly these fields must be read, in the
// order of SaveData.
bool KGeometryResourceSphereCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  KGeometryResourceSphereCreatorParameters& p = CreatorParameters;
  return v0.Read(p.Radius) && v0.Read(p.Sides) && v0.Read(p.HorizontalLines) &&
         v0.Read(p.VerticalLines) && v0.Read(p.EmptyPole) && v0.Read(p.Tiling) &&
         v0.Read(p.FilledAxis1) && v0.Read(p.FilledAxis2) && v0.Read(p.EmptyAxis1) &&
         v0.Read(p.EmptyAxis2) && v0.Read(p.OffsetAxis1) && v0.Read(p.OffsetAxis2) &&
         v0.Read(p.LogicalSum);
}
