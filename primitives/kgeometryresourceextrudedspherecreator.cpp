/*
 * Builds a globe of separate tapered boxes, one for each cell of a latitude and longitude grid,
 * with an optional sphere inside and optional caps over the poles. The setters clamp a value and
 * store it through SetField, while loading stores values as read, so Create works from a clamped
 * copy. Create sizes the vertex and face arrays first and then fills them part by part: sphere,
 * boxes, caps. The running indices vertex and face link these parts, so the counts and the order
 * of the calls have to stay in step.
 */
#include "primitives/kgeometryresourceextrudedspherecreator.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "core/klog.h"
#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"

namespace {

const char* const ClassName = "KGeometryResourceExtrudedSphereCreator";
constexpr double Pi = 3.14159265358979323846;

// Edge bits of the face slots: 0 to 11 a box (sides, top, base), 12 to 14
// the north cap, 15 to 17 the south cap, 18 and 19 the caps' bases.
constexpr int AllLineBits[20] = {5, 3, 3, 6, 3, 5, 3, 3, 5, 3, 5, 6, 5, 3, 7, 3, 5, 7, 7, 7};
constexpr int TopLineBits[20] = {0, 2, 2, 0, 2, 0, 1, 0, 5, 3, 0, 0, 0, 2, 1, 0, 4, 1, 0, 0};

}  // namespace

KGeometryResourceExtrudedSphereCreator::KGeometryResourceExtrudedSphereCreator(
    KHistory* history, KGeometryResource* resource, int materialId)
    : KGeometryResourceParametricCreator(history, resource, materialId) {}

// The negated comparison is also true for NaN, so a NaN size becomes 0.001 just as a negative one
// does and never reaches Clamp.
float KGeometryResourceExtrudedSphereCreator::ClampBaseSize(float value) {
  // A base never shrinks to nothing: below 0 it becomes 0.001, not 0.
  if (!(value >= BaseSizeRange.min)) return 0.001f;
  return BaseSizeRange.Clamp(value);
}

// Each number passes through the same clamp as in its setter, so a value stored by a setter comes
// out unchanged. The switches are copied as they are.
KGeometryResourceExtrudedSphereCreatorParameters KGeometryResourceExtrudedSphereCreator::Clamped(
    const KGeometryResourceExtrudedSphereCreatorParameters& p) {
  KGeometryResourceExtrudedSphereCreatorParameters c = p;
  c.Radius = RadiusRange.Clamp(p.Radius);
  c.Sides = SidesRange.Clamp(p.Sides);
  c.BaseSize = ClampBaseSize(p.BaseSize);
  c.TopSize = TopSizeRange.Clamp(p.TopSize);
  c.NearDistance = NearDistanceRange.Clamp(p.NearDistance);
  c.FarDistance = FarDistanceRange.Clamp(p.FarDistance);
  return c;
}

void KGeometryResourceExtrudedSphereCreator::SetRadius(float value, bool commit) {
  SetField(&Block::Radius, RadiusRange.Clamp(value), commit);
}
void KGeometryResourceExtrudedSphereCreator::SetSides(int value, bool commit) {
  SetField(&Block::Sides, SidesRange.Clamp(value), commit);
}
void KGeometryResourceExtrudedSphereCreator::SetInsideSphere(bool value, bool commit) {
  SetField(&Block::InsideSphere, value, commit);
}
void KGeometryResourceExtrudedSphereCreator::SetBaseFaces(bool value, bool commit) {
  SetField(&Block::BaseFaces, value, commit);
}
void KGeometryResourceExtrudedSphereCreator::SetBottomAndTop(bool value, bool commit) {
  SetField(&Block::BottomAndTop, value, commit);
}
void KGeometryResourceExtrudedSphereCreator::SetAllLines(bool value, bool commit) {
  SetField(&Block::AllLines, value, commit);
}
void KGeometryResourceExtrudedSphereCreator::SetBaseSize(float value, bool commit) {
  SetField(&Block::BaseSize, ClampBaseSize(value), commit);
}
void KGeometryResourceExtrudedSphereCreator::SetTopSize(float value, bool commit) {
  SetField(&Block::TopSize, TopSizeRange.Clamp(value), commit);
}
void KGeometryResourceExtrudedSphereCreator::SetNearDistance(float value, bool commit) {
  SetField(&Block::NearDistance, NearDistanceRange.Clamp(value), commit);
}
void KGeometryResourceExtrudedSphereCreator::SetFarDistance(float value, bool commit) {
  SetField(&Block::FarDistance, FarDistanceRange.Clamp(value), commit);
}

