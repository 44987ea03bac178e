/*
 * Builds a gear as teeth times levels of six vertices each, joined by wall faces between levels
 * and by caps on the lowest and highest. The constant tables describe the walls of one tooth in
 * one layer through symbolic slots, which Create turns into vertex numbers. Setters clamp a value
 * before storing it, while the loaders store what they read, so Create works on a clamped copy.
 * Saving and both loaders share one field order, which must change in all three together.
 */
#include "primitives/kgeometryresourcegearcreator.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "core/klog.h"
#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"

namespace {

const char* const ClassName = "KGeometryResourceGearCreator";

// Edge bits of the twelve wall faces, by layer: a gear of one layer; the
// bottom layer of a taller gear; middle layers, even and odd; the top layer,
// even and odd. They draw the bottom and top outlines and the vertical
// edges of the outer wall, never a diagonal and never a line along the bore.
constexpr int WallBits[6][12] = {
    {3, 6, 5, 3, 3, 6, 5, 3, 4, 1, 2, 4},  // one layer
    {3, 4, 5, 1, 3, 4, 5, 1, 4, 0, 0, 4},  // bottom layer
    {2, 4, 4, 1, 2, 4, 4, 1, 0, 0, 0, 0},  // middle layer, even
    {4, 1, 2, 4, 4, 1, 2, 4, 0, 0, 0, 0},  // middle layer, odd
    {2, 6, 4, 3, 2, 6, 4, 3, 0, 1, 2, 0},  // top layer, even
    {4, 3, 2, 6, 4, 3, 2, 6, 0, 1, 2, 0},  // top layer, odd
};

// Vertex slots of a wall face: 0 to 5 are G0 to G5 of this layer, 6 to 11
// G'0 to G'5 of the layer above, 12 and 13 N0 and N1 of the next tooth, 14
// and 15 N'0 and N'1 above them.
enum Slot { G0, G1, G2, G3, G4, G5, U0, U1, U2, U3, U4, U5, N0, N1, M0, M1 };
// The corners are Slot values, not vertex numbers; Create looks them up in its slot array.
struct WallFace {
  int a, b, c;
};
// Faces 0 to 7 are the outer wall, two for each side from G1 through G4 to N1, and 8 to 11 are the
// bore. The position in this list is also the column in WallBits, where bits 1, 2 and 4 mark the
// edges a-b, b-c and c-a. Face 0 of a single layer has 3, so its diagonal from U2 to G1 is not
// drawn.
constexpr WallFace EvenWall[12] = {
    {G1, G2, U2}, {G1, U2, U1}, {G2, G3, U2}, {G3, U3, U2}, {G3, G4, U4}, {G3, U4, U3},
    {G4, N1, U4}, {N1, M1, U4}, {G0, U0, G5}, {U0, U5, G5}, {G5, U5, M0}, {G5, M0, N0},
};
// The outer quads are split along the other diagonal, G2 to U1 where the even table has G1 to U2.
// The four bore faces are the same in both tables.
constexpr WallFace OddWall[12] = {
    {G1, G2, U1}, {G2, U2, U1}, {G2, G3, U3}, {G2, U3, U2}, {G3, G4, U3}, {G4, U4, U3},
    {G4, N1, M1}, {G4, M1, U4}, {G0, U0, G5}, {U0, U5, G5}, {G5, U5, M0}, {G5, M0, N0},
};

// The edge bits of wall face number face (0 to 11) of a layer of a gear of
// the given segments; odd tells the layer's parity.
int GetWallEdgeBits(int face, int layer, int segments, bool odd) {
  // A single layer is bottom and top at once, so it is tested first. The bottom layer is number 0
  // and thus even, which is why it has no odd row.
  int table = 0;
  if (segments == 1)
    table = 0;
  else if (layer == 0)
    table = 1;
  else if (layer == segments - 1)
    table = odd ? 5 : 4;
  else
    table = odd ? 3 : 2;
  return WallBits[table][face];
}

}  // namespace

KGeometryResourceGearCreator::KGeometryResourceGearCreator(KHistory* history,
                                                           KGeometryResource* resource,
                                                           int materialId)
    : KGeometryResourceParametricCreator(history, resource, materialId) {}

float KGeometryResourceGearCreator::ClampInternalRadius(float value, float externalRadius) {
  // The negated test also sends NaN to the minimum. Past it, a value of 1.2 with an external
  // radius of 1 becomes 0.999.
  if (!(value >= InternalRadiusRange.min)) return InternalRadiusRange.min;
  return value >= externalRadius ? externalRadius - 0.001f : value;
}

float KGeometryResourceGearCreator::ClampExternalRadius(float value, float internalRadius) {
  if (!(value >= ExternalRadiusRange.min)) return ExternalRadiusRange.min;
  // With a bore of 0.5, a value of 0.4 becomes 0.501.
  return value <= internalRadius ? internalRadius + 0.001f : value;
}

