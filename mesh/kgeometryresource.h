#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/kboundbox.h"
#include "core/kmatrix.h"
#include "core/kmouseinfo.h"
#include "core/kobject.h"
#include "core/kprojectioninfo.h"
#include "core/kvertex.h"
#include "mesh/kgeometryresourcecreator.h"
#include "objects/kinstanceresource.h"

class KHistory;
class KMeshScene;
class KRecordReader;
class KGeometrySurface;
class KGeometryResource;

// Builds the creator of a type for a resource and runs its Init and Create;
// null for a type that has no creator class.
using KGeometryResourceCreatorFactory = std::unique_ptr<KGeometryResourceCreator> (*)(
    KGeometryResourceCreatorType type, KHistory* history, KGeometryResource* resource,
    int materialId);

// The editable mesh of a geometry object: one vertex array shared by the
// surfaces, each a list of triangles that index it. At most one creator
// rebuilds the mesh from its parameters. Invariant kept by all code that
// fills a mesh: every face index is below the vertex count.
//
// The geometry version (KInstanceResource) moves on with every vertex
// array made, welded, copied or read and with every notification of the
// creator (each rebuild ends with one); code that moves vertex positions in
// place any other way calls MarkGeometryChanged when it is done.
class KGeometryResource : public KObject, public KInstanceResource {
 public:
  // The largest vertex count an array of 24-byte vertices may hold.
  static constexpr int MaxVertexCount = 178956970;

  // The factory every resource builds its creator with. The program installs
  // primitives/' own at its start (InstallGeometryResourceCreators), as do
  // the test programs, fuzz targets and benchmarks (cmake:
  // ombrisk_creators_at_start); until one is installed every resource is
  // built without a creator.
  static void InstallCreatorFactory(KGeometryResourceCreatorFactory factory);

  // Keeps the arguments, then builds the creator of the type (which builds
  // the mesh at once). The type is the number a document stores (a
  // KGeometryResourceCreatorType): an unknown number leaves the resource
  // without a creator, and StoredCreatorType keeps it.
  KGeometryResource(KMeshScene* scene, KHistory* history, unsigned id, int materialId,
                    int creatorType, const std::string& name, const std::string& secondName);
  ~KGeometryResource() override;

  KGeometryResource(const KGeometryResource&) = delete;
  KGeometryResource& operator=(const KGeometryResource&) = delete;

  // Passes the flags to the scene with this resource as sender, unless the
  // scene itself is the sender.
  void Notify(KObject* sender, int flags) override;
  virtual bool CreateVertices(int count);
  // Empties the vertex array and makes room for count vertices, for a
  // caller that then appends each vertex; the geometry counts as changed.
  // False (and CreateVertices's log line) when the room cannot be had.
  bool ReserveVertices(int count);
  virtual KGeometrySurface* CreateSurface();
  virtual int GetFaceCount();
  virtual int GetVertexCount();
  KBoundBox GetBoundBox(const KMatrix& matrix) override;
  bool GetFinitePositionBox(KBoundBox& box) override;
  // Draws every surface in list order under the current GL matrix (the
  // caller has pushed the instance's matrix).
  void Draw(const KProjectionInfo& projection, int lightCount, bool wireframe) override;
  // True when the click falls on a face of the mesh drawn with matrix; depth
  // then holds the nearest (smallest) depth of the faces hit.
  virtual bool HitTest(const KMouseInfo& mouse, const KProjectionInfo& projection,
                       const KMatrix& matrix, float& depth, bool wireframe);
  virtual int GetChildResourceCount();
  // Whether the mesh belongs to the transparent pass of a draw.
  bool IsTransparent(const KProjectionInfo& projection) override;
  std::uint64_t GetGeometryVersion() override;
  void MarkGeometryChanged();

  // Deletes the surfaces and empties the vertex array.
  void Clear();
  KGeometryResourceCreatorType GetCreatorType() const;

  // Recomputes the face normals and the vertex normals of every surface.
  void UpdateNormals();
  void ComputeNormals();
  // Merges vertices of equal position, drops unreferenced ones and
  // recomputes the normals. False, changing nothing, for fewer than two
  // vertices (the normals are not computed then). The work tells its
  // progress (KProgress); cancelled by the user, it ends early with false
  // and the mesh empty.
  bool WeldVertices();

  // The source creator's parameters under the material id, the stored mesh
  // when the creator keeps one, and the mesh rebuilt. False when the copy
  // or the rebuild ran out of memory (the mesh is then left empty, never
  // part-built); true when there is nothing to copy (no creator on either
  // side).
  bool CloneFrom(KGeometryResource* source, int materialId);
  // The source's vertices and faces, for a creator that stores its mesh;
  // false, the mesh emptied, when they cannot all be made.
  bool CopyGeometryFrom(KGeometryResource* source);

  // The resource record (chunk 0x5001) and the mesh body (chunk 0x5020).
  bool SaveData(std::ostream& out, int& count);
  bool LoadData(std::istream& in, int bodySize);
  bool SaveGeometryDataBody(std::ostream& out, int& count);
  bool LoadGeometryDataBody(std::istream& in, int bodySize);
  // The same records in the version-0 layout.
  bool LoadParameters(std::istream& in, int bodySize);
  bool LoadGeometry(std::istream& in, int bodySize, int meshVersion = 0);
  // The two mesh bodies read from their bytes in memory (a chunk of a
  // document read whole). The stream forms read the body's bytes first (as
  // many of bodySize as the stream holds) and then go through these, so
  // both check and log alike. Every vertex and face is made once, from its
  // bytes.
  bool LoadGeometryDataBody(std::string_view body);
  bool LoadGeometry(std::string_view body);
  // The vertices and faces a mesh body (chunk 0x5020) holds, from its
  // counts alone, without building anything; false when the counts do not
  // fit the body (its load would then fail).
  static bool CountGeometryDataBody(std::string_view body, std::int64_t& vertices,
                                    std::int64_t& faces);

  // Triangle tests on the x and y of projected points.
  static bool PointInTriangle(float x, float y, const KPoint& a, const KPoint& b, const KPoint& c);
  static bool PointInTriangleTwoSided(float x, float y, const KPoint& a, const KPoint& b,
                                      const KPoint& c);
  static bool PointNearEdge(float x, float y, const KPoint& a, const KPoint& b, const KPoint& c,
                            bool twoSided);

  unsigned Id;
  std::unique_ptr<KGeometryResourceCreator> Creator;
  std::string Name;
  std::string SecondName;
  std::vector<std::unique_ptr<KGeometrySurface>> Surfaces;
  KHistory* History;
  KMeshScene* Scene;
  std::vector<KVertex> Vertices;
  // The creator type the last resource record named. It differs from
  // GetCreatorType when the record named a type that has no creator class
  // here: the resource then has no creator, and whoever saves it must decide
  // what to do with it rather than write it as a resource of type 0.
  int StoredCreatorType = 0;

 private:
  // The next number of the run's one version sequence.
  static std::uint64_t NextGeometryVersion();

  void ReplaceCreator(int creatorType);
  // The vertex count and positions that both mesh layouts begin with.
  bool LoadVertices(KRecordReader& reader, const char* context);
  // The mesh bodies over bytes, the reader bounded by bodySize (which may
  // differ from the bytes held when a stream held fewer).
  bool ReadGeometryDataBody(std::string_view bytes, std::int64_t bodySize);
  bool ReadGeometry(std::string_view bytes, std::int64_t bodySize);

  std::uint64_t geometryVersion_ = NextGeometryVersion();
};
