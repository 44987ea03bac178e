/*
 * Builds a torus mesh, either as a full wrapped grid or as just the cells a tile pattern selects,
 * and saves and loads its parameters. Create clamps a copy of the block, makes the surface and
 * hands both to CreateGrid or CreateTiled, depending on Tiling. Both number a grid point as s *
 * sides2 + b and place it through SetGridVertex, but the tiled build renumbers the points so that
 * only those in use become vertices. The grid sizes its vertices first; the tiled build makes its
 * faces first, because they determine how many vertices it needs.
 */
#include "primitives/kgeometryresourcetoruscreator.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

#include "core/klog.h"
#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/ktilepattern.h"

namespace {

const char* const ClassName = "KGeometryResourceTorusCreator";
constexpr double TwoPi = 6.283185307179586;

}  // namespace

KGeometryResourceTorusCreator::KGeometryResourceTorusCreator(KHistory* history,
                                                             KGeometryResource* resource,
                                                             int materialId)
    : KGeometryResourceParametricCreator(history, resource, materialId) {}

KGeometryResourceTorusCreatorParameters KGeometryResourceTorusCreator::Clamped(
    const KGeometryResourceTorusCreatorParameters& p) {
  // The copy carries the line flags, Tiling and LogicalSum over as they are; only numbers with a
  // range are changed.
  KGeometryResourceTorusCreatorParameters c = p;
  c.Radius1 = Radius1Range.Clamp(p.Radius1);
  c.Radius2 = Radius2Range.Clamp(p.Radius2);
  c.Sides1 = Sides1Range.Clamp(p.Sides1);
  c.Sides2 = Sides2Range.Clamp(p.Sides2);
  c.FilledAxis1 = KTilePattern::ClampFilled(p.FilledAxis1);
  c.FilledAxis2 = KTilePattern::ClampFilled(p.FilledAxis2);
  c.EmptyAxis1 = KTilePattern::ClampEmpty(p.EmptyAxis1);
  c.EmptyAxis2 = KTilePattern::ClampEmpty(p.EmptyAxis2);
  c.OffsetAxis1 = KTilePattern::ClampOffset(p.OffsetAxis1);
  c.OffsetAxis2 = KTilePattern::ClampOffset(p.OffsetAxis2);
  return c;
}

void KGeometryResourceTorusCreator::SetRadius1(float value, bool commit) {
  SetField(&Block::Radius1, Radius1Range.Clamp(value), commit);
}
void KGeometryResourceTorusCreator::SetRadius2(float value, bool commit) {
  SetField(&Block::Radius2, Radius2Range.Clamp(value), commit);
}
void KGeometryResourceTorusCreator::SetSides1(int value, bool commit) {
  SetField(&Block::Sides1, Sides1Range.Clamp(value), commit);
}
void KGeometryResourceTorusCreator::SetSides2(int value, bool commit) {
  SetField(&Block::Sides2, Sides2Range.Clamp(value), commit);
}
// The two line flags affect only the full grid; CreateTiled doesn't read them.
void KGeometryResourceTorusCreator::SetRadius1Lines(bool value, bool commit) {
  SetField(&Block::Radius1Lines, value, commit);
}
void KGeometryResourceTorusCreator::SetRadius2Lines(bool value, bool commit) {
  SetField(&Block::Radius2Lines, value, commit);
}

void KGeometryResourceTorusCreator::SetGridVertex(const KGeometryResourceTorusCreatorParameters& p,
                                                  int index, int s, int b) {
  // The tube angle starts at the top of the tube, not at its outer side. With Radius1 2, Radius2
  // 0.5 and Sides2 4, b = 0 to 3 give distances 2, 2.5, 2, 1.5 from the axis and z values 0.5, 0,
  // -0.5, 0.
  const double around = TwoPi * s / p.Sides1;
  const double tube = TwoPi * b / p.Sides2;
  const double distance = p.Radius1 + p.Radius2 * std::sin(tube);
  AddVertex(index, std::cos(around) * distance, std::sin(around) * distance,
            p.Radius2 * std::cos(tube));
}

bool KGeometryResourceTorusCreator::Create() {
  if (Resource == nullptr) return false;
  // Both builders rely on this clamp: with at least 3 sides each way, the wrapped neighbours of a
  // cell are distinct points and the divisions by the side counts are valid.
  const KGeometryResourceTorusCreatorParameters p = Clamped(CreatorParameters);

  Resource->Clear();
  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourceTorusCreator::Create Cannot create surface");
    return false;
  }
  ApplyCommonToSurface(surface);
  return p.Tiling ? CreateTiled(p, surface) : CreateGrid(p, surface);
}

