/*
 * Builds a closed cylinder, or a pie slice of one, from two rings of points joined by side quads
 * and closed by caps, and reads and writes its parameters. Create works on a clamped copy of the
 * block, while each numeric setter clamps its own field to the same range. Bottom vertex k has its
 * top partner at n + k, and the side faces and the caps both depend on that layout. Normals come
 * last, once the caps are in place. SaveData and the two loaders must keep one field order.
 */
#include "primitives/kgeometryresourcecylindercreator.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "core/klog.h"
#include "core/kstreamutils.h"
#include "mesh/kedgevertex.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/ktriangulation.h"

namespace {

const char* const ClassName = "KGeometryResourceCylinderCreator";

}  // namespace

KGeometryResourceCylinderCreator::KGeometryResourceCylinderCreator(KHistory* history,
                                                                   KGeometryResource* resource,
                                                                   int materialId)
    : KGeometryResourceParametricCreator(history, resource, materialId) {}

// Returns a copy, so building never alters values that came from a document. The two flags pass
// through as they are.
KGeometryResourceCylinderCreatorParameters KGeometryResourceCylinderCreator::Clamped(
    const KGeometryResourceCylinderCreatorParameters& p) {
  KGeometryResourceCylinderCreatorParameters c = p;
  c.Radius = RadiusRange.Clamp(p.Radius);
  c.Height = HeightRange.Clamp(p.Height);
  c.Sides = SidesRange.Clamp(p.Sides);
  c.Angle = AngleRange.Clamp(p.Angle);
  return c;
}

void KGeometryResourceCylinderCreator::SetRadius(float value, bool commit) {
  SetField(&Block::Radius, RadiusRange.Clamp(value), commit);
}
void KGeometryResourceCylinderCreator::SetHeight(float value, bool commit) {
  SetField(&Block::Height, HeightRange.Clamp(value), commit);
}
void KGeometryResourceCylinderCreator::SetSides(int value, bool commit) {
  SetField(&Block::Sides, SidesRange.Clamp(value), commit);
}
void KGeometryResourceCylinderCreator::SetVerticalLines(bool value, bool commit) {
  SetField(&Block::VerticalLines, value, commit);
}
void KGeometryResourceCylinderCreator::SetSlicing(bool value, bool commit) {
  SetField(&Block::Slicing, value, commit);
}
// Shapes the mesh only while Slicing is set; the closed cylinder ignores it.
void KGeometryResourceCylinderCreator::SetAngle(float value, bool commit) {
  SetField(&Block::Angle, AngleRange.Clamp(value), commit);
}

