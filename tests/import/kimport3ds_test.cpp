#include "import/kimport3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/kcolor.h"
#include "mesh/kgeometrysurface.h"
#include "modelfiles.h"
#include "objects/kmaterialparameters.h"
#include "primitives/kgeometryresourcegeometrycreator.h"
#include "recordingbuilder.h"
#include "support/logcapture.h"

namespace {

using modelfiles::Cat;
using modelfiles::Chunk3DS;
using modelfiles::Chunk3DSSized;
using modelfiles::Name;
using modelfiles::PutFloat;
using modelfiles::PutU16;
using Lines = std::vector<std::string>;

// The bare bytes of one 16-bit number, without a chunk header, so it can serve as a chunk's whole
// body or as the count at the head of a list.
std::string Word(std::uint16_t value) {
  std::string out;
  PutU16(out, value);
  return out;
}

// The floats follow each other with no count in front; a list that needs one puts a Word before
// them.
std::string Floats(std::initializer_list<float> values) {
  std::string out;
  for (float value : values) PutFloat(out, value);
  return out;
}

// Wraps the edit chunk 0x3D3D, which holds the materials and objects, in the main chunk 0x4D4D.
// Both sizes come from the contents, so a test that wants a wrong outer size calls Chunk3DSSized
// itself.
std::string File(const std::string& edit) { return Chunk3DS(0x4D4D, Chunk3DS(0x3D3D, edit)); }

// The body should open with MaterialName: a property that comes before the name has no material to
// change.
std::string Material(const std::string& body) { return Chunk3DS(0xAFFF, body); }
std::string MaterialName(const std::string& name) { return Chunk3DS(0xA000, Name(name)); }
// The parts are ints so that callers can write 255; the cast to char keeps the byte's bits even
// where char is signed.
std::string Color24(int r, int g, int b) {
  return Chunk3DS(0x0011,
                  std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)});
}
// The value is not held to 100, and cases pass 150 to see it clamped.
std::string IntPercent(std::uint16_t value) { return Chunk3DS(0x0030, Word(value)); }
// The name sits in a child of the map chunk, so a case that needs two names in one map builds the
// 0xA200 chunk by hand.
std::string TexMap(const std::string& name) {
  return Chunk3DS(0xA200, Chunk3DS(0xA300, Name(name)));
}

// The count is taken from the list, three numbers a point: the cube's 24 numbers give a count of
// 8. A list whose length is no multiple of three would carry floats its count leaves out.
std::string PointArray(std::initializer_list<float> xyz) {
  return Chunk3DS(0x4110, Word(static_cast<std::uint16_t>(xyz.size() / 3)) + Floats(xyz));
}
// Faces as (a, b, c, flags) words, then the children of the face list.
std::string FaceArray(std::initializer_list<std::uint16_t> words,
                      const std::string& children = "") {
  // Four words make a face, so the cube's 48 words give a count of 12. The flag word is part of
  // each face and must not be left out.
  std::string body = Word(static_cast<std::uint16_t>(words.size() / 4));
  for (std::uint16_t word : words) PutU16(body, word);
  // The children go inside this chunk, behind the faces, so its size covers them and a group comes
  // after the face list its numbers point into.
  return Chunk3DS(0x4120, body + children);
}
// The face numbers count from 0 in the FaceArray that holds the group. An empty list still writes
// the name and a count of zero, which is not the same to the reader as having no group.
std::string Group(const std::string& material, std::initializer_list<std::uint16_t> faces) {
  std::string body = Name(material) + Word(static_cast<std::uint16_t>(faces.size()));
  for (std::uint16_t face : faces) PutU16(body, face);
  return Chunk3DS(0x4130, body);
}
// One (u, v) pair for each vertex, in the order of PointArray. The count is half the length and is
// not matched against the points, which lets a damaged file give too few.
std::string TexVerts(std::initializer_list<float> uv) {
  return Chunk3DS(0x4140, Word(static_cast<std::uint16_t>(uv.size() / 2)) + Floats(uv));
}
// The name stands directly in the object's body, ahead of the mesh chunk and without a header of
// its own. An object that holds something other than a mesh has to be put together by hand.
std::string NamedObject(const std::string& name, const std::string& mesh) {
  return Chunk3DS(0x4000, Name(name) + Chunk3DS(0x4100, mesh));
}

