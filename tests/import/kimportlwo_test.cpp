#include "import/kimportlwo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lwofixtures.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kmaterialparameters.h"
#include "primitives/kgeometryresourcegeometrycreator.h"
#include "recordingbuilder.h"
#include "support/logcapture.h"

namespace {

using namespace lwofixtures;
using ::testing::Contains;
using ::testing::HasSubstr;
using Object = KImportLWO::KLWOObject;

bool Read(KImportLWO& reader, const std::string& file) {
  return reader.ReadBuffer(file.data(), file.size());
}

// A unit square in the z = 0 plane: points 0..3 counter-clockwise seen from +z.
std::string Square() { return Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}); }

const KImportLWO::KLWOLayer& OnlyLayer(const KImportLWO& reader) {
  EXPECT_EQ(reader.Layers().size(), 1u);
  return *reader.Layers().front();
}

// The corners of a layer's triangles or of an object's faces.
template <class Face>
std::vector<std::vector<int>> Corners(const std::vector<Face>& faces) {
  std::vector<std::vector<int>> out;
  for (const Face& f : faces) out.push_back({f.a, f.b, f.c});
  return out;
}

std::string LogText(const LogCapture& log) {
  std::string all;
  for (const std::string& line : log.Lines()) all += line + "\n";
  return all;
}

// --- The file and its chunks ---

TEST(KImportLWOFile, HeaderChecks) {
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"LWO2", Form("LWO2", ""), true},
      {"LWOB", Form("LWOB", ""), true},
      {"another form type", Form("LWO3", ""), false},
      {"not FORM", "FORX" + U32(4) + "LWO2", false},
      {"FORM size 0", "FORM" + U32(0) + "LWO2", false},
      {"FORM size below 4", "FORM" + U32(3) + "LWO2", false},
      {"too short", "FORM" + U32(4) + "LW", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KImportLWO::CheckHeader(c.bytes.data(), c.bytes.size()), c.accepted);
    KImportLWO reader;
    EXPECT_EQ(Read(reader, c.bytes), c.accepted);
  }
}

TEST(KImportLWOFile, EmptyFormBody) {
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, Form("LWO2", "")));
  EXPECT_TRUE(reader.Layers().empty());
  ASSERT_TRUE(Read(reader, Form("LWOB", "")));
  EXPECT_EQ(reader.Layers().size(), 1u);  // the LWOB start layer
}

TEST(KImportLWOFile, OddChunksAreFollowedByTheirPadByte) {
  // A skipped chunk of 3 bytes and a point chunk of 13 (one point and a
  // byte the reader does not use), each followed by its pad byte: the next
  // chunk is read from after it. A last chunk may lack its pad.
  const std::string points = Chunk("PNTS", F32(1) + F32(2) + F32(3) + "x");
  const std::string file =
      Form("LWO2", Chunk("DESC", "abc") + points + Tags({"Blue"}) + Chunk("TEXT", "z", false));
  KImportLWO reader;
  LogCapture log;
  ASSERT_TRUE(Read(reader, file)) << LogText(log);
  EXPECT_EQ(reader.Tags(), std::vector<std::string>{"Blue"});
  EXPECT_EQ(OnlyLayer(reader).points.size(), 1u);
}

TEST(KImportLWOFile, HandlersAreBoundedByTheirChunk) {
  // A skipped chunk of odd size, sub-chunks declaring more than their
  // reader takes, names and sub-chunks running past their chunk.
  {
    KImportLWO reader;
    ASSERT_TRUE(Read(reader, Form("LWO2", Chunk("JUNK", std::string(7, 'x')) + Tags({"T"}))));
    EXPECT_EQ(reader.Tags().size(), 1u);
  }
  {
    KImportLWO reader;
    // A COLR sub-chunk of 18 bytes of which the reader takes 14: it goes
    // on after the sub-chunk's declared end.
    const std::string shortColor = Sub("COLR", F32(1) + F32(0.5f) + F32(0) + VX(0) + U32(0));
    ASSERT_TRUE(Read(
        reader, Form("LWO2", Chunk("SURF", S("A") + S("") + shortColor + Sub("SIDE", U16(3))))));
    ASSERT_EQ(reader.Surfaces().count("A"), 1u);
    EXPECT_TRUE(reader.Surfaces().at("A").doubleSided);
  }
  {
    KImportLWO reader;
    LogCapture log;
    // The name's zero lies beyond the chunk.
    const std::string file = Form("LWO2", "TAGS" + U32(2) + "ab" + std::string("\0\0", 2));
    EXPECT_FALSE(Read(reader, file));
    EXPECT_THAT(LogText(log), HasSubstr("KImportLWO::ImportString file read error"));
  }
  {
    KImportLWO reader;
    // A sub-chunk whose size runs past its surface fails the surface.
    const std::string file =
        Form("LWO2", Chunk("SURF", S("A") + S("") + "COLR" + U16(40) + F32(1)));
    EXPECT_FALSE(Read(reader, file));
    EXPECT_TRUE(reader.Surfaces().empty());
  }
  {
    KImportLWO reader;
    // A chunk running past the FORM.
    EXPECT_FALSE(Read(reader, Form("LWO2", "TAGS" + U32(100) + S("A"))));
  }
}

