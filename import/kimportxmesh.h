#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kface.h"
#include "core/kmatrix.h"
#include "core/kuvcoordinates.h"
#include "core/kvertex.h"
#include "mesh/ktriangulation.h"

class KGeometryResource;

// One triangle of a mesh as the readers keep it: its corners and the
// visibility of its edges a-b, b-c, c-a, all a face takes from the file.
struct KImportXTriangle {
  int a = 0;
  int b = 0;
  int c = 0;
  unsigned char EdgeFlags[3] = {0, 0, 0};

  KImportXTriangle() = default;
  KImportXTriangle(int a, int b, int c, unsigned char edges)
      : a(a), b(b), c(c), EdgeFlags{edges, edges, edges} {}
  explicit KImportXTriangle(const KFace& face);
  // A default face with these corners and edge flags.
  operator KFace() const;
};

// One Mesh data object of a DirectX file as its readers collect it: the
// vertices already placed by the frames around the mesh, the faces as
// triangles with the face each came from, the texture coordinates and the
// material list. Both encodings fill it the same way; building it turns one
// material slot into one geometry resource.
class KImportXMesh {
 public:
  // The most corners a polygon may have; a larger one fails the mesh.
  static constexpr std::size_t MaxPolygonPoints = 4096;

  // The mesh's name as written ("Mesh" for a nameless text mesh, empty for
  // a nameless binary one).
  std::string name;
  // The product of the frame matrices around the mesh, innermost leftmost.
  KMatrix meshTransform;
  std::vector<KVertex> vertices;
  // Every texture-coordinate list of the mesh, appended.
  std::vector<KUVCoordinates> textureCoords;
  std::vector<KImportXTriangle> triangles;
  // The mesh face each triangle came from.
  std::vector<std::uint32_t> triangleSourceFace;
  // The material index of each mesh face, from the material lists.
  std::vector<std::uint32_t> faceMaterials;
  // 1 until a material list is read, then that list's count.
  int materialCount = 1;
  // The material record of each slot (positions in the reader's material
  // table); slots past its end have no material of their own.
  std::vector<std::size_t> meshMaterials;

  // Appends a vertex at the position placed by meshTransform; false (logged)
  // when the placed position is not finite.
  bool AddVertex(float x, float y, float z);
  // Appends the triangles of one face given its corners in file order: three
  // corners make one triangle with every edge visible, more are
  // triangulated, fewer make nothing. False (logged) for a corner that is no
  // vertex of the mesh and for a polygon of more than MaxPolygonPoints.
  bool AddFace(std::uint32_t faceNumber, const std::uint32_t* corners, std::size_t count);

  // The slot each triangle belongs to, bucketed once: with one slot every
  // triangle; otherwise by the material index of its face, a face without
  // an index going to slot 0 and an index past the slots to none. Each list
  // is in file order.
  std::vector<std::vector<std::uint32_t>> SlotTriangles() const;
  // Fills an empty resource with one slot's triangles (a list of
  // SlotTriangles) as one surface: the vertices those triangles use, in
  // their file order, and the triangles renumbered to them, each with the
  // smooth tag and, when the mesh has as many texture coordinates as
  // vertices, the coordinates of its corners (the stored-geometry creator
  // then gets its texture flag). After the weld this is the resource that
  // holds every vertex of the mesh. False when the resource cannot hold it.
  bool FillResource(const std::vector<std::uint32_t>& slotTriangles,
                    KGeometryResource& resource) const;

 private:
  KTriangulation triangulation_;
  std::vector<KFace> polygonTriangles_;  // one polygon's, before they are kept
};
