/*
 * Builds a flat rectangular grid mesh with texture coordinates, and saves and loads the six
 * parameters behind it. The setters clamp sizes and segment counts before they store them, while
 * the two loaders put raw stream values into CreatorParameters, so Create works on a Clamped copy.
 * Create lays out the vertices row by row from the bottom, then the faces, which compute their
 * corner indices from that same row order. Saving and both ways of loading share one field order,
 * so a change to it has to be made in all three.
 */
#include "primitives/kgeometryresourcetexturedplanecreator.h"

#include <istream>
#include <ostream>

#include "core/klog.h"
#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"

namespace {

const char* const ClassName = "KGeometryResourceTexturedPlaneCreator";

}  // namespace

KGeometryResourceTexturedPlaneCreator::KGeometryResourceTexturedPlaneCreator(
    KHistory* history, KGeometryResource* resource, int materialId)
    : KGeometryResourceParametricCreator(history, resource, materialId) {}

KGeometryResourceTexturedPlaneCreatorParameters KGeometryResourceTexturedPlaneCreator::Clamped(
    const KGeometryResourceTexturedPlaneCreatorParameters& p) {
  // Starting from a full copy lets LinesMode and TextureId, which have no range, pass through
  // unchanged.
  KGeometryResourceTexturedPlaneCreatorParameters c = p;
  c.Width = WidthRange.Clamp(p.Width);
  c.Height = HeightRange.Clamp(p.Height);
  c.WidthSegments = WidthSegmentsRange.Clamp(p.WidthSegments);
  c.HeightSegments = HeightSegmentsRange.Clamp(p.HeightSegments);
  return c;
}

int KGeometryResourceTexturedPlaneCreator::GetTextureId() { return CreatorParameters.TextureId; }

void KGeometryResourceTexturedPlaneCreator::SetTextureId(int value, bool commit) {
  SetField(&Block::TextureId, value, commit);
}
void KGeometryResourceTexturedPlaneCreator::SetWidth(float value, bool commit) {
  SetField(&Block::Width, WidthRange.Clamp(value), commit);
}
void KGeometryResourceTexturedPlaneCreator::SetHeight(float value, bool commit) {
  SetField(&Block::Height, HeightRange.Clamp(value), commit);
}
void KGeometryResourceTexturedPlaneCreator::SetWidthSegments(int value, bool commit) {
  SetField(&Block::WidthSegments, WidthSegmentsRange.Clamp(value), commit);
}
void KGeometryResourceTexturedPlaneCreator::SetHeightSegments(int value, bool commit) {
  SetField(&Block::HeightSegments, HeightSegmentsRange.Clamp(value), commit);
}
void KGeometryResourceTexturedPlaneCreator::SetLinesMode(int value, bool commit) {
  SetField(&Block::LinesMode, value, commit);
}

