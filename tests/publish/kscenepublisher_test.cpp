#include "publish/kscenepublisher.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mesh/kgeometrysurface.h"
#include "obfuscator/kswfobfuscator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "publishtestsupport.h"
#include "runtime/ktemplatemovie.h"
#include "scenetestsupport.h"
#include "support/recordingprogress.h"
#include "swf/kswf.h"
#include "swf/kswftagdefinebinarydata.h"
#include "swf/kswftagsetbackgroundcolor.h"
#include "swf/kzlibpieces.h"

namespace {

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& packed) {
  std::vector<std::uint8_t> out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return out;
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  std::vector<std::uint8_t> chunk(1 << 16);
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) ADD_FAILURE() << "not a whole zlib stream";
  return out;
}

std::vector<std::uint8_t> StreamOf(const KScenePublisher& publisher) {
  const KSceneStreamWriter& s = publisher.GetStream();
  return std::vector<std::uint8_t>(s.GetData(), s.GetData() + s.GetLength());
}

const KSWFTagDefineBinaryData* SceneData(const KSWF& movie) {
  for (const auto& tag : movie.GetTags())
    if (auto* data = dynamic_cast<const KSWFTagDefineBinaryData*>(tag.get()))
      if (data->characterId == 1) return data;
  return nullptr;
}