// A cube: 8 corners, 12 triangles, the bottom and top (faces 0..3) in
// material "Red", the sides (faces 4..11) in "Blue"; texture coordinates
// (x / 4, 0.75) at every corner; face 0 has the flag word 0x5, face 1 0x2.
std::string CubeMesh() {
  // The u of corner i is i / 4, so a coordinate tells which corner it came from: 0.5 is corner 2.
  // The two groups share out all twelve faces, since a face in no group would be lost.
  return Cat({
      PointArray({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}),
      TexVerts({0, 0.75f, 0.25f, 0.75f, 0.5f, 0.75f, 0.75f, 0.75f, 1, 0.75f, 1.25f, 0.75f, 1.5f,
                0.75f, 1.75f, 0.75f}),
      FaceArray({0, 2, 1, 5, 0, 3, 2, 2, 4, 5, 6, 7, 4, 6, 7, 7, 0, 1, 5, 7, 0, 5, 4, 7,
                 1, 2, 6, 7, 1, 6, 5, 7, 2, 3, 7, 7, 2, 7, 6, 7, 3, 0, 4, 7, 3, 4, 7, 7},
                Group("Red", {0, 1, 2, 3}) + Group("Blue", {4, 5, 6, 7, 8, 9, 10, 11})),
  });
}

std::string CubeFile() {
  // Red has a colour of its own and Blue just a name. Two materials and one mesh in two groups
  // make four builder calls, a number the test of the failing builder relies on.
  return File(Cat({Material(MaterialName("Red") + Chunk3DS(0xA020, Color24(255, 0, 0))),
                   Material(MaterialName("Blue")), NamedObject("Cube", CubeMesh())}));
}

// The outcome of one import. Each import gets a new one, so that its calls and ids start empty
// even when the reader is reused.
struct Built {
  bool read = false;
  RecordingBuilder builder;
  std::vector<unsigned> ids;
};

// Returns through out because ASSERT macros need a void function; a failed ASSERT leaves this
// function but not the calling test. BuildScene runs even after a failed read: it must still
// return true and record no call, so no half-read record may survive the failure. The reader is
// the caller's, so one can be carried over several files.
void ReadAndBuild(const std::string& file, Built& out, KImport3DS& reader) {
  out.read = reader.ReadBuffer(file.data(), file.size());
  ASSERT_TRUE(reader.BuildScene(out.builder, out.ids));
  if (!out.read) ASSERT_TRUE(out.builder.calls.empty()) << "a failed read builds nothing";
}

