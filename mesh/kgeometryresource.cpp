#include "mesh/kgeometryresource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <istream>
#include <new>
#include <ostream>

#include "core/klog.h"
#include "core/kplane.h"
#include "core/kstreamutils.h"
#include "core/kvector.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/kvertexweld.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"

namespace {

// Bytes of a stored face in the chunked layout: three indices, three edge
// flags, three UV pairs and the shading flags.
constexpr std::int64_t kFaceBytes = 3 * 4 + 3 + 3 * 8 + 4;
// The same in the version-0 layout, which has no shading flags.
constexpr std::int64_t kFaceBytesV0 = 3 * 4 + 3 + 3 * 8;

// Bytes left in a stream that can tell (a file or a string), else -1.
std::int64_t StreamRemaining(std::istream& in) {
  if (!in.good()) return -1;
  const std::streampos here = in.tellg();
  if (here == std::streampos(-1)) return -1;
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.clear();
  in.seekg(here);
  if (end == std::streampos(-1)) return -1;
  return static_cast<std::int64_t>(end - here);
}

// The most bytes a reader may still take: what is left of its body, and no
// more than the stream still holds.
std::int64_t Allowed(std::istream& in, std::int64_t bodySize, std::int64_t consumed) {
  std::int64_t allowed = bodySize - consumed;
  const std::int64_t left = StreamRemaining(in);
  if (left >= 0) allowed = std::min(allowed, left);
  return allowed;
}

bool ReadRaw(std::istream& in, void* data, std::size_t size) {
  in.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
  return !in.fail() && static_cast<std::size_t>(in.gcount()) == size;
}

// Reads a version-0 text: a 16-bit length and that many bytes, taken up to
// the first zero byte. A failure logs the message of the part that failed.
bool ReadRawText(std::istream& in, std::string& text, const char* lengthMessage, const char* bytesMessage) {
  unsigned char lengthBytes[2];
  if (!ReadRaw(in, lengthBytes, 2)) {
    WriteErrorLog("%s", lengthMessage);
    return false;
  }
  const std::size_t length = lengthBytes[0] | static_cast<std::size_t>(lengthBytes[1]) << 8;
  std::vector<char> buffer;
  try {
    buffer.assign(length + 1, '\0');
  } catch (const std::bad_alloc&) {
    WriteErrorLog("KGeometryResource::LoadParameters memory error");
    return false;
  }
  if (!ReadRaw(in, buffer.data(), length)) {
    WriteErrorLog("%s", bytesMessage);
    return false;
  }
  text.assign(buffer.data());
  return true;
}

// Positive when (x, y) lies left of the directed line p -> q.
double EdgeValue(float x, float y, const KPoint& p, const KPoint& q) {
  return (double{y} - p.y) * (double{q.x} - p.x) - (double{x} - p.x) * (double{q.y} - p.y);
}

bool IndexInRange(int index, int vertexCount) { return index >= 0 && index < vertexCount; }

}  // namespace

KGeometryResource::KGeometryResource(KScene* scene, KHistory* history, unsigned id, int materialId,
                                     int creatorType, const std::string& name,
                                     const std::string& secondName)
    : Id(id),
      Name(name),
      SecondName(secondName),
      History(history),
      Scene(scene),
      StoredCreatorType(creatorType) {
  Creator = CreateGeometryResourceCreator(creatorType, history, this, materialId);
}

KGeometryResource::~KGeometryResource() {
  // Not through the virtual slot: a derived resource is already gone here.
  for (KGeometrySurface* surface : Surfaces) delete surface;
  Surfaces.clear();
  Vertices.clear();
  delete Creator;
  Creator = nullptr;
}

void KGeometryResource::Notify(KObject* sender, int flags) {
  if (Scene != nullptr && sender != Scene) Scene->Notify(this, flags);
}

void KGeometryResource::Clear() {
  for (KGeometrySurface* surface : Surfaces) delete surface;
  Surfaces.clear();
  CreateVertices(0);
}

bool KGeometryResource::CreateVertices(int count) {
  if (count < 0 || count > MaxVertexCount) {
    WriteErrorLog("KGeometryResource::CreateVertices Memory allocation error");
    return false;
  }
  try {
    Vertices.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    WriteErrorLog("KGeometryResource::CreateVertices Memory allocation error");
    return false;
  }
  return true;
}