bool KGeometryResourceExtrudedSphereCreator::Create() {
  if (Resource == nullptr) return false;
  // The divisions by n, bands and b below rely on the clamped side count. The creator's own block
  // is left alone.
  const KGeometryResourceExtrudedSphereCreatorParameters p = Clamped(CreatorParameters);

  Resource->Clear();
  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourceExtrudedSphereCreator::Create Cannot create surface");
    return false;
  }
  ApplyCommonToSurface(surface);

  const int n = p.Sides;
  // The sphere is cut into bands of latitude; the boxes fill all but the two polar ones. With 20
  // sides there are 10 bands of 18 degrees and 8 rows of boxes, and b equals bands.
  const int rows = (n - 3) / 2;
  const int bands = (n + 1) / 2;
  const int b = rows + 2;
  const bool inside = p.InsideSphere;
  const bool baseFaces = p.BaseFaces;
  const bool caps = p.BottomAndTop;
  // These totals must match the AddVertex and AddFace calls below exactly. With 20 sides the
  // sphere takes 9 * 20 + 2 = 182 vertices and 18 * 20 = 360 faces, the boxes 1280 vertices and
  // 1600 faces, or 1920 with base faces.
  const int vertexCount = (inside ? (bands - 1) * n + 2 : 0) + 8 * rows * n +
                          (caps ? 4 * n + 2 + (baseFaces ? 2 : 0) : 0);
  const int faceCount = (inside ? (2 * bands - 2) * n : 0) + 10 * rows * n +
                        (baseFaces ? 2 * rows * n : 0) +
                        (caps ? 6 * n + (baseFaces ? 2 * n : 0) : 0);
  if (!Resource->CreateVertices(vertexCount) || !surface->CreateFaces(faceCount)) return false;

  int vertex = 0;
  int face = 0;
  // Marks the face about to be filled, so it has to be called before AddFace, which moves the
  // index on.
  auto smooth = [&]() {
    surface->Faces[static_cast<size_t>(face)].ShadingFlags = KFace::SmoothFace;
  };

  if (inside) {
    const double r = p.Radius;
    // Index of the north pole, used by faces before that vertex is added after the loop. With 20
    // sides it is 181, the last of the 182; vertex 0 is the south pole.
    const int pole = (rows + 1) * n + 1;
    AddVertex(vertex, 0.0, 0.0, -r);
    for (int v = 1; v < bands; ++v) {
      const double phi = v * Pi / bands - Pi / 2;
      for (int i = 0; i < n; ++i) {
        const double theta = 2 * i * Pi / n;
        AddVertex(vertex, std::cos(theta) * std::cos(phi) * r, std::sin(theta) * std::cos(phi) * r,
                  std::sin(phi) * r);
        // d is the vertex just added and u its neighbour in the same ring, wrapping at the end:
        // with 20 sides, v = 1 and i = 19 give d = 20 and u = 1.
        const int d = (v - 1) * n + i + 1;
        const int u = (v - 1) * n + (i + 1) % n + 1;
        if (v == 1) {
          smooth();
          AddFace(surface, face, 0, u, d, 0);
        }
        if (v < bands - 1) {
          smooth();
          AddFace(surface, face, n + u, n + d, u, 0);
          smooth();
          AddFace(surface, face, d, u, n + d, 0);
        } else {
          smooth();
          AddFace(surface, face, d, u, pole, 0);
        }
      }
    }
    AddVertex(vertex, 0.0, 0.0, r);
  }

  const int* bits = p.AllLines ? AllLineBits : TopLineBits;
  // Margin left on each side of a cell, as a fraction of it. A base size of 80 gives w = 0.1 and
  // wi = 0.9, so the base covers the middle 80 percent; the top works the same way.
  const float w = (100.0f - p.BaseSize) * 0.005f;
  const float wi = 1.0f - w;
  const float c = (100.0f - p.TopSize) * 0.005f;
  const float ci = 1.0f - c;
  const float baseRadius = p.Radius + p.NearDistance;
  const float topRadius = p.Radius + p.NearDistance + p.FarDistance;
  const float step = static_cast<float>(Pi / (n * 0.5));
  // Takes a position in grid cells, x counted in bands from the south pole and y in steps round
  // the axis. With 10 bands, x = 1.1 lies at 1.1 * 18 - 90 = -70.2 degrees.
  auto place = [&](double x, double y, double radius) {
    const double latitude = (x * 180.0 / b - 90.0) * (Pi / 180.0);
    const double longitude = y * step;
    AddVertex(vertex, std::cos(longitude) * std::cos(latitude) * radius,
              std::sin(longitude) * std::cos(latitude) * radius, std::sin(latitude) * radius);
  };

  for (int j = 1; j <= rows; ++j) {
    for (int i = 0; i < n; ++i) {
      const int v0 = vertex;
      place(j + w, i + w, baseRadius);
      place(j + w, i + wi, baseRadius);
      place(j + c, i + c, topRadius);
      place(j + c, i + ci, topRadius);
      place(j + wi, i + w, baseRadius);
      place(j + wi, i + wi, baseRadius);
      place(j + ci, i + c, topRadius);
      place(j + ci, i + ci, topRadius);
      const int box[12][3] = {{0, 1, 2}, {1, 3, 2}, {0, 2, 6}, {0, 6, 4}, {4, 6, 7}, {5, 4, 7},
                              {7, 3, 1}, {1, 5, 7}, {2, 3, 6}, {3, 7, 6}, {0, 4, 1}, {1, 4, 5}};
      // The two base triangles stand last in the table, so stopping at 10 leaves them out without
      // shifting the edge bits of the others.
      const int slots = baseFaces ? 12 : 10;
      for (int k = 0; k < slots; ++k)
        AddFace(surface, face, v0 + box[k][0], v0 + box[k][1], v0 + box[k][2], bits[k]);
    }
  }

  if (caps) {
    // The rings lie where the southern edges of a box's base and top in the
    // polar band would be; the south cap mirrors the north one.
    const double baseLatitude = (90.0 - wi * 180.0 / b) * (Pi / 180.0);
    // With 10 bands and a top size of 50, ci is 0.75 and the ring lies at 90 - 13.5 = 76.5
    // degrees, just where a ninth row's c edge would be: 9.25 * 18 - 90.
    const double topLatitude = (90.0 - ci * 180.0 / b) * (Pi / 180.0);
    for (int side = 0; side < 2; ++side) {
      const bool north = side == 0;
      const double sign = north ? 1.0 : -1.0;
      const int first = vertex;
      // The ring stores base and top vertices in turn, 2 * n in all, so the top's pole follows at
      // centre and the base's pole, if wanted, at centre + 1.
      const int centre = first + 2 * n;
      for (int i = 0; i < n; ++i) {
        const double longitude = i * static_cast<double>(step);
        AddVertex(vertex, std::cos(longitude) * std::cos(baseLatitude) * baseRadius,
                  std::sin(longitude) * std::cos(baseLatitude) * baseRadius,
                  sign * std::sin(baseLatitude) * baseRadius);
        AddVertex(vertex, std::cos(longitude) * std::cos(topLatitude) * topRadius,
                  std::sin(longitude) * std::cos(topLatitude) * topRadius,
                  sign * std::sin(topLatitude) * topRadius);
        const int bi = first + 2 * i;
        const int ti = bi + 1;
        const int bn = first + 2 * ((i + 1) % n);
        const int tn = bn + 1;
        if (north) {
          AddFace(surface, face, bi, bn, ti, bits[12]);
          AddFace(surface, face, bn, tn, ti, bits[13]);
          smooth();
          AddFace(surface, face, ti, tn, centre, bits[14]);
          if (baseFaces) {
            smooth();
            AddFace(surface, face, bn, bi, centre + 1, bits[18]);
          }
        } else {
          // Mirroring in z reverses the winding, so the south cap swaps its corners to keep facing
          // outwards.
          AddFace(surface, face, bn, bi, ti, bits[15]);
          AddFace(surface, face, tn, bn, ti, bits[16]);
          smooth();
          AddFace(surface, face, tn, ti, centre, bits[17]);
          if (baseFaces) {
            smooth();
            AddFace(surface, face, bi, bn, centre + 1, bits[19]);
          }
        }
      }
      AddVertex(vertex, 0.0, 0.0, sign * topRadius);
      if (baseFaces) AddVertex(vertex, 0.0, 0.0, sign * baseRadius);
    }
  }

  Resource->UpdateNormals();
  return true;
}