bool KGeometryResourceTorusCreator::CreateGrid(const KGeometryResourceTorusCreatorParameters& p,
                                               KGeometrySurface* surface) {
  const int sides1 = p.Sides1;
  const int sides2 = p.Sides2;
  // The grid closes on itself, so there is no extra seam row as in an open grid: 3 by 3 sides give
  // 9 vertices and 18 triangles.
  if (!Resource->CreateVertices(sides1 * sides2) || !surface->CreateFaces(2 * sides1 * sides2))
    return false;

  // Edge 0 runs around the z axis, edge 1 around the tube, edge 2 is the
  // cell's diagonal.
  const int bits = (p.Radius1Lines ? 1 : 0) | (p.Radius2Lines ? 2 : 0);
  int face = 0;
  for (int s = 0; s < sides1; ++s) {
    // The last ring joins back to the first: with 3 sides, s = 2 gives sn = 0. The tube index
    // wraps in the same way.
    const int sn = (s + 1) % sides1;
    for (int b = 0; b < sides2; ++b) {
      const int bn = (b + 1) % sides2;
      // A cell sets only its own corner c. Its faces may name points of the next ring that have no
      // position yet, which is why UpdateNormals has to wait until both loops are done.
      SetGridVertex(p, s * sides2 + b, s, b);
      const int c = s * sides2 + b;
      const int cv = s * sides2 + bn;
      const int n = sn * sides2 + b;
      const int nv = sn * sides2 + bn;
      // The flag is set before AddFace because that call moves face on to the next slot.
      surface->Faces[static_cast<size_t>(face)].ShadingFlags = KFace::SmoothFace;
      // Both triangles run counterclockwise seen from outside the tube. Their corner orders put
      // the edge around the axis first, the one around the tube second and the diagonal last, so
      // the same bits fit both; reordering the corners would show the wrong lines.
      AddFace(surface, face, n, c, cv, bits);
      surface->Faces[static_cast<size_t>(face)].ShadingFlags = KFace::SmoothFace;
      AddFace(surface, face, cv, nv, n, bits);
    }
  }
  Resource->UpdateNormals();
  return true;
}

bool KGeometryResourceTorusCreator::CreateTiled(const KGeometryResourceTorusCreatorParameters& p,
                                                KGeometrySurface* surface) {
  const int sides1 = p.Sides1;
  const int sides2 = p.Sides2;
  const KTilePattern pattern(p.FilledAxis1, p.FilledAxis2, p.EmptyAxis1, p.EmptyAxis2,
                             p.OffsetAxis1, p.OffsetAxis2, p.LogicalSum);
  // The cells are counted in a pass of their own so that the faces can be allocated once at their
  // exact number. The build loop below must apply the same IsCellBuilt test, or the face count
  // would not match.
  int cells = 0;
  for (int s = 0; s < sides1; ++s)
    for (int b = 0; b < sides2; ++b)
      if (pattern.IsCellBuilt(s, b)) ++cells;
  if (!surface->CreateFaces(2 * cells)) return false;

  // The vertices are numbered as GetVertexIndex numbers them, in the order
  // the faces first use their keys (s * sides 2 + b). The keys are the grid's
  // own vertex numbers, so a table over the grid serves as the map (an
  // ordered map cost more than the rest of the build).
  const unsigned keyCount = static_cast<unsigned>(sides1) * static_cast<unsigned>(sides2);
  // numbers maps a key to its vertex, with -1 for a key not met yet, and keys is the reverse, so
  // keys[numbers[key]] == key for each key in use.
  std::vector<int> numbers(keyCount, -1);
  std::vector<unsigned> keys;
  keys.reserve(keyCount);
  // With Sides2 4, cell (0, 0) asks for keys 0, 1, 4, 5 and gets vertices 0, 1, 2, 3. If cell (0,
  // 1) is built next, its keys 1, 2, 5, 6 give 1, 4, 3, 5, so the shared side is reused.
  auto vertexIndex = [&](unsigned key) {
    int& number = numbers[key];
    if (number < 0) {
      number = static_cast<int>(keys.size());
      keys.push_back(key);
    }
    return number;
  };
  int face = 0;
  for (int s = 0; s < sides1; ++s) {
    const unsigned sn = static_cast<unsigned>((s + 1) % sides1);
    for (int b = 0; b < sides2; ++b) {
      if (!pattern.IsCellBuilt(s, b)) continue;
      const unsigned bn = static_cast<unsigned>((b + 1) % sides2);
      const unsigned row = static_cast<unsigned>(s) * static_cast<unsigned>(sides2);
      const unsigned nextRow = sn * static_cast<unsigned>(sides2);
      // Each lookup is a statement of its own because it may hand out a new number. As arguments
      // of AddFace they would run in an order C++ leaves open, and the numbering could change.
      const int c = vertexIndex(row + static_cast<unsigned>(b));
      const int cv = vertexIndex(row + bn);
      const int n = vertexIndex(nextRow + static_cast<unsigned>(b));
      surface->Faces[static_cast<size_t>(face)].ShadingFlags = KFace::SmoothFace;
      // All three edges start out shown, and HideInnerEdges runs once the mesh is complete. The
      // corner order differs from the one in CreateGrid: here the diagonal is the second edge, so
      // that function's bits would not fit.
      AddFace(surface, face, c, cv, n, 7);
      const int nv = vertexIndex(nextRow + bn);
      surface->Faces[static_cast<size_t>(face)].ShadingFlags = KFace::SmoothFace;
      AddFace(surface, face, nv, n, cv, 7);
    }
  }

  // Only now is the number of distinct points known. The faces already refer to these indices, so
  // the vertices must be filled in the order of keys.
  if (!Resource->CreateVertices(static_cast<int>(keys.size()))) return false;
  // Division and remainder undo the key: with Sides2 4, key 6 is s = 1, b = 2.
  for (std::size_t index = 0; index < keys.size(); ++index)
    SetGridVertex(p, static_cast<int>(index),
                  static_cast<int>(keys[index] / static_cast<unsigned>(sides2)),
                  static_cast<int>(keys[index] % static_cast<unsigned>(sides2)));
  HideInnerEdges();
  Resource->UpdateNormals();
  return true;
}