// The template as a plain (FWS) movie, changed by `edit` on its inflated
// body or on its loaded tags.
std::vector<std::uint8_t> PlainTemplate(
    const std::function<void(std::vector<std::uint8_t>&)>& editBody,
    const std::function<void(KSWF&)>& editTags = nullptr) {
  KSWF movie;
  const auto bytes = GetTemplateMovie();
  EXPECT_TRUE(movie.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  if (editTags) editTags(movie);
  std::vector<std::uint8_t> body;
  EXPECT_TRUE(movie.BuildBody(body));
  if (editBody) editBody(body);
  std::vector<std::uint8_t> file = {'F', 'W', 'S', movie.GetVersion()};
  const auto length = static_cast<std::uint32_t>(body.size() + 8);
  for (int shift = 0; shift < 32; shift += 8)
    file.push_back(static_cast<std::uint8_t>(length >> shift));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

TEST(KScenePublisher, TheCarriedTemplatesPlaceholderIsAScene) {
  KSWF movie;
  const auto bytes = GetTemplateMovie();
  ASSERT_TRUE(movie.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  const KSWFTagDefineBinaryData* data = SceneData(movie);
  ASSERT_NE(data, nullptr);
  const std::vector<std::uint8_t> stream = Inflate(data->data);
  // Header, ambient record, a static view, the end record.
  ASSERT_EQ(stream.size(), 70u);
  EXPECT_EQ(std::vector<std::uint8_t>(stream.begin(), stream.begin() + 14),
            Bytes().u16(640).u16(300).u16(0).u16(0).u16(24).u32(500).v);
  EXPECT_EQ(std::vector<std::uint8_t>(stream.begin() + 37, stream.begin() + 39), Bytes().u16(5).v);
  EXPECT_EQ(std::vector<std::uint8_t>(stream.end() - 2, stream.end()), Bytes().u16(0).v);
}

TEST(KScenePublisher, EmptySceneOverTheTemplate) {
  PublishScene s;
  KSceneHeaderValues header;
  header.offsetX = 10;
  header.offsetY = 20;
  header.background = KColor(1, 0, 0);
  KScenePublisher publisher;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(publisher.MakeMovie(s.scene, CameraView(), header, bytes))
      << publisher.GetProblem().Text();
  EXPECT_EQ(publisher.GetCheckedMethods().size(), 17u);

  KSWF movie(std::make_unique<KSWFObfuscator>());
  ASSERT_TRUE(movie.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  ASSERT_TRUE(movie.Prepare());
  const auto carried = GetTemplateMovie();
  EXPECT_EQ(bytes[0], carried[0]);  // compressed as the template is
  EXPECT_EQ(movie.GetVersion(), carried[3]);
  EXPECT_EQ(movie.GetFrameSize().xmax - movie.GetFrameSize().xmin, 650 * 20);
  EXPECT_EQ(movie.GetFrameSize().ymax - movie.GetFrameSize().ymin, 320 * 20);
  EXPECT_EQ(movie.GetFrameRate() >> 8, 24);
  int backgrounds = 0;
  for (const auto& tag : movie.GetTags())
    if (auto* colour = dynamic_cast<const KSWFTagSetBackgroundColor*>(tag.get())) {
      ++backgrounds;
      EXPECT_EQ(std::make_tuple(colour->color.red, colour->color.green, colour->color.blue),
                std::make_tuple(0xFF, 0, 0));
    }
  EXPECT_EQ(backgrounds, 1);
  const KSWFTagDefineBinaryData* data = SceneData(movie);
  ASSERT_NE(data, nullptr);
  const std::vector<std::uint8_t> stream = StreamOf(publisher);
  EXPECT_EQ(Inflate(data->data), stream);
  // Header, ambient record, the camera view's start record, the end record.
  EXPECT_EQ(stream.size(), 31u + 6u + 6u + 2u);
}

TEST(KScenePublisher, EveryCreatorMethodIsCheckedWhateverTheSceneUses) {
  PublishScene boxes;
  boxes.AddResource(0x200001, CreatorTypeBox);
  boxes.AddInstance(1, 0x200001);
  KScenePublisher publisher;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(publisher.MakeSceneData(boxes.scene, CameraView(), {}, bytes))
      << publisher.GetProblem().Text();
  const auto& checked = publisher.GetCheckedMethods();
  EXPECT_EQ(checked.size(), 17u);
  EXPECT_EQ(std::count(checked.begin(), checked.end(), "CreateBox"), 1);
  EXPECT_EQ(std::count(checked.begin(), checked.end(), "CreateSegmentedBox"), 1);

  // A scene with a creator record of every slot checks them all too.
  PublishScene every;
  unsigned id = 0x200001;
  const auto add = [&](int type, const std::function<void(KGeometryResource*)>& set) {
    KGeometryResource* resource = every.AddResource(id, type);
    set(resource);
    every.AddInstance(id - 0x200000, id);
    ++id;
  };
  const auto none = [](KGeometryResource*) {};
  for (int type : {CreatorTypeRadialExtrude, CreatorTypeLinearExtrude, CreatorTypeGear,
                   CreatorTypeArrow, CreatorTypeExtrudedSphere})
    add(type, none);
  for (bool on : {false, true}) {
    add(CreatorTypeTorus, [&every, on](KGeometryResource* r) {
      every.Creator<KGeometryResourceTorusCreator>(r)->CreatorParameters.Tiling = on;
    });
    add(CreatorTypeCylinder, [&every, on](KGeometryResource* r) {
      every.Creator<KGeometryResourceCylinderCreator>(r)->CreatorParameters.Slicing = on;
    });
    add(CreatorTypeSphere, [&every, on](KGeometryResource* r) {
      every.Creator<KGeometryResourceSphereCreator>(r)->CreatorParameters.Tiling = on;
    });
    add(CreatorTypePlane, [&every, on](KGeometryResource* r) {
      every.Creator<KGeometryResourcePlaneCreator>(r)->CreatorParameters.Tiling = on;
    });
    add(CreatorTypeBox, [&every, on](KGeometryResource* r) {
      auto& p = every.Creator<KGeometryResourceBoxCreator>(r)->CreatorParameters;
      p.Tiling = on;
      p.Segments = 2;
    });
    add(CreatorTypeBox, [&every, on](KGeometryResource* r) {
      auto& p = every.Creator<KGeometryResourceBoxCreator>(r)->CreatorParameters;
      p.Tiling = on;
      p.SkewTiling = on;
    });
  }
  ASSERT_TRUE(publisher.MakeSceneData(every.scene, CameraView(), {}, bytes))
      << publisher.GetProblem().Text();
  EXPECT_EQ(publisher.GetCheckedMethods().size(), 17u);
}

TEST(KScenePublisher, TemplateRequirements) {
  const auto noGear = PlainTemplate([](std::vector<std::uint8_t>& body) {
    const std::string name = "CreateGear";
    auto at = std::search(body.begin(), body.end(), name.begin(), name.end());
    ASSERT_NE(at, body.end());
    for (; at != body.end(); at = std::search(at, body.end(), name.begin(), name.end()))
      *(at + 9) = 'X';
  });
  const auto noScene = PlainTemplate(nullptr, [](KSWF& movie) {
    for (auto& tag : movie.GetTags())
      if (auto* data = dynamic_cast<KSWFTagDefineBinaryData*>(tag.get())) data->characterId = 7;
  });
  const std::vector<std::uint8_t> garbage = {'F', 'W', 'S', 10, 9, 0, 0, 0, 1};

  PublishScene empty;
  PublishScene gears;
  gears.AddResource(0x200001, CreatorTypeGear);
  gears.AddInstance(1, 0x200001);
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>* movie;
    const KScene* scene;
    bool asMovie;
    const char* error;  // null: published
  };
  const std::vector<Case> cases = {
      {"no CreateGear, empty scene", &noGear, &empty.scene, true, "Cannot find method"},
      // The scene's gears would not be built by such a runtime.
      {"no CreateGear, scene of gears", &noGear, &gears.scene, true, "Cannot find method"},
      {"no CreateGear, data mode", &noGear, &empty.scene, false, "Cannot find method"},
      {"no scene record", &noScene, &empty.scene, true,
       "Cannot store the scene data in the SWF movie"},
      {"no scene record, data mode", &noScene, &empty.scene, false, nullptr},
      {"not a movie", &garbage, &empty.scene, true, "Cannot load SWF movie"},
  };
  for (const Case& c : cases) {
    KScenePublisher publisher(*c.movie);
    std::vector<std::uint8_t> bytes;
    const bool ok = c.asMovie ? publisher.MakeMovie(*c.scene, CameraView(), {}, bytes)
                              : publisher.MakeSceneData(*c.scene, CameraView(), {}, bytes);
    EXPECT_EQ(ok, c.error == nullptr) << c.name << ": " << publisher.GetProblem().Text();
    if (c.error != nullptr) EXPECT_EQ(publisher.GetProblem().Text(), c.error) << c.name;
  }
}

// Scene data over the program's own template skips parsing it again once it
// has passed every check; that must not carry over to other templates, to
// the checks of the scene, or to the bytes.
TEST(KScenePublisher, DataAfterTheTemplateHasPassedItsChecks) {
  const auto noGear = PlainTemplate([](std::vector<std::uint8_t>& body) {
    const std::string name = "CreateGear";
    for (auto at = std::search(body.begin(), body.end(), name.begin(), name.end());
         at != body.end(); at = std::search(at, body.end(), name.begin(), name.end()))
      *(at + 9) = 'X';
  });
  PublishScene boxes;
  boxes.AddResource(0x200001, CreatorTypeBox);
  boxes.AddInstance(1, 0x200001);
  KScenePublisher publisher;
  std::vector<std::uint8_t> movie;
  ASSERT_TRUE(publisher.MakeMovie(boxes.scene, CameraView(), {}, movie))
      << publisher.GetProblem().Text();
  KSWF parsed;
  ASSERT_TRUE(parsed.LoadFromMemory(movie.data(), static_cast<std::uint32_t>(movie.size())));
  const KSWFTagDefineBinaryData* carried = SceneData(parsed);
  ASSERT_NE(carried, nullptr);

  for (int round = 0; round < 2; ++round) {
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(publisher.MakeSceneData(boxes.scene, CameraView(), {}, data))
        << publisher.GetProblem().Text();
    EXPECT_EQ(data, carried->data) << round;
    EXPECT_EQ(publisher.GetCheckedMethods().size(), 17u) << round;

    KScenePublisher other(noGear);
    EXPECT_FALSE(other.MakeSceneData(boxes.scene, CameraView(), {}, data)) << round;
    EXPECT_EQ(other.GetProblem().Text(), "Cannot find method") << round;

    KSceneHeaderValues wide;
    wide.width = 70000;
    EXPECT_FALSE(publisher.MakeSceneData(boxes.scene, CameraView(), wide, data)) << round;
    EXPECT_EQ(publisher.GetProblem().Text(),
              "The stage size and offsets must lie between 0 and 65535 pixels")
        << round;
  }
}

class KScenePublisherFiles : public PublishFolderTest {};

TEST_F(KScenePublisherFiles, DataModeWritesTheZlibStreamAlone) {
  PublishScene s;
  KScenePublisher publisher;
  const auto path = dir_ / "scene.dat";
  ASSERT_TRUE(publisher.PublishSceneMovie(s.scene, CameraView(), {}, path.string(), false))
      << publisher.GetProblem().Text();
  const std::vector<std::uint8_t> data = ReadFileBytes(path);
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(data[0], 0x78);
  EXPECT_EQ(Inflate(data), StreamOf(publisher));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);

  const auto movie = dir_ / "scene.swf";
  ASSERT_TRUE(publisher.PublishSceneMovie(s.scene, CameraView(), {}, movie.string(), true));
  EXPECT_EQ(ReadFileBytes(movie)[0], 'C');
}

TEST_F(KScenePublisherFiles, TheSceneSettingsMakeTheHeaderAndTheStage) {
  PublishScene s;
  KSceneParameters p = s.scene.GetParameters();
  p.Width = 320, p.Height = 200, p.OffsetX = 10, p.OffsetY = 20, p.FramesPerSecond = 30;
  p.TotalFrames = 90, p.NearZ = 0.5f, p.FarZ = 9.0f, p.Antialiasing = 2;  // high: 4 samples
  p.PlayAfterLoad = false, p.LoopPlay = true, p.PlayOnMouseOver = true;
  p.EnableResizing = true, p.EnableMouseEvents = true;
  p.BackgroundColor = KColor(0, 0, 1);
  p.AmbientColor = KColor(0, 1, 0);
  p.ActiveCameraId = 0x600001;
  s.scene.SetParameters(p);
  KScenePublisher publisher;
  const auto path = dir_ / "scene.swf";
  ASSERT_TRUE(publisher.PublishSceneMovie(s.scene, CameraView(), path.string(), true))
      << publisher.GetProblem().Text();
  const std::vector<std::uint8_t> stream = StreamOf(publisher);
  EXPECT_EQ(stream, Bytes()
                        .u16(320)
                        .u16(200)
                        .u16(10)
                        .u16(20)
                        .u16(30)
                        .u32(90)
                        .f(0.5f)
                        .f(9.0f)
                        .u8(4)
                        .u32(0x1F0)
                        .hex("FF 00 00 00")
                        .u16(1)
                        .hex("00 FF 00 00")
                        .u16(7)
                        .u32(0x600001)
                        .u16(0)
                        .v);
  const std::vector<std::uint8_t> file = ReadFileBytes(path);
  KSWF movie;
  ASSERT_TRUE(movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())));
  EXPECT_EQ(movie.GetFrameSize().xmax, 330 * 20);
  EXPECT_EQ(movie.GetFrameSize().ymax, 220 * 20);
  EXPECT_EQ(movie.GetFrameRate() >> 8, 30);
}

