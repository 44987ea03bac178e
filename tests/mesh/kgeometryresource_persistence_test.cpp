// The resource record, the mesh body and their version-0 forms.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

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
      f.uv[0] = KUVCoordinates(0.5f * n, 0.25f);
      f.uv[2] = KUVCoordinates(-1.0f, float(n));
      f.ShadingFlags = n % 2;
      ++n;
    }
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

// The body is written in blocks; an output that takes fewer bytes still
// fails with the message of the field its first refused byte belongs to.
TEST(KGeometryResourcePersistence, AWriteCutShortNamesItsField) {
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  FillMesh(mesh, {KPoint(1, 2, 3), KPoint(4, 5, 6), KPoint(7, 8, 9)}, {{{0, 1, 2}}});
  // The field of every byte: the vertex count, three positions, the
  // surface count, the face count, then the face's fields 5 to 14.
  std::vector<int> fieldOf;
  const std::pair<int, int> layout[] = {{1, 4},  {2, 36}, {3, 4},  {4, 4}, {5, 4},
                                        {6, 4},  {7, 4},  {8, 1},  {9, 1}, {10, 1},
                                        {11, 8}, {12, 8}, {13, 8}, {14, 4}};
  for (const auto& [field, width] : layout) fieldOf.insert(fieldOf.end(), width, field);
  ASSERT_EQ(fieldOf.size(), SaveBody(mesh).size());
  LogCapture log;
  for (std::size_t room = 0; room < fieldOf.size(); ++room) {
    SCOPED_TRACE(room);
    log.Clear();
    LimitedBuffer buffer(static_cast<int>(room));
    std::ostream out(&buffer);
    int size = 0;
    EXPECT_FALSE(mesh.SaveGeometryDataBody(out, size));
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{
                  "KGeometryResource::SaveGeometryDataBody Error during saving file (" +
                  std::to_string(fieldOf[room]) + ")"});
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
