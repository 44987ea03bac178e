// What an import that fails tells the user about the file: for each way a
// file can be wrong, the kind and the sentence, with the place where the
// reader knows it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "core/kfileproblem.h"
#include "core/kmemory.h"
#include "core/kmemoryshortage.h"
#include "daefixtures.h"
#include "history/khistory.h"
#include "import/kimport.h"
#include "import/kimportstl.h"
#include "modelfiles.h"
#include "scene/kscene.h"

namespace {

using Kind = KFileProblem::Kind;
using modelfiles::Cat;
using modelfiles::Chunk3DS;
using modelfiles::Name;
using modelfiles::PutFloat;
using modelfiles::PutU16;
using modelfiles::PutU32;
using modelfiles::Stl;

std::string Word(std::uint16_t value) {
  std::string out;
  PutU16(out, value);
  return out;
}

// A 3D Studio file of one object whose single face names the corners a, b
// and c of its three vertices.
std::string Object3DS(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  std::string points = Word(3);
  for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) PutFloat(points, v);
  const std::string faces = Cat({Word(1), Word(a), Word(b), Word(c), Word(0)});
  return Chunk3DS(
      0x4D4D,
      Chunk3DS(0x3D3D,
               Chunk3DS(0x4000, Name("Box") + Chunk3DS(0x4100, Chunk3DS(0x4110, points) +
                                                                   Chunk3DS(0x4120, faces)))));
}

// A LightWave header of the form type and nothing after it, whose form
// claims size bytes.
std::string LightWaveHeader(const char* type, std::uint32_t size = 4) {
  std::string out = "FORM";
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(size >> shift));
  return out + type;
}

