/*
 * Builds the mesh of one glyph from its outline points. Create places the points as blocks of
 * vertices, one block per layer boundary of a solid letter or a single one for a flat letter, and
 * lets the triangulation bridge the holes into Contours. It then makes the walls from Contours and
 * the caps from a copy. The vertices must be in place before the triangulation reads them, and the
 * faces before the normals are updated.
 */
#include "primitives/kgeometryresourcefontcreator.h"

#include <cstdint>
#include <iterator>

#include "core/klog.h"
#include "core/kvector.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/ktriangulation.h"
#include "primitives/kgeometryresourcetextcreator.h"

namespace {

// The edges run from a to b, b to c and c to a, and e0 to e2 are their flags in that order.
// Callers pass 0 for the diagonal of a quad.
void SetWallFace(KFace& face, int a, int b, int c, unsigned char e0, unsigned char e1,
                 unsigned char e2, int shading) {
  face.a = a;
  face.b = b;
  face.c = c;
  face.EdgeFlags[0] = e0;
  face.EdgeFlags[1] = e1;
  face.EdgeFlags[2] = e2;
  face.ShadingFlags = shading;
}

}  // namespace

KGeometryResourceFontCreator::KGeometryResourceFontCreator(KHistory* history,
                                                           KGeometryResource* resource,
                                                           int materialId)
    : KGeometryResourceBaseCreator(history, resource, materialId) {
  // These values replace the struct's own defaults of 10 segments and height 0.4.
  LetterParameters = {1, 0.8f, true};
}

KGeometryResourceFontCreator::~KGeometryResourceFontCreator() { Contours.clear(); }

KGeometryResourceFontCreator* KGeometryResourceFontCreator::Assign(
    KGeometryResourceCreator* other) {
  return AssignOwnBlock(other, &KGeometryResourceFontCreator::LetterParameters);
}

bool KGeometryResourceFontCreator::Create(const KFontOutlineContours& outline) {
  if (Resource == nullptr) return false;
  // Both are emptied first, so a build that fails or has no points leaves nothing of the previous
  // letter behind.
  Resource->Clear();
  Contours.clear();

  // The letter keeps the segments of its text.
  const int segments = KGeometryResourceTextCreator::SegmentsRange.Clamp(LetterParameters.Segments);
  const bool extrude = LetterParameters.Extrude;
  const double height = static_cast<double>(LetterParameters.Height) * 1000.0;

  std::int64_t points = 0;
  for (const KFontOutlineContour& contour : outline)
    points += static_cast<std::int64_t>(contour.size());
  // A solid letter repeats every outline point at each layer boundary: 4 points and 3 segments
  // give 16 vertices.
  const std::int64_t vertexCount = extrude ? (segments + 1) * points : points;
  // A glyph without points counts as built, with no surface at all.
  if (vertexCount == 0) return true;
  if (!Resource->CreateVertices(ToCount(vertexCount))) return false;
  // Point t of layer boundary j is vertex j * d + t.
  const int d = static_cast<int>(points);

  int t = 0;
  for (const KFontOutlineContour& contour : outline) {
    KContour& records = Contours.emplace_back();
    for (const KFontOutlinePoint& point : contour) {
      // t runs on across the contours, so the index of a record is also its vertex in the front
      // layer. The curve mark later selects the smooth walls.
      records.emplace_back(t, 1, point.curve);
      const double x = point.point.x * 0.001;
      const double y = point.point.y * 0.001;
      if (extrude) {
        for (int j = 0; j <= segments; ++j) {
          // Boundary 0 is the front: with height 0.8 and one segment, j = 0 gives z = 0.4 and j =
          // 1 gives -0.4.
          const double z = ((height / segments) * j - 0.5 * height) * -0.001;
          Resource->Vertices[static_cast<size_t>(j) * d + t].Position =
              KPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        }
      } else {
        Resource->Vertices[static_cast<size_t>(t)].Position =
            KPoint(static_cast<float>(x), static_cast<float>(y), 0.0f);
      }
      ++t;
    }
  }

  const KVector front(0.0f, 0.0f, 1.0f);
  KTriangulation triangulation;
  triangulation.TriangulateWithHoles(Contours, Resource->Vertices, front);
  // The triangulation uses up the contours it is given: the caps get a copy,
  // the walls are made from the list itself.
  KContourList caps = Contours;

  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourceFontCreator::Create Cannot create surface");
    return false;
  }
  ApplyCommonToSurface(surface);

  // Two triangles per layer for each record flagged 1. The wall loop below applies the same test
  // and so fills exactly these faces; change both together.
  std::int64_t wallFaces = 0;
  if (extrude) {
    for (const KContour& contour : Contours)
      for (const KEdgeVertex& record : contour)
        if (record.edgeFlag == 1) wallFaces += 2 * segments;
  }
  if (!surface->CreateFaces(ToCount(wallFaces))) {
    WriteErrorLog("KGeometryResourceFontCreator::Create Cannot create faces");
    return false;
  }

  if (extrude) {
    // The diagonal of the wall quads changes direction from one quad to the
    // next, across layers and contours alike.
    bool alternate = true;
    size_t face = 0;
    for (const KContour& contour : Contours) {
      for (int g = 0; g < segments; ++g) {
        for (auto it = contour.begin(); it != contour.end(); ++it) {
          if (it->edgeFlag != 1) continue;
          auto next = std::next(it);
          // Contours are closed, so the last record is joined to the first.
          if (next == contour.end()) next = contour.begin();
          const int v0 = it->index + d * g;
          const int v1 = it->index + d * (g + 1);
          const int w0 = next->index + d * g;
          const int w1 = next->index + d * (g + 1);
          const int shading = it->userFlag ? KFace::SmoothFace : 0;
          // This quad is split from v0 to w1, the other branch splits it from v1 to w0; the 0
          // flags fall on that diagonal.
          if (alternate) {
            SetWallFace(surface->Faces[face++], v0, w0, w1, 1, 1, 0, shading);
            SetWallFace(surface->Faces[face++], w1, v1, v0, 1, 1, 0, shading);
          } else {
            SetWallFace(surface->Faces[face++], v1, w0, w1, 0, 1, 1, shading);
            SetWallFace(surface->Faces[face++], w0, v1, v0, 0, 1, 1, shading);
          }
          alternate = !alternate;
        }
      }
    }
    // A letter whose caps cannot be triangulated is drawn empty.
    if (triangulation.TriangulateContours(caps, Resource->Vertices, surface->Faces, front, true,
                                          static_cast<int>(vertexCount - d)) == 0)
      surface->CreateFaces(0);
  } else {
    // A flat letter has one layer, hence no back cap and no offset. The solid case passes the
    // first vertex of the last layer, 12 for 4 points and 3 segments.
    triangulation.TriangulateContours(caps, Resource->Vertices, surface->Faces, front, false, 0);
  }
  Resource->UpdateNormals();
  return true;
}
