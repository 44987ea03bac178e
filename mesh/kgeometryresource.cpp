#include "mesh/kgeometryresource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/kbuildbudget.h"
#include "core/kbyteorder.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kplane.h"
#include "core/kprogress.h"
#include "core/krecordreader.h"
#include "core/kstreamutils.h"
#include "core/kvector.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/kmeshscene.h"
#include "mesh/kvertexnormals.h"
#include "mesh/kvertexweld.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"

namespace {

// Bytes of a stored face in the chunked layout: three indices, three edge
// flags, three UV pairs and the shading flags.
constexpr std::int64_t FaceBytes = 3 * 4 + 3 + 3 * 8 + 4;
// The same in the version-0 layout, which has no shading flags.
constexpr std::int64_t FaceBytesV0 = 3 * 4 + 3 + 3 * 8;

// Positive when (x, y) lies left of the directed line p -> q.
double EdgeValue(float x, float y, const KPoint& p, const KPoint& q) {
  return (double{y} - p.y) * (double{q.x} - p.x) - (double{x} - p.x) * (double{q.y} - p.y);
}

bool IndexInRange(int index, int vertexCount) { return index >= 0 && index < vertexCount; }

KGeometryResourceCreatorFactory creatorFactory = nullptr;

std::unique_ptr<KGeometryResourceCreator> BuildCreator(KGeometryResourceCreatorType type,
                                                       KHistory* history,
                                                       KGeometryResource* resource,
                                                       int materialId) {
  if (creatorFactory == nullptr) return nullptr;
  return creatorFactory(type, history, resource, materialId);
}

}  // namespace

void KGeometryResource::InstallCreatorFactory(KGeometryResourceCreatorFactory factory) {
  creatorFactory = factory;
}

KGeometryResource::KGeometryResource(KMeshScene* scene, KHistory* history, unsigned id,
                                     int materialId, int creatorType, const std::string& name,
                                     const std::string& secondName)
    : Id(id),
      Name(name),
      SecondName(secondName),
      History(history),
      Scene(scene),
      StoredCreatorType(creatorType) {
  Creator = BuildCreator(static_cast<KGeometryResourceCreatorType>(creatorType), history, this,
                         materialId);
}

KGeometryResource::~KGeometryResource() {
  // Not through the virtual slot: a derived resource is already gone here.
  Surfaces.clear();
  Vertices.clear();
  Creator.reset();
}

void KGeometryResource::Notify(KObject* sender, int flags) {
  MarkGeometryChanged();
  if (Scene != nullptr && sender != Scene) Scene->Notify(this, flags);
}

void KGeometryResource::Clear() {
  Surfaces.clear();
  CreateVertices(0);
}

namespace {

constexpr const char* CreateVerticesMessage =
    "KGeometryResource::CreateVertices Memory allocation error";

// Room for count vertices; room for a large array is offered large pages
// before it is written.
void MakeVertexRoom(std::vector<KVertex>& vertices, std::size_t count) {
  if (count > vertices.capacity()) {
    vertices.reserve(count);
    AdviseLargePages(vertices.data(), vertices.capacity() * sizeof(KVertex));
    PrefaultPages(vertices.data(), count * sizeof(KVertex));
  }
}

// The growth of the vertex array counts against the build budget in force
// (a load's or an import's), before the room is taken.
bool ChargeBuildBudget(std::size_t size, int count) {
  const std::int64_t growth = static_cast<std::int64_t>(count) - static_cast<std::int64_t>(size);
  return growth <= 0 || KBuildBudget::ChargeCurrent(growth, 0);
}

}  // namespace

bool KGeometryResource::CreateVertices(int count) {
  if (count < 0 || count > MaxVertexCount) {
    WriteErrorLog("%s", CreateVerticesMessage);
    return false;
  }
  if (!ChargeBuildBudget(Vertices.size(), count)) return false;
  MarkGeometryChanged();
  return AllocateOrLog(CreateVerticesMessage, [&] {
    MakeVertexRoom(Vertices, static_cast<std::size_t>(count));
    Vertices.resize(static_cast<std::size_t>(count));
  });
}

