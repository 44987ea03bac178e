/*
 * Builds the arrow's mesh from a small block of parameters, and reads and writes that block. The
 * setters clamp a value before it is stored, while the two loaders store what the stream holds, so
 * Create and GetBendRadius work from a Clamped copy. Create sizes the vertex and face arrays
 * exactly, then fills them in one running order: the head, a ring of four vertices and eight faces
 * per segment, and two end faces. The index tables rely on that vertex order, so the two must
 * change together.
 */
#include "primitives/kgeometryresourcearrowcreator.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "core/klog.h"
#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"

namespace {

const char* const ClassName = "KGeometryResourceArrowCreator";
constexpr double Pi = 3.14159265358979323846;

// The faces between two rings of the shaft: corners 0 to 3 of the previous
// ring (P) and 4 to 7 of the new one (C), whether the face is smooth (the
// side walls), and its edge bits on inner rings and on the last ring.
struct ShaftFace {
  int a, b, c;
  bool smooth;
  // Bit 0 marks edge a-b, bit 1 edge b-c and bit 2 edge c-a. For the first face, 1 marks the
  // lengthwise edge 1-5, and 3 on the last ring adds 5-4, the rim where the shaft ends. Diagonals
  // are never marked.
  int bits;
  int lastBits;
};
// clang-format off
constexpr ShaftFace ShaftFaces[8] = {
    {1, 5, 4, true, 1, 3},   // side wall at +width/2
    {4, 0, 1, true, 1, 1},
    {5, 1, 7, false, 1, 5},  // top
    {1, 3, 7, false, 2, 2},
    {2, 6, 7, true, 1, 3},   // side wall at -width/2
    {2, 7, 3, true, 2, 2},
    {4, 6, 2, false, 2, 3},  // bottom
    {4, 2, 0, false, 4, 4},
};
// clang-format on

// The head: the two slanted sides, the backs beside the shaft, the bottom
// and the top fanned from the tip.
struct HeadFace {
  int a, b, c, bits;
};
// Indices 6 to 9 are the shaft's first ring. No face spans it, as the shaft goes on from there,
// and {6, 8, 0} and {9, 7, 1} mark no edge because the shaft carries on in the same plane.
constexpr HeadFace HeadFaces[14] = {
    {1, 0, 2, 3}, {2, 3, 1, 3}, {3, 2, 8, 3}, {8, 9, 3, 3}, {0, 1, 5, 3},
    {5, 4, 0, 3}, {6, 4, 5, 3}, {5, 7, 6, 3}, {8, 2, 0, 3}, {6, 8, 0, 0},
    {0, 4, 6, 3}, {7, 5, 1, 3}, {9, 7, 1, 0}, {1, 3, 9, 3},
};

}  // namespace

KGeometryResourceArrowCreator::KGeometryResourceArrowCreator(KHistory* history,
                                                             KGeometryResource* resource,
                                                             int materialId)
    : KGeometryResourceParametricCreator(history, resource, materialId) {}

// A width of 1 against a head of 0.8 gives 0.799; a value equal to the head width passes
// unchanged.
float KGeometryResourceArrowCreator::ClampWidth(float value, float headWidth) {
  value = WidthRange.Clamp(value);
  return value > headWidth ? headWidth - 0.001f : value;
}

float KGeometryResourceArrowCreator::ClampHeadWidth(float value, float width) {
  value = HeadWidthRange.Clamp(value);
  return value < width ? width + 0.001f : value;
}

KGeometryResourceArrowCreatorParameters KGeometryResourceArrowCreator::Clamped(
    const KGeometryResourceArrowCreatorParameters& p) {
  KGeometryResourceArrowCreatorParameters c = p;
  c.Alfa = AlfaRange.Clamp(p.Alfa);
  c.Segments = SegmentsRange.Clamp(p.Segments);
  c.Length = LengthRange.Clamp(p.Length);
  c.Height = HeightRange.Clamp(p.Height);
  c.HeadLength = HeadLengthRange.Clamp(p.HeadLength);
  // The head keeps at least the shaft's width, as the two width setters
  // keep it.
  c.Width = WidthRange.Clamp(p.Width);
  // Needs the shaft width clamped first. A loaded width of 1 with a head of 0.5 keeps the shaft
  // and widens the head to 1.001.
  c.HeadWidth = ClampHeadWidth(p.HeadWidth, c.Width);
  return c;
}

