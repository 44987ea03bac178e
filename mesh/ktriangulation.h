#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/kface.h"
#include "core/kpoint.h"
#include "core/kvector.h"
#include "core/kvertex.h"
#include "mesh/kedgevertex.h"

// Ear-clipping triangulation of planar contours of mesh-vertex indices into
// faces, one- or two-sided, and the merging of holes into the contours that
// enclose them.
//
// Large contours are served by spatial indexes (see KPlanarGrid) that give
// exactly the answers of the plain scans; small ones, and contours whose
// coordinates are too far off for the indexes' error bounds, use the scans.
class KTriangulation {
 public:
  // Which form of the searches runs: Automatic picks the indexes for large
  // contours; Plain and Indexed force one form (the identity tests compare
  // them; Indexed still falls back where its error bounds do not hold).
  enum class Method { Automatic, Plain, Indexed };
  explicit KTriangulation(Method method = Method::Automatic) : method_(method) {}

  // Working normal of the current operation, kept between calls.
  KVector normal;

  // Triangulates one contour (used up) and appends its faces: n - 2, or
  // 2 (n - 2) when two-sided with the mirrored faces offset by backOffset.
  // 0 on failure, with the face vector unchanged.
  int Triangulate(KContour& contour, const std::vector<KVertex>& vertices,
                  std::vector<KFace>& faces, const KVector& reference, bool twoSided,
                  int backOffset, bool checkCrossings);
  // Triangulate for one polygon given as the vertex indices of its n
  // corners, every side an outline edge, one-sided, with the polygon's own
  // normal (ComputeContourNormal), negated when reversed, as the reference:
  // the same faces, result and log. Polygons of a few corners are cut on the
  // stack, without the contour list; a quad whose first corner is an ear,
  // and whose other three corners then make a triangle, in straight lines.
  int TriangulatePolygon(const std::int32_t* corners, std::size_t n,
                         const std::vector<KVertex>& vertices, std::vector<KFace>& faces,
                         bool reversed, bool checkCrossings);
  // Triangulates every contour of the list with the crossing check; 0 and
  // the face vector back at its size on entry when a non-empty contour fails.
  int TriangulateContours(KContourList& contours, const std::vector<KVertex>& vertices,
                          std::vector<KFace>& faces, const KVector& reference, bool twoSided,
                          int backOffset);
  // out = twice the area vector of the contour (a fan from the first vertex).
  // True when its direction is not on the side of the working normal.
  bool ComputeContourNormal(const KContour& contour, const std::vector<KVertex>& vertices,
                            KVector& out) const;
  bool IsReflexCorner(const KPoint& prev, const KPoint& cur, const KPoint& next) const;
  // Whether a record of the contour, other than the three corners (by
  // index), lies in the triangle or on its edges.
  bool IsVertexInTriangle(const KContour& contour, const std::vector<KVertex>& vertices, int i0,
                          int i1, int i2) const;
  // Whether two edges of the contour cross, seen along direction.
  bool HasEdgeCrossing(const KContour& contour, const std::vector<KVertex>& vertices,
                       const KVector& direction) const;

  // Prepares a contour list for TriangulateContours: orientations made to
  // agree with the reference normal, each hole bridged into the outer
  // contour that encloses it, emptied contours removed. Always true.
  bool TriangulateWithHoles(KContourList& contours, const std::vector<KVertex>& vertices,
                            const KVector& reference);
  // Bridges the holes at the given list positions (ascending) into outer.
  void MergeHolesIntoContour(KContourList& contours, const std::vector<KVertex>& vertices,
                             KContour& outer, const std::vector<int>& holes);
  // Whether the contour winds around the position of the vertex index.
  bool IsPointInContour(const KContour& contour, const std::vector<KVertex>& vertices,
                        int index) const;
  static float SafeAcos(float value);

 private:
  int TriangulatePlain(KContour& contour, const std::vector<KVertex>& vertices,
                       std::vector<KFace>& faces, bool orientation, bool twoSided, int backOffset);
  int TriangulateIndexed(KContour& contour, const std::vector<KVertex>& vertices,
                         std::vector<KFace>& faces, bool orientation, bool twoSided, int backOffset,
                         bool& done);
  bool HasEdgeCrossingPlain(const KContour& contour, const std::vector<KVertex>& vertices,
                            const KVector& direction) const;
  bool HasEdgeCrossingIndexed(const KContour& contour, const std::vector<KVertex>& vertices,
                              const KVector& direction, bool& done) const;
  void MergeHolesPlain(KContourList& contours, const std::vector<KVertex>& vertices,
                       KContour& outer, const std::vector<int>& holes);
  bool MergeHolesIndexed(KContourList& contours, const std::vector<KVertex>& vertices,
                         KContour& outer, const std::vector<int>& holes);

  Method method_;
};