TEST(KImport3DS, ACubeInTwoMaterialGroupsBecomesTwoCompactedInstances) {
  LogCapture log;
  KImport3DS reader;
  Built built;
  ReadAndBuild(CubeFile(), built, reader);
  ASSERT_TRUE(built.read);
  const RecordingBuilder& b = built.builder;
  // The materials come first, in file order, then one instance for each group. This is an ASSERT
  // because the lines below index the calls.
  ASSERT_EQ(b.Kinds(), "MMII");
  EXPECT_EQ(b.calls[2].name, "Cube");
  EXPECT_EQ(b.calls[2].material, b.calls[0].material);
  EXPECT_EQ(b.calls[3].material, b.calls[1].material);
  // The ids handed back are those of the instances; the materials made on the way are not among
  // them.
  EXPECT_EQ(built.ids, (std::vector<unsigned>{b.calls[2].id, b.calls[3].id}));
  EXPECT_EQ(b.calls[0].material->Parameters.FillColor.r, 1.0f);

  // Bottom and top use all 8 corners; the sides too. Check the bottom's
  // numbering in file order and its first faces' flags and coordinates.
  const KGeometryResource& caps = *b.resources[0];
  // Each group has a resource of its own with a single surface, not one shared mesh with two
  // surfaces.
  ASSERT_EQ(caps.Surfaces.size(), 1u);
  const std::vector<KFace>& faces = caps.Surfaces[0]->Faces;
  ASSERT_EQ(faces.size(), 4u);
  EXPECT_EQ(caps.Vertices.size(), 8u);
  // With all 8 corners in use the compacted numbers equal the file's, so the first face keeps its
  // corners 0, 2, 1.
  EXPECT_EQ((std::vector<int>{faces[0].a, faces[0].b, faces[0].c}), (std::vector<int>{0, 2, 1}));
  // The flag word holds a bit for each edge: 0x5 is 101 in binary and gives 1, 0, 1, while 0x2 on
  // the next face is 010 and gives 0, 1, 0.
  EXPECT_EQ((std::vector<int>{faces[0].EdgeFlags[0], faces[0].EdgeFlags[1], faces[0].EdgeFlags[2]}),
            (std::vector<int>{1, 0, 1}));
  EXPECT_EQ((std::vector<int>{faces[1].EdgeFlags[0], faces[1].EdgeFlags[1], faces[1].EdgeFlags[2]}),
            (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(faces[0].ShadingFlags, KFace::SmoothFace);
  // Corner 1 of this face is file vertex 2, with the coordinates (0.5, 0.75): u is kept and v
  // becomes 1 - 0.75 = 0.25.
  EXPECT_FLOAT_EQ(faces[0].uv[1].u, 0.5f);
  EXPECT_FLOAT_EQ(faces[0].uv[1].v, 0.25f) << "v is flipped";
  auto* creator = dynamic_cast<KGeometryResourceGeometryCreator*>(caps.Creator.get());
  ASSERT_NE(creator, nullptr);
  EXPECT_TRUE(creator->CreatorParameters.Textured);
  EXPECT_EQ(log.Lines(), Lines{"Import3DS: import finished successfully"});
}

// A group that uses part of the vertices gets only those, in file order;
// ungrouped faces are lost; a group of zero faces makes nothing but still
// keeps the whole-mesh instance away; a group naming an unknown material
// gets the scene's default.
TEST(KImport3DS, GroupsTakeOnlyTheirVerticesAndTheirFaces) {
  KImport3DS reader;
  // A unit square and a fifth point away from it, so a face that uses the last point shows whether
  // vertices were dropped and renumbered.
  const std::string quad = PointArray({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 5, 5});
  Built partial;
  ReadAndBuild(
      File(NamedObject("Q", quad + FaceArray({4, 2, 3, 7, 0, 1, 2, 7}, Group("None", {0})))),
      partial, reader);
  ASSERT_TRUE(partial.read);
  ASSERT_EQ(partial.builder.Kinds(), "I");
  // The unknown name makes no material either: there is no M among the calls, and the instance is
  // given null.
  EXPECT_EQ(partial.builder.calls[0].material, nullptr);
  const KGeometryResource& mesh = *partial.builder.resources[0];
  ASSERT_EQ(mesh.Vertices.size(), 3u);
  EXPECT_EQ(mesh.Vertices[0].Position.y, 1.0f) << "file vertex 2 first";
  EXPECT_EQ(mesh.Vertices[2].Position.x, 5.0f) << "file vertex 4 last";
  const KFace& face = mesh.Surfaces[0]->Faces.at(0);
  // The grouped face is (4, 2, 3) in the file. Vertices 2, 3 and 4 become 0, 1 and 2, so its
  // corners turn into (2, 0, 1); vertices 0 and 1 are gone.
  EXPECT_EQ((std::vector<int>{face.a, face.b, face.c}), (std::vector<int>{2, 0, 1}));

  Built empty;
  ReadAndBuild(File(NamedObject("E", quad + FaceArray({0, 1, 2, 7}, Group("None", {})))), empty,
               reader);
  ASSERT_TRUE(empty.read);
  EXPECT_EQ(empty.builder.Kinds(), "");

  // Without any group the mesh is taken whole, even when it has neither points nor faces: one
  // instance is still made, with one empty surface.
  Built whole;
  ReadAndBuild(File(NamedObject("W", FaceArray({}))), whole, reader);
  ASSERT_TRUE(whole.read);
  ASSERT_EQ(whole.builder.Kinds(), "I");
  EXPECT_TRUE(whole.builder.resources[0]->Vertices.empty());
  EXPECT_TRUE(whole.builder.resources[0]->Surfaces[0]->Faces.empty());
}

// Each material chunk's values as the scene material takes them.
TEST(KImport3DS, MaterialValuesAndTextureNames) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::string body;  // after the name
    KMaterialParameters expected;
    const char* texture;  // null: none
  };
  KMaterialParameters base;
  // Copies the default parameters and applies one change, so each case spells out just what its
  // chunk should alter.
  auto with = [&](auto change) {
    KMaterialParameters p = base;
    change(p);
    return p;
  };
  // One colour chunk with two children: the first sets green, the second must neither replace it
  // nor disturb the reading of the texture map that follows.
  const std::string linearAfterGamma =
      Chunk3DS(0xA020, Color24(0, 255, 0) + Chunk3DS(0x0013, std::string(3, '\x7f')));
  // The numbers show the conversions. A float colour of 0.5 gives 127.5 of 255 and is cut to 127;
  // 1.2 is held to 1, and a negative part or NaN becomes 0. Transparency is turned round, 30
  // becoming 100 - 30 = 70, and a percentage over 100 counts as 100, leaving 0. Self illumination
  // of 150 likewise ends at 1.0. Shading word 1 gives 2, while word 3 keeps the default.
  const Case cases[] = {
      {"24-bit colour", Chunk3DS(0xA020, Color24(255, 128, 0)),
       with([](auto& p) { p.FillColor = KColor(1.0f, 128 / 255.0f, 0.0f); }), nullptr},
      {"float colour", Chunk3DS(0xA020, Chunk3DS(0x0010, Floats({0.5f, 1.2f, 0.0f}))),
       with([](auto& p) { p.FillColor = KColor(127 / 255.0f, 1.0f, 0.0f); }), nullptr},
      {"negative and NaN float colour",
       Chunk3DS(0xA020, Chunk3DS(0x0010, Floats({-0.5f, nan, 1.0f}))),
       with([](auto& p) { p.FillColor = KColor(0.0f, 0.0f, 1.0f); }), nullptr},
      {"unknown colour keeps the colour",
       Chunk3DS(0xA020, Color24(0, 0, 255)) +
           Chunk3DS(0xA020, Chunk3DS(0x0013, std::string(3, '\x10'))),
       with([](auto& p) { p.FillColor = KColor(0.0f, 0.0f, 1.0f); }), nullptr},
      {"linear colour after the gamma one keeps the texture", linearAfterGamma + TexMap("wood.jpg"),
       with([](auto& p) { p.FillColor = KColor(0.0f, 1.0f, 0.0f); }), "wood.jpg"},
      {"transparency 30", Chunk3DS(0xA050, IntPercent(30)),
       with([](auto& p) { p.Transparency = 70; }), nullptr},
      {"transparency 150", Chunk3DS(0xA050, IntPercent(150)),
       with([](auto& p) { p.Transparency = 0; }), nullptr},
      {"float transparency", Chunk3DS(0xA050, Chunk3DS(0x0031, Floats({25.0f}))),
       with([](auto& p) { p.Transparency = 75; }), nullptr},
      {"float transparency above 100", Chunk3DS(0xA050, Chunk3DS(0x0031, Floats({400.0f}))),
       with([](auto& p) { p.Transparency = 0; }), nullptr},
      {"float shininess", Chunk3DS(0xA040, Chunk3DS(0x0031, Floats({nan}))), base, nullptr},
      {"two-sided", Chunk3DS(0xA081, ""), with([](auto& p) { p.DoubleSided = true; }), nullptr},
      {"self illumination 150", Chunk3DS(0xA084, IntPercent(150)),
       with([](auto& p) { p.SelfIllumination = 1.0f; }), nullptr},
      {"wire", Chunk3DS(0xA085, ""), with([](auto& p) { p.LinesColor = KColor(1); }), nullptr},
      {"flat shading", Chunk3DS(0xA100, Word(1)), with([](auto& p) { p.Shading = 2; }), nullptr},
      {"other shading", Chunk3DS(0xA100, Word(3)), base, nullptr},
      {"two map names keep the second",
       Chunk3DS(0xA200, Cat({Chunk3DS(0xA300, Name("a.jpg")), Chunk3DS(0xA354, Floats({2})),
                             Chunk3DS(0xA300, Name("b.jpg"))})),
       base, "b.jpg"},
      {"specular and ambient change nothing",
       Chunk3DS(0xA030, Color24(1, 2, 3)) + Chunk3DS(0xA010, Color24(1, 2, 3)), base, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KImport3DS reader;
    Built built;
    ReadAndBuild(File(Material(MaterialName("M") + c.body)), built, reader);
    ASSERT_TRUE(built.read);
    // A material is built even though the file has no mesh to use it.
    ASSERT_EQ(built.builder.Kinds(), "M");
    KMaterial* material = built.builder.calls[0].material;
    const KMaterialParameters& made = material->Parameters;
    const KMaterialParameters& expected = c.expected;
    // The scene's palette colour stays where the file gives none.
    if (c.body.find(std::string("\x20\xA0", 2)) == 0) {
      // The two bytes 20 A0 are the id 0xA020 with its low byte first, so the colour is compared
      // just for bodies that open with a colour chunk.
      EXPECT_FLOAT_EQ(made.FillColor.r, expected.FillColor.r);
      EXPECT_FLOAT_EQ(made.FillColor.g, expected.FillColor.g);
      EXPECT_FLOAT_EQ(made.FillColor.b, expected.FillColor.b);
    }
    EXPECT_EQ(made.Transparency, expected.Transparency);
    EXPECT_EQ(made.DoubleSided, expected.DoubleSided);
    EXPECT_FLOAT_EQ(made.SelfIllumination, expected.SelfIllumination);
    EXPECT_FLOAT_EQ(made.LinesColor.b, expected.LinesColor.b);
    EXPECT_FLOAT_EQ(made.LinesColor.r, expected.LinesColor.r);
    EXPECT_EQ(made.Shading, expected.Shading);
    if (c.texture == nullptr) {
      EXPECT_TRUE(built.builder.textureNames.empty());
    } else {
      EXPECT_EQ(built.builder.textureNames[material], c.texture);
    }
  }

  // Before the name nothing has a material to change, the map included.
  KImport3DS reader;
  // The name chunk is what creates the material, so one is still made here, without a trace of the
  // map and the two-sided chunk before it.
  Built early;
  ReadAndBuild(File(Material(TexMap("early.jpg") + Chunk3DS(0xA081, "") + MaterialName("Late"))),
               early, reader);
  ASSERT_TRUE(early.read);
  ASSERT_EQ(early.builder.Kinds(), "M");
  EXPECT_TRUE(early.builder.textureNames.empty());
  EXPECT_FALSE(early.builder.calls[0].material->Parameters.DoubleSided);
}

// Damaged files: what fails the read, and what ends a list of children
// early but still reads.
TEST(KImport3DS, DamagedChunks) {
  LogCapture log;
  // Three points and no face list, so each case adds its own. Valid corners are 0 to 2, which puts
  // corner 3 just past the end.
  const std::string triangle = PointArray({0, 0, 0, 1, 0, 0, 0, 1, 0});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::string file;
    bool read;
    // Null means that nothing at all may be logged, as for a buffer that does not start with the
    // main chunk.
    const char* line;   // the last line logged
    const char* kinds;  // what a read builds
  };
  // The counts are checked against the bytes at hand: two points need 24 bytes where 12 are given,
  // three faces need 24 where 8 are. The cut at 40 leaves 6 bytes after a count of three points,
  // which need 36. An object name may have 254 characters but not 255. A size below the 6-byte
  // header fails the read, while one too large ends that list of children and the read goes on:
  // the oversized child in material M still lets object A through, giving "MI".
  const Case cases[] = {
      {"a chunk size below its header",
       File(Chunk3DSSized(0x0002, 3, "") + NamedObject("A", triangle + FaceArray({0, 1, 2, 7}))),
       false, "KImport3DS chunk size below its header", ""},
      {"a chunk size of zero", File(Chunk3DSSized(0x1234, 0, std::string(8, '\0'))), false,
       "KImport3DS chunk size below its header", ""},
      {"a main chunk below its header", Chunk3DSSized(0x4D4D, 2, std::string(8, '\0')), false,
       "KImport3DS::ReadBuffer chunk size below its header", ""},
      {"a corner past the vertex list", File(NamedObject("A", triangle + FaceArray({0, 1, 3, 7}))),
       false, "KImport3DS::CheckMesh face corner past the vertex list", ""},
      {"a corner without texture coordinates",
       File(NamedObject("A", triangle + TexVerts({0, 0, 1, 1}) + FaceArray({0, 1, 2, 7}))), false,
       "KImport3DS::CheckMesh face corner without texture coordinates", ""},
      {"a group face past the face list",
       File(NamedObject("A", triangle + FaceArray({0, 1, 2, 7}, Group("M", {1})))), false,
       "KImport3DS::ReadFaces face number past the face list", ""},
      {"a vertex count past its chunk",
       File(NamedObject("A", Chunk3DS(0x4110, Word(2) + Floats({1, 2, 3})))), false,
       "KImport3DS::ReadVertices vertex count past its chunk", ""},
      {"a face list longer than its chunk",
       File(NamedObject("A", triangle + Chunk3DS(0x4120, Word(3) + std::string(8, '\0')))), false,
       "KImport3DS::ReadFaces face count past its chunk", ""},
      {"a vertex that is not finite",
       File(NamedObject("A", PointArray({0, 0, 0, nan, 0, 0, 0, 1, 0}) + FaceArray({0, 1, 2, 7}))),
       false, "KImport3DS::ReadVertices vertex not finite", ""},
      {"a name without its end", File(Chunk3DS(0x4000, std::string(300, 'n'))), false,
       "KImport3DS::ReadString name without its end", ""},
      {"a name of 255 characters", File(Chunk3DS(0x4000, Name(std::string(255, 'n')))), false,
       "KImport3DS::ReadString name without its end", ""},
      {"a material name longer than 255 bytes",
       File(Material(Chunk3DS(0xA000, std::string(256, 'n')))), false,
       "KImport3DS::ReadMaterial name longer than 255 bytes", ""},
      {"an unknown percentage chunk",
       File(Material(MaterialName("M") + Chunk3DS(0xA040, Chunk3DS(0x0032, Word(1))))), false,
       "KImport3DS::ReadPercentage unknown percentage chunk", ""},
      {"a list cut inside the file", File(NamedObject("A", triangle)).substr(0, 40), false,
       "KImport3DS::ReadVertices vertex count past its chunk", ""},
      {"a name of 254 characters",
       File(NamedObject(std::string(254, 'n'), triangle + FaceArray({0, 1, 2, 7}))), true,
       "Import3DS: import finished successfully", "I"},
      {"a child larger than its parent ends the parent",
       File(Cat({Material(MaterialName("M") + Chunk3DSSized(0xA081, 100, "")),
                 NamedObject("A", triangle + FaceArray({0, 1, 2, 7}))})),
       true, "Import3DS: import finished successfully", "MI"},
      {"an object holding only a light",
       File(Chunk3DS(0x4000, Name("L") + Chunk3DS(0x4600, Floats({1, 2, 3})))), true,
       "Import3DS: import finished successfully", ""},
      {"a main chunk larger than the file",
       Chunk3DSSized(0x4D4D, 1000,
                     Chunk3DS(0x3D3D, NamedObject("A", triangle + FaceArray({0, 1, 2, 7})))),
       true, "Import3DS: import finished successfully", "I"},
      {"a main chunk of its header alone", Chunk3DSSized(0x4D4D, 6, ""), true,
       "Import3DS: import finished successfully", ""},
      {"no main chunk", Chunk3DS(0x3D3D, ""), false, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One capture serves all cases, so it is emptied first; otherwise a case that should log
    // nothing would see the lines of the one before.
    log.Clear();
    KImport3DS reader;
    Built built;
    ReadAndBuild(c.file, built, reader);
    EXPECT_EQ(built.read, c.read);
    EXPECT_EQ(built.builder.Kinds(), c.kinds);
    const Lines lines = log.Lines();
    if (c.line == nullptr) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), c.line);
    }
  }
  // The loop compares just the last line, which is the success message for a file that reads. Here
  // the whole log is checked, so the warning about the oversized child must be there too, ahead of
  // that message.
  log.Clear();
  KImport3DS reader;
  const std::string wrong = File(Material(MaterialName("M") + Chunk3DSSized(0xA081, 100, "")));
  EXPECT_TRUE(reader.ReadBuffer(wrong.data(), wrong.size()));
  EXPECT_EQ(
      log.Lines(),
      (Lines{"KImport3DS::ImportMaterial Wrong size of chunk. Trying to import rest of file...",
             "Import3DS: import finished successfully"}));
}