bool KGeometryResource::ReserveVertices(int count) {
  if (count < 0 || count > MaxVertexCount) {
    WriteErrorLog("%s", CreateVerticesMessage);
    return false;
  }
  if (!ChargeBuildBudget(Vertices.size(), count)) return false;
  MarkGeometryChanged();
  Vertices.clear();
  return AllocateOrLog(CreateVerticesMessage,
                       [&] { MakeVertexRoom(Vertices, static_cast<std::size_t>(count)); });
}

std::uint64_t KGeometryResource::NextGeometryVersion() {
  static std::uint64_t last = 0;
  return ++last;
}

std::uint64_t KGeometryResource::GetGeometryVersion() { return geometryVersion_; }

void KGeometryResource::MarkGeometryChanged() { geometryVersion_ = NextGeometryVersion(); }

KGeometrySurface* KGeometryResource::CreateSurface() {
  const char* const message = "KGeometryResource::CreateSurface Memory allocation error";
  std::unique_ptr<KGeometrySurface> surface = MakeUniqueOrLog<KGeometrySurface>(message, this);
  KGeometrySurface* made = surface.get();
  if (surface == nullptr ||
      !AllocateOrLog(message, [&] { Surfaces.push_back(std::move(surface)); }))
    return nullptr;
  return made;
}

int KGeometryResource::GetFaceCount() {
  std::int64_t total = 0;
  for (const auto& surface : Surfaces) total += surface->GetFaceCount();
  return static_cast<int>(total);
}

int KGeometryResource::GetVertexCount() { return static_cast<int>(Vertices.size()); }

KBoundBox KGeometryResource::GetBoundBox(const KMatrix& matrix) {
  KBoundBox box;
  if (Vertices.empty()) return box;
  box.Set(Vertices.front().Position.Transform(matrix));
  for (const KVertex& vertex : Vertices) box.Add(vertex.Position.Transform(matrix));
  return box;
}

bool KGeometryResource::GetFinitePositionBox(KBoundBox& box) {
  if (Vertices.empty()) return false;
  // KBoundBox::Add's comparisons, in registers. v - v is zero for a finite
  // v and not a number otherwise, which then stays in the sum: one test at
  // the end instead of three a vertex.
  KPoint lo = Vertices.front().Position;
  KPoint hi = lo;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  for (const KVertex& vertex : Vertices) {
    const KPoint& p = vertex.Position;
    lo.x = p.x < lo.x ? p.x : lo.x;
    lo.y = p.y < lo.y ? p.y : lo.y;
    lo.z = p.z < lo.z ? p.z : lo.z;
    hi.x = p.x > hi.x ? p.x : hi.x;
    hi.y = p.y > hi.y ? p.y : hi.y;
    hi.z = p.z > hi.z ? p.z : hi.z;
    nx += p.x - p.x;
    ny += p.y - p.y;
    nz += p.z - p.z;
  }
  box.Min = lo;
  box.Max = hi;
  return nx == 0.0f && ny == 0.0f && nz == 0.0f;
}

int KGeometryResource::GetChildResourceCount() {
  return Creator != nullptr ? Creator->GetChildResourceCount() : 0;
}

KGeometryResourceCreatorType KGeometryResource::GetCreatorType() const {
  return Creator != nullptr ? Creator->GetType() : CreatorTypeNone;
}

void KGeometryResource::Draw(const KProjectionInfo& projection, int lightCount, bool wireframe) {
  for (const auto& surface : Surfaces) {
    surface->Draw(projection, lightCount, wireframe);
  }
}

bool KGeometryResource::IsTransparent(const KProjectionInfo& /*projection*/) {
  if (Creator == nullptr || Scene == nullptr) return false;
  KMaterial* material = Scene->GetMaterial(static_cast<unsigned>(Creator->GetMaterialId()));
  if (material == nullptr) return false;
  const KMaterialParameters& p = material->Parameters;
  if (p.Transparency != 100) return true;
  if (p.Blending != 0) return true;
  if (p.FillShader == 3 && p.TextureId != 0) {
    KTexture* texture = Scene->GetTexture(static_cast<unsigned>(p.TextureId));
    if (texture != nullptr && texture->Bind()) return true;
  }
  return false;
}