bool KGeometryResourceTorusCreator::SaveData(std::ostream& out, int& size) {
  const KGeometryResourceTorusCreatorParameters& p = CreatorParameters;
  auto save = [&](auto value, int field) {
    return KStreamUtils::Save(out, size, value, SavingMessage(ClassName, field).c_str());
  };
  // Side and tile counts are written as unsigned, while the flags keep their bool type. The type
  // passed to save sets what is written, so it has to agree with what LoadData reads.
  auto count = [](int value) { return static_cast<unsigned>(value); };
  return save(p.Radius1, 1) && save(p.Radius2, 2) && save(count(p.Sides1), 3) &&
         save(count(p.Sides2), 4) && save(p.Radius1Lines, 5) && save(p.Radius2Lines, 6) &&
         save(p.Tiling, 7) && save(count(p.FilledAxis1), 8) && save(count(p.FilledAxis2), 9) &&
         save(count(p.EmptyAxis1), 10) && save(count(p.EmptyAxis2), 11) &&
         save(count(p.OffsetAxis1), 12) && save(count(p.OffsetAxis2), 13) && save(p.LogicalSum, 14);
}

bool KGeometryResourceTorusCreator::LoadData(std::istream& in, int size) {
  // Values land in the block unclamped, and a failed read stops the chain with the earlier fields
  // already replaced.
  KGeometryResourceTorusCreatorParameters& p = CreatorParameters;
  KRecordReader reader(in, size, ClassName);
  // Counts are stored as uint32; their bits go into the int fields as they are.
  return reader.Read(p.Radius1, 1) && reader.Read(p.Radius2, 2) && reader.Read(p.Sides1, 3) &&
         reader.Read(p.Sides2, 4) && reader.Read(p.Radius1Lines, 5) &&
         reader.Read(p.Radius2Lines, 6) && reader.Read(p.Tiling, 7) &&
         reader.Read(p.FilledAxis1, 8) && reader.Read(p.FilledAxis2, 9) &&
         reader.Read(p.EmptyAxis1, 10) && reader.Read(p.EmptyAxis2, 11) &&
         reader.Read(p.OffsetAxis1, 12) && reader.Read(p.OffsetAxis2, 13) &&
         reader.Read(p.LogicalSum, 14) && reader.SkipRest(15);
}

bool KGeometryResourceTorusCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  KGeometryResourceTorusCreatorParameters& p = CreatorParameters;
  // The fields come in the same order as in LoadData, but without field numbers or a record size
  // to check against.
  return v0.Read(p.Radius1) && v0.Read(p.Radius2) && v0.Read(p.Sides1) && v0.Read(p.Sides2) &&
         v0.Read(p.Radius1Lines) && v0.Read(p.Radius2Lines) && v0.Read(p.Tiling) &&
         v0.Read(p.FilledAxis1) && v0.Read(p.FilledAxis2) && v0.Read(p.EmptyAxis1) &&
         v0.Read(p.EmptyAxis2) && v0.Read(p.OffsetAxis1) && v0.Read(p.OffsetAxis2) &&
         v0.Read(p.LogicalSum);
}