TEST(KImportLWOFile, FailedReadEmptiesEveryRecord) {
  KImportLWO reader;
  const std::string good =
      Tags({"A"}) + Clip(1, "a.png") + Surface("A", "") + Square() + Faces(Polygon({0, 1, 2}));
  ASSERT_TRUE(Read(reader, Form("LWO2", good)));
  // The same records, then a chunk header cut short.
  EXPECT_FALSE(Read(reader, Form("LWO2", good + "PNT")));
  EXPECT_TRUE(reader.Layers().empty());
  EXPECT_TRUE(reader.Tags().empty());
  EXPECT_TRUE(reader.Surfaces().empty());
  EXPECT_TRUE(reader.Clips().empty());
  std::vector<Object> objects;
  ASSERT_TRUE(reader.CollectObjects(objects));
  EXPECT_TRUE(objects.empty());
}

TEST(KImportLWOFile, NamesAndIndices) {
  // Names of two and three letters (4 bytes each), a name of 254 letters,
  // and the 4-byte index form FF 00 00 01.
  const std::string longName(254, 'n');
  const std::string file = Form("LWO2", Tags({"ab", "abc", longName.c_str()}) + Square() +
                                            Faces(U16(3) + U32(0xFF000001) + VX(2) + VX(3)));
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, file));
  EXPECT_EQ(reader.Tags(), (std::vector<std::string>{"ab", "abc", longName}));
  EXPECT_EQ(Corners(OnlyLayer(reader).faces), (std::vector<std::vector<int>>{{3, 2, 1}}));

  // 255 bytes without a zero are refused.
  KImportLWO refused;
  EXPECT_FALSE(Read(refused, Form("LWO2", Chunk("TAGS", std::string(256, 'n')))));
}

// --- Layer geometry ---

TEST(KImportLWOGeometry, TrianglesReversedAndZNegated) {
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, Form("LWO2", Layer() + Points({1, 2, 3, 4, 5, 6, 7, 8, 9}) +
                                            Faces(Polygon({0, 1, 2})))));
  const auto& layer = OnlyLayer(reader);
  ASSERT_EQ(layer.points.size(), 3u);
  EXPECT_FLOAT_EQ(layer.points[0].Position.x, 1.0f);
  EXPECT_FLOAT_EQ(layer.points[0].Position.y, 2.0f);
  EXPECT_FLOAT_EQ(layer.points[0].Position.z, -3.0f);
  EXPECT_FLOAT_EQ(layer.points[2].Position.z, -9.0f);
  EXPECT_EQ(Corners(layer.faces), (std::vector<std::vector<int>>{{2, 1, 0}}));
}

// The facing of a face's corners: the z of its normal.
float FacingZ(const std::vector<KVertex>& points, const KImportLWO::KLWOTriangle& f) {
  const KPoint& a = points[static_cast<std::size_t>(f.a)].Position;
  const KPoint& b = points[static_cast<std::size_t>(f.b)].Position;
  const KPoint& c = points[static_cast<std::size_t>(f.c)].Position;
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

TEST(KImportLWOGeometry, PolygonsAndTheirIndices) {
  // Polygons of 3, 4, 1 and 2 points, a 5-gon with flag bits above its
  // count, and a triangle after them: each takes a polygon index.
  const std::string polygons = Polygon({0, 1, 2}) + Polygon({0, 1, 2, 3}) + Polygon({0}) +
                               Polygon({0, 1}) + Polygon({0, 1, 2, 4, 3}, 0x400) +
                               Polygon({1, 2, 3});
  const std::string file = Form(
      "LWO2", Layer() + Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 2, 0}) + Faces(polygons));
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, file));
  const auto& layer = OnlyLayer(reader);
  EXPECT_EQ(layer.faceSurfaces, (std::vector<std::uint32_t>{0, 1, 1, 4, 4, 4, 5}));
  ASSERT_EQ(layer.faces.size(), layer.faceSurfaces.size());
  // The triangulated polygons face as the reversed triangles do.
  for (const KImportLWO::KLWOTriangle& face : layer.faces)
    EXPECT_LT(FacingZ(layer.points, face), 0.0f);
  EXPECT_EQ(layer.polygonTags.size(), 6u);
}

TEST(KImportLWOGeometry, SkippedChunkTypes) {
  const std::string file = Form(
      "LWO2", Layer() + Square() + Faces(Polygon({0, 1, 2}), "CURV") + SurfTags({0, 1}, "PART") +
                  Chunk("VMAP", "WGHT" + U16(1) + S("w") + VX(0) + F32(1)) +
                  Chunk("BBOX", std::string(24, '\0')) + Chunk("VMAD", "TXUV" + U16(2) + S("x")));
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, file));
  const auto& layer = OnlyLayer(reader);
  EXPECT_TRUE(layer.faces.empty());
  EXPECT_TRUE(layer.uvMaps.empty());
  EXPECT_TRUE(layer.polygonTags.empty());
}

