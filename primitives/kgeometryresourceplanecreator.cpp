/*
 * Builds the plane's mesh from its parameter block and moves that block to and from streams. The
 * setters pass a clamped value to SetField, which stores it and has the mesh rebuilt; Create then
 * takes a clamped copy and picks the full grid or the tiled build. The grid numbers its vertices
 * by formula, while the tiled build numbers them through vertexMap_ as its cells need them and so
 * creates them last. Loading fills the block alone and leaves the building to Create.
 */
#include "primitives/kgeometryresourceplanecreator.h"

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/klog.h"
#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/ktilepattern.h"

namespace {

const char* const ClassName = "KGeometryResourcePlaneCreator";

// The keys of the tiled build: x index + 1000 * y index.
constexpr unsigned KeyRow = 1000;

}  // namespace

KGeometryResourcePlaneCreator::KGeometryResourcePlaneCreator(KHistory* history,
                                                             KGeometryResource* resource,
                                                             int materialId)
    : KGeometryResourceParametricCreator(history, resource, materialId) {}

float KGeometryResourcePlaneCreator::ClampSize(float value) { return SizeRange.Clamp(value); }

int KGeometryResourcePlaneCreator::ClampSides(int value) { return SidesRange.Clamp(value); }

void KGeometryResourcePlaneCreator::SetSize(float value, bool commit) {
  SetField(&Block::Size, ClampSize(value), commit);
}
void KGeometryResourcePlaneCreator::SetSides(int value, bool commit) {
  SetField(&Block::Sides, ClampSides(value), commit);
}
// The mode is stored unclamped, as CreateGrid only tests it against 0: 1 and 7 both give grid
// lines.
void KGeometryResourcePlaneCreator::SetLinesMode(int value, bool commit) {
  SetField(&Block::LinesMode, value, commit);
}

bool KGeometryResourcePlaneCreator::Create() {
  if (Resource == nullptr) return false;
  // The mesh is built from the block as the setters would have stored it: a
  // loaded document may hold any values, which stay as loaded.
  KGeometryResourcePlaneCreatorParameters p = CreatorParameters;
  p.Size = ClampSize(p.Size);
  // At least 1 side keeps size / sides defined, and at most 100 keeps an x index below KeyRow,
  // which the keys of the tiled build rely on. A loaded 0 is built as 1, a loaded 5000 as 100.
  p.Sides = ClampSides(p.Sides);
  return p.Tiling ? CreateTiled(p) : CreateGrid(p);
}

bool KGeometryResourcePlaneCreator::CreateGrid(const KGeometryResourcePlaneCreatorParameters& p) {
  const int sides = p.Sides;
  // An edge has one vertex more than it has cells: Sides 2 and Size 2 give n = 3, cell = 1,
  // coordinates -1, 0 and 1, 9 vertices and 8 faces.
  const int n = sides + 1;
  const double size = p.Size;
  const double cell = size / sides;

  Resource->Clear();
  if (!Resource->CreateVertices(n * n)) return false;
  int vertex = 0;
  // x runs fastest, so vertex (i, j) has the number j * n + i, which the face loop counts on.
  // AddVertex moves vertex on to the next number.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) AddVertex(vertex, i * cell - size / 2, j * cell - size / 2, 0.0);

  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourcePlaneCreator::Create Cannot create surface");
    return false;
  }
  ApplyCommonToSurface(surface);
  if (!surface->CreateFaces(2 * sides * sides)) return false;

  const bool outline = p.LinesMode == 0;
  int face = 0;
  for (int j = 0; j < sides; ++j) {
    for (int i = 0; i < sides; ++i) {
      const int corner = j * n + i;
      // Bit 0 is the edge from a face's first vertex to its second, bit 1 second to third, bit 2
      // third to first. The cell's diagonal is edge 2 of the first face and edge 0 of the second,
      // so neither mask draws it.
      int bitsA = 1 | 2;
      int bitsB = 2 | 4;
      if (outline) {
        // A cell's side is drawn only on the border of the plane: the first face holds bottom and
        // right, the second top and left. With Sides 2, cell (0, 0) gets 1 and 4, its bottom and
        // left edges.
        bitsA = (j == 0 ? 1 : 0) | (i == sides - 1 ? 2 : 0);
        bitsB = (j == sides - 1 ? 2 : 0) | (i == 0 ? 4 : 0);
      }
      AddFace(surface, face, corner, corner + 1, corner + n + 1, bitsA);
      AddFace(surface, face, corner, corner + n + 1, corner + n, bitsB);
    }
  }
  Resource->UpdateNormals();
  return true;
}