TEST(ImportProblem, EachWayAFileIsWrongIsToldInTheUsersWords) {
  using namespace daefixtures;
  const std::string triangle = "3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* file;
    std::string bytes;  // none: the file is not written
    bool write;
    Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"gone.3ds", "", false, Kind::CannotOpen,
       "The file cannot be opened: No such file or directory."},
      {"notes.txt", "a few words, and no model", true, Kind::NotThisFormat,
       "The file is not a model file of a format the program reads (3D Studio, binary STL, "
       "LightWave, DirectX or Collada)."},
      {"part.stl", "solid part\n facet normal 0 0 1\n  outer loop\n", true, Kind::NotThisFormat,
       "The file is not a binary STL file: it is a text STL file, and only binary STL files are "
       "read."},
      {"long.stl", Stl({{0, 0, 0, 1, 0, 0, 0, 1, 0}}) + std::string(50, '\0'), true, Kind::Damaged,
       "The file is damaged at byte 80, in its triangle count, which announces fewer triangles "
       "than the file holds."},
      {"nan.stl", Stl({{0, 0, 0, 1, 0, 0, 0, nan, 0}}), true, Kind::Damaged,
       "The file is damaged at byte 124, in triangle 1, whose corner is no number."},
      {"empty.stl", Stl({}), true, Kind::EmptyMeshes,
       "The file's meshes are empty: not one of them has a face."},
      {"one.3ds", "M", true, Kind::EndsEarly,
       "The file ends before its data: it is 1 byte long, shorter than the header of a 3D Studio "
       "file."},
      {"box.3ds", Object3DS(0, 1, 7), true, Kind::Damaged,
       "The file is damaged at byte 28, in the object 'Box', whose faces name corners it does not "
       "have."},
      {"new.lwo", LightWaveHeader("LWO3"), true, Kind::NotThisFormat,
       "The file is not a LightWave object of a version the program reads (LWOB or LWO2): it is "
       "of the version LWO3."},
      {"form.lwo", LightWaveHeader("LWO2", 2), true, Kind::Damaged,
       "The file is damaged at byte 4, in the size of its form."},
      {"packed.x", "xof 0303bzip0032 and the rest packed", true, Kind::NotThisFormat,
       "The file is not a text or binary DirectX file: it is a compressed DirectX file, and "
       "compressed DirectX files are not read."},
      {"still.x",
       "xof 0303txt 0032\nAnimationSet {\n Animation {\n  AnimationKey { 2; 0; }\n }\n}\n", true,
       Kind::Damaged,
       "The file is damaged at line 5, in an animation, which does not name its frame."},
      {"cut.x", "xof 0303txt 0032\nMesh cut {\n 8;\n 0.0;0.0;0.0;,\n 1.0;", true, Kind::EndsEarly,
       "The file ends before its data: it stops after 52 bytes, in the middle of the mesh 'cut'."},
      {"corner.x", "xof 0303txt 0032\nMesh M {\n" + triangle + "3;0,1,7;;\n}\n", true,
       Kind::Damaged, "The file is damaged at line 8, in the mesh 'M'."},
      {"cut.dae",
       Document(Geometries(SquareGeometry()), Node(InstanceGeometry("#g"))).substr(0, 200), true,
       Kind::EndsEarly, "The file ends before its data: it stops after 200 bytes."},
      {"tags.dae",
       "<?xml version=\"1.0\"?>\n<COLLADA>\n<library_geometries>\n<geometry>\n</mesh>\n"
       "</library_geometries>\n</COLLADA>\n",
       true, Kind::Damaged, "The file is damaged at line 4."},
      {"missing.dae", Document(Geometries(SquareGeometry()), Node(InstanceGeometry("#missing"))),
       true, Kind::Damaged, "The file is damaged at line 1, in the geometry instance '#missing'."},
      {"matrix.dae",
       Document(Geometries(SquareGeometry()),
                Node(InstanceGeometry("#g"), " name=\"Seat\"") +
                    Node("<matrix>1 0 x</matrix>" + InstanceGeometry("#g"), " name=\"Leg\"")),
       true, Kind::Damaged, "The file is damaged at line 1, in the node 'Leg'."},
      {"library.dae",
       Document(Geometries(SquareGeometry()),
                Node(InstanceGeometry("#g") + "<instance_node url=\"#gone\"/>")),
       true, Kind::Damaged, "The file is damaged at line 1, in the node instance '#gone'."},
      {"nothing.dae", Document("", ""), true, Kind::NoMesh,
       "The file holds no mesh: there is nothing in it to import."},
      {"spike.dae",
       Document(Geometries(Geometry("g", "Spike", "0 0 0 1 0 0 1 1 0", 9,
                                    "<polylist count=\"1\">" + VertexInput("g") +
                                        "<vcount>4</vcount><p>0 1 0 1</p></polylist>")),
                Node(InstanceGeometry("#g"))),
       true, Kind::UnusablePolygons,
       "The file's meshes make no face: their only polygon cannot be made into one (its corners "
       "are too few, unknown to the mesh or all in a line)."},
  };
  modelfiles::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = c.write ? folder.Write(c.file, c.bytes) : folder.Path(c.file);
    KHistory history;
    KScene scene(&history);
    KFileProblem problem;
    EXPECT_FALSE(ImportGeometry(&scene, path, nullptr, &problem));
    EXPECT_EQ(problem.GetKind(), c.kind);
    EXPECT_EQ(problem.Text(), c.text);
    EXPECT_TRUE(scene.Objects().Instances().empty());
    EXPECT_FALSE(history.CanUndo());
  }
  // More than an import may read is the program's own limit, named with its
  // size: no memory is blamed.
  for (KImport* importer : GetImporters()) importer->SetElementBudget(5);
  {
    KHistory history;
    KScene scene(&history);
    KFileProblem problem;
    EXPECT_FALSE(ImportGeometry(
        &scene,
        folder.Write("two.stl", Stl({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 0}})),
        nullptr, &problem));
    EXPECT_EQ(problem.GetKind(), KFileProblem::Kind::TooLarge);
    EXPECT_EQ(problem.Text(),
              "The file is too large: it holds more than 5 vertices and faces, the most one import "
              "reads.");
  }
  for (KImport* importer : GetImporters())
    importer->SetElementBudget(KImport::DefaultElementBudget);
  // A success says nothing.
  KHistory history;
  KScene scene(&history);
  KFileProblem problem = KFileProblem::NoMesh();
  ASSERT_TRUE(ImportGeometry(&scene, folder.Write("one.stl", Stl({{0, 0, 0, 1, 0, 0, 0, 1, 0}})),
                             nullptr, &problem));
  EXPECT_FALSE(problem.IsSet());
}

// A file whose bytes a reader could not have whole (3D Studio, LightWave,
// DirectX read the whole file first): memory that ran out on the way is
// told as memory, naming the limit and what the read would take, not as a
// file that cannot be read.
TEST(ImportProblem, AFileWhoseBytesFoundNoRoomIsToldAsMemory) {
  struct Reader : KImportSTL {
    using KImport::UnreadProblem;
  };
  modelfiles::TempFolder folder;
  const std::string path = folder.Write("big.3ds", std::string(3 << 20, 'x'));
  const std::uint64_t before = AllocationFailures();
  EXPECT_FALSE(Reader::UnreadProblem(path, before).IsSet()) << "it opens: nothing ran out";
  ++AllocationFailures();  // as a read whose room could not be had
  const KFileProblem problem = Reader::UnreadProblem(path, before);
  EXPECT_EQ(problem.GetKind(), KFileProblem::Kind::OutOfMemory);
  const std::string than = KMemoryShortage::Now().Than();
  EXPECT_EQ(problem.Text().rfind(
                "The file needs more memory than " + than.substr(0, than.find('(') + 1), 0),
            0u)
      << problem.Text();
  EXPECT_NE(problem.Text().find(": it would take 3 MiB, and "), std::string::npos)
      << problem.Text();
  EXPECT_EQ(Reader::UnreadProblem(folder.Path("missing.3ds"), before).GetKind(),
            KFileProblem::Kind::OutOfMemory)
      << "memory ran out before the file went";
}

}  // namespace