TEST(KImportLWOGeometry, PatchesAreReadAsFaces) {
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, Form("LWO2", Square() + Faces(Polygon({0, 1, 2, 3}), "PTCH"))));
  EXPECT_EQ(OnlyLayer(reader).faces.size(), 2u);
}

TEST(KImportLWOGeometry, GeometryBeforeAnyLayerGetsALayer) {
  const std::string file = Form("LWO2", Square() + Faces(Polygon({0, 1, 2})) + Layer() + Square());
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, file));
  ASSERT_EQ(reader.Layers().size(), 2u);
  EXPECT_EQ(reader.Layers()[0]->faces.size(), 1u);
  EXPECT_EQ(reader.Layers()[1]->points.size(), 4u);
}

TEST(KImportLWOGeometry, BadIndicesAreDroppedWithOneLine) {
  struct Case {
    const char* what;
    std::string body;
    std::size_t faces;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"a point past PNTS",
       Square() + Faces(Polygon({0, 1, 4}) + Polygon({0, 9, 2, 3}) + Polygon({0, 1, 2})), 1,
       "KImportLWO::LWO2ImportFaces 2 polygons name a point past the layer's 4"},
      {"polygons before any point", Faces(Polygon({0, 1, 2})), 0,
       "KImportLWO::LWO2ImportFaces 1 polygons name a point past the layer's 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    KImportLWO reader;
    ASSERT_TRUE(Read(reader, Form("LWO2", c.body)));
    EXPECT_EQ(OnlyLayer(reader).faces.size(), c.faces);
    EXPECT_THAT(log.Lines(), Contains(c.line));
  }
}

TEST(KImportLWOGeometry, PolygonTags) {
  // Polygon 1 is tagged twice (the second wins), polygon 7 does not exist.
  const std::string file =
      Form("LWO2", Tags({"A", "B", "C"}) + Square() +
                       Faces(Polygon({0, 1, 2}) + Polygon({0, 2, 3}) + Polygon({1, 2, 3})) +
                       SurfTags({0, 2, 1, 1, 1, 0, 7, 2}));
  LogCapture log;
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, file));
  EXPECT_EQ(OnlyLayer(reader).polygonTags, (std::vector<std::uint32_t>{2, 0, KImportLWO::NoTag}));
  EXPECT_THAT(
      log.Lines(),
      Contains("KImportLWO::ImportMaterialMapping 1 tags name a polygon past the layer's 3"));
}

TEST(KImportLWOGeometry, UVMaps) {
  // Point 1 listed twice keeps its second pair; point 9 does not exist.
  const std::string file =
      Form("LWO2", Square() + UVMap("uv", {0, 0.25f, 0.5f, 1, 0.1f, 0.2f, 1, 0.3f, 0.4f, 9, 1, 1}) +
                       UVMap("uv", {2, 1, 1}));
  LogCapture log;
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, file));
  const auto& maps = OnlyLayer(reader).uvMaps;
  ASSERT_EQ(maps.size(), 2u);  // a second map of the same name is a map of its own
  EXPECT_EQ(maps[0].name, "uv");
  ASSERT_EQ(maps[0].coordinates.size(), 4u);
  EXPECT_FLOAT_EQ(maps[0].coordinates[0].u, 0.25f);
  EXPECT_FLOAT_EQ(maps[0].coordinates[1].u, 0.3f);
  EXPECT_FLOAT_EQ(maps[0].coordinates[1].v, 0.4f);
  EXPECT_FLOAT_EQ(maps[0].coordinates[3].u, 0.0f);
  EXPECT_THAT(log.Lines(),
              Contains("KImportLWO::ImportMapping 1 entries name a point past the layer's 4"));
}

// Maps of one and three components, and indices of four bytes: u and v are
// the first two components, and a map of one keeps v from the entry before.
TEST(KImportLWOGeometry, UVMapsOfOtherSizes) {
  const std::string one = Chunk("VMAP", "TXUV" + U16(1) + S("w") + VX(0) + F32(0.5f) +
                                            VX(0xFF00 + 1) + F32(7) + VX(2) + F32(0.25f));
  const std::string three =
      Chunk("VMAP", "TXUV" + U16(3) + S("t") + VX(1) + F32(0.1f) + F32(0.2f) + F32(0.3f) + VX(3) +
                        F32(0.4f) + F32(0.6f) + F32(0.9f));
  LogCapture log;
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, Form("LWO2", Square() + UVMap("uv", {1, 0.75f, 0.125f}) + one + three)));
  const auto& maps = OnlyLayer(reader).uvMaps;
  ASSERT_EQ(maps.size(), 3u);
  auto pairs = [](const KImportLWO::KLWOMap& map) {
    std::vector<std::pair<float, float>> out;
    for (const auto& c : map.coordinates) out.emplace_back(c.u, c.v);
    return out;
  };
  using Pairs = std::vector<std::pair<float, float>>;
  EXPECT_EQ(pairs(maps[1]), (Pairs{{0.5f, 0}, {0, 0}, {0.25f, 0}, {0, 0}}));
  EXPECT_EQ(pairs(maps[2]), (Pairs{{0, 0}, {0.1f, 0.2f}, {0, 0}, {0.4f, 0.6f}}));
  EXPECT_THAT(log.Lines(),
              Contains("KImportLWO::ImportMapping 1 entries name a point past the layer's 4"));
}