// LoadData and LoadParameters read the fields in this same order. The values are written
// unclamped, so an out-of-range value from a loaded document is saved again as it was.
bool KGeometryResourceExtrudedSphereCreator::SaveData(std::ostream& out, int& size) {
  const KGeometryResourceExtrudedSphereCreatorParameters& p = CreatorParameters;
  auto save = [&](auto value, int field) {
    return KStreamUtils::Save(out, size, value, SavingMessage(ClassName, field).c_str());
  };
  return save(p.Radius, 1) && save(static_cast<unsigned>(p.Sides), 2) && save(p.InsideSphere, 3) &&
         save(p.BaseFaces, 4) && save(p.BottomAndTop, 5) && save(p.AllLines, 6) &&
         save(p.BaseSize, 7) && save(p.TopSize, 8) && save(p.NearDistance, 9) &&
         save(p.FarDistance, 10);
}

bool KGeometryResourceExtrudedSphereCreator::LoadData(std::istream& in, int size) {
  // Fields are replaced one by one as they are read, and the chain stops at the first failure,
  // leaving the earlier ones changed.
  KGeometryResourceExtrudedSphereCreatorParameters& p = CreatorParameters;
  KRecordReader reader(in, size, ClassName);
  // The count is stored as uint32; its bits go into the int field as they are.
  return reader.Read(p.Radius, 1) && reader.Read(p.Sides, 2) && reader.Read(p.InsideSphere, 3) &&
         reader.Read(p.BaseFaces, 4) && reader.Read(p.BottomAndTop, 5) &&
         reader.Read(p.AllLines, 6) && reader.Read(p.BaseSize, 7) && reader.Read(p.TopSize, 8) &&
         reader.Read(p.NearDistance, 9) && reader.Read(p.FarDistance, 10) && reader.SkipRest(11);
}

bool KGeometryResourceExtrudedSphereCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  KGeometryResourceExtrudedSphereCreatorParameters& p = CreatorParameters;
  return v0.Read(p.Radius) && v0.Read(p.Sides) && v0.Read(p.InsideSphere) && v0.Read(p.BaseFaces) &&
         v0.Read(p.BottomAndTop) && v0.Read(p.AllLines) && v0.Read(p.BaseSize) &&
         v0.Read(p.TopSize) && v0.Read(p.NearDistance) && v0.Read(p.FarDistance);
}
