// The render oracle: the editor draws a table of small scenes (meshes made
// by its creators, in materials, under a start view and lights) through its
// own surface drawing into the test context, and writes for each the
// picture and the scene stream a published movie carries for the same
// scene. The end-to-end test tests/e2e/render_test.mjs plays every stream
// in the Flash player and compares the pictures.
//
// Files, in <build>/tests/runtime/render-oracle/: <name>.png (the editor's
// picture), <name>.scene (the zlib-compressed scene stream) and
// fixtures.txt, one line per scene: name, width, height, frame, and the
// comparison's kind (exact: shapes and colours; shape: only the shapes,
// for lines whose shaking no two runs share).
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <QDir>
#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "core/kpoint.h"
#include "core/kprojectioninfo.h"
#include "mesh/kglviewport.h"
#include "objects/ktexture.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "runtime/koraclerecordencoder.h"
#include "support/glscene.h"

namespace {

constexpr float NearZ = 0.5f;
constexpr float FarZ = 50.0f;
constexpr float FieldOfView = 30.0f;

// Little-endian fields of the scene stream.
class Stream {
 public:
  void U8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
  void U16(unsigned v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Float(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void RGB(unsigned rgb) {
    U8((rgb >> 16) & 0xFF);
    U8((rgb >> 8) & 0xFF);
    U8(rgb & 0xFF);
  }
  void Point(const float p[3]) {
    Float(p[0]);
    Float(p[1]);
    Float(p[2]);
  }
  // A track of `keys` keys at frames 1, 2, ..., each holding p.
  void Track(const float p[3], unsigned keys = 1) {
    const float zero[3] = {0, 0, 0};
    const float parameters[3] = {1, -1, -1};
    U32(keys);
    for (unsigned k = 1; k <= keys; ++k) {
      U32(k);
      Point(p);
      Point(zero);
      Point(zero);
      U8(0);
      U8(0);
      Point(parameters);
    }
  }
  std::vector<std::uint8_t> bytes;
};

struct Light {
  int type;         // 0 point, 1 directional
  unsigned colour;  // 0xRRGGBB
  float value[3];   // a point light's position, a directional light's rotation
};

struct Instance {
  unsigned resource;
  float position[3];
  float rotation[3];
  float scale;
  // With a scale track of two keys that both hold its size: it stands
  // still, but the movie places it anew at every frame, as an animated one.
  bool moving = false;
};

struct Resource {
  unsigned id;
  int type;
  unsigned material;
  std::function<void(KGeometryResourceBaseCreator&)> configure;
};

struct Fixture {
  std::string name;
  std::string comparison = "exact";
  unsigned background = 0x000000;
  unsigned ambient = 0x000000;
  bool perspective = true;
  float viewRotation[3] = {-60, 0, -20};
  float viewScale = 0.5f;
  std::vector<Light> lights;
  // Each material by its parameters, with its id the position in the list plus one.
  std::vector<std::function<void(KMaterialParameters&)>> materials;
  std::vector<Resource> resources;
  std::vector<Instance> instances;
  bool texture = false;
  // The scene as published, when it is not the one drawn: the fixtures
  // that a faithful player must not match (a wrong colour, a missing
  // object).
  std::shared_ptr<Fixture> published;
};

constexpr int Width = 160;
constexpr int Height = 120;
constexpr unsigned TextureId = 9;

unsigned RGBOf(const KColor& c) { return static_cast<unsigned>(c.ToRGB()); }

// A picture of 8 x 6 texels, opaque colours in a checker pattern and a
// see-through corner, as PNG: not a power of two on either side.
std::vector<unsigned char> TexturePng() {
  const unsigned w = 8;
  const unsigned h = 6;
  std::vector<unsigned char> pixels(w * h * 4);
  for (unsigned y = 0; y < h; ++y) {
    for (unsigned x = 0; x < w; ++x) {
      unsigned char* p = &pixels[(y * w + x) * 4];
      const bool dark = ((x / 2) + (y / 2)) % 2 == 0;
      // The see-through texels are black: the player's image loader keeps
      // no colour of a texel without alpha, the editor's filtering would
      // blend in whatever colour it has.
      const bool clear = x < 2 && y < 2;
      p[0] = clear ? 0 : (dark ? 200 : 40);
      p[1] = clear ? 0 : (dark ? 40 : 180);
      p[2] = clear ? 0 : (y < h / 2 ? 60 : 220);
      p[3] = clear ? 0 : 255;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<unsigned char> bytes(size);
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  bytes.resize(size);
  return bytes;
}

// The start view's matrix as the editor's view builds it: T(0, 0, -10) x
// Rz x Ry x Rx x S(zoom), the zoom being the scale x the field of view / 11
// in perspective.
KMatrix ViewMatrix(const Fixture& f) {
  const float zoom = f.perspective ? f.viewScale * (FieldOfView / 11.0f) : f.viewScale;
  KMatrix m;
  m.Translate(0, 0, -10);
  m.RotateZ(f.viewRotation[2]);
  m.RotateY(f.viewRotation[1]);
  m.RotateX(f.viewRotation[0]);
  m.Scale(zoom, zoom, zoom);
  return m;
}

KMatrix InstanceMatrix(const Instance& i) {
  KMatrix m;
  m.Translate(i.position[0], i.position[1], i.position[2]);
  m.RotateZ(i.rotation[2]);
  m.RotateY(i.rotation[1]);
  m.RotateX(i.rotation[0]);
  m.Scale(i.scale, i.scale, i.scale);
  return m;
}

class Oracle {
 public:
  explicit Oracle(const std::string& folder) : folder_(folder) {}

  // Draws the fixture as the editor does and writes its picture and stream.
  void Write(const Fixture& f) {
    SCOPED_TRACE(f.name);
    OMBRISK_NEED_GL(gl, Width, Height);
    GLTestViewport view(gl);  // the editor's GL state
    GLTestScene s;
    Stream out;
    // The header: stage, 24 frames a second, 100 frames, near and far,
    // no antialiasing, play after load and loop, the background.
    out.U16(Width);
    out.U16(Height);
    out.U16(0);
    out.U16(0);
    out.U16(24);
    out.U32(100);
    out.Float(NearZ);
    out.Float(FarZ);
    out.U8(0);
    out.U32(0x118);
    out.U32(f.background);
    out.U16(1);
    out.U32(f.ambient);

    std::vector<unsigned char> png;
    if (f.texture) {
      png = TexturePng();
      auto* texture = new KTexture(&s.scene, nullptr, "t", TextureId);
      texture->Parameters.ImageData = CopyTextureImageBytes(png.data(), png.size());
      texture->Parameters.ImageSize = static_cast<int>(png.size());
      texture->Parameters.ImageFormat = 2;
      s.scene.Attach(std::unique_ptr<KTexture>(texture));
    }
    const Fixture& published = f.published ? *f.published : f;
    for (std::size_t i = 0; i < f.materials.size(); ++i) {
      const unsigned id = static_cast<unsigned>(i + 1);
      auto* m = new KMaterial(nullptr, &s.scene, id, "m");
      s.scene.Attach(std::unique_ptr<KMaterial>(m));
      f.materials[i](m->Parameters);
    }
    for (std::size_t i = 0; i < published.materials.size(); ++i) {
      KMaterialParameters p;
      published.materials[i](p);
      WriteMaterial(out, static_cast<unsigned>(i + 1), p);
    }
    std::map<unsigned, KGeometryResource*> resources;
    for (const Resource& r : f.resources) {
      s.meshes.push_back(std::make_unique<KGeometryResource>(
          &s.scene, nullptr, r.id, static_cast<int>(r.material), r.type, "", ""));
      KGeometryResource& mesh = *s.meshes.back();
      auto* creator = static_cast<KGeometryResourceBaseCreator*>(mesh.Creator.get());
      ASSERT_NE(creator, nullptr);
      if (r.configure) r.configure(*creator);
      ASSERT_TRUE(creator->Create());
      KOracleRecordEncoder encoder;
      ASSERT_TRUE(encoder.Encode(mesh, out.bytes)) << encoder.GetError();
      resources[r.id] = &mesh;
    }
    for (std::size_t i = 0; i < published.instances.size(); ++i) {
      const Instance& in = published.instances[i];
      out.U16(2);
      out.U32(static_cast<std::uint32_t>(100 + i));
      out.U32(in.resource);
      out.U32(0);
      out.U8(0);
      const float scale[3] = {in.scale, in.scale, in.scale};
      out.Point(in.position);
      out.Point(in.rotation);
      out.Point(scale);
      out.U32(0);
      out.U32(0);
      if (in.moving) {
        const float unit[3] = {1, 1, 1};
        out.Track(unit, 2);
      } else {
        out.U32(0);
      }
    }
    out.U16(5);
    out.U8(f.perspective ? 1 : 0);
    out.Point(f.viewRotation);
    const float noOffset[3] = {0, 0, 0};
    out.Point(noOffset);
    out.Float(f.viewScale);
    for (std::size_t i = 0; i < f.lights.size(); ++i) {
      const Light& l = f.lights[i];
      const float origin[3] = {0, 0, 0};
      out.U16(10);
      out.U8(static_cast<unsigned>(l.type));
      out.RGB(l.colour);
      out.U32(static_cast<std::uint32_t>(200 + i));
      out.Track(l.type == 0 ? l.value : origin);
      if (l.type == 1) {
        out.Track(l.value);
      } else {
        out.U32(0);
      }
    }
    if (f.texture) {
      out.U16(19);
      out.U8(1);
      out.U32(TextureId);
      out.U32(static_cast<std::uint32_t>(png.size()));
      out.bytes.insert(out.bytes.end(), png.begin(), png.end());
    }
    out.U16(0);

    Draw(f, resources);
    QImage picture = gl.Frame().convertToFormat(QImage::Format_RGB888);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder_ + "/" + f.name + ".png"), "PNG"));
    WriteCompressed(folder_ + "/" + f.name + ".scene", out.bytes);
    list_ << f.name << " " << Width << " " << Height << " 1 " << f.comparison << "\n";
  }

  std::string List() const { return list_.str(); }

 private:
  static void WriteMaterial(Stream& out, unsigned id, const KMaterialParameters& p) {
    out.U16(48);
    out.U32(id);
    out.RGB(RGBOf(p.FillColor));
    out.Float(static_cast<float>(p.Transparency) / 100.0f);
    out.RGB(RGBOf(p.SpecularColor));
    out.U8((p.DoubleSided ? 0x2 : 0) | (p.SurfaceLines ? 0x4 : 0) | (p.ShakingLines ? 0x8 : 0));
    out.U8(static_cast<unsigned>(p.Blending));
    out.U8(static_cast<unsigned>(p.FillShader));
    out.U8(static_cast<unsigned>(p.Shading));
    out.Float(p.SelfIllumination);
    out.Float(p.Shininess);
    out.U16(49);
    out.RGB(RGBOf(p.LinesColor));
    out.Float(p.LinesThickness);
    out.Float(p.LinesMaxRange);
    if (p.FillShader == 2) {
      out.U16(50);
      out.U8(static_cast<unsigned>(p.CartoonShaderLevels));
      out.RGB(RGBOf(p.CartoonShaderLineColor));
      out.Float(p.CartoonShaderLineThickness);
    }
    if (p.SurfacePoints) {
      out.U16(51);
      out.U8(1);
      out.RGB(RGBOf(p.PointsColor));
      out.Float(p.PointsSize);
    }
    if (p.TextureId != 0) {
      out.U16(52);
      out.U32(static_cast<std::uint32_t>(p.TextureId));
      out.U8(1);
    }
  }

  static void WriteCompressed(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<Bytef> packed(size);
    ASSERT_EQ(compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9),
              Z_OK);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(size));
    ASSERT_TRUE(file.good()) << path;
  }