bool KGeometryResource::CloneFrom(KGeometryResource* source, int materialId) {
  if (source == nullptr || Creator == nullptr || source->Creator == nullptr) return true;
  Creator->Assign(source->Creator.get());
  Creator->StoreMaterialId(materialId);
  bool copied = false;
  if (!RanOutOfMemory([&] { copied = CopyGeometryFrom(source); }) && copied &&
      !RanOutOfMemory([&] { Creator->Create(); }))
    return true;
  // A clone that lacks a part of its mesh is no clone: its caller refuses it.
  WriteErrorLog("KGeometryResource::CloneFrom Memory error");
  Clear();
  return false;
}

bool KGeometryResource::CopyGeometryFrom(KGeometryResource* source) {
  if (source == nullptr || source == this) return true;
  if (Creator != nullptr && !Creator->StoresGeometry()) return true;
  Clear();
  const auto copy = [&] {
    if (!CreateVertices(source->GetVertexCount())) return false;
    std::copy(source->Vertices.begin(), source->Vertices.end(), Vertices.begin());
    MarkGeometryChanged();
    for (const auto& from : source->Surfaces) {
      KGeometrySurface* to = CreateSurface();
      if (to == nullptr) return false;
      if (!to->CreateFaces(from->GetFaceCount())) return false;
      for (std::size_t i = 0; i < from->Faces.size(); ++i) to->Faces[i] = from->Faces[i];
    }
    return true;
  };
  if (copy()) return true;
  Clear();
  return false;
}

// ---------------------------------------------------------------------------
// Normals

void KGeometryResource::UpdateNormals() { ComputeNormals(); }

void KGeometryResource::ComputeNormals() { KVertexNormals::Compute(Vertices, Surfaces); }

// ---------------------------------------------------------------------------
// Welding

bool KGeometryResource::WeldVertices() {
  if (Vertices.size() < 2) return false;
  // The faces are renumbered by the normals' first pass, and the vertices
  // that no face uses dropped after it (the normals do not depend on the
  // vertices' numbers).
  // The weld tells its progress, the merge first; a cancel by the user
  // half way leaves nothing of the mesh that holds together, so the mesh is
  // left empty (the import that welds it is then taken back).
  std::vector<int> renumbering;
  {
    KProgress::Part merging(0.0, 0.4);
    renumbering = KVertexWeld::Merge(Vertices);
  }
  MarkGeometryChanged();
  std::size_t used = 0;
  if (!KProgress::Cancelled()) {
    KProgress::Part normals(0.4, 1.0);
    used = KVertexNormals::Compute(Vertices, Surfaces, &renumbering);
  }
  if (KProgress::Cancelled()) {
    Vertices = {};
    for (const auto& surface : Surfaces) surface->Faces = {};
    return false;
  }
  if (used < Vertices.size()) KVertexWeld::DropUnused(Vertices, Surfaces);
  return true;
}

// ---------------------------------------------------------------------------
// Hit testing

bool KGeometryResource::PointInTriangle(float x, float y, const KPoint& a, const KPoint& b,
                                        const KPoint& c) {
  return EdgeValue(x, y, a, b) >= 0 && EdgeValue(x, y, b, c) >= 0 && EdgeValue(x, y, c, a) >= 0;
}

bool KGeometryResource::PointInTriangleTwoSided(float x, float y, const KPoint& a, const KPoint& b,
                                                const KPoint& c) {
  const double ab = EdgeValue(x, y, a, b);
  const double bc = EdgeValue(x, y, b, c);
  const double ca = EdgeValue(x, y, c, a);
  return (ab < 0 && bc < 0 && ca < 0) || (ab >= 0 && bc >= 0 && ca >= 0);
}

