// Documents of the older layout (version 0) and the surface records that
// older documents keep inside their resources.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "objects/kbezierspline.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"
#include "support/logcapture.h"
#include "support/recordbytes.h"
#include "support/scenedocument.h"
#include "support/scenedump.h"

namespace {

// Read in binary mode so that no byte is translated: the length goes into the texture record and
// is later compared with the dump. A file that can't be opened gives an empty string.
std::string ReadPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A record is its id, the size of its body and the body itself. The size leaves out the eight
// bytes of the header, and a body may be a run of further chunks, which is how the nested records
// below are built.
std::string Chunk(std::uint32_t id, const std::string& body) {
  return RecordWriter().U32(id).U32(static_cast<std::uint32_t>(body.size())).Raw(body).Bytes();
}

// The length is given because the signature ends in a zero byte: built from the bare literal, the
// string would stop after seven characters and lose it.
std::string Older(const std::string& chunks) { return std::string("Ombrisk\0", 8) + chunks; }

// The ambient colour is the one difference between the two layouts: 40 bytes without it, 44 with
// it. The loader tells them apart by the record id, 0x1000 or 0x1001, and refuses the other's
// size.
std::string SceneParameters(bool withAmbient) {
  RecordWriter w;
  w.I32(320).I32(200).I32(12).I32(90).I32(7).U32(0x00FF00).U8(1).I32(0x600002);
  w.Bool(false).Bool(true).Bool(true).I32(-1).I32(-1);
  if (withAmbient) w.U32(0x404040);
  return w.Bytes();
}

// The index, three rotation angles, three pan values, the zoom and the mode, 36 bytes in all. The
// loader accepts no other size.
std::string View(int index, unsigned mode) {
  return RecordWriter()
      .I32(index)
      .F32(10)
      .F32(20)
      .F32(30)
      .F32(1)
      .F32(2)
      .F32(3)
      .F32(4)
      .U32(mode)
      .Bytes();
}

// A track of two keys as the current layout stores it (the older layout of
// key version 1 is the same).
std::string Track(float base) {
  KBezierSpline track(nullptr, nullptr, 0);
  // The first key holds base, base + 1 and base + 2, so Track(1) puts the camera at (1,2,3) once
  // the scene stands at frame 1.
  scenedocument::Key(&track, base);
  return RecordBytes([&](std::ostream& out, int& size) { return track.Save(out, size); });
}

std::string Light() {
  const std::string record =
      RecordWriter().Bool(true).Text16("Lamp").I32(0).I32(-1).U32(0x102030).I32(0x400009).Bytes();
  // The id of a track record tells which spline it fills: 0x1201 the position, 0x1301 the rotation
  // and 0x1401 the scale. So this light gets rotation keys.
  return Chunk(0x2000, Chunk(0x2001, record) + Chunk(0x1100, RecordWriter().I32(1).Bytes()) +
                           Chunk(0x1301, Track(5)));
}

std::string Camera() {
  RecordWriter w;
  // The id is the one that SceneParameters names as the scene's camera, so that reference finds
  // its object.
  w.Bool(false).Text16("Cam").I32(3).F32(42.5f).I32(0x600002);
  w.Bool(true).F32(-10).F32(11).F32(1.5f).Bool(false).F32(-20).F32(21).F32(3).Bool(true);
  w.F32(-2).F32(6).F32(0.25f);
  w.F32(0.5f).F32(-0.5f).F32(2).Bool(false).Bool(true);
  return Chunk(0x3000, Chunk(0x3002, w.Bytes()) + Chunk(0x1201, Track(1)) +
                           Chunk(0x1103, RecordWriter().I32(0).Bytes()));
}

// The picture's length stands right before its bytes and has to match them.
std::string Texture(const std::string& picture) {
  return Chunk(0x2800, Chunk(0x2801, RecordWriter()
                                         .Text16("Pine")
                                         .I32(0x800003)
                                         .I32(2)
                                         .I32(static_cast<std::int32_t>(picture.size()))
                                         .Raw(picture)
                                         .Bytes()));
}

// The resource must be one that the document also holds; the test passes 0x200009 for the second
// box.
std::string Instance(std::int32_t id, std::int32_t resource) {
  RecordWriter w;
  w.Bool(true).Text16("Old").I32(id).I32(resource).F32(1).F32(1).F32(1).I32(2).I32(0);
  w.Text16("http://a").I32(13).I32(40).I32(3).F32(0.5f);
  w.F32(1).F32(0).F32(0).F32(0).F32(0).F32(1).F32(1).F32(2).F32(3).F32(3).F32(3).F32(3);
  w.F32(0).F32(0).F32(45).U8(0x55).I32(15).I32(0x600004);
  return Chunk(0x4000, Chunk(0x4001, w.Bytes()) + Chunk(0x1201, Track(2)) +
                           Chunk(0x1102, RecordWriter().I32(0).Bytes()));
}

std::string Group(std::int32_t id, std::int32_t member) {
  // Visibility, name and id are followed by the pivot (1,0,0) and a list of one member. The scale
  // is not in the record: it comes from Track(3), which gives (3,4,5) at frame 1.
  const std::string record = RecordWriter()
                                 .Bool(true)
                                 .Text16("Crowd")
                                 .I32(id)
                                 .F32(1)
                                 .F32(0)
                                 .F32(0)
                                 .I32(1)
                                 .I32(member)
                                 .Bytes();
  // A track of key layout 0 inside a group is not the group's: skipped.
  return Chunk(0x4100, Chunk(0x4101, record) + Chunk(0x1100, "whatever") + Chunk(0x1401, Track(3)));
}

// Goes into record 0x6500 of a resource whose creator type is 5.
std::string BoxParameters() {
  return RecordWriter()
      .F32(2)
      .I32(3)
      .Bool(false)
      .Bool(false)
      .I32(1)
      .I32(1)
      .I32(1)
      .I32(1)
      .I32(0)
      .I32(0)
      .I32(0)
      .I32(0)
      .Bytes();
}

std::string Surface(bool extended) {
  RecordWriter w;
  // The colours are stored as three floats each: 1,0,0 becomes the fill #ff0000 and 0,1,0 the line
  // colour 0x00FF00. The three flags after the byte are surface lines, shaking lines and double
  // sided.
  w.F32(1).F32(0).F32(0).F32(0).F32(1).F32(0).U8(9).Bool(true).Bool(false).Bool(true);
  w.I32(-1).I32(-1).Bool(true).F32(0.5f);
  // These nine bytes are self-illumination, the specular flag and shininess. They take the record
  // from 41 to 50 bytes, which is why it has an id of its own, 0x6001.
  if (extended) w.F32(0.75f).Bool(false).F32(33);
  return w.Bytes();
}

std::string Resource(std::int32_t id, bool extended) {
  const std::string record = RecordWriter().Text16("Box").Text16("").I32(id).I32(5).Bytes();
  // The resource record has to come first: the surface is bound to the creator it sets up, and a
  // surface ahead of it fails with "Creator not found". The 0x5F00 record must be passed over
  // without its body being read.
  return Chunk(0x5000, Chunk(0x5001, record) + Chunk(0x5F00, "not read in this layout") +
                           Chunk(0x6500, BoxParameters()) +
                           Chunk(extended ? 0x6001 : 0x6000, Surface(extended)));
}

TEST(KSceneOlderDocument, EveryRecordKindLoadsWithDefaultsWhereTheLayoutHasNoField) {
  const auto folder = std::filesystem::temp_directory_path() / "kscenedocument_older";
  const std::string picture = ReadPicture(scenedocument::WriteJpeg(folder / "pine.jpg"));
  // Holds a record of each kind plus an unknown one, 0x7000, which must be skipped without failing
  // the load. The ids have gaps, so the counters have to follow the loaded ids rather than the
  // number of objects.
  const std::string document =
      Older(Chunk(0x1001, SceneParameters(true)) + Chunk(0x0F00, View(3, 6)) +
            Chunk(0x0F10, RecordWriter().I32(3).I32(1).Bytes()) + Light() + Camera() +
            Texture(picture) + Resource(0x200004, false) + Resource(0x200009, true) +
            Instance(7, 0x200009) + Group(0xA00005, 7) + Chunk(0x7000, "skipped"));
  KScene scene(nullptr);
  ASSERT_TRUE(scene.LoadDocument(document));
  // This layout has no fields for the values compared here, so they must equal those of freshly
  // built parameters.
  const KSceneParameters defaults;
  const KSceneParameters& p = scene.GetParameters();
  EXPECT_EQ(p.OffsetX, defaults.OffsetX);
  EXPECT_EQ(p.NearZ, defaults.NearZ);
  EXPECT_EQ(p.FarZ, defaults.FarZ);
  EXPECT_EQ(p.EnableResizing, defaults.EnableResizing);
  EXPECT_EQ(p.EnableMouseEvents, defaults.EnableMouseEvents);
  EXPECT_EQ(scene.Objects().Lights().at(0x400009)->RotationSpline->GetKeyCount(), 2);
  EXPECT_EQ(scene.Objects().Cameras().at(0x600002)->PositionSpline->GetKeyCount(), 2);
  EXPECT_EQ(scene.Objects().Groups().at(0xA00005)->ScaleSpline->GetKeyCount(), 2);
  EXPECT_EQ(scene.Objects().Groups().at(0xA00005)->PositionSpline->GetKeyCount(), 0)
      << "the group's key-layout-0 track is skipped";
  const std::string dump = DumpScene(scene);
  // Each counter stands one above the highest loaded id, as with instance 7 and next 0x8; the
  // material counter is at 0xC00003 because the two surfaces became materials. Face and vertex
  // counts are taken from the loaded scene, and so is the text from the instance on, which the
  // searches below check in part.
  EXPECT_EQ(
      dump,
      "next instance=0x8 resource=0x20000a light=0x40000a camera=0x600003 texture=0x800004 "
      "group=0xa00006 material=0xc00003\n"
      "frame=1 editMode=2 autoKey=0 editing=0\n"
      "selection single=1 id=0xa00005 multi=0 ids=[]\n"
      "parameters size=320x200 fps=12 offset=0,0 z=0.001..50 frames=90 reserved=7 "
      "background=#00ff00/1 ambient=#404040/1 camera=0x600002 material=0xc00001 "
      "playAfterLoad=0 loop=1 antialiasing=0 playOnMouseOver=1 resizing=0 mouseEvents=0\n"
      "views active=3 four=1\n"
      "view 3 rotation=(10,20,30) pan=(1,2,3) zoom=4 mode=6\n"
      "resource 0x200004 \"Box\" \"\" creator=5 material=0xc00001 faces=" +
          std::to_string(scene.Objects().Resources().at(0x200004)->GetFaceCount()) + " vertices=" +
          std::to_string(scene.Objects().Resources().at(0x200004)->GetVertexCount()) +
          "\n"
          "resource 0x200009 \"Box\" \"\" creator=5 material=0xc00002 faces=" +
          std::to_string(scene.Objects().Resources().at(0x200009)->GetFaceCount()) + " vertices=" +
          std::to_string(scene.Objects().Resources().at(0x200009)->GetVertexCount()) +
          "\n"
          "material 0xc00001 \"Surface 1\" fill=#ff0000/1 shading=1 shader=1 "
          "transparency=100 texture=0\n"
          "material 0xc00002 \"Surface 2\" fill=#ff0000/1 shading=1 shader=1 "
          "transparency=100 texture=0\n"
          "texture 0x800003 \"Pine\" format=2 bytes=" +
          std::to_string(picture.size()) +
          " alwaysPublish=0\n"
          "group 0xa00005 \"Crowd\" visible=1 members=[0x7] parent=0 inGroup=0 "
          "pivot=(1,0,0) position=(0,0,0) scale=(3,4,5) rotation=(0,0,0)\n" +
          dump.substr(dump.find("instance 0x7 ")));
  // Placed by the first keys of their tracks at frame 1.
  EXPECT_NE(dump.find("instance 0x7 \"Old\" resource=0x200009 visible=1 parent=0xa00005 inGroup=1 "
                      "position=(2,3,4)"),
            std::string::npos);
  EXPECT_NE(dump.find("light 0x400009 \"Lamp\" type=0 visible=1 color=#102030/1"),
            std::string::npos);
  EXPECT_NE(dump.find("camera 0x600002 \"Cam\" type=3 visible=0 fov=42.5 position=(1,2,3)"),
            std::string::npos);

  // The surfaces: their fields over a material's defaults, bound to the
  // creator of their own resource.
  const KMaterialParameters& first = scene.Objects().Materials().at(0xC00001)->Parameters;
  const KMaterialParameters& second = scene.Objects().Materials().at(0xC00002)->Parameters;
  EXPECT_EQ(first.LinesColor.ToRGB(), 0x00FF00);
  EXPECT_TRUE(first.SurfaceLines);
  EXPECT_FALSE(first.ShakingLines);
  EXPECT_TRUE(first.DoubleSided);
  EXPECT_TRUE(first.ReservedFlag);
  EXPECT_EQ(first.ReservedValue, 0.5f);
  // The short record ends before this field, so the material's default must remain.
  EXPECT_EQ(first.SelfIllumination, KMaterialParameters().SelfIllumination);
  EXPECT_EQ(second.SelfIllumination, 0.75f);
  EXPECT_FALSE(second.SpecularEnabled);
  EXPECT_EQ(second.Shininess, 33.0f);
  std::filesystem::remove_all(folder);
}

TEST(KSceneOlderDocument, RecordsOfTheWrongFixedSizeFail) {
  // The view and the first surface case are one byte too long, 36 + 1 and 41 + 1, and the active
  // view is one byte short of its 8. The two scene parameter cases give each layout the size of
  // the other.
  struct Case {
    const char* what;
    std::string chunk;
    const char* logged;
  } cases[] = {
      {"scene parameters of layout 0 with the ambient colour", Chunk(0x1000, SceneParameters(true)),
       "KScene::LoadSceneParameters Error during loading file (0) (version 0)"},
      {"scene parameters of layout 1 without it", Chunk(0x1001, SceneParameters(false)),
       "KScene::LoadSceneParameters Error during loading file (0) (version 1)"},
      {"a view of 37 bytes", Chunk(0x0F00, View(0, 0) + "x"),
       "KScene::LoadViewportParameters Error during loading file (0)"},
      {"an active view of 7 bytes", Chunk(0x0F10, RecordWriter().I32(0).Bytes() + "abc"),
       "KScene::LoadActiveViewportParameters Error during loading file (0)"},
      {"a surface of 42 bytes",
       Chunk(0x5000,
             Chunk(0x5001, RecordWriter().Text16("B").Text16("").I32(0x200001).I32(5).Bytes()) +
                 Chunk(0x6000, Surface(false) + "x")),
       "KScene::LoadGeometryResource file corruption (version 0)"},
      {"a surface before the resource record", Chunk(0x5000, Chunk(0x6001, Surface(true))),
       "KScene::LoadGeometryResource Creator not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    // A new scene for each case, so nothing of a failed load reaches the next one.
    KScene scene(nullptr);
    EXPECT_FALSE(scene.LoadDocument(Older(c.chunk)));
    // The whole log is compared, so a failure must be reported exactly once.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.logged});
  }
}

// In a current document a surface record still becomes a material, of an
// id no loaded material has; its distortion goes to the creator.
TEST(KSceneOlderDocument, ASurfaceInACurrentDocumentTakesAFreeMaterialId) {
  KScene saved(nullptr);
  saved.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                        nullptr);
  std::ostringstream out;
  ASSERT_TRUE(KSceneDocumentWriter(saved).SaveDocument(out));
  std::string document = out.str();
  // The saved box already uses the first material id, so the surface has to take the next one,
  // 0xC00002.
  ASSERT_EQ(saved.Objects().Materials().begin()->first, KScene::FirstMaterialId);

  RecordWriter surface;
  // Among these values are the 3 cartoon levels, the transparency of 50 and the distortion range
  // of 0.4 that are looked up after loading.
  surface.U32(0xFF0000).U32(0x00FF00).Bool(true).Bool(true).Bool(false).I32(0).I32(2).Bool(true);
  surface.F32(0.5f).F32(0.2f).Bool(false).F32(10).I32(2).I32(1).F32(0.03f).F32(0.4f);
  surface.U32(0x0000FF).F32(4).U32(3).F32(2).Bool(true).F32(5).U32(0x123456).U32(50).I32(1);
  ASSERT_EQ(surface.Bytes().size(), 82u);
  // Names are written with Text here, where the older layout uses Text16.
  const std::string record = RecordWriter().Text("Box 2").Text("").I32(0x200009).I32(5).Bytes();
  // The saved document is a run of records, so another can simply be appended. The five bytes
  // after the 82 known ones must be ignored, whereas in the older layout a single extra byte fails
  // the load.
  document += Chunk(0x5000, Chunk(0x5001, record) + Chunk(0x6000, surface.Bytes() + "later"));

  KScene scene(nullptr);
  ASSERT_TRUE(scene.LoadDocument(document));
  ASSERT_EQ(scene.Objects().Materials().size(), 2u);
  const KMaterial& made = *scene.Objects().Materials().at(KScene::FirstMaterialId + 1);
  EXPECT_EQ(made.Parameters.Name, "Surface 2");
  EXPECT_EQ(made.Parameters.Shading, 2);
  EXPECT_EQ(made.Parameters.CartoonShaderLevels, 3);
  EXPECT_EQ(made.Parameters.Transparency, 50);
  EXPECT_EQ(made.Parameters.Blending, 1);
  const auto* creator = KGeometryResourceBaseCreator::Of(scene.GetGeometryResource(0x200009));
  ASSERT_NE(creator, nullptr);
  // The creator must point at the material made from its own surface, not at the one that came
  // with the saved box.
  EXPECT_EQ(creator->GetMaterialId(), static_cast<int>(KScene::FirstMaterialId + 1));
  EXPECT_EQ(creator->GetCommonParameters().DistortionType, 1);
  EXPECT_FLOAT_EQ(creator->GetCommonParameters().DistortionMaxRange, 0.4f);
  // The counter has to move past the new material too, or the next one created would get an id
  // already taken.
  EXPECT_EQ(scene.Objects().NextId(KSceneObjects::MaterialIds), KScene::FirstMaterialId + 2);
}

}  // namespace