// A polygon, tag or map entry cut by its chunk's end (the file going on
// after it) fails the read with the line of the field it cuts; the entries
// before it, four-byte indices among them, are read.
TEST(KImportLWOGeometry, EntriesCutByTheirChunkFailWithTheFieldsLine) {
  struct Case {
    const char* name;
    std::string chunk;
    const char* line;
  };
  auto cut = [](const char* id, const std::string& body, std::size_t drop) {
    return std::string(id, 4) + U32(static_cast<std::uint32_t>(body.size() - drop)) + body;
  };
  const std::string polygons = "FACE" + Polygon({0, 1, 2}) + Polygon({0, 0xFF00 + 1, 2});
  const std::string tags = "SURF" + VX(0) + U16(1) + VX(0xFF00 + 1) + U16(0);
  const std::string uvs =
      "TXUV" + U16(2) + S("uv") + VX(0) + F32(1) + F32(1) + VX(1) + F32(2) + F32(2);
  const std::vector<Case> cases = {
      {"polygon count", cut("POLS", polygons, 9), "KImportLWO::ImportUShort file read error"},
      {"long corner", cut("POLS", polygons, 4), "KImportLWO::ImportUShort file read error"},
      {"tag", cut("PTAG", tags, 1), "KImportLWO::ImportUShort file read error"},
      {"long polygon", cut("PTAG", tags, 4), "KImportLWO::ImportUShort file read error"},
      {"component", cut("VMAP", uvs, 2), "KImportLWO::ImportUInt file read error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    KImportLWO reader;
    EXPECT_FALSE(Read(reader, Form("LWO2", Square() + c.chunk + Tags({"A"}))));
    EXPECT_THAT(log.Lines(), Contains(HasSubstr(c.line)));
  }
}

TEST(KImportLWOGeometry, LWOBPolygons) {
  // Surface 3 goes to index 2; -1 goes to index 0 and its two detail
  // polygons are dropped; surface 0 has no index and is dropped.
  const std::string details = U16(2) + PolygonB({0, 1, 2}, 1) + PolygonB({1, 2, 3}, 1);
  const std::string file =
      Form("LWOB",
           Square() + Chunk("POLS", PolygonB({0, 1, 2}, 3) + PolygonB({0, 1, 2, 3}, -1) + details +
                                        PolygonB({1, 2, 3}, 0) + PolygonB({0, 2, 3}, 2)));
  LogCapture log;
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, file));
  const auto& layer = OnlyLayer(reader);
  EXPECT_EQ(layer.faceSurfaces, (std::vector<std::uint32_t>{2, 0, 0, 1}));
  EXPECT_EQ(Corners(layer.faces).front(), (std::vector<int>{2, 1, 0}));
  EXPECT_THAT(log.Lines(),
              Contains("KImportLWO::LWOBImportFaces 1 polygons have the surface number 0"));
}

TEST(KImportLWOGeometry, LWOBLayersStartFurtherLayers) {
  KImportLWO reader;
  ASSERT_TRUE(
      Read(reader, Form("LWOB", Square() + Chunk("LAYR", U16(1) + U16(0) + S("b")) + Square())));
  ASSERT_EQ(reader.Layers().size(), 2u);
  EXPECT_EQ(reader.Layers()[1]->points.size(), 4u);
}

// --- Surfaces, texture blocks and clips ---

