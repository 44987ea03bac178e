// The resource record, the mesh body and their version-0 forms.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "meshfixtures.h"
#include "support/logcapture.h"
#include "support/meshcheck.h"
#include "support/recordbytes.h"

namespace {

using Lines = std::vector<std::string>;

// Little-endian bytes for hand-made bodies.
struct Bytes {
  Bytes& I32(std::int32_t v) {
    for (int i = 0; i < 4; ++i)
      data.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& U16(unsigned v) {
    data.push_back(static_cast<char>(v & 0xFF));
    data.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  Bytes& F32(float f) {
    std::int32_t v;
    std::memcpy(&v, &f, 4);
    return I32(v);
  }
  Bytes& U8(unsigned char b) {
    data.push_back(static_cast<char>(b));
    return *this;
  }
  Bytes& Text(const std::string& s) {
    data += s;
    return *this;
  }
  int Size() const { return static_cast<int>(data.size()); }
  std::string data;
};

// A cube whose faces carry edge flags, UV pairs and shading flags, on two
// surfaces.
void FillSample(KGeometryResource& mesh) {
  auto faces = CubeFaces();
  std::vector<FaceIndices> first(faces.begin(), faces.begin() + 5);
  std::vector<FaceIndices> second(faces.begin() + 5, faces.end());
  FillMesh(mesh, CubeCorners(), {first, second, {}});
  int n = 0;
  for (const auto& s : mesh.Surfaces)
    for (KFace& f : s->Faces) {
      f.EdgeFlags[n % 3] = 1;
      // Any byte but 0 marks a visible edge, stored as 1.
      if (n % 4 == 1) f.EdgeFlags[(n + 1) % 3] = 2;
      f.uv[0] = KUVCoordinates(0.5f * n, 0.25f);
      f.uv[2] = KUVCoordinates(-1.0f, float(n));
      f.ShadingFlags = n % 2;
      ++n;
    }
}

// A mesh whose body (about 2.5 MB) runs over several of the writer's
// blocks: its positions and its faces cross block boundaries.
void FillLarge(KGeometryResource& mesh) {
  constexpr int VertexCount = 100000;
  mesh.CreateVertices(VertexCount);
  for (int i = 0; i < VertexCount; ++i)
    mesh.Vertices[static_cast<std::size_t>(i)].Position = KPoint(
        0.37f * static_cast<float>(i), -static_cast<float>(i), 1e-3f * static_cast<float>(i % 97));
  for (const int count : {1, 30000}) {
    KGeometrySurface* surface = mesh.CreateSurface();
    surface->CreateFaces(count);
    int n = 0;
    for (KFace& f : surface->Faces) {
      f.a = n % VertexCount;
      f.b = (n * 7 + 1) % VertexCount;
      f.c = (n * 13 + 2) % VertexCount;
      for (int k = 0; k < 3; ++k) {
        f.EdgeFlags[k] = static_cast<unsigned char>((n + k) % 3 == 0   ? 0
                                                    : (n + k) % 5 == 0 ? 255
                                                                       : 1);
        f.uv[k] = KUVCoordinates(0.001f * static_cast<float>(n + k), -0.5f * static_cast<float>(k));
      }
      f.ShadingFlags = n % 3 - 1;
      ++n;
    }
  }
}

// The mesh body as the document lays it out, field by field: the vertex
// count and positions, the surface count, then each surface's face count
// and faces (a, b, c, the three edge flags as 1 or 0, the three UV pairs,
// the shading flags).
std::string FieldByField(const KGeometryResource& mesh) {
  RecordWriter body;
  body.I32(static_cast<std::int32_t>(mesh.Vertices.size()));
  for (const KVertex& v : mesh.Vertices) body.F32(v.Position.x).F32(v.Position.y).F32(v.Position.z);
  body.I32(static_cast<std::int32_t>(mesh.Surfaces.size()));
  for (const auto& surface : mesh.Surfaces) {
    body.I32(static_cast<std::int32_t>(surface->Faces.size()));
    for (const KFace& f : surface->Faces) {
      body.I32(f.a).I32(f.b).I32(f.c);
      for (int k = 0; k < 3; ++k) body.Bool(f.EdgeFlags[k] != 0);
      for (int k = 0; k < 3; ++k) body.F32(f.uv[k].u).F32(f.uv[k].v);
      body.I32(f.ShadingFlags);
    }
  }
  return body.Bytes();
}

// The number of the field each byte of FieldByField belongs to.
std::vector<int> FieldOfEachByte(const KGeometryResource& mesh) {
  std::vector<int> fieldOf(4, 1);
  fieldOf.insert(fieldOf.end(), 12 * mesh.Vertices.size(), 2);
  fieldOf.insert(fieldOf.end(), 4, 3);
  const std::pair<int, int> face[] = {{5, 4},  {6, 4},  {7, 4},  {8, 1},  {9, 1},
                                      {10, 1}, {11, 8}, {12, 8}, {13, 8}, {14, 4}};
  for (const auto& surface : mesh.Surfaces) {
    fieldOf.insert(fieldOf.end(), 4, 4);
    for (std::size_t i = 0; i < surface->Faces.size(); ++i)
      for (const auto& [field, width] : face) fieldOf.insert(fieldOf.end(), width, field);
  }
  return fieldOf;
}

std::string SaveBody(KGeometryResource& mesh) {
  std::ostringstream out;
  int count = 0;
  EXPECT_TRUE(mesh.SaveGeometryDataBody(out, count));
  EXPECT_EQ(count, static_cast<int>(out.str().size()));
  return out.str();
}

TEST(KGeometryResourcePersistence, TheMeshBodyReadsBackByteForByte) {
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  FillSample(mesh);
  const std::string body = SaveBody(mesh);
  EXPECT_EQ(body.size(), 4u + 12 * 8 + 4 + (4 + 43 * 5) + (4 + 43 * 7) + 4);

  KCountingStream nothing;
  int measured = 0;
  EXPECT_TRUE(mesh.SaveGeometryDataBody(nothing, measured));
  EXPECT_EQ(measured, static_cast<int>(body.size()));
  EXPECT_EQ(nothing.Dropped(), 0u);

  KGeometryResource loaded(nullptr, nullptr, 2, 0, 0, "", "");
  std::istringstream in(body);
  ASSERT_TRUE(loaded.LoadGeometryDataBody(in, static_cast<int>(body.size())));
  ASSERT_EQ(loaded.Surfaces.size(), 3u);
  EXPECT_TRUE(loaded.Surfaces[2]->Faces.empty());
  EXPECT_EQ(SaveBody(loaded), body);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(loaded));
}

TEST(KGeometryResourcePersistence, TheMeshBodyIsItsFieldsInTheirOrder) {
  KGeometryResource sample(nullptr, nullptr, 1, 0, 0, "", "");
  FillSample(sample);
  EXPECT_EQ(Hex(SaveBody(sample)), Hex(FieldByField(sample)));
  KGeometryResource large(nullptr, nullptr, 1, 0, 0, "", "");
  FillLarge(large);
  const std::string body = SaveBody(large);
  ASSERT_GT(body.size(), 2u << 20);
  EXPECT_TRUE(body == FieldByField(large));
}

// The body is written in blocks; an output that takes fewer bytes still
// fails with the message of the field its first refused byte belongs to:
// at every byte of a small mesh, and about the block boundaries of a large
// one and in each of its fields.
TEST(KGeometryResourcePersistence, AWriteCutShortNamesItsField) {
  KGeometryResource small(nullptr, nullptr, 1, 0, 0, "", "");
  FillMesh(small, {KPoint(1, 2, 3), KPoint(4, 5, 6), KPoint(7, 8, 9)}, {{{0, 1, 2}}});
  KGeometryResource large(nullptr, nullptr, 1, 0, 0, "", "");
  FillLarge(large);
  const std::vector<int> smallFields = FieldOfEachByte(small);
  ASSERT_EQ(smallFields.size(), SaveBody(small).size());
  const std::vector<int> largeFields = FieldOfEachByte(large);
  ASSERT_EQ(largeFields.size(), SaveBody(large).size());

  // About the ends of the writer's blocks (960 KiB), where the output
  // takes part of a block.
  constexpr std::size_t Block = std::size_t{15} << 16;
  std::vector<std::size_t> largeRooms;
  for (std::size_t boundary = Block; boundary < largeFields.size(); boundary += Block)
    for (std::size_t room = boundary - 2; room <= boundary + 2; ++room) largeRooms.push_back(room);
  // The first and last byte of every field from the end of the positions
  // through the first face of the second surface, and of the last face.
  const auto edges = [&](std::size_t from, std::size_t to) {
    for (std::size_t room = from; room < to; ++room)
      if (largeFields[room - 1] != largeFields[room] || largeFields[room] != largeFields[room + 1])
        largeRooms.push_back(room);
  };
  const std::size_t positionsEnd = 4 + 12 * large.Vertices.size();
  edges(positionsEnd, positionsEnd + 4 + (4 + 43) + (4 + 43));
  edges(largeFields.size() - 43, largeFields.size() - 1);
  largeRooms.push_back(largeFields.size() - 1);

  std::vector<std::size_t> smallRooms(smallFields.size());
  for (std::size_t room = 0; room < smallRooms.size(); ++room) smallRooms[room] = room;
  struct Case {
    KGeometryResource& mesh;
    const std::vector<int>& fieldOf;
    const std::vector<std::size_t>& rooms;
  } cases[] = {{small, smallFields, smallRooms}, {large, largeFields, largeRooms}};
  LogCapture log;
  for (const Case& c : cases) {
    for (const std::size_t room : c.rooms) {
      SCOPED_TRACE(testing::Message() << "room for " << room << " of " << c.fieldOf.size());
      log.Clear();
      LimitedBuffer buffer(static_cast<int>(room));
      std::ostream out(&buffer);
      int size = 0;
      EXPECT_FALSE(c.mesh.SaveGeometryDataBody(out, size));
      EXPECT_EQ(log.Lines(),
                std::vector<std::string>{
                    "KGeometryResource::SaveGeometryDataBody Error during saving file (" +
                    std::to_string(c.fieldOf[room]) + ")"});
    }
  }
}

TEST(KGeometryResourcePersistence, TheResourceRecordReadsBack) {
  LogCapture log;
  KGeometryResource mesh(nullptr, nullptr, 0x200005, 0, 0, "Teapot", "second");
  std::ostringstream out;
  int count = 0;
  ASSERT_TRUE(mesh.SaveData(out, count));
  EXPECT_EQ(count, 4 + 6 + 4 + 6 + 4 + 4);

  struct Case {
    const char* what;
    std::string tail;
    int extra;  // body size beyond the four fields
    bool ok;
  } cases[] = {
      {"exact", "", 0, true},
      {"a longer record of a later version", std::string(8, 'x'), 8, true},
      {"a body shorter than its fields", "", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    const std::string body = out.str() + c.tail;
    std::istringstream in(body + "after");
    KGeometryResource loaded(nullptr, nullptr, 0, 0, 0, "", "");
    ASSERT_EQ(loaded.LoadData(in, count + c.extra), c.ok);
    EXPECT_EQ(loaded.Name, "Teapot");
    EXPECT_EQ(loaded.SecondName, "second");
    EXPECT_EQ(loaded.Id, 0x200005u);
    EXPECT_EQ(loaded.Creator, nullptr);
    if (c.ok) {
      std::ostringstream again;
      int againCount = 0;
      ASSERT_TRUE(loaded.SaveData(again, againCount));
      EXPECT_EQ(again.str(), out.str());
      std::string rest;
      in >> rest;
      EXPECT_EQ(rest, "after");
      EXPECT_TRUE(log.Lines().empty());
    } else {
      EXPECT_EQ(log.Lines(), Lines{"KGeometryResource Error during loading file (5)"});
    }
  }
}

TEST(KGeometryResourcePersistence, AnUnknownCreatorTypeIsKeptAndReported) {
  LogCapture log;
  Bytes record;
  record.I32(4).Text("Mesh").I32(0).I32(0x200009).I32(77);
  std::istringstream in(record.data);
  KGeometryResource loaded(nullptr, nullptr, 0, 0, 0, "", "");
  ASSERT_TRUE(loaded.LoadData(in, record.Size()));
  EXPECT_EQ(loaded.Creator, nullptr);
  EXPECT_EQ(loaded.GetCreatorType(), 0);
  EXPECT_EQ(loaded.StoredCreatorType, 77);
  EXPECT_EQ(log.Lines(), Lines{"KGeometryResource Unknown creator type 77"});
}

// Every cut of a valid body fails cleanly, with the true size or with the
// cut one.
TEST(KGeometryResourcePersistence, EveryTruncationOfABodyFails) {
  LogCapture log;
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  FillSample(mesh);
  const std::string body = SaveBody(mesh);
  for (std::size_t cut = 0; cut < body.size(); ++cut) {
    for (int size : {static_cast<int>(body.size()), static_cast<int>(cut)}) {
      std::istringstream in(body.substr(0, cut));
      KGeometryResource loaded(nullptr, nullptr, 2, 0, 0, "", "");
      ASSERT_FALSE(loaded.LoadGeometryDataBody(in, size)) << cut;
      EXPECT_TRUE(MeshCheck::IndicesInRange(loaded)) << cut;
    }
  }
}

TEST(KGeometryResourcePersistence, BodiesWithImpossibleCountsOrIndicesAreRefused) {
  auto body = [](std::int32_t vertices, std::int32_t surfaces, std::int32_t faces,
                 std::int32_t index) {
    Bytes b;
    b.I32(vertices);
    for (int i = 0; i < 3; ++i) b.F32(float(i)).F32(0).F32(0);
    b.I32(surfaces).I32(faces);
    b.I32(0).I32(1).I32(index).U8(1).U8(1).U8(1);
    for (int i = 0; i < 6; ++i) b.F32(0);
    b.I32(1);
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    const char* line;
  } cases[] = {
      {"negative vertex count", body(-1, 1, 1, 2),
       "KGeometryResource::LoadGeometryDataBody Invalid vertex count -1"},
      {"more vertices than the body holds", body(0x10000000, 1, 1, 2),
       "KGeometryResource::LoadGeometryDataBody Invalid vertex count 268435456"},
      {"negative surface count", body(3, -5, 1, 2),
       "KGeometryResource::LoadGeometryDataBody Invalid surface count -5"},
      {"more surfaces than the body holds", body(3, 1000, 1, 2),
       "KGeometryResource::LoadGeometryDataBody Invalid surface count 1000"},
      {"negative face count", body(3, 1, -2, 2),
       "KGeometryResource::LoadGeometryDataBody Invalid face count -2"},
      {"more faces than the body holds", body(3, 1, 2, 2),
       "KGeometryResource::LoadGeometryDataBody Invalid face count 2"},
      {"an index past the vertices", body(3, 1, 1, 3),
       "KGeometryResource::LoadGeometryDataBody Vertex index out of range"},
      {"a negative index", body(3, 1, 1, -1),
       "KGeometryResource::LoadGeometryDataBody Vertex index out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      LogCapture log;
      std::istringstream in(c.bytes.data);
      KGeometryResource loaded(nullptr, nullptr, 2, 0, 0, "", "");
      EXPECT_FALSE(loaded.LoadGeometryDataBody(in, c.bytes.Size()));
      EXPECT_EQ(log.Lines(), Lines{c.line});
      EXPECT_TRUE(MeshCheck::IndicesInRange(loaded));
    }
  }
  // The same body with sound values loads: the cases above differ from it
  // only in the one field.
  const Bytes good = body(3, 1, 1, 2);
  std::istringstream in(good.data);
  KGeometryResource loaded(nullptr, nullptr, 2, 0, 0, "", "");
  EXPECT_TRUE(loaded.LoadGeometryDataBody(in, good.Size()));
  EXPECT_EQ(loaded.GetFaceCount(), 1);
}

TEST(KGeometryResourcePersistence, VersionZeroRecord) {
  LogCapture log;
  Bytes record;
  record.U16(6).Text(std::string("ab\0cd!", 6)).U16(0).I32(0x200003).I32(0);
  std::istringstream in(record.data);
  KGeometryResource loaded(nullptr, nullptr, 0, 0, 0, "", "");
  ASSERT_TRUE(loaded.LoadParameters(in, 0));
  EXPECT_EQ(loaded.Name, "ab");
  EXPECT_EQ(loaded.SecondName, "");
  EXPECT_EQ(loaded.Id, 0x200003u);

  for (std::size_t cut = 0; cut < record.data.size(); ++cut) {
    std::istringstream shortIn(record.data.substr(0, cut));
    KGeometryResource broken(nullptr, nullptr, 0, 0, 0, "", "");
    EXPECT_FALSE(broken.LoadParameters(shortIn, 0)) << cut;
  }
}

TEST(KGeometryResourcePersistence, VersionZeroMesh) {
  LogCapture log;
  Bytes vertices;
  vertices.I32(3);
  for (int i = 0; i < 3; ++i) vertices.F32(float(i)).F32(float(i == 2)).F32(0);

  {
    std::istringstream in(vertices.data);
    KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
    ASSERT_TRUE(mesh.LoadGeometry(in, vertices.Size()));
    EXPECT_EQ(mesh.GetVertexCount(), 3);
    EXPECT_TRUE(mesh.Surfaces.empty());
  }

  Bytes oneFace = vertices;
  oneFace.I32(1).I32(0).I32(1).I32(2).U8(1).U8(2).U8(0);
  for (int i = 0; i < 6; ++i) oneFace.F32(0.5f * i);
  ASSERT_EQ(oneFace.Size(), 4 + 12 * 3 + 4 + 39);
  {
    std::istringstream in(oneFace.data);
    KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
    ASSERT_TRUE(mesh.LoadGeometry(in, oneFace.Size()));
    ASSERT_EQ(mesh.Surfaces.size(), 1u);
    ASSERT_EQ(mesh.GetFaceCount(), 1);
    const KFace& f = mesh.Surfaces[0]->Faces[0];
    EXPECT_EQ(f.ShadingFlags, 1);
    EXPECT_EQ(f.EdgeFlags[0], 1);
    EXPECT_EQ(f.EdgeFlags[1], 0) << "only the byte 1 is a visible edge";
    EXPECT_EQ(f.uv[2].v, 2.5f);
    EXPECT_EQ(mesh.Vertices[2].Position, KPoint(2, 1, 0));
  }

  Bytes badIndex = vertices;
  badIndex.I32(1).I32(0).I32(1).I32(3).U8(1).U8(1).U8(1);
  for (int i = 0; i < 6; ++i) badIndex.F32(0);
  struct Case {
    const char* what;
    std::string bytes;
    int size;
    const char* line;
  } cases[] = {
      {"an index past the vertices", badIndex.data, badIndex.Size(),
       "KGeometryResource::LoadGeometry Vertex index out of range"},
      {"a body size beyond the content", oneFace.data, oneFace.Size() + 2,
       "KGeometryResource::LoadGeometry Error during loading file (3)"},
      {"a negative vertex count", Bytes().I32(-3).data, 4,
       "KGeometryResource::LoadGeometry Invalid vertex count -3"},
      {"a face count beyond the body", Bytes(vertices).I32(50).data, vertices.Size() + 4,
       "KGeometryResource::LoadGeometry Invalid face count 50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    std::istringstream in(c.bytes);
    KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
    EXPECT_FALSE(mesh.LoadGeometry(in, c.size));
    EXPECT_EQ(log.Lines(), Lines{c.line});
  }

  for (std::size_t cut = 0; cut < oneFace.data.size(); ++cut) {
    for (int size : {oneFace.Size(), static_cast<int>(cut)}) {
      std::istringstream in(oneFace.data.substr(0, cut));
      KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
      const bool ok = mesh.LoadGeometry(in, size);
      // A cut right after the vertices is itself a valid body without faces.
      EXPECT_EQ(ok, size == static_cast<int>(cut) && cut == vertices.data.size()) << cut;
      EXPECT_TRUE(MeshCheck::IndicesInRange(mesh));
    }
  }
}

}  // namespace