  // The editor's frame of the scene: the lights (the scene's, or the
  // viewer's light when it has none), the scene's ambient, the opaque
  // instances in order, then the transparent ones (the fixtures list them
  // farthest first), each under the view and its own matrix.
  static void Draw(const Fixture& f, std::map<unsigned, KGeometryResource*>& resources) {
    glViewport(0, 0, Width, Height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const KColor background(static_cast<int>(f.background));
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    const float aspect = static_cast<float>(Width) / Height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    KProjectionInfo projection;
    if (f.perspective) {
      gluPerspective(FieldOfView, aspect, NearZ, FarZ);
      projection.HalfFovTangent = std::tan(FieldOfView / 2 * 3.14159265358979 / 180);
    } else {
      glOrtho(-aspect, aspect, -1, 1, NearZ, FarZ);
    }
    glMatrixMode(GL_MODELVIEW);
    const KMatrix view = ViewMatrix(f);
    int lights = 0;
    if (f.lights.empty()) {
      glLoadIdentity();
      const GLfloat white[4] = {1, 1, 1, 1};
      glLightfv(GL_LIGHT0, GL_POSITION, KGLViewport::ViewerLightPosition);
      glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
      glEnable(GL_LIGHT0);
      lights = 1;
    } else {
      glLoadMatrixd(view.e);
      for (const Light& l : f.lights) {
        const KColor c(static_cast<int>(l.colour));
        const GLfloat diffuse[4] = {c.r, c.g, c.b, 1};
        GLfloat position[4] = {l.value[0], l.value[1], l.value[2], 1};
        if (l.type == 1) {
          KMatrix turn;
          turn.RotateZ(l.value[2]);
          turn.RotateY(l.value[1]);
          turn.RotateX(l.value[0]);
          const KPoint d = KPoint(0, 0, -1).Transform(turn);
          position[0] = d.x;
          position[1] = d.y;
          position[2] = d.z;
          position[3] = 0;
        }
        glLightfv(GL_LIGHT0 + lights, GL_POSITION, position);
        glLightfv(GL_LIGHT0 + lights, GL_DIFFUSE, diffuse);
        glEnable(GL_LIGHT0 + lights);
        ++lights;
      }
    }
    for (int i = lights; i < 8; ++i) glDisable(GL_LIGHT0 + i);
    SetSceneDrawState(KColor(static_cast<int>(f.ambient)));
    for (int pass = 0; pass < 2; ++pass) {
      for (const Instance& in : f.instances) {
        KGeometryResource* mesh = resources[in.resource];
        if (mesh == nullptr || mesh->IsTransparent(projection) != (pass == 1)) continue;
        glLoadMatrixd(view.e);
        const KMatrix m = InstanceMatrix(in);
        glMultMatrixd(m.e);
        mesh->Draw(projection, lights, false);
      }
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  std::string folder_;
  std::ostringstream list_;
};

// Material setters of the table.
auto Solid(unsigned rgb, int shading) {
  return [rgb, shading](KMaterialParameters& p) {
    p.FillColor = KColor(static_cast<int>(rgb));
    p.Shading = shading;
  };
}

const Instance Centre{1, {0, 0, 0}, {0, 0, 0}, 1.0f};

Fixture Named(const std::string& name) {
  Fixture f;
  f.name = name;
  return f;
}

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> t;
  auto sphere = [](unsigned id, unsigned material) {
    return Resource{id, CreatorTypeSphere, material, nullptr};
  };
  {
    Fixture f = Named("smooth-viewer-light");
    f.materials = {Solid(0xE02010, 1)};
    f.resources = {sphere(1, 1)};
    f.instances = {Centre};
    t.push_back(f);
  }
  {
    Fixture f = Named("flat-ambient");
    f.ambient = 0x303060;
    f.materials = {[](KMaterialParameters& p) {
      Solid(0x20C040, 2)(p);
      p.SelfIllumination = 0.3f;
      p.Shininess = 5.0f;
      p.SpecularColor = KColor(0x806040);
    }};
    f.resources = {sphere(1, 1)};
    f.instances = {Centre};
    t.push_back(f);
  }
  {
    Fixture f = Named("unlit-box");
    f.materials = {Solid(0x3366CC, 0)};
    f.resources = {{1, CreatorTypeBox, 1, nullptr}};
    f.instances = {{1, {0, 0, 0}, {20, 30, 10}, 1.0f}};
    t.push_back(f);
  }
  {
    // A red point light to the right, a blue directional light from above.
    Fixture f = Named("point-and-directional-lights");
    f.materials = {Solid(0xFFFFFF, 1)};
    f.lights = {{0, 0xFF4020, {4, -1, 1}}, {1, 0x2040FF, {-30, 20, 0}}};
    f.resources = {sphere(1, 1)};
    f.instances = {Centre};
    t.push_back(f);
  }
  {
    // The two transparent spheres come in the wrong order: the runtime
    // must sort them farthest first, after the opaque box.
    Fixture f = Named("transparency-sorted");
    f.materials = {Solid(0xE0E0E0, 1),
                   [](KMaterialParameters& p) {
                     Solid(0xFF2020, 1)(p);
                     p.Transparency = 50;
                   },
                   [](KMaterialParameters& p) {
                     Solid(0x2020FF, 1)(p);
                     p.Transparency = 60;
                   }};
    f.resources = {{1, CreatorTypeBox, 1, nullptr}, sphere(2, 2), sphere(3, 3)};
    f.instances = {{2, {0.6f, -1.5f, 0.3f}, {0, 0, 0}, 0.8f},
                   {3, {0, 1.5f, 0}, {0, 0, 0}, 0.8f},
                   {1, {0, 0, 0}, {0, 0, 0}, 1.5f}};
    t.push_back(f);
  }
  {
    Fixture f = Named("add-blending");
    f.background = 0x202020;
    f.materials = {Solid(0x2040A0, 1), [](KMaterialParameters& p) {
                     Solid(0xA04010, 0)(p);
                     p.Blending = 1;
                   }};
    f.resources = {{1, CreatorTypeBox, 1, nullptr}, sphere(2, 2)};
    f.instances = {{2, {0.5f, 0, 0.5f}, {0, 0, 0}, 1.0f}, {1, {-0.5f, 0, 0}, {0, 0, 30}, 1.3f}};
    t.push_back(f);
  }
  {
    // Seen from below: the plane's back, lit with reversed normals.
    Fixture f = Named("double-sided-plane");
    f.viewRotation[0] = -120;
    f.materials = {[](KMaterialParameters& p) {
      Solid(0x40D0D0, 1)(p);
      p.DoubleSided = true;
    }};
    f.resources = {{1, CreatorTypePlane, 1, nullptr}};
    f.instances = {Centre};
    t.push_back(f);
  }
  {
    Fixture f = Named("textured-plane-alpha");
    f.background = 0x102030;
    f.texture = true;
    f.viewRotation[0] = -30;
    f.materials = {[](KMaterialParameters& p) {
      Solid(0xFFFFFF, 1)(p);
      p.FillShader = 3;
      p.TextureId = static_cast<int>(TextureId);
      p.SpecularColor = KColor(0x000000);
    }};
    f.resources = {{1, CreatorTypeTexturedPlane, 1, nullptr}};
    f.instances = {Centre};
    t.push_back(f);
  }
  {
    Fixture f = Named("orthographic-flat");
    f.perspective = false;
    f.viewScale = 0.4f;
    f.materials = {Solid(0xD0A020, 2)};
    f.resources = {{1, CreatorTypeTorus, 1, nullptr}};
    f.instances = {Centre};
    t.push_back(f);
  }
  {
    Fixture f = Named("surface-lines");
    f.materials = {[](KMaterialParameters& p) {
      Solid(0x2050C0, 1)(p);
      p.SurfaceLines = true;
      p.LinesColor = KColor(0xFFE040);
      p.LinesThickness = 2.0f;
    }};
    f.resources = {{1, CreatorTypeBox, 1, nullptr}};
    f.instances = {{1, {0, 0, 0}, {20, 30, 10}, 1.0f}};
    t.push_back(f);
  }
  {
    // No fill: the lines of the faces turned away show too.
    Fixture f = Named("double-sided-lines-only");
    f.materials = {[](KMaterialParameters& p) {
      Solid(0x2050C0, 1)(p);
      p.FillShader = 0;
      p.DoubleSided = true;
      p.SurfaceLines = true;
      p.LinesColor = KColor(0x40FF80);
      p.LinesThickness = 1.5f;
    }};
    f.resources = {{1, CreatorTypeBox, 1, nullptr}};
    f.instances = {{1, {0, 0, 0}, {20, 30, 10}, 1.0f}};
    t.push_back(f);
  }
  {
    // The shaking follows each run's own random numbers: only the shapes compare.
    Fixture f = Named("shaking-lines");
    f.comparison = "shape";
    f.materials = {[](KMaterialParameters& p) {
      Solid(0x802020, 1)(p);
      p.SurfaceLines = true;
      p.ShakingLines = true;
      p.LinesMaxRange = 0.01f;
      p.LinesColor = KColor(0xFFFFFF);
    }};
    f.resources = {{1, CreatorTypeBox, 1, nullptr}};
    f.instances = {{1, {0, 0, 0}, {20, 30, 10}, 1.0f}};
    t.push_back(f);
  }
  {
    Fixture f = Named("surface-points");
    f.materials = {[](KMaterialParameters& p) {
      Solid(0x206020, 1)(p);
      p.SurfacePoints = true;
      p.PointsSize = 4.0f;
      p.PointsColor = KColor(0xFF80FF);
    }};
    f.resources = {{1, CreatorTypeBox, 1, nullptr}};
    f.instances = {{1, {0, 0, 0}, {20, 30, 10}, 1.0f}};
    t.push_back(f);
  }
  {
    Fixture f = Named("cartoon");
    f.materials = {[](KMaterialParameters& p) {
      Solid(0xF08020, 1)(p);
      p.FillShader = 2;
      p.CartoonShaderLevels = 4;
      p.CartoonShaderLineThickness = 2.0f;
      p.CartoonShaderLineColor = KColor(0xFFFFFF);
    }};
    f.resources = {sphere(1, 1)};
    f.instances = {Centre};
    t.push_back(f);
  }
  {
    // Seen straight down from the start view at zoom 1 (scale 11 / 30), the
    // eye at z = 10: a box ten wide whose top lies in the eye plane, so that
    // the corners of its one side facing the eye are exactly on it, beside
    // a small box with surface lines (a frame whose program draws strips).
    Fixture f = Named("eye-plane-corners");
    f.viewRotation[0] = 0;
    f.viewRotation[2] = 0;
    f.viewScale = 11.0f / 30.0f;
    f.materials = {Solid(0x40A0E0, 2), [](KMaterialParameters& p) {
                     Solid(0x806020, 2)(p);
                     p.SurfaceLines = true;
                     p.LinesColor = KColor(0xFFFFFF);
                   }};
    f.resources = {{1, CreatorTypeBox, 1, nullptr}, {2, CreatorTypeBox, 2, nullptr}};
    f.instances = {{1, {5.5f, 0, 5}, {0, 0, 0}, 10.0f}, {2, {-1, 0, 3}, {0, 0, 0}, 1.0f}};
    t.push_back(f);
  }
  {
    // A see-through cartoon sphere, whose outline keeps a strip for each
    // face, in a frame whose opaque box draws its shared edges once.
    Fixture f = Named("see-through-outline-beside-lines");
    f.materials = {[](KMaterialParameters& p) {
                     Solid(0xF08020, 1)(p);
                     p.FillShader = 2;
                     p.Transparency = 40;
                     p.CartoonShaderLevels = 4;
                     p.CartoonShaderLineThickness = 2.0f;
                     p.CartoonShaderLineColor = KColor(0xFFFFFF);
                   },
                   [](KMaterialParameters& p) {
                     Solid(0x2050C0, 1)(p);
                     p.SurfaceLines = true;
                     p.LinesColor = KColor(0xFFE040);
                   }};
    f.resources = {sphere(1, 1), {2, CreatorTypeBox, 2, nullptr}};
    f.instances = {{1, {-0.9f, 0, 0}, {0, 0, 0}, 0.8f}, {2, {0.9f, 0, 0}, {20, 30, 10}, 0.9f}};
    t.push_back(f);
  }
  {
    // Six boxes of one material, then a lit sphere and an unlit box: passes
    // that follow one another with the same state are drawn together, more
    // boxes than one draw holds, two of them overlapping. The first two boxes
    // stand still and are placed in the world together; the others move.
    Fixture f = Named("passes-drawn-together");
    f.materials = {Solid(0xC04020, 2), Solid(0x40A0E0, 1), Solid(0x30C060, 0)};
    f.resources = {{1, CreatorTypeBox, 1, nullptr}, sphere(2, 2), {3, CreatorTypeBox, 3, nullptr}};
    f.instances = {
        {1, {-1.25f, 0.7f, 0}, {20, 30, 10}, 0.3f}, {1, {-0.75f, 0.7f, 0}, {10, 20, 0}, 0.3f},
        {1, {-0.6f, 0.6f, 0.1f}, {0, 45, 0}, 0.3f}, {1, {0.25f, 0.7f, 0}, {30, 0, 20}, 0.3f},
        {1, {0.75f, 0.7f, 0}, {0, 0, 0}, 0.3f},     {1, {1.25f, 0.7f, 0}, {45, 45, 0}, 0.3f},
        {2, {-0.6f, -0.6f, 0}, {0, 0, 0}, 0.6f},    {3, {0.6f, -0.6f, 0}, {20, 30, 10}, 0.5f}};
    for (std::size_t i = 2; i < f.instances.size(); ++i) f.instances[i].moving = true;
    t.push_back(f);
  }
  {
    // Still instances of four looks (smooth, unlit, flat and a second
    // smooth colour), two of them overlapping, then a double-sided box:
    // passes placed in the world share a draw that keeps their looks apart.
    Fixture f = Named("looks-drawn-together");
    f.materials = {Solid(0xC04020, 1), Solid(0x30C060, 0), Solid(0x40A0E0, 2), Solid(0xE0E040, 1),
                   [](KMaterialParameters& p) {
                     Solid(0xA040C0, 1)(p);
                     p.DoubleSided = true;
                   }};
    f.resources = {sphere(1, 1),
                   {2, CreatorTypeBox, 2, nullptr},
                   {3, CreatorTypeBox, 3, nullptr},
                   sphere(4, 4),
                   {5, CreatorTypeBox, 5, nullptr}};
    f.instances = {{1, {-1.0f, 0.4f, 0}, {0, 0, 0}, 0.45f},
                   {2, {-0.35f, 0.4f, 0.1f}, {20, 30, 10}, 0.5f},
                   {3, {0.5f, 0.4f, 0}, {10, 40, 0}, 0.5f},
                   {4, {-0.6f, -0.5f, 0}, {0, 0, 0}, 0.45f},
                   {5, {0.6f, -0.5f, 0}, {30, 20, 10}, 0.5f}};
    t.push_back(f);
  }
  // Ten spheres of one look, two of them overlapping: `moving` says which move.
  auto spheres = [&](const char* name, const std::function<bool(int)>& moving) {
    Fixture f = Named(name);
    f.materials = {Solid(0xE0A030, 1)};
    f.resources = {sphere(1, 1)};
    for (int i = 0; i < 10; ++i)
      f.instances.push_back({1,
                             {-1.2f + 0.6f * (i % 5), i < 5 ? 0.45f : -0.45f, i == 7 ? 0.2f : 0.0f},
                             {10.0f * i, 20.0f * i, 0},
                             i == 7 ? 0.45f : 0.3f,
                             moving(i)});
    t.push_back(f);
  };
  // Moving passes that differ only in where they are share draws that keep
  // only their matrices apart, more spheres than one such draw holds.
  spheres("instances-drawn-together", [](int) { return true; });
  // Spheres that stand still are placed in the world together, in one pass.
  spheres("still-instances-placed-together", [](int) { return false; });
  // The still ones before and after a moving one share its draw as two
  // passes placed in the world.
  spheres("still-and-moving-instances-together", [](int i) { return i == 7; });
  // Every creator at its defaults, red on black.
  const std::pair<const char*, int> creators[] = {
      {"torus", CreatorTypeTorus},
      {"cylinder", CreatorTypeCylinder},
      {"box", CreatorTypeBox},
      {"sphere", CreatorTypeSphere},
      {"plane", CreatorTypePlane},
      {"gear", CreatorTypeGear},
      {"arrow", CreatorTypeArrow},
      {"extruded-sphere", CreatorTypeExtrudedSphere},
      {"textured-plane", CreatorTypeTexturedPlane},
  };
  for (const auto& [name, type] : creators) {
    Fixture f = Named(std::string("creator-") + name);
    f.materials = {Solid(0xFF0000, 1)};
    f.resources = {{1, type, 1, nullptr}};
    f.instances = {Centre};
    t.push_back(f);
  }
  // What a faithful player must not match: the first scene published with
  // a fill colour a little off, and the sorted scene without its box.
  {
    Fixture f = t[0];
    f.name = "must-differ-colour";
    f.comparison = "must-differ";
    f.published = std::make_shared<Fixture>(t[0]);
    f.published->materials = {Solid(0xE05010, 1)};
    t.push_back(f);
  }
  {
    Fixture f = t[4];
    f.name = "must-differ-missing-object";
    f.comparison = "must-differ";
    f.published = std::make_shared<Fixture>(t[4]);
    f.published->instances.pop_back();
    t.push_back(f);
  }
  return t;
}

}  // namespace

TEST(RenderOracle, WritesEveryScene) {
  const std::string folder = std::string(OMBRISK_BINARY_DIR) + "/tests/runtime/render-oracle";
  // A list of an earlier run must not outlive a run that cannot draw.
  std::remove((folder + "/fixtures.txt").c_str());
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  Oracle oracle(folder);
  for (const Fixture& f : Fixtures()) {
    oracle.Write(f);
  }
  // A run that cannot draw skips, and lists nothing for the player test.
  if (IsSkipped() || HasFailure()) {
    return;
  }
  std::ofstream list(folder + "/fixtures.txt");
  list << oracle.List();
  ASSERT_TRUE(list.good());
}
