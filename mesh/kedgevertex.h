#pragma once

#include <cstdint>
#include <list>

// One vertex of a polygon contour: the index of a mesh vertex and the flags
// of the contour segment that leaves it.
class KEdgeVertex {
 public:
  // Index into the mesh's vertex vector; only the position is read.
  std::int32_t index = 0;
  // 1 when the segment from this vertex to the next one is an outline edge of
  // the polygon, 0 for a bridge or a diagonal already cut.
  std::uint8_t edgeFlag = 0;
  // Carried with the vertex wherever it goes, never read by the triangulation.
  std::uint8_t userFlag = 0;

  KEdgeVertex() = default;
  KEdgeVertex(std::int32_t index, std::uint8_t edgeFlag, std::uint8_t userFlag)
      : index(index), edgeFlag(edgeFlag), userFlag(userFlag) {}

  bool operator==(const KEdgeVertex& other) const = default;
};

// A closed polygon: its last vertex connects back to the first.
using KContour = std::list<KEdgeVertex>;
using KContourList = std::list<KContour>;