bool KGeometryResource::PointNearEdge(float x, float y, const KPoint& a, const KPoint& b,
                                      const KPoint& c, bool twoSided) {
  if (!(twoSided ? PointInTriangleTwoSided(x, y, a, b, c) : PointInTriangle(x, y, a, b, c)))
    return false;
  const float p = -(b.y - a.y);
  const float q = b.x - a.x;
  const float r = -(b.x - a.x) * a.y + (b.y - a.y) * a.x;
  const float d =
      static_cast<float>(std::fabs(static_cast<double>(p) * x + static_cast<double>(q) * y + r) /
                         std::sqrt(static_cast<double>(p) * p + static_cast<double>(q) * q));
  return d < 0.01f;
}

bool KGeometryResource::HitTest(const KMouseInfo& mouse, const KProjectionInfo& projection,
                                const KMatrix& matrix, float& depth, bool wireframe) {
  KMatrix m = projection.ProjectedViewMatrix;
  m.Multiply(matrix);

  const float x = mouse.Position.x;
  const float y = mouse.Position.y;
  const KBoundBox box = GetBoundBox(m);
  if (!box.ContainsXY(mouse.Position)) return false;

  for (KVertex& vertex : Vertices) vertex.Normal = vertex.Position.Transform(m);

  if (Creator == nullptr) return false;

  enum class Test { AnyEdge, Face, FaceTwoSided, VisibleEdge };
  Test test = Test::AnyEdge;
  bool twoSided = true;
  if (!wireframe) {
    if (Scene == nullptr) return false;
    KMaterial* material = Scene->GetMaterial(static_cast<unsigned>(Creator->GetMaterialId()));
    if (material == nullptr) return false;
    const KMaterialParameters& p = material->Parameters;
    twoSided = p.DoubleSided;
    if (p.FillShader != 0)
      test = p.DoubleSided ? Test::FaceTwoSided : Test::Face;
    else if (p.SurfaceLines)
      test = Test::VisibleEdge;
    else
      return false;
  }

  bool hit = false;
  for (const auto& surface : Surfaces) {
    for (const KFace& face : surface->Faces) {
      const KPoint& a = Vertices[face.a].Normal;
      const KPoint& b = Vertices[face.b].Normal;
      const KPoint& c = Vertices[face.c].Normal;
      bool inside = false;
      switch (test) {
        case Test::AnyEdge:
          inside = PointNearEdge(x, y, a, b, c, true) || PointNearEdge(x, y, b, c, a, true) ||
                   PointNearEdge(x, y, c, a, b, true);
          break;
        case Test::Face:
          inside = PointInTriangle(x, y, a, b, c);
          break;
        case Test::FaceTwoSided:
          inside = PointInTriangleTwoSided(x, y, a, b, c);
          break;
        case Test::VisibleEdge:
          inside = (face.EdgeFlags[0] && PointNearEdge(x, y, a, b, c, twoSided)) ||
                   (face.EdgeFlags[1] && PointNearEdge(x, y, b, c, a, twoSided)) ||
                   (face.EdgeFlags[2] && PointNearEdge(x, y, c, a, b, twoSided));
          break;
      }
      if (!inside) continue;
      KPlane plane;
      plane.Set(a, b, c);
      const KPoint crossing = plane.Intersect(KPoint(x, y, 0.0f), KPoint(x, y, 50.0f));
      const float z = crossing.z;
      if (z > -1.0f && z < 1.0f) {
        // The first face hit sets the depth; a later one only when strictly
        // nearer, so the earlier face wins a tie.
        if (!hit || z < depth) depth = z;
        hit = true;
      }
    }
  }
  return hit;
}

// ---------------------------------------------------------------------------
// Persistence

void KGeometryResource::ReplaceCreator(int creatorType) {
  Creator.reset();
  StoredCreatorType = creatorType;
  Creator = BuildCreator(static_cast<KGeometryResourceCreatorType>(creatorType), History, this, 0);
  if (Creator == nullptr && creatorType != 0)
    WriteErrorLog("KGeometryResource Unknown creator type %d", creatorType);
}