TEST_F(KScenePublisherFiles, StageFieldsOutsideSixteenBitsFail) {
  // A loaded document may hold sizes whose sum overflows an int.
  const std::vector<std::pair<int, int>> cases = {
      {70000, 0}, {-1, 0}, {640, 65536}, {640, -5}, {1766654592, 808537939}};
  for (const auto& [width, offsetX] : cases) {
    PublishScene s;
    KSceneParameters p = s.scene.GetParameters();
    p.Width = width;
    p.OffsetX = offsetX;
    s.scene.SetParameters(p);
    KScenePublisher publisher;
    const auto path = dir_ / "scene.swf";
    EXPECT_FALSE(publisher.PublishSceneMovie(s.scene, CameraView(), path.string(), true))
        << width << " + " << offsetX;
    EXPECT_EQ(publisher.GetProblem().Text(),
              "The stage size and offsets must lie between 0 and 65535 pixels");
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST_F(KScenePublisherFiles, UncreatablePathsFail) {
  PublishScene s;
  KScenePublisher publisher;
  for (bool asMovie : {true, false}) {
    const auto path = dir_ / "missing" / "scene.out";
    EXPECT_FALSE(publisher.PublishSceneMovie(s.scene, CameraView(), {}, path.string(), asMovie));
    EXPECT_EQ(publisher.GetProblem().Text(),
              "The file cannot be written: " + std::string(std::strerror(ENOENT)) + ".");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
  }
}

TEST(KScenePublisher, IncompressibleTextureIsPublishedWhole) {
  // 3 MB of random bytes behind a JPEG signature: zlib cannot shrink them.
  std::vector<std::uint8_t> image(3 * 1024 * 1024);
  std::mt19937 random(7);
  for (auto& b : image) b = static_cast<std::uint8_t>(random());
  image[0] = 0xFF, image[1] = 0xD8, image[2] = 0xFF;
  PublishScene s;
  s.AddTexture(0x800001, image)->Parameters.AlwaysPublish = true;
  KScenePublisher publisher;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(publisher.MakeMovie(s.scene, CameraView(), {}, bytes))
      << publisher.GetProblem().Text();
  KSWF movie;
  ASSERT_TRUE(movie.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  const KSWFTagDefineBinaryData* data = SceneData(movie);
  ASSERT_NE(data, nullptr);
  EXPECT_GT(data->data.size(), image.size());
  // The scene data is not compressed a second time: the movie is about as
  // large as the data.
  EXPECT_LT(bytes.size(), data->data.size() + 200 * 1024);
  const std::vector<std::uint8_t> stream = Inflate(data->data);
  EXPECT_EQ(stream, StreamOf(publisher));
  ASSERT_GT(stream.size(), image.size() + 2);
  EXPECT_TRUE(
      std::equal(image.begin(), image.end(), stream.end() - 2 - static_cast<long>(image.size())));
}

// A scene of one wavy mesh of 2 side^2 faces with texture coordinates.
void AddGrid(PublishScene& s, int side) {
  KGeometryResource* mesh = s.AddResource(0x200001, CreatorTypeGeometry);
  const int row = side + 1;
  mesh->Vertices.resize(static_cast<std::size_t>(row) * row);
  for (int j = 0; j < row; ++j)
    for (int i = 0; i < row; ++i)
      mesh->Vertices[static_cast<std::size_t>(j) * row + i].Position =
          KPoint(i * 0.01f, j * 0.01f, 0.1f * std::sin(i * 0.37f) * std::cos(j * 0.23f));
  KGeometrySurface* surface = mesh->CreateSurface();
  surface->HasTextureCoordinates = true;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      for (int t = 0; t < 2; ++t) {
        const int v = j * row + i;
        KFace face;
        face.a = v;
        face.b = t == 0 ? v + 1 : v + row + 1;
        face.c = t == 0 ? v + row + 1 : v + row;
        for (int k = 0; k < 3; ++k)
          face.uv[k] = {static_cast<float>(i + k % 2) / side, static_cast<float>(j + k / 2) / side};
        surface->Faces.push_back(face);
      }
  s.AddInstance(1, 0x200001);
}

// The movie with its scene data inflated too: what the player ends with.
std::vector<std::uint8_t> WhollyInflated(const std::vector<std::uint8_t>& file) {
  KSWF movie;
  if (!movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size()))) {
    ADD_FAILURE() << "the movie does not load";
    return {};
  }
  for (const auto& tag : movie.GetTags())
    if (auto* data = dynamic_cast<KSWFTagDefineBinaryData*>(tag.get());
        data && data->characterId == 1) {
      const std::vector<std::uint8_t> stream = Inflate(data->data);
      EXPECT_TRUE(data->SetData(static_cast<std::uint32_t>(stream.size()), stream.data()));
    }
  std::vector<std::uint8_t> body;
  EXPECT_TRUE(movie.BuildBody(body));
  return body;
}

// A scene whose stream is many pieces: the movie loads and prepares as the
// project reads movies, inflates to the movie a one-call compression of
// the same stream makes (its scene data to the stream the records wrote),
// its scene data no more than 2 % larger; its progress rises through the
// compression, and a cancel there makes nothing.
TEST_F(KScenePublisherFiles, ALargeSceneIsCompressedInPiecesToTheOneCallMovie) {
  PublishScene s;
  AddGrid(s, 400);
  KScenePublisher publisher;
  std::vector<std::uint8_t> bytes;
  RecordingProgress progress;
  {
    KProgress::Scope scope(&progress);
    ASSERT_TRUE(publisher.MakeMovie(s.scene, CameraView(), {}, bytes))
        << publisher.GetProblem().Text();
  }
  const std::vector<std::uint8_t> stream = StreamOf(publisher);
  ASSERT_GT(stream.size(), 4 * KZlibPieces::PieceSize);
  EXPECT_TRUE(progress.Rising());
  EXPECT_GE(progress.shares.size(), 20u) << "the records and each piece tell their progress";
  EXPECT_DOUBLE_EQ(progress.shares.back(), 1.0);

  // The same movie with the stream compressed in one call.
  KSWF oneCall;
  ASSERT_TRUE(oneCall.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(stream.size())));
  uLongf length = static_cast<uLongf>(packed.size());
  ASSERT_EQ(compress(packed.data(), &length, stream.data(), static_cast<uLong>(stream.size())),
            Z_OK);
  for (const auto& tag : oneCall.GetTags())
    if (auto* data = dynamic_cast<KSWFTagDefineBinaryData*>(tag.get());
        data && data->characterId == 1)
      ASSERT_TRUE(data->SetData(static_cast<std::uint32_t>(length), packed.data()));
  const auto oneCallPath = dir_ / "onecall.swf";
  ASSERT_TRUE(oneCall.SaveToFile(oneCallPath.string()));
  const std::vector<std::uint8_t> oneCallFile = ReadFileBytes(oneCallPath);

  const std::vector<std::uint8_t> body = WhollyInflated(bytes);
  ASSERT_FALSE(body.empty());
  EXPECT_TRUE(body == WhollyInflated(oneCallFile)) << "the movies differ once inflated";
  KSWF prepared(std::make_unique<KSWFObfuscator>());
  ASSERT_TRUE(prepared.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  EXPECT_TRUE(prepared.Prepare());
  const KSWFTagDefineBinaryData* data = SceneData(prepared);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Inflate(data->data), stream);
  EXPECT_LE(static_cast<double>(data->data.size()), 1.02 * static_cast<double>(length));
  // The scene data is stored in the movie, not compressed again.
  EXPECT_LT(bytes.size(), data->data.size() + 200 * 1024);

  // Cancelled at the records, in the compression or at its very end.
  for (const double at : {0.2, 0.7, 1.0}) {
    SCOPED_TRACE(at);
    RecordingProgress cancelling(at);
    KProgress::Scope scope(&cancelling);
    std::vector<std::uint8_t> none;
    EXPECT_FALSE(publisher.MakeMovie(s.scene, CameraView(), {}, none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(publisher.GetProblem().Text(), "The publishing was cancelled");
  }
}

}  // namespace