bool KGeometryResourcePlaneCreator::CreateTiled(const KGeometryResourcePlaneCreatorParameters& p) {
  const int sides = p.Sides;
  const double size = p.Size;
  const double cell = size / sides;
  const KTilePattern pattern(p.FilledAxis1, p.FilledAxis2, p.EmptyAxis1, p.EmptyAxis2,
                             p.OffsetAxis1, p.OffsetAxis2, p.LogicalSum);

  Resource->Clear();
  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourcePlaneCreator::Create Cannot create surface");
    return false;
  }
  ApplyCommonToSurface(surface);

  // Faces are created in one call with their exact number, so this pass must test the same cells
  // as the building pass below.
  int cells = 0;
  for (int i = 0; i < sides; ++i)
    for (int j = 0; j < sides; ++j)
      if (pattern.IsCellBuilt(i, j)) ++cells;
  if (!surface->CreateFaces(2 * cells)) return false;

  vertexMap_.Clear();
  int face = 0;
  for (int i = 0; i < sides; ++i) {
    for (int j = 0; j < sides; ++j) {
      if (!pattern.IsCellBuilt(i, j)) continue;
      // Neighbouring cells compute the same key for a shared corner and so share its vertex. Cell
      // (2, 3) has key 3002 and its opposite corner 4003.
      const unsigned key = static_cast<unsigned>(i) + KeyRow * static_cast<unsigned>(j);
      const int c00 = GetVertexIndex(key);
      const int c10 = GetVertexIndex(key + 1);
      const int c11 = GetVertexIndex(key + 1 + KeyRow);
      AddFace(surface, face, c00, c10, c11, 7);
      const int c01 = GetVertexIndex(key + KeyRow);
      AddFace(surface, face, c00, c11, c01, 7);
    }
  }

  if (!Resource->CreateVertices(vertexMap_.GetCount())) {
    vertexMap_.Clear();
    return false;
  }
  // The key gives the position and the index the slot: 3002 splits back into x index 2 and y index
  // 3. A copy of index is passed because AddVertex advances its argument.
  for (const auto& [key, index] : vertexMap_.GetIndices()) {
    int vertex = index;
    AddVertex(vertex, (key % KeyRow) * cell - size / 2, (key / KeyRow) * cell - size / 2, 0.0);
  }
  HideInnerEdges();
  vertexMap_.Clear();
  Resource->UpdateNormals();
  return true;
}

// The order of the fields is the format, shared with both loaders. Ten values of 4 bytes and one
// bool make the 41 bytes of the chunk.
bool KGeometryResourcePlaneCreator::SaveData(std::ostream& out, int& size) {
  const KGeometryResourcePlaneCreatorParameters& p = CreatorParameters;
  auto message = [](int field) { return SavingMessage(ClassName, field); };
  return KStreamUtils::Save(out, size, p.Size, message(1).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.Sides), message(2).c_str()) &&
         KStreamUtils::Save(out, size, p.LinesMode, message(3).c_str()) &&
         KStreamUtils::Save(out, size, p.Tiling, message(4).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.FilledAxis1), message(5).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.FilledAxis2), message(6).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.EmptyAxis1), message(7).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.EmptyAxis2), message(8).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.OffsetAxis1), message(9).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.OffsetAxis2), message(10).c_str()) &&
         KStreamUtils::Save(out, size, p.LogicalSum, message(11).c_str());
}

// Values go straight into the block, unclamped, so the fields read before a failure stay changed.
bool KGeometryResourcePlaneCreator::LoadData(std::istream& in, int size) {
  KGeometryResourcePlaneCreatorParameters& p = CreatorParameters;
  KRecordReader reader(in, size, ClassName);
  // Counts are stored as uint32; their bits go into the int fields as they are.
  return reader.Read(p.Size, 1) && reader.Read(p.Sides, 2) && reader.Read(p.LinesMode, 3) &&
         reader.Read(p.Tiling, 4) && reader.Read(p.FilledAxis1, 5) &&
         reader.Read(p.FilledAxis2, 6) && reader.Read(p.EmptyAxis1, 7) &&
         reader.Read(p.EmptyAxis2, 8) && reader.Read(p.OffsetAxis1, 9) &&
         reader.Read(p.OffsetAxis2, 10) && reader.Read(p.LogicalSum, 11) && reader.SkipRest(12);
}

bool KGeometryResourcePlaneCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  KGeometryResourcePlaneCreatorParameters& p = CreatorParameters;
  return v0.Read(p.Size) && v0.Read(p.Sides) && v0.Read(p.LinesMode) && v0.Read(p.Tiling) &&
         v0.Read(p.FilledAxis1) && v0.Read(p.FilledAxis2) && v0.Read(p.EmptyAxis1) &&
         v0.Read(p.EmptyAxis2) && v0.Read(p.OffsetAxis1) && v0.Read(p.OffsetAxis2) &&
         v0.Read(p.LogicalSum);
}