KGeometryResourceGearCreatorParameters KGeometryResourceGearCreator::Clamped(
    const KGeometryResourceGearCreatorParameters& p) {
  KGeometryResourceGearCreatorParameters c = p;
  c.Teeth = TeethRange.Clamp(p.Teeth);
  c.TeethHeight = TeethHeightRange.Clamp(p.TeethHeight);
  // The bore stays inside the tooth roots.
  c.InternalRadius = InternalRadiusRange.Clamp(p.InternalRadius);
  // This uses the bore clamped just above, so when the two conflict the bore stays and the
  // external radius moves: 2 and 1 become 2 and 2.001.
  c.ExternalRadius = ClampExternalRadius(p.ExternalRadius, c.InternalRadius);
  c.Base = BaseRange.Clamp(p.Base);
  c.Twist = TwistRange.Clamp(p.Twist);
  c.Taper = TaperRange.Clamp(p.Taper);
  c.Height = HeightRange.Clamp(p.Height);
  c.Segments = SegmentsRange.Clamp(p.Segments);
  return c;
}

void KGeometryResourceGearCreator::SetTeeth(int value, bool commit) {
  SetField(&Block::Teeth, TeethRange.Clamp(value), commit);
}
void KGeometryResourceGearCreator::SetTeethHeight(float value, bool commit) {
  SetField(&Block::TeethHeight, TeethHeightRange.Clamp(value), commit);
}
// Here the bore gives way to the stored external radius; in SetExternalRadius it is the other way
// round. Neither setter changes the other field.
void KGeometryResourceGearCreator::SetInternalRadius(float value, bool commit) {
  SetField(&Block::InternalRadius, ClampInternalRadius(value, CreatorParameters.ExternalRadius),
           commit);
}
void KGeometryResourceGearCreator::SetExternalRadius(float value, bool commit) {
  SetField(&Block::ExternalRadius, ClampExternalRadius(value, CreatorParameters.InternalRadius),
           commit);
}
void KGeometryResourceGearCreator::SetBase(float value, bool commit) {
  SetField(&Block::Base, BaseRange.Clamp(value), commit);
}
void KGeometryResourceGearCreator::SetTwist(int value, bool commit) {
  SetField(&Block::Twist, TwistRange.Clamp(value), commit);
}
void KGeometryResourceGearCreator::SetTaper(float value, bool commit) {
  SetField(&Block::Taper, TaperRange.Clamp(value), commit);
}
void KGeometryResourceGearCreator::SetHeight(float value, bool commit) {
  SetField(&Block::Height, HeightRange.Clamp(value), commit);
}
void KGeometryResourceGearCreator::SetSegments(int value, bool commit) {
  SetField(&Block::Segments, SegmentsRange.Clamp(value), commit);
}