bool KGeometryResource::SaveData(std::ostream& out, int& count) {
  return KStreamUtils::SaveText(out, count, Name,
                                "KGeometryResource Error during saving file (1)") &&
         KStreamUtils::SaveText(out, count, SecondName,
                                "KGeometryResource Error during saving file (2)") &&
         KStreamUtils::Save(out, count, static_cast<int>(Id),
                            "KGeometryResource Error during saving file (3)") &&
         KStreamUtils::Save(out, count, static_cast<int>(GetCreatorType()),
                            "KGeometryResource Error during saving file (4)");
}

bool KGeometryResource::LoadData(std::istream& in, int bodySize) {
  // The fields are read as they come; a body shorter than they are fails at
  // its closing skip.
  KRecordReader reader(in, bodySize, "KGeometryResource", KRecordReader::Bound::AtClose);
  std::int32_t id = 0;
  std::int32_t creatorType = 0;
  if (!reader.ReadDocumentText(Name, 1) || !reader.ReadDocumentText(SecondName, 2) ||
      !reader.Read(id, 3))
    return false;
  Id = static_cast<unsigned>(id);
  if (!reader.Read(creatorType, 4)) return false;
  ReplaceCreator(creatorType);
  return reader.SkipRest(5);
}

namespace {

// The mesh body encoded a block at a time (a mesh has millions of
// fields), each record made in place in the block, and the block handed to
// the stream whole. A write cut short logs the message of the field its
// first refused byte belongs to, as the field-by-field primitives do.
class KMeshBodyWriter {
 public:
  KMeshBodyWriter(const KGeometryResource& mesh, std::ostream& out, int& count)
      : mesh_(mesh), out_(out), count_(count) {}

  bool Write() {
    Word(static_cast<std::uint32_t>(mesh_.Vertices.size()));
    for (const KVertex& vertex : mesh_.Vertices) {
      unsigned char* p = Room(12);
      if (p == nullptr) return false;
      StoreLittleFloat(p, vertex.Position.x);
      StoreLittleFloat(p + 4, vertex.Position.y);
      StoreLittleFloat(p + 8, vertex.Position.z);
    }
    Word(static_cast<std::uint32_t>(mesh_.Surfaces.size()));
    for (const auto& surface : mesh_.Surfaces) {
      Word(static_cast<std::uint32_t>(surface->GetFaceCount()));
      for (const KFace& face : surface->Faces) {
        unsigned char* p = Room(FaceBytes);
        if (p == nullptr) return false;
        StoreLittleU32(p, static_cast<std::uint32_t>(face.a));
        StoreLittleU32(p + 4, static_cast<std::uint32_t>(face.b));
        StoreLittleU32(p + 8, static_cast<std::uint32_t>(face.c));
        for (int k = 0; k < 3; ++k) p[12 + k] = face.EdgeFlags[k] != 0 ? 1 : 0;
        for (int k = 0; k < 3; ++k) {
          StoreLittleFloat(p + 15 + 8 * k, face.uv[k].u);
          StoreLittleFloat(p + 19 + 8 * k, face.uv[k].v);
        }
        StoreLittleU32(p + 39, static_cast<std::uint32_t>(face.ShadingFlags));
      }
    }
    return Flush();
  }

 private:
  // Under a megabyte: a save takes no more memory than that beside the
  // scene, and blocks of this size keep the system calls few.
  static constexpr std::size_t BlockBytes = std::size_t{15} << 16;