void KGeometryResourceArrowCreator::SetAlfa(int value, bool commit) {
  SetField(&Block::Alfa, AlfaRange.Clamp(value), commit);
}
void KGeometryResourceArrowCreator::SetSegments(int value, bool commit) {
  SetField(&Block::Segments, SegmentsRange.Clamp(value), commit);
}
void KGeometryResourceArrowCreator::SetLength(float value, bool commit) {
  SetField(&Block::Length, LengthRange.Clamp(value), commit);
}
void KGeometryResourceArrowCreator::SetWidth(float value, bool commit) {
  SetField(&Block::Width, ClampWidth(value, CreatorParameters.HeadWidth), commit);
}
void KGeometryResourceArrowCreator::SetHeight(float value, bool commit) {
  SetField(&Block::Height, HeightRange.Clamp(value), commit);
}
void KGeometryResourceArrowCreator::SetHeadWidth(float value, bool commit) {
  SetField(&Block::HeadWidth, ClampHeadWidth(value, CreatorParameters.Width), commit);
}
void KGeometryResourceArrowCreator::SetHeadLength(float value, bool commit) {
  SetField(&Block::HeadLength, HeadLengthRange.Clamp(value), commit);
}

float KGeometryResourceArrowCreator::GetBendRadius() const {
  // The radius of the mesh Create builds, also for a loaded block.
  const KGeometryResourceArrowCreatorParameters p = Clamped(CreatorParameters);
  // Keeps the division below from dividing by zero.
  if (p.Alfa == 0) return 0.0f;
  return static_cast<float>(p.Length * 180.0 / (p.Alfa * Pi));
}