KGeometrySurface* KGeometryResource::CreateSurface() {
  KGeometrySurface* surface = new (std::nothrow) KGeometrySurface(this);
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResource::CreateSurface Memory allocation error");
    return nullptr;
  }
  try {
    Surfaces.push_back(surface);
  } catch (const std::bad_alloc&) {
    delete surface;
    WriteErrorLog("KGeometryResource::CreateSurface Memory allocation error");
    return nullptr;
  }
  return surface;
}

int KGeometryResource::GetFaceCount() {
  std::int64_t total = 0;
  for (const KGeometrySurface* surface : Surfaces) total += surface->GetFaceCount();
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

int KGeometryResource::GetChildResourceCount() {
  return Creator != nullptr ? Creator->GetChildResourceCount() : 0;
}

int KGeometryResource::GetCreatorType() const {
  return Creator != nullptr ? Creator->GetType() : 0;
}

void KGeometryResource::Draw(const KProjectionInfo& projection, int lightCount, bool wireframe) {
  for (KGeometrySurface* surface : Surfaces) {
    surface->Draw(projection, lightCount, wireframe);
  }
}

bool KGeometryResource::IsTransparent(const KProjectionInfo& /*projection*/) {
  if (Creator == nullptr || Scene == nullptr) return false;
  KMaterial* material = Scene->GetMaterial(static_cast<unsigned>(Creator->Parameters.MaterialId));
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

void KGeometryResource::CloneFrom(KGeometryResource* source, int materialId) {
  if (source == nullptr || Creator == nullptr || source->Creator == nullptr) return;
  Creator->Assign(source->Creator);
  Creator->Parameters.MaterialId = materialId;
  CopyGeometryFrom(source);
  Creator->Create();
}

void KGeometryResource::CopyGeometryFrom(KGeometryResource* source) {
  if (source == nullptr || source == this) return;
  if (Creator != nullptr && !Creator->StoresGeometry()) return;
  Clear();
  if (!CreateVertices(source->GetVertexCount())) return;
  std::copy(source->Vertices.begin(), source->Vertices.end(), Vertices.begin());
  for (const KGeometrySurface* from : source->Surfaces) {
    KGeometrySurface* to = CreateSurface();
    if (to == nullptr) return;
    if (!to->CreateFaces(from->GetFaceCount())) return;
    for (std::size_t i = 0; i < from->Faces.size(); ++i) to->Faces[i] = from->Faces[i];
  }
}

// ---------------------------------------------------------------------------
// Normals

void KGeometryResource::UpdateNormals() { ComputeNormals(); }

void KGeometryResource::ComputeNormals() {
  // For each vertex, the faces of the current surface that use it, in the
  // order they were met (face order, then corners a, b, c). The lists are
  // kept as one array with a slice per vertex; only the vertices a surface
  // touches are visited, so many surfaces over one large vertex array cost
  // no more than one.
  const std::size_t vertexCount = Vertices.size();
  std::vector<int> listCount(vertexCount, 0);
  std::vector<int> listStart(vertexCount, 0);
  std::vector<int> listFill(vertexCount, 0);
  std::vector<int> touched;
  std::vector<int> lists;

  for (KGeometrySurface* surface : Surfaces) {
    std::vector<KFace>& faces = surface->Faces;
    const float threshold =
        static_cast<float>(std::cos(static_cast<double>(surface->SmoothAngle) * 3.1415 / 180.0));

    // First pass: face normals, and the vertex normals start at them.
    for (KFace& face : faces) {
      const KPoint& pa = Vertices[face.a].Position;
      const KPoint& pb = Vertices[face.b].Position;
      const KPoint& pc = Vertices[face.c].Position;
      KVector u, v, n;
      u.Set(pc, pb);
      v.Set(pa, pb);
      n.Cross(u, v);
      n.Normalize();
      face.FaceNormal = n;
      face.VertexNormals[0] = n;
      face.VertexNormals[1] = n;
      face.VertexNormals[2] = n;
    }

    // The face lists of the vertices this surface uses.
    touched.clear();
    for (const KFace& face : faces) {
      for (int v : {face.a, face.b, face.c}) {
        if (listCount[v]++ == 0) touched.push_back(v);
      }
    }
    int running = 0;
    for (int v : touched) {
      listStart[v] = running;
      listFill[v] = running;
      running += listCount[v];
    }
    lists.resize(static_cast<std::size_t>(running));
    for (std::size_t i = 0; i < faces.size(); ++i) {
      const KFace& face = faces[i];
      for (int v : {face.a, face.b, face.c}) lists[listFill[v]++] = static_cast<int>(i);
    }

    // Second pass: every corner adds the normals of the neighbours around its
    // vertex that lie within the crease angle of the face's own normal.
    for (std::size_t i = 0; i < faces.size(); ++i) {
      KFace& face = faces[i];
      const KVector n = face.FaceNormal;
      const int corners[3] = {face.a, face.b, face.c};
      for (int k = 0; k < 3; ++k) {
        const int v = corners[k];
        const int* entry = lists.data() + listStart[v];
        const int* end = entry + listCount[v];
        for (; entry != end; ++entry) {
          if (static_cast<std::size_t>(*entry) == i) continue;
          const KVector& nj = faces[*entry].FaceNormal;
          if (n.Dot(nj) > threshold) face.VertexNormals[k] += nj;
        }
      }
    }

    // Third pass.
    for (KFace& face : faces) {
      face.VertexNormals[0].Normalize();
      face.VertexNormals[1].Normalize();
      face.VertexNormals[2].Normalize();
    }

    for (int v : touched) listCount[v] = 0;
  }
}

// ---------------------------------------------------------------------------
// Welding

void KGeometryResource::WeldVertices() {
  if (Vertices.size() < 2) return;
  KVertexWeld::Weld(Vertices, Surfaces);
  ComputeNormals();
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
    KMaterial* material = Scene->GetMaterial(static_cast<unsigned>(Creator->Parameters.MaterialId));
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
  for (const KGeometrySurface* surface : Surfaces) {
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
  delete Creator;
  Creator = nullptr;
  StoredCreatorType = creatorType;
  Creator = CreateGeometryResourceCreator(creatorType, History, this, 0);
  if (Creator == nullptr && creatorType != 0)
    WriteErrorLog("KGeometryResource Unknown creator type %d", creatorType);
}

bool KGeometryResource::SaveData(std::ostream& out, int& count) {
  return KStreamUtils::Save(out, count, Name, "KGeometryResource Error during saving file (1)") &&
         KStreamUtils::Save(out, count, SecondName,
                            "KGeometryResource Error during saving file (2)") &&
         KStreamUtils::Save(out, count, static_cast<int>(Id),
                            "KGeometryResource Error during saving file (3)") &&
         KStreamUtils::Save(out, count, GetCreatorType(),
                            "KGeometryResource Error during saving file (4)");
}

bool KGeometryResource::LoadData(std::istream& in, int bodySize) {
  int count = 0;
  int id = 0;
  int creatorType = 0;
  if (!KStreamUtils::Load(in, count, Name, "KGeometryResource Error during loading file (1)"))
    return false;
  if (!KStreamUtils::Load(in, count, SecondName, "KGeometryResource Error during loading file (2)"))
    return false;
  if (!KStreamUtils::Load(in, count, id, "KGeometryResource Error during loading file (3)"))
    return false;
  Id = static_cast<unsigned>(id);
  if (!KStreamUtils::Load(in, count, creatorType,
                          "KGeometryResource Error during loading file (4)"))
    return false;
  ReplaceCreator(creatorType);
  if (bodySize < count) {
    WriteErrorLog("KGeometryResource Error during loading file (5)");
    return false;
  }
  return KStreamUtils::Skip(in, static_cast<unsigned>(bodySize - count),
                            "KGeometryResource Error during loading file (5)");
}

bool KGeometryResource::SaveGeometryDataBody(std::ostream& out, int& count) {
  static const char* const kMessages[] = {
      "KGeometryResource::SaveGeometryDataBody Error during saving file (1)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (2)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (3)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (4)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (5)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (6)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (7)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (8)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (9)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (10)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (11)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (12)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (13)",
      "KGeometryResource::SaveGeometryDataBody Error during saving file (14)",
  };
  auto message = [](int n) { return kMessages[n - 1]; };

  if (!KStreamUtils::Save(out, count, GetVertexCount(), message(1))) return false;
  for (const KVertex& vertex : Vertices)
    if (!KStreamUtils::Save(out, count, vertex.Position, message(2))) return false;
  if (!KStreamUtils::Save(out, count, static_cast<int>(Surfaces.size()), message(3))) return false;
  for (const KGeometrySurface* surface : Surfaces) {
    if (!KStreamUtils::Save(out, count, surface->GetFaceCount(), message(4))) return false;
    for (const KFace& face : surface->Faces) {
      if (!KStreamUtils::Save(out, count, face.a, message(5)) ||
          !KStreamUtils::Save(out, count, face.b, message(6)) ||
          !KStreamUtils::Save(out, count, face.c, message(7)))
        return false;
      for (int k = 0; k < 3; ++k)
        if (!KStreamUtils::Save(out, count, face.EdgeFlags[k] != 0, message(8 + k))) return false;
      for (int k = 0; k < 3; ++k)
        if (!KStreamUtils::Save(out, count, face.uv[k], message(11 + k))) return false;
      if (!KStreamUtils::Save(out, count, face.ShadingFlags, message(14))) return false;
    }
  }
  return true;
}

bool KGeometryResource::LoadGeometryDataBody(std::istream& in, int bodySize) {
  static const char* const kMessages[] = {
      "KGeometryResource::LoadGeometryDataBody Error during loading file (1)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (2)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (3)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (4)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (5)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (6)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (7)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (8)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (9)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (10)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (11)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (12)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (13)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (14)",
      "KGeometryResource::LoadGeometryDataBody Error during loading file (15)",
  };
  auto message = [](int n) { return kMessages[n - 1]; };

  // Counts and indices come from the file: a count must fit in the bytes the
  // body (and the stream) still holds, and every index must name a vertex,
  // or the mesh would be read or drawn out of bounds.
  int count = 0;
  int vertexCount = 0;
  if (!KStreamUtils::Load(in, count, vertexCount, message(1))) return false;
  if (vertexCount < 0 || std::int64_t{vertexCount} * 12 > Allowed(in, bodySize, count)) {
    WriteErrorLog("KGeometryResource::LoadGeometryDataBody Invalid vertex count %d", vertexCount);
    return false;
  }
  if (!CreateVertices(vertexCount)) return false;
  for (KVertex& vertex : Vertices)
    if (!KStreamUtils::Load(in, count, vertex.Position, message(2))) return false;

  int surfaceCount = 0;
  if (!KStreamUtils::Load(in, count, surfaceCount, message(3))) return false;
  if (surfaceCount < 0 || std::int64_t{surfaceCount} * 4 > Allowed(in, bodySize, count)) {
    WriteErrorLog("KGeometryResource::LoadGeometryDataBody Invalid surface count %d", surfaceCount);
    return false;
  }
  const int indexLimit = GetVertexCount();
  for (int s = 0; s < surfaceCount; ++s) {
    KGeometrySurface* surface = CreateSurface();
    if (surface == nullptr) return false;
    int faceCount = 0;
    if (!KStreamUtils::Load(in, count, faceCount, message(4))) return false;
    if (faceCount < 0 || std::int64_t{faceCount} * kFaceBytes > Allowed(in, bodySize, count)) {
      WriteErrorLog("KGeometryResource::LoadGeometryDataBody Invalid face count %d", faceCount);
      return false;
    }
    if (!surface->CreateFaces(faceCount)) return false;
    for (KFace& face : surface->Faces) {
      // Indices are checked before they are stored, so that a refused body
      // leaves no face pointing outside the vertices.
      int corners[3] = {0, 0, 0};
      if (!KStreamUtils::Load(in, count, corners[0], message(5)) ||
          !KStreamUtils::Load(in, count, corners[1], message(6)) ||
          !KStreamUtils::Load(in, count, corners[2], message(7)))
        return false;
      if (!IndexInRange(corners[0], indexLimit) || !IndexInRange(corners[1], indexLimit) ||
          !IndexInRange(corners[2], indexLimit)) {
        WriteErrorLog("KGeometryResource::LoadGeometryDataBody Vertex index out of range");
        return false;
      }
      face.a = corners[0];
      face.b = corners[1];
      face.c = corners[2];
      for (int k = 0; k < 3; ++k) {
        bool visible = false;
        if (!KStreamUtils::Load(in, count, visible, message(8 + k))) return false;
        face.EdgeFlags[k] = visible ? 1 : 0;
      }
      for (int k = 0; k < 3; ++k)
        if (!KStreamUtils::Load(in, count, face.uv[k], message(11 + k))) return false;
      if (!KStreamUtils::Load(in, count, face.ShadingFlags, message(14))) return false;
    }
  }
  if (bodySize < count) {
    WriteErrorLog("KGeometryResource::LoadGeometryDataBody Error during loading file (15)");
    return false;
  }
  return KStreamUtils::Skip(in, static_cast<unsigned>(bodySize - count), message(15));
}

bool KGeometryResource::LoadParameters(std::istream& in, int /*bodySize*/) {
  if (!ReadRawText(in, Name, "KGeometryResource::LoadParameters Error during loading file (1)",
                   "KGeometryResource::LoadParameters Error during loading file (2)") ||
      !ReadRawText(in, SecondName, "KGeometryResource::LoadParameters Error during loading file (3)",
                   "KGeometryResource::LoadParameters Error during loading file (4)"))
    return false;
  int count = 0;
  int id = 0;
  if (!KStreamUtils::Load(in, count, id, "KGeometryResource::LoadParameters Error during loading file (5)"))
    return false;
  Id = static_cast<unsigned>(id);
  int creatorType = 0;
  if (!KStreamUtils::Load(in, count, creatorType, "KGeometryResource::LoadParameters Error during loading file (6)"))
    return false;
  ReplaceCreator(creatorType);
  return true;
}

bool KGeometryResource::LoadGeometry(std::istream& in, int bodySize, int /*meshVersion*/) {
  // The version-0 layout has no counts of its own for the surfaces: they
  // follow one another until the body's bytes are used up.
  int count = 0;
  auto remaining = [&] { return std::int64_t{bodySize} - count; };

  int vertexCount = 0;
  if (!KStreamUtils::Load(in, count, vertexCount, "KGeometryResource::LoadGeometry Error during loading file (1)"))
    return false;
  if (vertexCount < 0 || std::int64_t{vertexCount} * 12 > Allowed(in, bodySize, count)) {
    WriteErrorLog("KGeometryResource::LoadGeometry Invalid vertex count %d", vertexCount);
    return false;
  }
  if (!CreateVertices(vertexCount)) return false;
  for (KVertex& vertex : Vertices) {
    if (!KStreamUtils::Load(in, count, vertex.Position,
                            "KGeometryResource::LoadGeometry Error during loading file (2)"))
      return false;
  }

  const int indexLimit = GetVertexCount();
  while (remaining() != 0) {
    if (remaining() < 4) {
      WriteErrorLog("KGeometryResource::LoadGeometry Error during loading file (3)");
      return false;
    }
    KGeometrySurface* surface = CreateSurface();
    if (surface == nullptr) return false;
    int faceCount = 0;
    if (!KStreamUtils::Load(in, count, faceCount, "KGeometryResource::LoadGeometry Error during loading file (3)"))
      return false;
    if (faceCount < 0 || std::int64_t{faceCount} * kFaceBytesV0 > Allowed(in, bodySize, count)) {
      WriteErrorLog("KGeometryResource::LoadGeometry Invalid face count %d", faceCount);
      return false;
    }
    if (!surface->CreateFaces(faceCount)) return false;
    for (KFace& face : surface->Faces) {
      int corners[3] = {0, 0, 0};
      for (int& corner : corners) {
        if (!KStreamUtils::Load(in, count, corner, "KGeometryResource::LoadGeometry Error during loading file (4)"))
          return false;
      }
      if (!IndexInRange(corners[0], indexLimit) || !IndexInRange(corners[1], indexLimit) ||
          !IndexInRange(corners[2], indexLimit)) {
        WriteErrorLog("KGeometryResource::LoadGeometry Vertex index out of range");
        return false;
      }
      face.a = corners[0];
      face.b = corners[1];
      face.c = corners[2];
      face.ShadingFlags = 1;
      for (int k = 0; k < 3; ++k) {
        // Only the byte 1 marks a visible edge.
        bool visible = false;
        if (!KStreamUtils::Load(in, count, visible, "KGeometryResource::LoadGeometry Error during loading file (5)"))
          return false;
        face.EdgeFlags[k] = visible ? 1 : 0;
      }
      for (int k = 0; k < 3; ++k) {
        if (!KStreamUtils::Load(in, count, face.uv[k], "KGeometryResource::LoadGeometry Error during loading file (6)"))
          return false;
      }
    }
  }
  return true;
}