bool KGeometryResourceGearCreator::Create() {
  if (Resource == nullptr) return false;
  // Loaded values may lie outside the ranges. Teeth and segments are divisors below and must not
  // be 0. CreatorParameters itself stays as it is.
  const KGeometryResourceGearCreatorParameters p = Clamped(CreatorParameters);

  Resource->Clear();
  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourceGearCreator::Create Cannot create surface");
    return false;
  }
  ApplyCommonToSurface(surface);

  const int teeth = p.Teeth;
  const int segments = p.Segments;
  // Six vertices on each of segments + 1 levels. Ten teeth and one segment give 120 vertices and
  // 240 faces: per tooth, 12 wall faces for each layer and 6 for each cap.
  const int perTooth = 6 * segments + 6;
  if (!Resource->CreateVertices(teeth * perTooth) ||
      !surface->CreateFaces((12 * segments + 12) * teeth))
    return false;

  const float pitch = static_cast<float>(6.283185307179586 / teeth);
  // The turn per layer in radians. Dividing as double keeps the fraction: 100 degrees over 3
  // layers is 33.33 each, not 33.
  const float twist =
      static_cast<float>((static_cast<double>(p.Twist) / segments) * 0.017453292519943295);
  const float layerHeight = p.Height / static_cast<float>(segments);
  const double rin = p.InternalRadius;
  const double rex = p.ExternalRadius;
  const double tip = static_cast<double>(p.ExternalRadius) + p.TeethHeight;
  const double base = p.Base;

  int vertex = 0;
  int face = 0;
  for (int j = 0; j < teeth; ++j) {
    // Restarting for each tooth makes odd the parity of i, so all teeth use the same wall table at
    // the same level.
    bool odd = false;
    for (int i = 0; i <= segments; ++i) {
      // u scales the outer profile only; the bore keeps its radius. A taper of 1 over 2 segments
      // gives 1, 1.5 and 2.
      const double u = static_cast<double>(i) * p.Taper / segments + 1.0;
      const double z = static_cast<double>(i) * layerHeight - p.Height / 2.0;
      const int h = perTooth * j + 6 * i;
      // The last tooth closes the ring on the first: with 10 teeth and one segment, tooth 9 at
      // level 1 has h = 114 and l = 6.
      const int l = j + 1 < teeth ? perTooth * (j + 1) + 6 * i : 6 * i;
      const double turn = static_cast<double>(i) * twist;
      const double start = j * static_cast<double>(pitch) + turn;
      const double middle = (j + 0.5) * pitch + turn;
      // With 10 teeth, base 0.5 and no twist, tooth 0 starts at 0 degrees, reaches its tip at 9,
      // leaves it at 18 and is back at the root at 27. The next tooth starts at 36.
      const double rising = (base * 0.5 + j) * pitch + turn;
      const double falling = (base * 0.5 + (j + 0.5)) * pitch + turn;
      auto put = [&](double radius, double angle) {
        AddVertex(vertex, radius * std::cos(angle), radius * std::sin(angle), z);
      };
      // The order is fixed: these six become G0 to G5 at h to h + 5, and the slots and caps count
      // on it.
      put(rin, start);
      put(u * rex, start);
      put(tip * u, rising);
      put(tip * u, middle);
      put(u * rex, falling);
      put(rin, middle);

      // Some slots name vertices of the next level or tooth whose positions are not set yet. The
      // faces need only their numbers.
      const int slot[16] = {h,     h + 1, h + 2,  h + 3,  h + 4, h + 5, h + 6, h + 7,
                            h + 8, h + 9, h + 10, h + 11, l,     l + 1, l + 6, l + 7};
      // The bottom cap has two triangles for the ring beneath the tooth, two for the tooth and two
      // for the ring up to the next tooth. They run clockwise seen from +z, so they face down.
      if (i == 0) {
        AddFace(surface, face, h, h + 4, h + 1, 0);
        AddFace(surface, face, h, h + 5, h + 4, 1);
        AddFace(surface, face, h + 3, h + 2, h + 1, 3);
        AddFace(surface, face, h + 4, h + 3, h + 1, 1);
        AddFace(surface, face, l, l + 1, h + 5, 4);
        AddFace(surface, face, l + 1, h + 4, h + 5, 1);
      }
      // The same six triangles with the winding reversed face up. No walls start here, as no layer
      // lies above.
      if (i == segments) {
        AddFace(surface, face, h + 1, h + 4, h, 0);
        AddFace(surface, face, h + 5, h, h + 4, 1);
        AddFace(surface, face, h + 1, h + 2, h + 3, 3);
        AddFace(surface, face, h + 3, h + 4, h + 1, 1);
        AddFace(surface, face, l + 1, l, h + 5, 2);
        AddFace(surface, face, h + 5, h + 4, l + 1, 2);
      } else {
        const WallFace* wall = odd ? OddWall : EvenWall;
        for (int k = 0; k < 12; ++k) {
          // The bore is smooth; the outer wall and the caps are flat.
          if (k >= 8) surface->Faces[static_cast<size_t>(face)].ShadingFlags = KFace::SmoothFace;
          // AddFace moves face on, so the shading flag has to be set ahead of this call.
          AddFace(surface, face, slot[wall[k].a], slot[wall[k].b], slot[wall[k].c],
                  GetWallEdgeBits(k, i, segments, odd));
        }
      }
      odd = !odd;
    }
  }
  Resource->UpdateNormals();
  return true;
}

bool KGeometryResourceGearCreator::SaveData(std::ostream& out, int& size) {
  const KGeometryResourceGearCreatorParameters& p = CreatorParameters;
  // The chain of saves below stops at the first one that fails.
  auto save = [&](auto value, int field) {
    return KStreamUtils::Save(out, size, value, SavingMessage(ClassName, field).c_str());
  };
  return save(static_cast<unsigned>(p.Teeth), 1) && save(p.TeethHeight, 2) &&
         save(p.InternalRadius, 3) && save(p.ExternalRadius, 4) && save(p.Base, 5) &&
         save(static_cast<unsigned>(p.Twist), 6) && save(p.Taper, 7) && save(p.Height, 8) &&
         save(static_cast<unsigned>(p.Segments), 9);
}

bool KGeometryResourceGearCreator::LoadData(std::istream& in, int size) {
  // The fields are overwritten one by one, so a failed read leaves the earlier ones changed.
  KGeometryResourceGearCreatorParameters& p = CreatorParameters;
  KRecordReader reader(in, size, ClassName);
  // Counts are stored as uint32; their bits go into the int fields as they are.
  return reader.Read(p.Teeth, 1) && reader.Read(p.TeethHeight, 2) &&
         reader.Read(p.InternalRadius, 3) && reader.Read(p.ExternalRadius, 4) &&
         reader.Read(p.Base, 5) && reader.Read(p.Twist, 6) && reader.Read(p.Taper, 7) &&
         reader.Read(p.Height, 8) && reader.Read(p.Segments, 9) && reader.SkipRest(10);
}

bool KGeometryResourceGearCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  KGeometryResourceGearCreatorParameters& p = CreatorParameters;
  return v0.Read(p.Teeth) && v0.Read(p.TeethHeight) && v0.Read(p.InternalRadius) &&
         v0.Read(p.ExternalRadius) && v0.Read(p.Base) && v0.Read(p.Twist) && v0.Read(p.Taper) &&
         v0.Read(p.Height) && v0.Read(p.Segments);
}