bool KGeometryResourceArrowCreator::Create() {
  if (Resource == nullptr) return false;
  const KGeometryResourceArrowCreatorParameters p = Clamped(CreatorParameters);

  Resource->Clear();
  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourceArrowCreator::Create Cannot create surface");
    return false;
  }
  ApplyCommonToSurface(surface);

  const int segments = p.Segments;
  // The ten head vertices include the first ring; the faces are 14 for the head, 8 per segment and
  // 2 for the end. Ten segments give 50 vertices and 96 faces.
  if (!Resource->CreateVertices(4 * segments + 10) || !surface->CreateFaces(8 * segments + 16))
    return false;

  const double hl = p.HeadLength;
  const double h = p.Height / 2.0;
  const double hw = p.HeadWidth / 2.0;
  const double w = p.Width / 2.0;
  int vertex = 0;
  AddVertex(vertex, -hl, 0, -h);
  AddVertex(vertex, -hl, 0, h);
  AddVertex(vertex, 0, -hw, -h);
  AddVertex(vertex, 0, -hw, h);
  AddVertex(vertex, 0, hw, -h);
  AddVertex(vertex, 0, hw, h);
  AddVertex(vertex, 0, w, -h);
  AddVertex(vertex, 0, w, h);
  AddVertex(vertex, 0, -w, -h);
  AddVertex(vertex, 0, -w, h);

  int face = 0;
  for (const HeadFace& f : HeadFaces) AddFace(surface, face, f.a, f.b, f.c, f.bits);

  const bool bent = p.Alfa != 0;
  // Radius and step both take the sign of the bend. Length 4 with Alfa 90 gives a radius of about
  // 2.546 and ends the centre line at (2.546, -2.546); with -90 it ends at (2.546, 2.546).
  const float radius = bent ? static_cast<float>(p.Length * 180.0 / (p.Alfa * Pi)) : 0.0f;
  const float step =
      static_cast<float>((static_cast<double>(p.Alfa) / segments) * 0.017453292519943295);
  const float outer = radius + p.Width / 2.0f;
  const float inner = radius - p.Width / 2.0f;
  for (int i = 1; i <= segments; ++i) {
    const int e = 10 + 4 * (i - 1);
    if (!bent) {
      const double x = (static_cast<double>(p.Length) / segments) * i;
      AddVertex(vertex, x, w, -h);
      AddVertex(vertex, x, w, h);
      AddVertex(vertex, x, -w, -h);
      AddVertex(vertex, x, -w, h);
    } else {
      // The angle counts from the head's base. Taking radius off y puts angle 0 at plus and minus
      // half the width, where vertices 6 to 9 already are, so the first piece joins without a
      // step.
      const double phi = i * static_cast<double>(step);
      const double s = std::sin(phi);
      const double c = std::cos(phi);
      AddVertex(vertex, outer * s, outer * c - radius, -h);
      AddVertex(vertex, outer * s, outer * c - radius, h);
      AddVertex(vertex, inner * s, inner * c - radius, -h);
      AddVertex(vertex, inner * s, inner * c - radius, h);
    }
    // Corners 0 to 3 are the previous ring, 4 to 7 this one.
    const int ring[8] = {e - 4, e - 3, e - 2, e - 1, e, e + 1, e + 2, e + 3};
    for (const ShaftFace& f : ShaftFaces) {
      // Set before AddFace, which moves face on to the next slot and leaves ShadingFlags alone.
      // The index is unchecked here and relies on the count given to CreateFaces.
      if (f.smooth) surface->Faces[static_cast<size_t>(face)].ShadingFlags = KFace::SmoothFace;
      AddFace(surface, face, ring[f.a], ring[f.b], ring[f.c], i == segments ? f.lastBits : f.bits);
    }
  }
  // First vertex of the last ring: 46 with 10 segments, the same as the final e, 10 + 4 * 9.
  const int q = 4 * segments + 6;
  AddFace(surface, face, q, q + 1, q + 3, 3);
  AddFace(surface, face, q + 3, q + 2, q, 3);

  Resource->UpdateNormals();
  return true;
}

// Order and field numbers match LoadData, so both must change together. The first failed write
// ends the chain.
bool KGeometryResourceArrowCreator::SaveData(std::ostream& out, int& size) {
  const KGeometryResourceArrowCreatorParameters& p = CreatorParameters;
  auto save = [&](auto value, int field) {
    return KStreamUtils::Save(out, size, value, SavingMessage(ClassName, field).c_str());
  };
  // A negative bend is stored in two's complement.
  return save(static_cast<unsigned>(p.Alfa), 1) && save(static_cast<unsigned>(p.Segments), 2) &&
         save(p.Length, 3) && save(p.Width, 4) && save(p.Height, 5) && save(p.HeadWidth, 6) &&
         save(p.HeadLength, 7);
}

// A failed read leaves the fields before it already replaced.
bool KGeometryResourceArrowCreator::LoadData(std::istream& in, int size) {
  KGeometryResourceArrowCreatorParameters& p = CreatorParameters;
  KRecordReader reader(in, size, ClassName);
  // Stored as uint32; the bits are kept, so a negative bend reads back.
  return reader.Read(p.Alfa, 1) && reader.Read(p.Segments, 2) && reader.Read(p.Length, 3) &&
         reader.Read(p.Width, 4) && reader.Read(p.Height, 5) && reader.Read(p.HeadWidth, 6) &&
         reader.Read(p.HeadLength, 7) && reader.SkipRest(8);
}

bool KGeometryResourceArrowCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  KGeometryResourceArrowCreatorParameters& p = CreatorParameters;
  return v0.Read(p.Alfa) && v0.Read(p.Segments) && v0.Read(p.Length) && v0.Read(p.Width) &&
         v0.Read(p.Height) && v0.Read(p.HeadWidth) && v0.Read(p.HeadLength);
}
