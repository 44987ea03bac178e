#include "mesh/ksurfacebufferbuilder.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/kmemory.h"
#include "mesh/kvertexbuffer.h"

namespace {

// A corner's position; an index outside the vertex array (a damaged mesh)
// reads as the origin instead of memory that is not there.
KPoint Corner(const std::vector<KVertex>& vertices, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) {
    return KPoint();
  }
  return vertices[static_cast<std::size_t>(index)].Position;
}

float* Put(float* out, const KPoint& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
  return out + 3;
}

float* Put(float* out, float a, float b, float c) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
  return out + 3;
}

// One edge strip: two triangles of the edge P-Q with the third corner R.
void WriteStrip(float*& positions, float*& units, const KPoint& p, const KPoint& q, const KPoint& r,
                float f, float g) {
  struct Row {
    bool atQ;
    float side;
  };
  static constexpr Row Rows[6] = {{false, -0.5f}, {true, 0.5f},  {false, 0.5f},
                                  {true, 0.5f},   {false, 0.5f}, {true, -0.5f}};
  for (const Row& row : Rows) {
    positions = Put(positions, row.atQ ? q : p);
    units = Put(units, row.atQ ? p : q);
    units = Put(units, r);
    units = Put(units, row.side, row.atQ ? 1.0f : 0.0f, row.atQ ? g : f);
  }
}

bool TooMany(long long triangles) { return triangles > INT_MAX; }