// Nothing of one mesh or import is built on by the next: a mesh without
// points of its own has none, one without texture coordinates has none, and
// a second read starts from empty records.
TEST(KImport3DS, EveryMeshAndImportStartsFromEmptyLists) {
  KImport3DS reader;
  // This mesh comes first in the files below, so that its points or coordinates would show up in
  // the next mesh if they were carried over.
  const std::string textured =
      NamedObject("T", PointArray({0, 0, 0, 1, 0, 0, 0, 1, 0}) + TexVerts({0, 0, 1, 0, 0, 1}) +
                           FaceArray({0, 1, 2, 7}));
  Built plain;
  ReadAndBuild(File(textured + NamedObject("P", PointArray({0, 0, 0, 1, 0, 0, 0, 1, 0}) +
                                                    FaceArray({0, 1, 2, 7}))),
               plain, reader);
  ASSERT_TRUE(plain.read);
  ASSERT_EQ(plain.builder.Kinds(), "II");
  auto* creator =
      dynamic_cast<KGeometryResourceGeometryCreator*>(plain.builder.resources[1]->Creator.get());
  ASSERT_NE(creator, nullptr);
  // Resource 1 is P, which has the same points and face as T but no coordinates, so it must not
  // count as textured.
  EXPECT_FALSE(creator->CreatorParameters.Textured);
  EXPECT_EQ(plain.builder.resources[1]->Surfaces[0]->Faces[0].uv[2].v, 0.0f);

  Built borrowed;
  // B's corners 0, 1, 2 would be valid against T's three points, so the read fails only if the
  // vertex list was emptied between the meshes.
  ReadAndBuild(File(textured + NamedObject("B", FaceArray({0, 1, 2, 7}))), borrowed, reader);
  EXPECT_FALSE(borrowed.read) << "no vertices of an earlier mesh";

  Built again;
  ReadAndBuild(CubeFile(), again, reader);
  ASSERT_TRUE(again.read);
  // The reader has just been through a file with other meshes and a failed read; the counts must
  // be those of the cube file alone.
  EXPECT_EQ(reader.Materials().size(), 2u);
  EXPECT_EQ(reader.Meshes().size(), 1u);
  EXPECT_EQ(again.builder.Kinds(), "MMII");
}