TEST(KImportLWOSurfaces, SurfaceTable) {
  struct Case {
    const char* what;
    const char* type;
    std::string surface;
    KColor color;
    bool doubleSided;
    bool smoothing;
  };
  const std::vector<Case> cases = {
      {"no COLR is black",
       "LWO2",
       Surface("S", Sub("DIFF", F32(1) + VX(0))),
       {0, 0, 0},
       false,
       false},
      {"COLR", "LWO2", Surface("S", Color(0.25f, 0.5f, 2)), {0.25f, 0.5f, 2}, false, false},
      {"SIDE 1", "LWO2", Surface("S", Sub("SIDE", U16(1))), {0, 0, 0}, false, false},
      {"SIDE 3", "LWO2", Surface("S", Sub("SIDE", U16(3))), {0, 0, 0}, true, false},
      {"SMAN 0", "LWO2", Surface("S", Sub("SMAN", F32(0))), {0, 0, 0}, false, true},
      {"LWOB COLR",
       "LWOB",
       Chunk("SURF", S("S") + Sub("COLR", U32(0xFF800000))),
       {1, 128 / 255.0f, 0},
       false,
       false},
      {"LWOB FLAG 0x104",
       "LWOB",
       Chunk("SURF", S("S") + Sub("FLAG", U16(0x104))),
       {0, 0, 0},
       true,
       true},
      {"LWOB FLAG 0x004",
       "LWOB",
       Chunk("SURF", S("S") + Sub("FLAG", U16(0x004))),
       {0, 0, 0},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KImportLWO reader;
    ASSERT_TRUE(Read(reader, Form(c.type, c.surface)));
    ASSERT_EQ(reader.Surfaces().count("S"), 1u);
    const auto& s = reader.Surfaces().at("S");
    EXPECT_FLOAT_EQ(s.color.r, c.color.r);
    EXPECT_FLOAT_EQ(s.color.g, c.color.g);
    EXPECT_FLOAT_EQ(s.color.b, c.color.b);
    EXPECT_FLOAT_EQ(s.color.a, 1.0f);
    EXPECT_EQ(s.doubleSided, c.doubleSided);
    EXPECT_EQ(s.smoothing, c.smoothing);
    EXPECT_TRUE(s.textureName.empty());
  }
}

TEST(KImportLWOSurfaces, ASecondSurfaceOfTheNameReplacesTheFirst) {
  KImportLWO reader;
  ASSERT_TRUE(
      Read(reader, Form("LWO2", Surface("S", Color(1, 0, 0)) + Surface("S", Sub("SIDE", U16(3))))));
  ASSERT_EQ(reader.Surfaces().size(), 1u);
  EXPECT_FLOAT_EQ(reader.Surfaces().at("S").color.r, 0.0f);
  EXPECT_TRUE(reader.Surfaces().at("S").doubleSided);
}

TEST(KImportLWOSurfaces, TextureBlockOrders) {
  struct Case {
    const char* what;
    std::string body;
    const char* texture;
    bool hasUVMap;
    int uvMapIndex;
  };
  const std::string clips = Clip(1, "one.png") + Clip(2, "two.png");
  const std::string maps = Square() + UVMap("other", {0, 0, 0}) + UVMap("uv", {0, 0, 0});
  const std::vector<Case> cases = {
      {"procedural then image",
       clips + maps + Surface("S", ProceduralBlock() + ImageBlock(2, "uv")), "two.png", true, 1},
      {"two images", clips + maps + Surface("S", ImageBlock(1, "other") + ImageBlock(2, "uv")),
       "one.png", true, 0},
      {"clip after the surface", maps + Surface("S", ImageBlock(1, "uv")) + clips, "", true, 1},
      {"a clip without a path", clips + maps + Surface("S", ImageBlock(5, "uv")), "", true, 1},
      {"map in a later layer", clips + Surface("S", ImageBlock(1, "uv")) + Layer() + maps,
       "one.png", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KImportLWO reader;
    ASSERT_TRUE(Read(reader, Form("LWO2", c.body)));
    const auto& s = reader.Surfaces().at("S");
    EXPECT_EQ(s.textureName, c.texture);
    EXPECT_EQ(s.hasUVMap, c.hasUVMap);
    EXPECT_EQ(s.uvMapIndex, c.uvMapIndex);
  }
}

TEST(KImportLWOSurfaces, ClipsKeepTheirPathAsWritten) {
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, Form("LWO2", Clip(7, "C:/img/4[0].png") + Clip(7, "b.jpg") +
                                            Chunk("CLIP", U32(8) + Sub("XREF", U32(7) + S("x"))))));
  EXPECT_EQ(reader.Clips(), (std::map<std::uint32_t, std::string>{{7, "b.jpg"}}));
}

// --- Building the objects ---

TEST(KImportLWOObjects, OneObjectPerTagInTagOrder) {
  // Faces of tags 2 and 0: the object of tag 0 first, each with its own
  // vertices numbered from 0 in layer order.
  const std::string file =
      Form("LWO2", Tags({"A", "B", "C"}) + Surface("A", "") + Surface("C", "") + Layer() +
                       Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 5, 5}) +
                       Faces(Polygon({1, 2, 3}) + Polygon({0, 1, 4})) + SurfTags({0, 2, 1, 0}));
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, file));
  std::vector<Object> objects;
  ASSERT_TRUE(reader.CollectObjects(objects));
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].tag, 0u);
  EXPECT_EQ(objects[1].tag, 2u);
  // Polygon 1 (0, 1, 4) reversed is (4, 1, 0): renumbered over {0, 1, 4}.
  EXPECT_EQ(Corners(objects[0].faces), (std::vector<std::vector<int>>{{2, 1, 0}}));
  ASSERT_EQ(objects[0].vertices.size(), 3u);
  EXPECT_FLOAT_EQ(objects[0].vertices[2].Position.z, -5.0f);
  EXPECT_EQ(Corners(objects[1].faces), (std::vector<std::vector<int>>{{2, 1, 0}}));
  for (const Object& o : objects)
    for (const KFace& f : o.faces) EXPECT_EQ(f.ShadingFlags, KFace::SmoothFace);
}