std::uint32_t Bits(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

long long KSurfaceBufferBuilder::CountVisibleEdges(const std::vector<KFace>& faces) {
  long long count = 0;
  for (const KFace& face : faces) {
    for (unsigned char flag : face.EdgeFlags) {
      if (flag != 0) {
        ++count;
      }
    }
  }
  return count;
}

bool KSurfaceBufferBuilder::BuildFill(KVertexBuffer& buffer, const std::vector<KVertex>& vertices,
                                      const std::vector<KFace>& faces, bool smooth,
                                      bool textureCoordinates) {
  const long long triangles = static_cast<long long>(faces.size());
  const int flags = KVertexBuffer::Positions | KVertexBuffer::Normals |
                    (textureCoordinates ? KVertexBuffer::TextureCoordinates : 0);
  if (TooMany(triangles) || !buffer.Create(flags, static_cast<int>(triangles), 1)) {
    return false;
  }
  float* positions = buffer.GetPositions();
  float* normals = buffer.GetNormals();
  float* uvs = buffer.GetTextureCoordinates();
  if (triangles > 0 &&
      (positions == nullptr || normals == nullptr || (textureCoordinates && uvs == nullptr))) {
    return false;
  }
  // Corners of one resource vertex with the same normal and texture
  // coordinates, bit for bit, become one vertex: the corners of a smooth
  // mesh are then shaded once for all their faces, with the very values
  // each would have had. Each resource vertex heads a list of the vertices
  // written for it, newest first; only the newest few are compared, so that
  // a vertex under thousands of flat faces costs no more than under a few.
  constexpr int Compared = 8;
  std::vector<int> head;
  // A link is written with its vertex before anything reads it.
  std::unique_ptr<int[]> link;
  // Indices and the vertex count are 32-bit.
  const bool share =
      triangles > 0 && triangles * 3 <= INT_MAX &&
      TryAllocate([&] { head.assign(vertices.size(), -1); }) &&
      (link = MakeArrayOrNull<int>(static_cast<std::size_t>(triangles) * 3)) != nullptr &&
      buffer.CreateIndices();
  if (link) AdviseLargePages(link.get(), static_cast<std::size_t>(triangles) * 3 * sizeof(int));
  GLuint* indices = share ? buffer.GetIndices() : nullptr;
  long long written = 0;
  for (const KFace& face : faces) {
    const int corners[3] = {face.a, face.b, face.c};
    const bool smoothFace = smooth && (face.ShadingFlags & KFace::SmoothFace) != 0;
    for (int k = 0; k < 3; ++k) {
      const KVector& v = smoothFace ? face.VertexNormals[k] : face.FaceNormal;
      // The values as bits, held apart: compared in registers, one by one.
      const std::uint32_t key[5] = {Bits(v.x), Bits(v.y), Bits(v.z), Bits(face.uv[k].u),
                                    Bits(face.uv[k].v)};
      const int corner = corners[k];
      const bool known = corner >= 0 && static_cast<std::size_t>(corner) < vertices.size();
      long long slot = -1;
      if (share && known) {
        int seen = 0;
        for (int s = head[static_cast<std::size_t>(corner)]; s >= 0 && seen < Compared;
             s = link[static_cast<std::size_t>(s)], ++seen) {
          const float* n = normals + 3 * s;
          if (Bits(n[0]) == key[0] && Bits(n[1]) == key[1] && Bits(n[2]) == key[2] &&
              (!textureCoordinates ||
               (Bits(uvs[3 * s]) == key[3] && Bits(uvs[3 * s + 1]) == key[4]))) {
            slot = s;
            break;
          }
        }
      }
      if (slot < 0) {
        slot = written++;
        Put(positions + 3 * slot, Corner(vertices, corner));
        Put(normals + 3 * slot, v.x, v.y, v.z);
        if (textureCoordinates) Put(uvs + 3 * slot, face.uv[k].u, face.uv[k].v, 0.0f);
        if (share && known) {
          link[static_cast<std::size_t>(slot)] = head[static_cast<std::size_t>(corner)];
          head[static_cast<std::size_t>(corner)] = static_cast<int>(slot);
        }
      }
      if (indices != nullptr) *indices++ = static_cast<GLuint>(slot);
    }
  }
  // Nothing shared: the vertices are the corners in order, drawn as they
  // stand.
  if (share && written < triangles * 3) {
    buffer.VertexCount = static_cast<int>(written);
  } else {
    buffer.DropIndices();
  }
  buffer.TriangleCount = static_cast<int>(triangles);
  buffer.Upload();
  return true;
}

bool KSurfaceBufferBuilder::BuildLines(KVertexBuffer& buffer, const std::vector<KVertex>& vertices,
                                       const std::vector<KFace>& faces, const Random& random) {
  const long long triangles = CountVisibleEdges(faces) * 2;
  if (TooMany(triangles) ||
      !buffer.Create(KVertexBuffer::Positions | KVertexBuffer::TextureCoordinates,
                     static_cast<int>(triangles), 3)) {
    return false;
  }
  float* positions = buffer.GetPositions();
  float* units = buffer.GetTextureCoordinates();
  if (triangles > 0 && (positions == nullptr || units == nullptr)) {
    return false;
  }
  for (const KFace& face : faces) {
    const KPoint a = Corner(vertices, face.a);
    const KPoint b = Corner(vertices, face.b);
    const KPoint c = Corner(vertices, face.c);
    const KPoint* edges[3][3] = {{&a, &b, &c}, {&b, &c, &a}, {&c, &a, &b}};
    for (int e = 0; e < 3; ++e) {
      if (face.EdgeFlags[e] == 0) {
        continue;
      }
      const int f = random() % 10;
      const int g = random() % 10 + 5;
      WriteStrip(positions, units, *edges[e][0], *edges[e][1], *edges[e][2], static_cast<float>(f),
                 static_cast<float>(g));
    }
  }
  buffer.TriangleCount = static_cast<int>(triangles);
  buffer.Upload();
  return true;
}

bool KSurfaceBufferBuilder::BuildOutline(KVertexBuffer& buffer,
                                         const std::vector<KVertex>& vertices,
                                         const std::vector<KFace>& faces) {
  const long long triangles = static_cast<long long>(faces.size()) * 6;
  if (TooMany(triangles) ||
      !buffer.Create(KVertexBuffer::Positions | KVertexBuffer::TextureCoordinates,
                     static_cast<int>(triangles), 3)) {
    return false;
  }
  float* positions = buffer.GetPositions();
  float* units = buffer.GetTextureCoordinates();
  if (triangles > 0 && (positions == nullptr || units == nullptr)) {
    return false;
  }
  for (const KFace& face : faces) {
    const KPoint a = Corner(vertices, face.a);
    const KPoint b = Corner(vertices, face.b);
    const KPoint c = Corner(vertices, face.c);
    WriteStrip(positions, units, a, b, c, 0.0f, 0.0f);
    WriteStrip(positions, units, b, c, a, 0.0f, 0.0f);
    WriteStrip(positions, units, c, a, b, 0.0f, 0.0f);
  }
  buffer.TriangleCount = static_cast<int>(triangles);
  buffer.Upload();
  return true;
}

bool KSurfaceBufferBuilder::BuildPoints(KVertexBuffer& buffer,
                                        const std::vector<KVertex>& vertices) {
  const long long triangles = static_cast<long long>(vertices.size()) * 2;
  if (TooMany(triangles) ||
      !buffer.Create(KVertexBuffer::Positions | KVertexBuffer::TextureCoordinates,
                     static_cast<int>(triangles), 1)) {
    return false;
  }
  float* positions = buffer.GetPositions();
  float* uvs = buffer.GetTextureCoordinates();
  if (triangles > 0 && (positions == nullptr || uvs == nullptr)) {
    return false;
  }
  static constexpr float Offsets[6][2] = {{0.5f, 0.5f}, {-0.5f, 0.5f},  {-0.5f, -0.5f},
                                          {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  for (const KVertex& vertex : vertices) {
    for (const auto& offset : Offsets) {
      positions = Put(positions, vertex.Position);
      uvs = Put(uvs, offset[0], offset[1], 0.0f);
    }
  }
  buffer.TriangleCount = static_cast<int>(triangles);
  buffer.Upload();
  return true;
}