  void Word(std::uint32_t value) {
    if (unsigned char* p = Room(4)) StoreLittleU32(p, value);
  }
  // Room for a record of size bytes at the end of the block, the block
  // written first when it has none; null once a write has failed.
  unsigned char* Room(std::size_t size) {
    if (size_ + size > BlockBytes && !Flush()) return nullptr;
    unsigned char* p = block_.get() + size_;
    size_ += size;
    return p;
  }
  // Writes what the block holds; false, with the field's message, when the
  // output takes less.
  bool Flush() {
    if (failed_) return false;
    std::streambuf* buffer = out_.good() ? out_.rdbuf() : nullptr;
    const std::streamsize written = buffer != nullptr
                                        ? buffer->sputn(reinterpret_cast<const char*>(block_.get()),
                                                        static_cast<std::streamsize>(size_))
                                        : 0;
    count_ = static_cast<int>(static_cast<std::uint32_t>(count_) + size_);
    if (written != static_cast<std::streamsize>(size_)) {
      out_.setstate(std::ios::badbit);
      WriteErrorLog(
          "KGeometryResource::SaveGeometryDataBody Error during saving file (%d)",
          FieldAt(done_ + static_cast<std::uint64_t>(std::max<std::streamsize>(written, 0))));
      failed_ = true;
    }
    done_ += size_;
    size_ = 0;
    return !failed_;
  }
  // The number of the field the body's byte at offset belongs to.
  int FieldAt(std::uint64_t offset) const {
    const std::uint64_t positions = 12 * static_cast<std::uint64_t>(mesh_.Vertices.size());
    if (offset < 4) return 1;
    offset -= 4;
    if (offset < positions) return 2;
    offset -= positions;
    if (offset < 4) return 3;
    offset -= 4;
    for (const auto& surface : mesh_.Surfaces) {
      if (offset < 4) return 4;
      offset -= 4;
      const std::uint64_t faces = FaceBytes * static_cast<std::uint64_t>(surface->Faces.size());
      if (offset < faces) {
        // a, b, c; three edge flags; three UV pairs; the shading flags.
        static constexpr unsigned char FieldOfByte[FaceBytes] = {
            5,  5,  5,  5,  6,  6,  6,  6,  7,  7,  7,  7,  8,  9,  10, 11, 11, 11, 11, 11, 11, 11,
            11, 12, 12, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 14, 14, 14, 14};
        return FieldOfByte[offset % static_cast<std::uint64_t>(FaceBytes)];
      }
      offset -= faces;
    }
    return 14;
  }

  const KGeometryResource& mesh_;
  std::ostream& out_;
  int& count_;
  std::unique_ptr<unsigned char[]> block_ =
      std::make_unique_for_overwrite<unsigned char[]>(BlockBytes);
  std::size_t size_ = 0;
  // The bytes of the body handed on before the block's.
  std::uint64_t done_ = 0;
  bool failed_ = false;
};

}  // namespace

bool KGeometryResource::SaveGeometryDataBody(std::ostream& out, int& count) {
  // Measuring: the widths alone.
  if (KStreamUtils::IsCountOnly(out)) {
    std::uint64_t bytes = 8 + 12 * static_cast<std::uint64_t>(Vertices.size());
    for (const auto& surface : Surfaces) bytes += 4 + FaceBytes * surface->Faces.size();
    count = static_cast<int>(static_cast<std::uint32_t>(count) + static_cast<std::uint32_t>(bytes));
    return true;
  }
  return KMeshBodyWriter(*this, out, count).Write();
}

namespace {

// The bytes of a body that a stream holds: as many of bodySize as it has,
// all that a reader of the body bounded by the stream could reach.
bool ReadBodyBytes(std::istream& in, std::int64_t bodySize, std::string& bytes,
                   const char* context) {
  const std::int64_t left = KRecordReader::StreamLeft(in);
  const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(0, std::min(bodySize, left)));
  const bool room = TryAllocate([&] {
    if (left != KRecordReader::NoBound) bytes.reserve(wanted);
    // In pieces, so that a stream that cannot tell its size gets room only
    // for what it gives.
    constexpr std::size_t Piece = std::size_t{1} << 20;
    std::size_t got = 0;
    while (got < wanted) {
      const std::size_t piece = std::min(wanted - got, Piece);
      bytes.resize(got + piece);
      in.read(bytes.data() + got, static_cast<std::streamsize>(piece));
      got += static_cast<std::size_t>(in.gcount());
      if (static_cast<std::size_t>(in.gcount()) < piece) break;
    }
    bytes.resize(got);
  });
  if (!room) {
    WriteErrorLog("%s Memory allocation error", context);
    return false;
  }
  return true;
}