// Random layers whose tags hold many faces, a few or one: every object has
// exactly the points its faces use, ascending in the layer, and its faces
// are the layer's faces of its tag renumbered over them.
TEST(KImportLWOObjects, ObjectsHoldTheirPointsInLayerOrder) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const auto points = 3 + random() % 400;
    std::string xyz;
    for (std::uint32_t i = 0; i < points; ++i) xyz += F32(static_cast<float>(i)) + F32(0) + F32(0);
    std::string polygons;
    std::string tags;
    const auto polygonCount = 1 + random() % 60;
    for (std::uint32_t i = 0; i < polygonCount; ++i) {
      polygons += Polygon({static_cast<std::uint32_t>(random() % points),
                           static_cast<std::uint32_t>(random() % points),
                           static_cast<std::uint32_t>(random() % points)});
      // Tag 0 mostly, tag 2 now and then, tag 1 for the first polygon only.
      tags += VX(i) + U16(i == 0 ? 1 : random() % 8 == 0 ? 2 : 0);
    }
    KImportLWO reader;
    ASSERT_TRUE(Read(reader, Form("LWO2", Tags({"A", "B", "C"}) + Layer() + Chunk("PNTS", xyz) +
                                              Faces(polygons) + Chunk("PTAG", "SURF" + tags))));
    std::vector<Object> objects;
    ASSERT_TRUE(reader.CollectObjects(objects));
    const KImportLWO::KLWOLayer& layer = *reader.Layers().at(0);
    for (const Object& object : objects) {
      SCOPED_TRACE(testing::Message() << "round " << round << " tag " << object.tag);
      std::vector<int> corners;
      std::vector<std::vector<int>> faces;
      for (std::size_t f = 0; f < layer.faces.size(); ++f) {
        if (layer.polygonTags.at(layer.faceSurfaces[f]) != object.tag) continue;
        const KImportLWO::KLWOTriangle& face = layer.faces[f];
        faces.push_back({face.a, face.b, face.c});
        corners.insert(corners.end(), {face.a, face.b, face.c});
      }
      std::sort(corners.begin(), corners.end());
      corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
      std::vector<int> held;
      for (const KVertex& vertex : object.vertices)
        held.push_back(static_cast<int>(vertex.Position.x));
      EXPECT_EQ(held, corners);
      std::vector<std::vector<int>> made;
      for (const KFace& face : object.faces)
        made.push_back({held.at(static_cast<std::size_t>(face.a)),
                        held.at(static_cast<std::size_t>(face.b)),
                        held.at(static_cast<std::size_t>(face.c))});
      EXPECT_EQ(made, faces);
    }
  }
}

TEST(KImportLWOObjects, UntaggedPolygonsGoToTheFirstTag) {
  KImportLWO reader;
  ASSERT_TRUE(Read(
      reader, Form("LWO2", Tags({"A", "B"}) + Square() +
                               Faces(Polygon({0, 1, 2}) + Polygon({0, 2, 3})) + SurfTags({1, 1}))));
  std::vector<Object> objects;
  ASSERT_TRUE(reader.CollectObjects(objects));
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].tag, 0u);
  EXPECT_EQ(objects[1].tag, 1u);
}

TEST(KImportLWOObjects, FacesWithoutASurfaceNameAreLeftOut) {
  // LWOB surface 4 with only two names; an LWO2 file without TAGS.
  for (const std::string& file : {Form("LWOB", Chunk("SRFS", S("A") + S("B")) + Square() +
                                                   Chunk("POLS", PolygonB({0, 1, 2}, 4))),
                                  Form("LWO2", Square() + Faces(Polygon({0, 1, 2})))}) {
    LogCapture log;
    KImportLWO reader;
    ASSERT_TRUE(Read(reader, file));
    std::vector<Object> objects;
    ASSERT_TRUE(reader.CollectObjects(objects));
    EXPECT_TRUE(objects.empty());
    EXPECT_THAT(log.Lines(),
                Contains("KImportLWO::VisitObjects 1 faces of layer 0 have no surface name"));
  }
}

TEST(KImportLWOObjects, FacesLeftWithoutTheirPointsAreLeftOut) {
  // A second point chunk in the layer replaces the points the faces named.
  LogCapture log;
  KImportLWO reader;
  ASSERT_TRUE(Read(
      reader, Form("LWO2", Tags({"A"}) + Square() + Faces(Polygon({0, 1, 2}) + Polygon({1, 2, 3})) +
                               Points({0, 0, 0, 1, 0, 0, 1, 1, 0}))));
  std::vector<Object> objects;
  ASSERT_TRUE(reader.CollectObjects(objects));
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].faces.size(), 1u);
  EXPECT_THAT(log.Lines(),
              Contains("KImportLWO::VisitObjects 1 faces of layer 0 name a point past its 3"));
}