bool KGeometryResourceTexturedPlaneCreator::Create() {
  if (Resource == nullptr) return false;
  // A loaded block may hold any value. The clamp keeps both segment counts at 1 or more, so the
  // divisions by rows and columns below cannot divide by zero.
  const KGeometryResourceTexturedPlaneCreatorParameters p = Clamped(CreatorParameters);
  const int columns = p.WidthSegments;
  const int rows = p.HeightSegments;

  // The vertices are sized before the surface exists.
  Resource->Clear();
  // A grid has one more vertex than cells in each direction: the default 3 by 2 cells need 4 * 3 =
  // 12 vertices. Clear has already run, so a false from here on leaves the old mesh gone.
  if (!Resource->CreateVertices((columns + 1) * (rows + 1))) return false;
  const float cellWidth = p.Width / static_cast<float>(columns);
  const float cellHeight = p.Height / static_cast<float>(rows);
  // The loops don't step this counter themselves; AddVertex moves it on. Vertex (i, j) must land
  // at i * (columns + 1) + j, because the face loop relies on it.
  int vertex = 0;
  for (int i = 0; i <= rows; ++i)
    for (int j = 0; j <= columns; ++j)
      AddVertex(vertex, j * static_cast<double>(cellWidth) - p.Width * 0.5,
                i * static_cast<double>(cellHeight) - p.Height * 0.5, 0.0);

  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourceTexturedPlaneCreator::Create Cannot create surface");
    return false;
  }
  ApplyCommonToSurface(surface);
  if (!surface->CreateFaces(2 * columns * rows)) return false;
  surface->HasTextureCoordinates = true;

  // Bit 1 shows a triangle's first edge, 2 its second and 4 its third. The cell's diagonal is the
  // third edge of the first triangle and the first edge of the second, so neither mode sets its
  // bit.
  const bool outline = p.LinesMode == 0;
  const float f = 1.0f / static_cast<float>(rows);
  const float g = 1.0f / static_cast<float>(columns);
  int face = 0;
  for (int j = 0; j < rows; ++j) {
    for (int k = 0; k < columns; ++k) {
      // The corners are a bottom left, b bottom right, d top right and e top left. With 3 columns,
      // cell j = 1, k = 0 gets a = 4, b = 5, d = 9, e = 8.
      const int a = k + (columns + 1) * j;
      const int b = a + 1;
      const int d = k + (columns + 1) * (j + 1) + 1;
      const int e = d - 1;
      const float left = static_cast<float>(k) * g;
      const float right = static_cast<float>(k + 1) * g;
      const float bottom = 1.0f - f * static_cast<float>(j);
      const float top = 1.0f - f * static_cast<float>(j + 1);
      int firstBits = 1 | 2;
      int secondBits = 2 | 4;
      if (outline) {
        // Only edges on the rim of the plane are shown. With 3 by 2 cells, the cell j = 0, k = 2
        // gets firstBits 3 (bottom and right) and secondBits 0.
        firstBits = (j == 0 ? 1 : 0) | (k == columns - 1 ? 2 : 0);
        secondBits = (j == rows - 1 ? 2 : 0) | (k == 0 ? 4 : 0);
      }
      // The coordinates go in before AddFace, which moves face on to the next slot. Their order
      // must match the corner order passed to it: a, b, d here and a, d, e below.
      KFace& first = surface->Faces[static_cast<size_t>(face)];
      first.uv[0] = KUVCoordinates(left, bottom);
      first.uv[1] = KUVCoordinates(right, bottom);
      first.uv[2] = KUVCoordinates(right, top);
      AddFace(surface, face, a, b, d, firstBits);
      KFace& second = surface->Faces[static_cast<size_t>(face)];
      second.uv[0] = KUVCoordinates(left, bottom);
      second.uv[1] = KUVCoordinates(right, top);
      second.uv[2] = KUVCoordinates(left, top);
      AddFace(surface, face, a, d, e, secondBits);
    }
  }
  Resource->UpdateNormals();
  return true;
}

bool KGeometryResourceTexturedPlaneCreator::SaveData(std::ostream& out, int& size) {
  const KGeometryResourceTexturedPlaneCreatorParameters& p = CreatorParameters;
  // The field number only goes into the message for a failed write; the position in the record
  // comes from the order of the calls.
  auto save = [&](auto value, int field) {
    return KStreamUtils::Save(out, size, value, SavingMessage(ClassName, field).c_str());
  };
  return save(p.Width, 1) && save(p.Height, 2) && save(static_cast<unsigned>(p.WidthSegments), 3) &&
         save(static_cast<unsigned>(p.HeightSegments), 4) && save(p.LinesMode, 5) &&
         save(p.TextureId, 6);
}

bool KGeometryResourceTexturedPlaneCreator::LoadData(std::istream& in, int size) {
  // Fields are read straight into the live block, so a read that fails midway leaves the earlier
  // fields already replaced.
  KGeometryResourceTexturedPlaneCreatorParameters& p = CreatorParameters;
  KRecordReader reader(in, size, ClassName);
  // Counts are stored as uint32; their bits go into the int fields as they are.
  return reader.Read(p.Width, 1) && reader.Read(p.Height, 2) && reader.Read(p.WidthSegments, 3) &&
         reader.Read(p.HeightSegments, 4) && reader.Read(p.LinesMode, 5) &&
         reader.Read(p.TextureId, 6) && reader.SkipRest(7);
}

bool KGeometryResourceTexturedPlaneCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  KGeometryResourceTexturedPlaneCreatorParameters& p = CreatorParameters;
  // The record ends with one more byte, read and dropped.
  bool dropped = false;
  return v0.Read(p.Width) && v0.Read(p.Height) && v0.Read(p.WidthSegments) &&
         v0.Read(p.HeightSegments) && v0.Read(p.LinesMode) && v0.Read(p.TextureId) &&
         v0.Read(dropped);
}