// The fields both layouts store for a face, in order (three indices, three
// edge flags, three UV pairs), into face; false, face unfinished, when an
// index names no vertex. Only the byte 1 marks a visible edge.
bool DecodeFace(const unsigned char* p, int vertexCount, KFace& face) {
  const auto a = static_cast<std::int32_t>(LoadLittleU32(p));
  const auto b = static_cast<std::int32_t>(LoadLittleU32(p + 4));
  const auto c = static_cast<std::int32_t>(LoadLittleU32(p + 8));
  if (!IndexInRange(a, vertexCount) || !IndexInRange(b, vertexCount) ||
      !IndexInRange(c, vertexCount))
    return false;
  face.a = a;
  face.b = b;
  face.c = c;
  for (int k = 0; k < 3; ++k) face.EdgeFlags[k] = p[12 + k] == 1 ? 1 : 0;
  for (int k = 0; k < 3; ++k) {
    face.uv[k].u = LoadLittleFloat(p + 15 + 8 * k);
    face.uv[k].v = LoadLittleFloat(p + 19 + 8 * k);
  }
  return true;
}

// How a layout stores the faces of a surface: the fields of the face count
// and of the faces, the bytes of a face, and whether the shading flags
// close each face (the chunked layout) or every face is smooth (the
// version-0 layout).
struct FaceLayout {
  int countField;
  int facesField;
  std::int64_t faceBytes;
  bool storesShading;
};

constexpr FaceLayout ChunkedFaces{4, 5, FaceBytes, true};
constexpr FaceLayout OlderFaces{3, 4, FaceBytesV0, false};

// One surface of a mesh body, added to resource: its face count, refused
// when the body cannot hold that many faces, then the faces, each made once
// from its bytes. Indices are checked before a face is added, so that a
// refused body leaves no face pointing outside the vertices.
bool ReadSurface(KGeometryResource& resource, KRecordReader& reader, const char* context,
                 const FaceLayout& layout) {
  KGeometrySurface* surface = resource.CreateSurface();
  if (surface == nullptr) return false;
  std::int32_t count = 0;
  if (!reader.Read(count, layout.countField)) return false;
  if (!reader.Holds(count, layout.faceBytes))
    return reader.FailFormat("%s Invalid face count %d", context, count);
  const std::int64_t size = count * layout.faceBytes;
  const unsigned char* at = reader.Take(static_cast<std::size_t>(size), layout.facesField);
  if (at == nullptr) return false;
  if (!surface->ReserveFaces(count)) return false;
  const int vertexCount = resource.GetVertexCount();
  // The fields not stored (the normals) start as in a face made empty.
  KFace face;
  face.ShadingFlags = 1;
  for (std::int32_t i = 0; i < count; ++i, at += layout.faceBytes) {
    if (!DecodeFace(at, vertexCount, face))
      return reader.FailFormat("%s Vertex index out of range", context);
    if (layout.storesShading)
      face.ShadingFlags = static_cast<int>(LoadLittleU32(at + layout.faceBytes - 4));
    surface->Faces.push_back(face);
  }
  return true;
}

}  // namespace

bool KGeometryResource::LoadVertices(KRecordReader& reader, const char* context) {
  // Fields 1 and 2 of both layouts: the count, refused when the body cannot
  // hold that many positions, then the positions.
  std::int32_t vertexCount = 0;
  if (!reader.Read(vertexCount, 1)) return false;
  if (!reader.Holds(vertexCount, 12))
    return reader.FailFormat("%s Invalid vertex count %d", context, vertexCount);
  const std::int64_t size = std::int64_t{12} * vertexCount;
  const unsigned char* at = reader.Take(static_cast<std::size_t>(size), 2);
  if (at == nullptr) return false;
  // Emptied through the virtual slot (a resource that keeps no vertices of
  // its own refuses the body there), then each vertex made from its bytes.
  if (!CreateVertices(0) || !ReserveVertices(vertexCount)) return false;
  for (std::int32_t i = 0; i < vertexCount; ++i, at += 12)
    Vertices.emplace_back(
        KPoint(LoadLittleFloat(at), LoadLittleFloat(at + 4), LoadLittleFloat(at + 8)));
  MarkGeometryChanged();
  return true;
}

bool KGeometryResource::LoadGeometryDataBody(std::istream& in, int bodySize) {
  std::string bytes;
  return ReadBodyBytes(in, bodySize, bytes, "KGeometryResource::LoadGeometryDataBody") &&
         ReadGeometryDataBody(bytes, bodySize);
}