TEST(KImportLWOObjects, TextureCoordinates) {
  // Point 3 has no entry in the map: (0, 1). The layer-2 map "uv" sits at
  // another position than in layer 1: it is found by its name.
  const std::string layer1 = Layer() + Square() + UVMap("uv", {0, 0.25f, 0.75f, 1, 1, 0, 2, 1, 1}) +
                             Faces(Polygon({0, 1, 2}) + Polygon({0, 2, 3}));
  const std::string layer2 = Layer() + Square() + UVMap("other", {0, 9, 9}) +
                             UVMap("uv", {0, 0.5f, 0.5f}) + Faces(Polygon({0, 1, 2}));
  const std::string file = Form(
      "LWO2", Tags({"S"}) + Clip(1, "t.png") + layer1 + Surface("S", ImageBlock(1, "uv")) + layer2);
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, file));
  std::vector<Object> objects;
  ASSERT_TRUE(reader.CollectObjects(objects));
  ASSERT_EQ(objects.size(), 2u);
  ASSERT_TRUE(objects[0].textured);
  // Face (2, 1, 0) of layer 1, then (3, 2, 0).
  const KFace& first = objects[0].faces[0];
  EXPECT_FLOAT_EQ(first.uv[2].u, 0.25f);
  EXPECT_FLOAT_EQ(first.uv[2].v, 0.25f);
  EXPECT_FLOAT_EQ(first.uv[1].u, 1.0f);
  EXPECT_FLOAT_EQ(first.uv[1].v, 1.0f);
  const KFace& second = objects[0].faces[1];
  EXPECT_FLOAT_EQ(second.uv[0].u, 0.0f);
  EXPECT_FLOAT_EQ(second.uv[0].v, 1.0f);
  ASSERT_TRUE(objects[1].textured);
  EXPECT_FLOAT_EQ(objects[1].faces[0].uv[2].u, 0.5f);
}

TEST(KImportLWOObjects, SurfaceNotFound) {
  LogCapture log;
  KImportLWO reader;
  ASSERT_TRUE(Read(reader, Form("LWO2", Tags({"A", "B"}) + Square() + Faces(Polygon({0, 1, 2})) +
                                            SurfTags({0, 1}))));
  std::vector<Object> objects;
  ASSERT_TRUE(reader.CollectObjects(objects));
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_FALSE(objects[0].textured);
  EXPECT_THAT(log.Lines(), Contains("Surface not found 1"));
}

// --- The import through the scene builder ---