// Once Clear has run, a false return leaves the former mesh gone, so the caller must not count on
// it.
bool KGeometryResourceCylinderCreator::Create() {
  if (Resource == nullptr) return false;
  const KGeometryResourceCylinderCreatorParameters p = Clamped(CreatorParameters);

  Resource->Clear();
  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourceCylinderCreator::Create Cannot create surface");
    return false;
  }
  ApplyCommonToSurface(surface);

  const int sides = p.Sides;
  // A slice has one more arc point than sides, plus one point on the axis. With 3 sides n is 5,
  // which gives 10 vertices and 10 side faces; the closed cylinder has n = 3, since its last side
  // returns to point 0.
  const int n = p.Slicing ? sides + 2 : sides;
  if (!Resource->CreateVertices(2 * n) || !surface->CreateFaces(2 * n)) return false;

  const long double half = static_cast<long double>(p.Height) / 2;
  const long double radius = p.Radius;
  for (int k = 0; k < n; ++k) {
    long double x = 0;
    long double y = 0;
    if (!p.Slicing) {
      const long double a = 2 * 3.14159265358979323846264338327950288L * k / sides;
      x = radius * std::cos(a);
      y = radius * std::sin(a);
    } else if (k <= sides) {
      // With 3 sides and 90 degrees the arc points lie at 0, 30, 60 and 90 degrees. The last k,
      // sides + 1, enters neither branch and stays at x = y = 0, on the axis.
      const long double a = k * (p.Angle * (3.14159265358979323846264338327950288L / 180)) / sides;
      x = radius * std::cos(a);
      y = radius * std::sin(a);
    }
    // AddVertex increments the count it is given, so each ring gets its own copy and the loop can
    // fill both rings side by side.
    int bottom = k;
    int top = n + k;
    AddVertex(bottom, static_cast<double>(x), static_cast<double>(y), static_cast<double>(-half));
    AddVertex(top, static_cast<double>(x), static_cast<double>(y), static_cast<double>(half));
  }

  // Side faces: quads split along bk-tk' (even k) or tk-bk' (odd k).
  const int v = p.VerticalLines ? 4 : 0;
  int face = 0;
  for (int k = 0; k < n; ++k) {
    // The last quad wraps to point 0. In a slice, k = sides is the wall from the arc's end to the
    // axis, and k = sides + 1 is the wall from the axis back to the start.
    const int next = (k + 1) % n;
    const int bk = k;
    const int bn = next;
    const int tk = n + k;
    const int tn = n + next;
    // Saved because both AddFace calls advance face; quad k owns faces 2k and 2k + 1.
    const int first = face;
    // The corner order puts the upright edge third in all four triangles, so v (bit 2) controls
    // it. Bits 1 and 0 flag the ring edge, and the diagonal stays unflagged in both splits.
    if (k % 2 == 0) {
      AddFace(surface, face, tn, bk, bn, 2 | v);
      AddFace(surface, face, bk, tn, tk, 2 | v);
    } else {
      AddFace(surface, face, tn, tk, bn, 1 | v);
      AddFace(surface, face, bk, bn, tk, 1 | v);
    }
    // The curved part is smooth, the walls of a slice are flat.
    const int shading = k < sides ? KFace::SmoothFace : 0;
    surface->Faces[static_cast<size_t>(first)].ShadingFlags = shading;
    surface->Faces[static_cast<size_t>(first + 1)].ShadingFlags = shading;
  }

  // Caps: the bottom ring triangulated facing -z, mirrored onto the top ring.
  KContour contour;
  // In a slice the contour includes the axis point, so the caps become sectors. The n passed below
  // is the step from a bottom vertex to its top partner.
  for (int k = 0; k < n; ++k) contour.emplace_back(k, 1, 0);
  KTriangulation triangulation;
  triangulation.Triangulate(contour, Resource->Vertices, surface->Faces, KVector(0.0f, 0.0f, -1.0f),
                            true, n, true);

  Resource->UpdateNormals();
  return true;
}

// Stores the block itself and not the clamped copy; the first failed field ends the chain.
bool KGeometryResourceCylinderCreator::SaveData(std::ostream& out, int& size) {
  const KGeometryResourceCylinderCreatorParameters& p = CreatorParameters;
  return KStreamUtils::Save(out, size, p.Radius, SavingMessage(ClassName, 1).c_str()) &&
         KStreamUtils::Save(out, size, p.Height, SavingMessage(ClassName, 2).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.Sides),
                            SavingMessage(ClassName, 3).c_str()) &&
         KStreamUtils::Save(out, size, p.VerticalLines, SavingMessage(ClassName, 4).c_str()) &&
         KStreamUtils::Save(out, size, p.Slicing, SavingMessage(ClassName, 5).c_str()) &&
         KStreamUtils::Save(out, size, p.Angle, SavingMessage(ClassName, 6).c_str());
}

// Values go straight into the block, so an 8-byte body replaces Radius and Height before field 3
// fails.
bool KGeometryResourceCylinderCreator::LoadData(std::istream& in, int size) {
  KGeometryResourceCylinderCreatorParameters& p = CreatorParameters;
  KRecordReader reader(in, size, ClassName);
  // Counts are stored as uint32; their bits go into the int fields as they are.
  return reader.Read(p.Radius, 1) && reader.Read(p.Height, 2) && reader.Read(p.Sides, 3) &&
         reader.Read(p.VerticalLines, 4) && reader.Read(p.Slicing, 5) && reader.Read(p.Angle, 6) &&
         reader.SkipRest(7);
}

// Without a size there is no rest to skip: reading ends right after Angle.
bool KGeometryResourceCylinderCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  KGeometryResourceCylinderCreatorParameters& p = CreatorParameters;
  return v0.Read(p.Radius) && v0.Read(p.Height) && v0.Read(p.Sides) && v0.Read(p.VerticalLines) &&
         v0.Read(p.Slicing) && v0.Read(p.Angle);
}