bool KGeometryResource::LoadGeometryDataBody(std::string_view body) {
  return ReadGeometryDataBody(body, static_cast<std::int64_t>(body.size()));
}

bool KGeometryResource::ReadGeometryDataBody(std::string_view bytes, std::int64_t bodySize) {
  // Counts and indices come from the file: a count must fit in the bytes the
  // body still holds, and every index must name a vertex, or the mesh would
  // be read or drawn out of bounds.
  const char* const context = "KGeometryResource::LoadGeometryDataBody";
  KRecordReader reader(bytes.data(), bytes.size(), bodySize, context,
                       KRecordReader::Bound::AtClose);
  if (!LoadVertices(reader, context)) return false;

  std::int32_t surfaceCount = 0;
  if (!reader.Read(surfaceCount, 3)) return false;
  if (!reader.Holds(surfaceCount, 4))
    return reader.FailFormat("%s Invalid surface count %d", context, surfaceCount);
  for (int s = 0; s < surfaceCount; ++s)
    if (!ReadSurface(*this, reader, context, ChunkedFaces)) return false;
  return reader.SkipRest(15);
}

bool KGeometryResource::CountGeometryDataBody(std::string_view body, std::int64_t& vertices,
                                              std::int64_t& faces) {
  vertices = 0;
  faces = 0;
  std::size_t at = 0;
  auto count = [&](std::int64_t elementBytes, std::int64_t& total) {
    if (body.size() - at < 4) return false;
    const auto n = static_cast<std::int32_t>(
        LoadLittleU32(reinterpret_cast<const unsigned char*>(body.data() + at)));
    at += 4;
    if (n < 0 || static_cast<std::uint64_t>(n) * elementBytes > body.size() - at) return false;
    at += static_cast<std::size_t>(n * elementBytes);
    total += n;
    return true;
  };
  std::int64_t surfaces = 0;
  if (!count(12, vertices) || !count(0, surfaces)) return false;
  for (std::int64_t s = 0; s < surfaces; ++s)
    if (!count(ChunkedFaces.faceBytes, faces)) return false;
  return true;
}

bool KGeometryResource::LoadParameters(std::istream& in, int /*bodySize*/) {
  // The version-0 record: raw fields, 16-bit texts, no body size.
  KRecordReader reader(in, "KGeometryResource::LoadParameters");
  const char* const memoryMessage = "KGeometryResource::LoadParameters memory error";
  if (!reader.ReadDocumentText16(Name, 1, 2, memoryMessage) ||
      !reader.ReadDocumentText16(SecondName, 3, 4, memoryMessage))
    return false;
  std::int32_t id = 0;
  if (!reader.Read(id, 5)) return false;
  Id = static_cast<unsigned>(id);
  std::int32_t creatorType = 0;
  if (!reader.Read(creatorType, 6)) return false;
  ReplaceCreator(creatorType);
  return true;
}

bool KGeometryResource::LoadGeometry(std::istream& in, int bodySize, int /*meshVersion*/) {
  std::string bytes;
  return ReadBodyBytes(in, bodySize, bytes, "KGeometryResource::LoadGeometry") &&
         ReadGeometry(bytes, bodySize);
}

bool KGeometryResource::LoadGeometry(std::string_view body) {
  return ReadGeometry(body, static_cast<std::int64_t>(body.size()));
}

bool KGeometryResource::ReadGeometry(std::string_view bytes, std::int64_t bodySize) {
  // The version-0 layout has no counts of its own for the surfaces: they
  // follow one another until the body's bytes are used up.
  const char* const context = "KGeometryResource::LoadGeometry";
  KRecordReader reader(bytes.data(), bytes.size(), bodySize, context,
                       KRecordReader::Bound::AtClose);
  if (!LoadVertices(reader, context)) return false;

  while (reader.Remaining() != 0) {
    if (reader.Remaining() < 4) return reader.Fail(3);
    if (!ReadSurface(*this, reader, context, OlderFaces)) return false;
  }
  return true;
}