// A model file on disk for the length of a test.
class ModelFile {
 public:
  ModelFile(const std::string& name, const std::string& bytes)
      : path_(std::filesystem::temp_directory_path() / ("lwo_" + std::to_string(::getpid())) /
              name) {
    std::filesystem::create_directories(path_.parent_path());
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~ModelFile() {
    std::error_code ignored;
    std::filesystem::remove_all(path_.parent_path(), ignored);
  }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Two layers: tags 2 and 0 in the first, tag 0 again in the second.
std::string TwoLayers() {
  return Form("LWO2", Tags({"A", "B", "C"}) + Clip(1, "img/a.png") +
                          Surface("A", Color(0.5f, 0.25f, 1) + Sub("SIDE", U16(3)) +
                                           Sub("SMAN", F32(1)) + ImageBlock(1, "uv")) +
                          Layer() + Square() + UVMap("uv", {0, 1, 1}) +
                          Faces(Polygon({0, 1, 2}) + Polygon({0, 2, 3})) + SurfTags({0, 2, 1, 0}) +
                          Layer() + Square() + Faces(Polygon({0, 1, 2, 3})));
}

// Reads the file and builds its objects; the ids of the instances go to ids.
bool Import(KImportLWO& reader, RecordingBuilder& builder, const std::string& path,
            std::vector<unsigned>& ids) {
  return reader.Read(path) && reader.BuildScene(builder, ids);
}

TEST(KImportLWOImport, BuildsMaterialsAndInstances) {
  const ModelFile file("boxes.lwo", TwoLayers());
  LogCapture log;
  RecordingBuilder builder;
  KImportLWO reader;
  std::vector<unsigned> ids;
  ASSERT_TRUE(Import(reader, builder, file.Path(), ids));
  // Tag 0 (its material, its instance), tag 2, then tag 0 of the second
  // layer with the material already made.
  ASSERT_EQ(builder.Kinds(), "MIMII");
  EXPECT_EQ(builder.calls[0].name, "A");
  EXPECT_EQ(builder.calls[2].name, "C");
  for (std::size_t i : {1u, 3u, 4u}) EXPECT_EQ(builder.calls[i].name, "boxes");
  EXPECT_EQ(builder.calls[4].material, builder.calls[1].material);
  EXPECT_EQ(ids,
            (std::vector<unsigned>{builder.calls[1].id, builder.calls[3].id, builder.calls[4].id}));
  EXPECT_EQ(KImport::GroupName(file.Path()), "boxes");

  // Surface A's values; C has no surface and keeps a new material's.
  const KMaterialParameters& a = builder.calls[0].material->Parameters;
  EXPECT_FLOAT_EQ(a.FillColor.g, 0.25f);
  EXPECT_TRUE(a.DoubleSided);
  EXPECT_EQ(a.Shading, 1);
  EXPECT_EQ(builder.textureNames.at(builder.calls[0].material), "img/a.png");
  const KMaterialParameters fresh = KMaterial(nullptr, nullptr, 99, "x").Parameters;
  EXPECT_EQ(builder.calls[2].material->Parameters.Shading, fresh.Shading);
  EXPECT_EQ(builder.textureNames.count(builder.calls[2].material), 0u);

  // The resources: the first textured by a map of a layer read after its
  // surface, with its own vertices.
  KGeometryResource& first = *builder.calls[1].resource;
  ASSERT_EQ(first.Surfaces.size(), 1u);
  EXPECT_EQ(first.Surfaces[0]->Faces.size(), 1u);
  EXPECT_EQ(first.Vertices.size(), 3u);
  auto* creator = dynamic_cast<KGeometryResourceGeometryCreator*>(first.Creator.get());
  ASSERT_NE(creator, nullptr);
  EXPECT_TRUE(creator->CreatorParameters.Textured);
  EXPECT_EQ(builder.calls[4].resource->Surfaces[0]->Faces.size(), 2u);
  EXPECT_EQ(log.Lines().back(), "ImportLWO: import finished successfully");
}

TEST(KImportLWOImport, ABuilderFailureEndsTheBuild) {
  const ModelFile file("boxes.lwo", TwoLayers());
  for (std::size_t call = 0; call < 5; ++call) {
    SCOPED_TRACE(call);
    RecordingBuilder builder;
    builder.FailAt(call);
    KImportLWO reader;
    std::vector<unsigned> ids;
    EXPECT_FALSE(Import(reader, builder, file.Path(), ids));
    EXPECT_EQ(builder.calls.size(), call);
  }
}

TEST(KImportLWOImport, TheBudgetBoundsPointsAndFaces) {
  // 4 points and 3 triangles of two polygons.
  const std::string file =
      Form("LWO2", Tags({"A"}) + Square() + Faces(Polygon({0, 1, 2, 3}) + Polygon({0, 1, 2})));
  for (const auto& [budget, read] :
       std::vector<std::pair<std::uint64_t, bool>>{{7, true}, {6, false}, {3, false}}) {
    SCOPED_TRACE(budget);
    LogCapture log;
    KImportLWO reader;
    reader.SetElementBudget(budget);
    EXPECT_EQ(Read(reader, file), read);
    if (!read) {
      EXPECT_THAT(log.Lines(),
                  Contains("KImportLWO more points and faces than an import may read"));
      EXPECT_TRUE(reader.Layers().empty());
    }
  }
}

TEST(KImportLWOImport, FilesThatAreNotImported) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file
    bool imported;
    std::vector<std::string> lines;  // of the check and the import
  };
  const ModelFile folder("x.lwo", "");
  const std::string path = folder.Path() + ".model";
  const std::string notFound =
      "ImportLWO: " + path + " cannot be opened: No such file or directory";
  const std::string importing = "ImportLWO: Importing file " + path;
  const std::vector<Case> cases = {
      {"no file", "", false, {notFound, notFound}},
      {"another form type", Form("LWO3", Tags({"A"})), false, {importing}},
      {"an empty object",
       Form("LWO2", ""),
       true,
       {importing, "ImportLWO: LWO2 file type found", "ImportLWO: import finished successfully"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
    LogCapture log;
    RecordingBuilder builder;
    KImportLWO reader;
    EXPECT_EQ(reader.CheckFormat(path), c.imported);
    std::vector<unsigned> ids;
    EXPECT_EQ(Import(reader, builder, path, ids), c.imported);
    EXPECT_EQ(builder.Kinds(), "");  // no object
    EXPECT_EQ(log.Lines(), c.lines);
  }
}

// --- Hostile input ---

// Every prefix of a file that uses each chunk kind: read or refused, never
// more, and a refused read leaves no records.
TEST(KImportLWOHostile, TruncationSweep) {
  const std::string lwo2 =
      Form("LWO2", Tags({"A", "Bc"}) + Clip(1, "a.png") + Layer() + Square() +
                       UVMap("uv", {0, 0, 0, 3, 1, 1}) +
                       Faces(Polygon({0, 1, 2, 3}) + Polygon({0, 1, 2})) + SurfTags({0, 1, 1, 0}) +
                       Surface("A", Color(1, 0, 0) + Sub("SIDE", U16(3)) + ProceduralBlock() +
                                        ImageBlock(1, "uv")) +
                       Chunk("DESC", "odd"));
  const std::string lwob =
      Form("LWOB", Chunk("SRFS", S("A")) + Square() +
                       Chunk("POLS", PolygonB({0, 1, 2, 3}, -1) + U16(1) + PolygonB({0, 1, 2}, 1)) +
                       Chunk("SURF", S("A") + Sub("COLR", U32(0x10203000)) + Sub("FLAG", U16(4))));
  SetLogFolder("/dev/null/none");
  for (const std::string& file : {lwo2, lwob}) {
    KImportLWO reader;
    ASSERT_TRUE(Read(reader, file));
    for (std::size_t size = 0; size < file.size(); ++size) {
      // A copy of its own, so that the sanitizer sees any read past it.
      const std::string prefix = file.substr(0, size);
      if (Read(reader, prefix)) continue;
      EXPECT_TRUE(reader.Layers().empty()) << size;
      EXPECT_TRUE(reader.Tags().empty()) << size;
      std::vector<Object> objects;
      EXPECT_TRUE(reader.CollectObjects(objects));
    }
  }
  SetLogFolder("");
}

}  // namespace