// A cut at every byte of a file of every kind of chunk fails cleanly or
// reads what lies before the cut; what fails builds nothing.
TEST(KImport3DS, ACutAtEveryByte) {
  LogCapture log;
  // Blue is not defined as a material here, so the full file builds one material and two
  // instances, "MII", the Blue group having no material of its own.
  const std::string file =
      File(Cat({Material(MaterialName("Red") + Chunk3DS(0xA020, Color24(255, 0, 0)) +
                         Chunk3DS(0xA050, IntPercent(20)) + TexMap("red.jpg")),
                NamedObject("Cube", CubeMesh())}));
  KImport3DS reader;
  std::size_t reads = 0;
  // Takes each proper prefix, from the empty buffer to one byte short of the file. The reader is
  // shared, so anything a failed cut left behind would reach the next one; ReadAndBuild checks
  // that a failed read records no call.
  for (std::size_t cut = 0; cut < file.size(); ++cut) {
    Built built;
    ReadAndBuild(file.substr(0, cut), built, reader);
    if (built.read) {
      ++reads;
      EXPECT_NE(built.builder.Kinds(), "MII") << "a cut mesh is never built, at " << cut;
    }
  }
  // Keeps the check in the loop from passing merely because no cut was ever read.
  EXPECT_GT(reads, 0u) << "a cut between chunks keeps what came before";
  Built whole;
  ReadAndBuild(file, whole, reader);
  EXPECT_EQ(whole.builder.Kinds(), "MII");
}

// A builder that fails stops the build at once.
TEST(KImport3DS, TheBuildStopsAtTheBuildersFirstFailure) {
  LogCapture log;
  KImport3DS reader;
  const std::string file = CubeFile();
  // Read once and built four times: a build that stops half way must leave the reader's records
  // fit for the next.
  ASSERT_TRUE(reader.ReadBuffer(file.data(), file.size()));
  // The cube file makes four calls, MMII, so 0 to 3 fails each of them in turn.
  for (std::size_t fail = 0; fail < 4; ++fail) {
    RecordingBuilder builder;
    builder.FailAt(fail);
    std::vector<unsigned> ids;
    EXPECT_FALSE(reader.BuildScene(builder, ids));
    // The failing call is not recorded and none may follow it. With fail at 2, both materials are
    // recorded and the first instance is refused, which leaves 2 calls.
    EXPECT_EQ(builder.calls.size(), fail);
  }
}

}  // namespace
