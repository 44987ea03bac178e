#include "publish/kscenestreamwriter.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/kcolor.h"
#include "mesh/kgeometrysurface.h"
#include "scenetestsupport.h"

namespace {

std::vector<std::uint8_t> Contents(const KSceneStreamWriter& s) {
  return std::vector<std::uint8_t>(s.GetData(), s.GetData() + s.GetLength());
}

TEST(KSceneStreamWriter, EncodingsAreLittleEndian) {
  KSceneStreamWriter s;
  s.WriteFloat(1.0f);
  s.WriteU16(640);
  s.WriteU32(500);
  s.WriteU8(0x1FF);  // the low bits
  s.WriteRGB(KColor(1, 0, 0));
  s.WriteColorWord(KColor(1, 0, 0));
  s.WriteTrack(nullptr);
  const char text[] = "ab";
  s.WriteBytes(2, text);
  EXPECT_EQ(Contents(s), Bytes()
                             .hex("00 00 80 3F  80 02  F4 01 00 00  FF")
                             .hex("FF 00 00  00 00 FF 00  00 00 00 00  61 62")
                             .v);
}

TEST(KSceneStreamWriter, GrowsInStepsAndKeepsItsBlock) {
  KSceneStreamWriter s;
  EXPECT_EQ(s.GetCapacity(), 0u);
  s.WriteU8(1);
  EXPECT_EQ(s.GetCapacity(), 16384u);
  // Filling the block exactly grows it.
  const std::vector<std::uint8_t> fill(16383, 7);
  s.WriteBytes(fill.size(), fill.data());
  EXPECT_EQ(s.GetLength(), 16384u);
  EXPECT_EQ(s.GetCapacity(), 32768u);
  // One byte of room left stays; the byte that would fill it grows the block.
  s.WriteBytes(fill.size(), fill.data());
  EXPECT_EQ(s.GetCapacity(), 32768u);
  s.WriteU8(8);
  EXPECT_EQ(s.GetCapacity(), 49152u);
  // A large write grows the block by itself plus a step.
  const std::vector<std::uint8_t> large(20000, 9);
  s.WriteBytes(large.size(), large.data());
  EXPECT_EQ(s.GetCapacity(), 49152u + 36384u);
  EXPECT_EQ(s.GetLength(), 32768u + 20000u);
  EXPECT_EQ(s.GetData()[0], 1);
  EXPECT_EQ(s.GetData()[32767], 8);
  EXPECT_EQ(s.GetData()[s.GetLength() - 1], 9);

  // A reset keeps the larger block for the next, shorter stream.
  const std::uint32_t capacity = s.GetCapacity();
  s.Reset();
  s.WriteBytes(1024, large.data());
  EXPECT_EQ(s.GetLength(), 1024u);
  EXPECT_EQ(s.GetCapacity(), capacity);
  EXPECT_FALSE(s.Failed());
}

TEST(KSceneStreamWriter, TrackKeysTake54Bytes) {
  KBezierSpline track(nullptr, nullptr, 0);
  KSceneStreamWriter s;
  s.WriteTrack(&track);
  EXPECT_EQ(Contents(s), Bytes().u32(0).v);
  KBezierControlPoint key;
  key.ManualTangents = true;
  for (int frame : {1, 10}) {
    key.Frame = frame;
    track.SetControlPoint(key, nullptr);
  }
  s.Reset();
  s.WriteTrack(&track);
  EXPECT_EQ(s.GetLength(), 4u + 2 * 54u);
  EXPECT_EQ(s.GetData()[0], 2);
  EXPECT_EQ(s.GetData()[4 + 54], 10);
}

// A mesh of n vertices and the given faces in one surface per list.
struct Mesh {
  PublishScene world;
  KGeometryResource* resource = nullptr;
  Mesh(std::size_t vertices, const std::vector<std::vector<KFace>>& surfaces, bool uv = false) {
    resource = world.AddResource(0x200001, 0);
    resource->Vertices.assign(vertices, KVertex(KPoint(0.5f, 0, 0)));
    for (const auto& faces : surfaces) {
      KGeometrySurface* surface = resource->CreateSurface();
      surface->Faces = faces;
      surface->HasTextureCoordinates = uv;
    }
  }
};

KFace Face(int a, int b, int c) {
  KFace face;
  face.a = a, face.b = b, face.c = c;
  return face;
}

TEST(KSceneStreamWriter, MeshIndexWidthFollowsTheVertexCount) {
  struct Case {
    std::size_t vertices;
    std::size_t faceBytes;
  };
  for (const Case& c : {Case{65535, 7}, Case{65536, 13}}) {
    Mesh m(c.vertices, {{Face(0, 1, static_cast<int>(c.vertices - 1))}});
    KSceneStreamWriter s;
    s.WriteMesh(m.resource);
    const std::size_t faces = 4 + c.vertices * 12 + 5;
    ASSERT_EQ(s.GetLength(), faces + c.faceBytes) << c.vertices;
    const std::vector<std::uint8_t> face(s.GetData() + faces, s.GetData() + s.GetLength());
    const auto last = static_cast<std::uint32_t>(c.vertices - 1);
    EXPECT_EQ(face, c.vertices <= 65535 ? Bytes().u16(last).u16(1).u16(0).u8(0).v
                                        : Bytes().u32(last).u32(1).u32(0).u8(0).v)
        << c.vertices;
  }
}

TEST(KSceneStreamWriter, MeshFacesOfEverySurfaceWithFlagsAndCoordinates) {
  KFace flagged = Face(0, 1, 2);
  flagged.EdgeFlags[0] = 1;
  flagged.EdgeFlags[2] = 5;
  flagged.ShadingFlags = 3;  // bit 0 only
  flagged.uv[0] = {0.25f, 0.5f};
  flagged.uv[2] = {1.0f, 0.0f};
  Mesh m(3, {{flagged}, {Face(2, 1, 0)}}, true);
  KSceneStreamWriter s;
  s.WriteMesh(m.resource);
  const std::vector<std::uint8_t> expected = Bytes()
                                                 .u32(3)
                                                 .f3(0.5f, 0, 0)
                                                 .f3(0.5f, 0, 0)
                                                 .f3(0.5f, 0, 0)
                                                 .u32(2)
                                                 .u8(1)
                                                 .u16(2)
                                                 .u16(1)
                                                 .u16(0)
                                                 .u8(0x0D)
                                                 .f(0.25f)
                                                 .f(0.5f)
                                                 .f(0)
                                                 .f(0)
                                                 .f(1.0f)
                                                 .f(0)
                                                 .u16(0)
                                                 .u16(1)
                                                 .u16(2)
                                                 .u8(0)
                                                 .f(0)
                                                 .f(0)
                                                 .f(0)
                                                 .f(0)
                                                 .f(0)
                                                 .f(0)
                                                 .v;
  EXPECT_EQ(Contents(s), expected);

  // Without a surface the block still carries a face count and a flag.
  Mesh bare(1, {});
  s.Reset();
  s.WriteMesh(bare.resource);
  EXPECT_EQ(Contents(s), Bytes().u32(1).f3(0.5f, 0, 0).u32(0).u8(0).v);
  s.Reset();
  s.WriteMesh(nullptr);
  EXPECT_EQ(s.GetLength(), 0u);
}

}  // namespace
