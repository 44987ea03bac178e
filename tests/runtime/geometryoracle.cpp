// The geometry oracle: builds a table of parametric meshes with the
// editor's creators and writes, row by row, the records a published scene
// carries for each (KOracleRecordEncoder) beside the mesh the editor built.
// The runtime's interpreter test (GeometryOracleTest.hx) rebuilds every row
// from its records and compares the meshes.
//
//   runtime_geometry_oracle <output file>
//
// The file, little-endian: "OMBGEO01", u32 row count, then per row the
// creator name and the parameters (u16 length and bytes each), the records
// (u32 length and bytes) and the mesh: u32 vertex count, x y z floats of
// every vertex, u32 surface count, and per surface its u32 material id, u8
// distortion type, float distortion range, u8 texture-coordinate flag, u32
// face count and per face u32 a, b, c, u8 edge bits (bit k for edge k), u8
// shading flags, six floats u v of the corners, the face normal and the
// three vertex normals (x y z floats).
//
// After the rows, "HOLES", u32 case count and per case the hole merging
// of a contour list (KTriangulation::TriangulateWithHoles, then
// TriangulateContours one-sided toward +z): its name, u32 vertex count and
// x y z floats, the contour list before and after the merging (u32 contour
// count; per contour u32 record count, per record i32 index, u8 edge flag,
// u8 user flag) and the faces of the merged list (u32 count; per face u32
// a, b, c and u8 edge bits).
//
// A letter's vertices are written in the order the records number them:
// the record carries the merged contours of the letter, whose new points
// the runtime numbers in writing order, not the glyph's own point order.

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

#include "fonts/kfontdevice.h"
#include "mesh/kfontoutline.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/ktriangulation.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcefontcreator.h"
#include "primitives/kgeometryresourcegearcreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "runtime/koraclerecordencoder.h"

namespace {

// The common block of a row; most rows keep the defaults.
struct Common {
  int smoothAngle = 30;
  int materialId = 7;
  int distortionType = 0;
  float distortionRange = 0.05f;
};

struct Row {
  std::string creator;
  std::string parameters;
  std::unique_ptr<KGeometryResource> resource;
};

class Table {
 public:
  // A resource of the creator type with the common block; configure sets
  // the parameter block as a document load would (no setter, no clamp),
  // then the mesh is built.
  template <class TCreator>
  void Add(const std::string& creator, const std::string& parameters, int type,
           const std::function<void(TCreator&)>& configure, Common common = {}) {
    auto resource = std::make_unique<KGeometryResource>(nullptr, nullptr, nextId_++,
                                                        common.materialId, type, "", "");
    auto* c = dynamic_cast<TCreator*>(resource->Creator.get());
    if (c == nullptr) {
      std::fprintf(stderr, "%s: no creator of type %d\n", creator.c_str(), type);
      failed_ = true;
      return;
    }
    c->Parameters.SmoothAngle = common.smoothAngle;
    c->Parameters.DistortionType = common.distortionType;
    c->Parameters.DistortionMaxRange = common.distortionRange;
    configure(*c);
    if (!c->Create()) {
      std::fprintf(stderr, "%s (%s): the editor's build failed\n", creator.c_str(),
                   parameters.c_str());
      failed_ = true;
      return;
    }
    rows_.push_back({creator, Describe(parameters, common), std::move(resource)});
  }

  // A letter of the installed font, built as the text creator builds it.
  void AddLetter(const std::string& font, char character, int segments, float height, bool extrude,
                 Common common = {}) {
    KFontDevice device;
    // The text creator's default size 10 and split size 1.
    if (!device.SelectFont(font, 100)) {
      std::fprintf(stderr, "the font %s cannot be selected\n", font.c_str());
      failed_ = true;
      return;
    }
    KFontOutlineContours outline;
    int advance = 0;
    if (!KFontOutline::GetFontOutline(device, static_cast<unsigned char>(character), outline, 10.0f,
                                      advance) ||
        outline.empty()) {
      std::fprintf(stderr, "no outline of %c in %s\n", character, font.c_str());
      failed_ = true;
      return;
    }
    auto resource = std::make_unique<KGeometryResource>(
        nullptr, nullptr, nextId_++, common.materialId, CreatorTypeLetter, "", "");
    auto* letter = dynamic_cast<KGeometryResourceFontCreator*>(resource->Creator.get());
    letter->Parameters.SmoothAngle = common.smoothAngle;
    letter->Parameters.DistortionType = common.distortionType;
    letter->Parameters.DistortionMaxRange = common.distortionRange;
    letter->LetterParameters = {segments, height, extrude};
    letter->Create(outline);
    std::ostringstream text;
    text << "'" << character << "' of " << device.GetFontFamily() << " segments=" << segments
         << " height=" << height << " extrude=" << extrude;
    rows_.push_back({"letter", Describe(text.str(), common), std::move(resource)});
  }

  // A contour list in the plane z = 0 to merge: points (x, y) and, per
  // point, its contour number and curve flag.
  struct HoleCase {
    std::string name;
    std::vector<KVertex> vertices;
    KContourList contours;
  };

  void AddHoles(const std::string& name,
                const std::vector<std::vector<std::pair<float, float>>>& contours) {
    HoleCase c{name, {}, {}};
    for (const auto& points : contours) {
      KContour& records = c.contours.emplace_back();
      for (const auto& [x, y] : points) {
        records.emplace_back(static_cast<std::int32_t>(c.vertices.size()), 1, 0);
        c.vertices.emplace_back(KPoint(x, y, 0.0f));
      }
    }
    holes_.push_back(std::move(c));
  }

  // The glyph outline of a character, as the letter's build numbers it.
  void AddGlyphHoles(const std::string& font, char character) {
    KFontDevice device;
    KFontOutlineContours outline;
    int advance = 0;
    if (!device.SelectFont(font, 100) ||
        !KFontOutline::GetFontOutline(device, static_cast<unsigned char>(character), outline, 10.0f,
                                      advance)) {
      std::fprintf(stderr, "no outline of %c in %s\n", character, font.c_str());
      failed_ = true;
      return;
    }
    HoleCase c{std::string("'") + character + "' of " + device.GetFontFamily(), {}, {}};
    for (const KFontOutlineContour& contour : outline) {
      KContour& records = c.contours.emplace_back();
      for (const KFontOutlinePoint& point : contour) {
        records.emplace_back(static_cast<std::int32_t>(c.vertices.size()), 1, point.curve);
        c.vertices.emplace_back(KPoint(static_cast<float>(point.point.x * 0.001),
                                       static_cast<float>(point.point.y * 0.001), 0.0f));
      }
    }
    holes_.push_back(std::move(c));
  }

  bool Write(const char* path) {
    std::vector<std::uint8_t> file;
    Put(file, "OMBGEO01", 8);
    U32(file, static_cast<std::uint32_t>(rows_.size()));
    for (Row& row : rows_) {
      KOracleRecordEncoder encoder;
      std::vector<std::uint8_t> records;
      if (!encoder.Encode(*row.resource, records)) {
        std::fprintf(stderr, "%s (%s): %s\n", row.creator.c_str(), row.parameters.c_str(),
                     encoder.GetError().c_str());
        return false;
      }
      Text(file, row.creator);
      Text(file, row.parameters);
      U32(file, static_cast<std::uint32_t>(records.size()));
      file.insert(file.end(), records.begin(), records.end());
      if (!Mesh(file, *row.resource, encoder.GetLetterNumbers())) {
        std::fprintf(stderr, "%s (%s): a vertex the records do not carry\n", row.creator.c_str(),
                     row.parameters.c_str());
        return false;
      }
    }
    Put(file, "HOLES", 5);
    U32(file, static_cast<std::uint32_t>(holes_.size()));
    for (HoleCase& c : holes_) {
      Text(file, c.name);
      U32(file, static_cast<std::uint32_t>(c.vertices.size()));
      for (const KVertex& v : c.vertices) {
        Float(file, v.Position.x);
        Float(file, v.Position.y);
        Float(file, v.Position.z);
      }
      Contours(file, c.contours);
      KTriangulation triangulation;
      triangulation.TriangulateWithHoles(c.contours, c.vertices, KVector(0.0f, 0.0f, 1.0f));
      Contours(file, c.contours);
      std::vector<KFace> faces;
      triangulation.TriangulateContours(c.contours, c.vertices, faces, KVector(0.0f, 0.0f, 1.0f),
                                        false, 0);
      U32(file, static_cast<std::uint32_t>(faces.size()));
      for (const KFace& face : faces) {
        for (int corner : {face.a, face.b, face.c}) U32(file, static_cast<std::uint32_t>(corner));
        U8(file, (face.EdgeFlags[0] != 0 ? 1 : 0) | (face.EdgeFlags[1] != 0 ? 2 : 0) |
                     (face.EdgeFlags[2] != 0 ? 4 : 0));
      }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path);
      return false;
    }
    std::printf("%zu rows and %zu hole cases written to %s\n", rows_.size(), holes_.size(), path);
    return !failed_;
  }

 private:
  static std::string Describe(const std::string& parameters, const Common& common) {
    std::ostringstream text;
    text << parameters;
    const Common plain;
    if (common.smoothAngle != plain.smoothAngle) text << " smooth=" << common.smoothAngle;
    if (common.distortionType != plain.distortionType) text << " noise=" << common.distortionRange;
    return text.str();
  }

  static void Put(std::vector<std::uint8_t>& f, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    f.insert(f.end(), p, p + n);
  }
  static void U8(std::vector<std::uint8_t>& f, unsigned v) {
    f.push_back(static_cast<std::uint8_t>(v));
  }
  static void U16(std::vector<std::uint8_t>& f, unsigned v) {
    U8(f, v & 0xFF);
    U8(f, v >> 8);
  }
  static void U32(std::vector<std::uint8_t>& f, std::uint32_t v) {
    U16(f, v & 0xFFFF);
    U16(f, v >> 16);
  }
  static void Float(std::vector<std::uint8_t>& f, float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    U32(f, bits);
  }
  static void Text(std::vector<std::uint8_t>& f, const std::string& s) {
    U16(f, static_cast<unsigned>(s.size()));
    Put(f, s.data(), s.size());
  }
  static void Contours(std::vector<std::uint8_t>& f, const KContourList& contours) {
    U32(f, static_cast<std::uint32_t>(contours.size()));
    for (const KContour& contour : contours) {
      U32(f, static_cast<std::uint32_t>(contour.size()));
      for (const KEdgeVertex& r : contour) {
        U32(f, static_cast<std::uint32_t>(r.index));
        U8(f, r.edgeFlag);
        U8(f, r.userFlag);
      }
    }
  }
  static void Vector(std::vector<std::uint8_t>& f, const KVector& v) {
    Float(f, v.x);
    Float(f, v.y);
    Float(f, v.z);
  }

  // The mesh; with letter numbers (vertex index of layer 0 -> record
  // number) the vertices are renumbered into the records' order.
  static bool Mesh(std::vector<std::uint8_t>& f, const KGeometryResource& r,
                   const std::map<int, int>& numbers) {
    const int count = static_cast<int>(r.Vertices.size());
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    if (!numbers.empty()) {
      const int d = static_cast<int>(numbers.size());
      if (count % d != 0) return false;
      for (int i = 0; i < count; ++i) {
        const auto it = numbers.find(i % d);
        if (it == numbers.end()) return false;
        order[static_cast<std::size_t>(i)] = (i / d) * d + it->second;
      }
    }
    std::vector<KPoint> positions(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      positions[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] =
          r.Vertices[static_cast<std::size_t>(i)].Position;
    U32(f, static_cast<std::uint32_t>(count));
    for (const KPoint& p : positions) {
      Float(f, p.x);
      Float(f, p.y);
      Float(f, p.z);
    }
    U32(f, static_cast<std::uint32_t>(r.Surfaces.size()));
    for (const auto& s : r.Surfaces) {
      U32(f, s->MaterialId);
      U8(f, static_cast<unsigned>(s->DistortionType));
      Float(f, s->DistortionRange);
      U8(f, s->HasTextureCoordinates ? 1 : 0);
      U32(f, static_cast<std::uint32_t>(s->Faces.size()));
      for (const KFace& face : s->Faces) {
        for (int corner : {face.a, face.b, face.c})
          U32(f, static_cast<std::uint32_t>(order[static_cast<std::size_t>(corner)]));
        U8(f, (face.EdgeFlags[0] != 0 ? 1 : 0) | (face.EdgeFlags[1] != 0 ? 2 : 0) |
                  (face.EdgeFlags[2] != 0 ? 4 : 0));
        U8(f, static_cast<unsigned>(face.ShadingFlags));
        for (const KUVCoordinates& uv : face.uv) {
          Float(f, uv.u);
          Float(f, uv.v);
        }
        Vector(f, face.FaceNormal);
        for (const KVector& n : face.VertexNormals) Vector(f, n);
      }
    }
    return true;
  }

  std::vector<Row> rows_;
  std::vector<HoleCase> holes_;
  unsigned nextId_ = 1;
  bool failed_ = false;
};

using Torus = KGeometryResourceTorusCreator;
using Cylinder = KGeometryResourceCylinderCreator;
using Sphere = KGeometryResourceSphereCreator;
using Plane = KGeometryResourcePlaneCreator;
using TexturedPlane = KGeometryResourceTexturedPlaneCreator;
using Box = KGeometryResourceBoxCreator;
using Arrow = KGeometryResourceArrowCreator;
using Gear = KGeometryResourceGearCreator;
using Studded = KGeometryResourceExtrudedSphereCreator;
using Extrude = KGeometryResourceExtrudeCreator;

// The tiling counts and logical sum of a row.
struct Tiles {
  int filled1, empty1, offset1, filled2, empty2, offset2, sum;
};

template <class TBlock>
void SetTiles(TBlock& p, const Tiles& t) {
  p.FilledAxis1 = t.filled1;
  p.EmptyAxis1 = t.empty1;
  p.OffsetAxis1 = t.offset1;
  p.FilledAxis2 = t.filled2;
  p.EmptyAxis2 = t.empty2;
  p.OffsetAxis2 = t.offset2;
  p.LogicalSum = t.sum;
}

std::string Describe(const Tiles& t) {
  std::ostringstream text;
  text << "tiles=" << t.filled1 << "/" << t.empty1 << "/" << t.offset1 << "," << t.filled2 << "/"
       << t.empty2 << "/" << t.offset2 << " sum=" << t.sum;
  return text.str();
}

// A profile layer of points in thousandths.
using Layer = std::vector<KPoint2>;

void SetProfile(Extrude& e, const std::vector<Layer>& layers, bool closed) {
  KShape2* profile = e.GetProfile();
  profile->Layers[0]->Points.clear();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (i > 0) profile->AddLayer();
    for (const KPoint2& p : layers[i]) {
      KShape2Point point;
      point.Start = p;
      point.Position = p;
      profile->Layers.back()->Points.push_back(point);
    }
  }
  profile->Flags.Closed = closed;
}

// A star of n tips, in thousandths: outer radius 2000, inner 900.
Layer Star(int n, int cx = 0, int cy = 0) {
  Layer layer;
  for (int i = 0; i < 2 * n; ++i) {
    const double a = i * 3.14159265358979323846 / n;
    const double radius = i % 2 == 0 ? 2000.0 : 900.0;
    layer.emplace_back(cx + static_cast<int>(radius * std::cos(a)),
                       cy + static_cast<int>(radius * std::sin(a)));
  }
  return layer;
}

void AddRows(Table& t) {
  // Torus: both line flags, each alone, the smallest and largest grids,
  // a block loaded out of range (clamped), and the tilings.
  struct TorusCase {
    float radius1, radius2;
    int sides1, sides2;
    bool lines1, lines2;
  };
  for (const TorusCase& c :
       {TorusCase{1.0f, 0.3f, 30, 15, true, true}, TorusCase{1.0f, 0.3f, 12, 8, true, false},
        TorusCase{2.0f, 0.5f, 12, 8, false, true}, TorusCase{1.0f, 0.3f, 3, 3, false, false},
        TorusCase{1.0f, 0.3f, 100, 100, true, true},
        TorusCase{-1.0f, 0.0f, 1000, -5, true, true}}) {
    std::ostringstream text;
    text << "radius1=" << c.radius1 << " radius2=" << c.radius2 << " sides1=" << c.sides1
         << " sides2=" << c.sides2 << " lines=" << c.lines1 << "," << c.lines2;
    t.Add<Torus>("CreateTorus", text.str(), CreatorTypeTorus, [c](Torus& x) {
      auto& p = x.CreatorParameters;
      p.Radius1 = c.radius1;
      p.Radius2 = c.radius2;
      p.Sides1 = c.sides1;
      p.Sides2 = c.sides2;
      p.Radius1Lines = c.lines1;
      p.Radius2Lines = c.lines2;
    });
  }
  for (const Tiles& tiles : {Tiles{1, 1, 0, 1, 1, 0, 0}, Tiles{2, 1, 1, 1, 2, 0, 1},
                             Tiles{1, 1, 0, 1, 1, 0, 2}, Tiles{3, 2, 4, 2, 3, 1, 7},
                             Tiles{1, 0, 0, 2, 2, 70000, 2}, Tiles{0, -3, -2, -1, 1, 0, 1}}) {
    t.Add<Torus>("CreateTiledTorus", "sides1=20 sides2=10 " + Describe(tiles), CreatorTypeTorus,
                 [tiles](Torus& x) {
                   auto& p = x.CreatorParameters;
                   p.Sides1 = 20;
                   p.Sides2 = 10;
                   p.Tiling = true;
                   SetTiles(p, tiles);
                 });
  }

  // Textured plane: outline, grid and any other lines mode; out of range.
  struct PlaneCase {
    float width, height;
    int columns, rows, mode;
  };
  for (const PlaneCase& c : {PlaneCase{2.0f, 1.0f, 3, 2, 0}, PlaneCase{2.0f, 1.0f, 3, 2, 1},
                             PlaneCase{1.5f, 3.0f, 1, 1, 5}, PlaneCase{4.0f, 4.0f, 100, 100, 0},
                             PlaneCase{0.0f, -2.0f, 0, 500, 1}}) {
    std::ostringstream text;
    text << "width=" << c.width << " height=" << c.height << " segments=" << c.columns << "x"
         << c.rows << " lines=" << c.mode;
    t.Add<TexturedPlane>("CreateTexturedPlane", text.str(), CreatorTypeTexturedPlane,
                         [c](TexturedPlane& x) {
                           auto& p = x.CreatorParameters;
                           p.Width = c.width;
                           p.Height = c.height;
                           p.WidthSegments = c.columns;
                           p.HeightSegments = c.rows;
                           p.LinesMode = c.mode;
                         });
  }

  // Plane: the lines modes, one and a hundred sides, out of range, tilings.
  struct SquareCase {
    float size;
    int sides, mode;
  };
  for (const SquareCase& c :
       {SquareCase{2.0f, 2, 0}, SquareCase{2.0f, 5, 1}, SquareCase{3.0f, 4, 9},
        SquareCase{1.0f, 1, 0}, SquareCase{10.0f, 100, 1}, SquareCase{-1.0f, 0, 0}}) {
    std::ostringstream text;
    text << "size=" << c.size << " sides=" << c.sides << " lines=" << c.mode;
    t.Add<Plane>("CreatePlane", text.str(), CreatorTypePlane, [c](Plane& x) {
      auto& p = x.CreatorParameters;
      p.Size = c.size;
      p.Sides = c.sides;
      p.LinesMode = c.mode;
    });
  }
  for (const Tiles& tiles : {Tiles{1, 1, 0, 1, 1, 0, 0}, Tiles{2, 1, 0, 1, 1, 1, 1},
                             Tiles{1, 2, 1, 2, 1, 0, 2}, Tiles{2, 0, 0, 1, 1, 0, 3}}) {
    t.Add<Plane>("CreateTiledPlane", "sides=8 " + Describe(tiles), CreatorTypePlane,
                 [tiles](Plane& x) {
                   auto& p = x.CreatorParameters;
                   p.Sides = 8;
                   p.Tiling = true;
                   SetTiles(p, tiles);
                 });
  }

  // Box: the single box, the segmented box in every lines mode, segments
  // loaded as 0 (the single box), the tiled and skew-tiled forms.
  struct BoxCase {
    float size;
    int segments, mode;
  };
  for (const BoxCase& c : {BoxCase{1.0f, 1, 0}, BoxCase{2.0f, 0, 1}, BoxCase{-3.0f, 1, 0}}) {
    std::ostringstream text;
    text << "size=" << c.size << " segments=" << c.segments;
    t.Add<Box>("CreateBox", text.str(), CreatorTypeBox, [c](Box& x) {
      x.CreatorParameters.Size = c.size;
      x.CreatorParameters.Segments = c.segments;
      x.CreatorParameters.LinesMode = c.mode;
    });
  }
  for (const BoxCase& c : {BoxCase{1.0f, 2, 0}, BoxCase{1.0f, 3, 1}, BoxCase{2.0f, 4, 2},
                           BoxCase{1.0f, 3, 7}, BoxCase{1.0f, 100, 1}, BoxCase{1.0f, 250, 0}}) {
    std::ostringstream text;
    text << "size=" << c.size << " segments=" << c.segments << " lines=" << c.mode;
    t.Add<Box>("CreateSegmentedBox", text.str(), CreatorTypeBox, [c](Box& x) {
      x.CreatorParameters.Size = c.size;
      x.CreatorParameters.Segments = c.segments;
      x.CreatorParameters.LinesMode = c.mode;
    });
  }
  for (const Tiles& tiles :
       {Tiles{3, 1, 0, 1, 2, 0, 1}, Tiles{1, 1, 0, 1, 1, 0, 0}, Tiles{2, 1, 1, 1, 1, 0, 2}}) {
    for (int segments : {1, 5}) {
      t.Add<Box>("CreateTilledBox", "segments=" + std::to_string(segments) + " " + Describe(tiles),
                 CreatorTypeBox, [tiles, segments](Box& x) {
                   auto& p = x.CreatorParameters;
                   p.Segments = segments;
                   p.Tiling = true;
                   SetTiles(p, tiles);
                 });
    }
  }
  for (const Tiles& tiles : {Tiles{3, 1, 0, 1, 2, 0, 1}, Tiles{1, 1, 0, 1, 1, 0, 0},
                             Tiles{2, 2, 1, 2, 2, 3, 2}, Tiles{1, 3, 0, 3, 1, 2, 9}}) {
    t.Add<Box>("CreateSkewTilledBox", "segments=4 " + Describe(tiles), CreatorTypeBox,
               [tiles](Box& x) {
                 auto& p = x.CreatorParameters;
                 p.Segments = 4;
                 p.Tiling = true;
                 p.SkewTiling = true;
                 SetTiles(p, tiles);
               });
  }

  // Sphere: every lines style (horizontal, vertical, empty pole), odd and
  // even sides at both ends of the range, out of range; tilings.
  struct SphereCase {
    int sides;
    bool horizontal, vertical, emptyPole;
  };
  for (const SphereCase& c :
       {SphereCase{30, true, true, true}, SphereCase{30, false, true, true},
        SphereCase{30, true, true, false}, SphereCase{12, true, false, true},
        SphereCase{12, false, true, false}, SphereCase{12, false, false, false},
        SphereCase{3, true, true, false}, SphereCase{4, false, true, true},
        SphereCase{5, false, true, true}, SphereCase{100, true, true, false},
        SphereCase{-8, true, true, false}}) {
    std::ostringstream text;
    text << "sides=" << c.sides << " lines=" << c.horizontal << "," << c.vertical
         << " emptyPole=" << c.emptyPole;
    t.Add<Sphere>("CreateSphere", text.str(), CreatorTypeSphere, [c](Sphere& x) {
      auto& p = x.CreatorParameters;
      p.Sides = c.sides;
      p.HorizontalLines = c.horizontal;
      p.VerticalLines = c.vertical;
      p.EmptyPole = c.emptyPole;
    });
  }
  for (const Tiles& tiles :
       {Tiles{1, 1, 0, 1, 1, 0, 2}, Tiles{2, 1, 0, 3, 1, 1, 0}, Tiles{1, 2, 3, 2, 2, 0, 1}}) {
    for (int sides : {9, 16}) {
      t.Add<Sphere>("CreateTiledSphere", "sides=" + std::to_string(sides) + " " + Describe(tiles),
                    CreatorTypeSphere, [tiles, sides](Sphere& x) {
                      auto& p = x.CreatorParameters;
                      p.Sides = sides;
                      p.Tiling = true;
                      SetTiles(p, tiles);
                    });
    }
  }

  // Extruded sphere: its four switches, the smallest sides, out of range.
  struct StuddedCase {
    int sides;
    bool inside, baseFaces, bottomAndTop, allLines;
    float baseSize, topSize;
  };
  for (const StuddedCase& c : {StuddedCase{9, false, true, true, true, 50.0f, 60.0f},
                               StuddedCase{9, true, true, true, true, 50.0f, 60.0f},
                               StuddedCase{10, true, false, false, false, 30.0f, 80.0f},
                               StuddedCase{9, false, false, true, false, 50.0f, 60.0f},
                               StuddedCase{5, true, true, true, true, 100.0f, 0.0f},
                               StuddedCase{2, false, true, true, true, -5.0f, 150.0f}}) {
    std::ostringstream text;
    text << "sides=" << c.sides << " inside=" << c.inside << " baseFaces=" << c.baseFaces
         << " caps=" << c.bottomAndTop << " allLines=" << c.allLines << " base=" << c.baseSize
         << " top=" << c.topSize;
    t.Add<Studded>("CreateExtrudedSphere", text.str(), CreatorTypeExtrudedSphere, [c](Studded& x) {
      auto& p = x.CreatorParameters;
      p.Sides = c.sides;
      p.InsideSphere = c.inside;
      p.BaseFaces = c.baseFaces;
      p.BottomAndTop = c.bottomAndTop;
      p.AllLines = c.allLines;
      p.BaseSize = c.baseSize;
      p.TopSize = c.topSize;
    });
  }

  // Cylinder: full and sliced, with and without vertical lines, the ends of
  // the ranges and a loaded angle beyond them.
  struct CylinderCase {
    int sides;
    bool lines, slicing;
    float angle;
  };
  for (const CylinderCase& c :
       {CylinderCase{20, true, false, 180.0f}, CylinderCase{3, false, false, 0.0f},
        CylinderCase{100, true, false, 0.0f}, CylinderCase{20, true, true, 180.0f},
        CylinderCase{12, false, true, 90.0f}, CylinderCase{7, true, true, 359.0f},
        CylinderCase{8, true, true, 0.0f}, CylinderCase{16, true, true, 400.0f},
        CylinderCase{0, true, true, -30.0f}}) {
    std::ostringstream text;
    text << "sides=" << c.sides << " lines=" << c.lines;
    if (c.slicing) text << " angle=" << c.angle;
    t.Add<Cylinder>(c.slicing ? "CreateSlicedCylinder" : "CreateFullCylinder", text.str(),
                    CreatorTypeCylinder, [c](Cylinder& x) {
                      auto& p = x.CreatorParameters;
                      p.Sides = c.sides;
                      p.VerticalLines = c.lines;
                      p.Slicing = c.slicing;
                      p.Angle = c.angle;
                    });
  }

  // Arrow: straight and bent both ways, to the full turn, one segment,
  // loaded beyond the ranges (a head narrower than the shaft).
  struct ArrowCase {
    int alfa, segments;
    float length, width, headWidth;
  };
  for (const ArrowCase& c :
       {ArrowCase{0, 10, 4.0f, 0.2f, 0.8f}, ArrowCase{90, 10, 4.0f, 0.2f, 0.8f},
        ArrowCase{-90, 6, 3.0f, 0.3f, 0.9f}, ArrowCase{360, 20, 6.0f, 0.2f, 0.8f},
        ArrowCase{-360, 20, 6.0f, 0.2f, 0.8f}, ArrowCase{45, 1, 2.0f, 0.2f, 0.8f},
        ArrowCase{500, 200, -1.0f, 0.5f, 0.1f}}) {
    std::ostringstream text;
    text << "alfa=" << c.alfa << " segments=" << c.segments << " length=" << c.length
         << " width=" << c.width << " headWidth=" << c.headWidth;
    t.Add<Arrow>("CreateArrow", text.str(), CreatorTypeArrow, [c](Arrow& x) {
      auto& p = x.CreatorParameters;
      p.Alfa = c.alfa;
      p.Segments = c.segments;
      p.Length = c.length;
      p.Width = c.width;
      p.HeadWidth = c.headWidth;
    });
  }

  // Gear: the default, the fewest and most teeth and layers (every wall
  // table), twist and taper, the base at its ends, a loaded block whose
  // bore reaches beyond the teeth.
  struct GearCase {
    int teeth, segments, twist;
    float taper, base, internal, external;
  };
  for (const GearCase& c :
       {GearCase{10, 1, 0, 0.0f, 0.5f, 0.5f, 1.0f}, GearCase{3, 2, 0, 0.0f, 0.0f, 0.5f, 1.0f},
        GearCase{12, 3, 30, 0.5f, 1.0f, 0.5f, 1.0f}, GearCase{8, 4, 180, 0.2f, 0.5f, 0.5f, 1.0f},
        GearCase{50, 50, 90, 0.3f, 0.5f, 0.5f, 1.0f}, GearCase{0, 0, -20, -1.0f, 2.0f, 2.0f, 1.0f},
        GearCase{80, 70, 400, 0.0f, 0.5f, 0.0f, 0.0f}}) {
    std::ostringstream text;
    text << "teeth=" << c.teeth << " segments=" << c.segments << " twist=" << c.twist
         << " taper=" << c.taper << " base=" << c.base << " radii=" << c.internal << ","
         << c.external;
    t.Add<Gear>("CreateGear", text.str(), CreatorTypeGear, [c](Gear& x) {
      auto& p = x.CreatorParameters;
      p.Teeth = c.teeth;
      p.Segments = c.segments;
      p.Twist = c.twist;
      p.Taper = c.taper;
      p.Base = c.base;
      p.InternalRadius = c.internal;
      p.ExternalRadius = c.external;
    });
  }

  // Extrusions of profiles: open and closed, radial and linear, closed
  // contours running either way, two layers and an empty one, a figure of
  // eight (no cap), a hollow contour (its cap cannot be cut), segments
  // beyond the ranges, a negative height, and a closed contour of a
  // thousand points.
  const Layer triangle = {{0, 0}, {1000, -500}, {0, -1500}};
  const Layer square = {{0, 0}, {2000, 0}, {2000, -2000}, {0, -2000}};
  const Layer eight = {{0, 0}, {1000, -1000}, {1000, 0}, {0, -1000}};
  Layer circle;
  for (int i = 0; i < 1000; ++i) {
    const double a = i * 2 * 3.14159265358979323846 / 1000;
    circle.emplace_back(static_cast<int>(3000 * std::cos(a)),
                        static_cast<int>(-3000 * std::sin(a)));
  }
  struct ExtrudeCase {
    const char* name;
    std::vector<Layer> layers;
    bool closed, radial;
    int segments;
    float height;
  };
  const std::vector<ExtrudeCase> extrudes = {
      {"triangle", {triangle}, false, true, 10, 0.4f},
      {"triangle", {triangle}, true, true, 10, 0.4f},
      {"square", {square}, true, true, 2, 1.0f},
      {"square", {square}, true, true, 500, -0.5f},
      {"square drawn the other way", {Layer(square.rbegin(), square.rend())}, true, true, 8, 0.4f},
      {"star and square", {Star(5), square, {}}, true, true, 6, 0.3f},
      {"triangle", {triangle}, false, false, 1, 0.8f},
      {"triangle", {triangle}, true, false, 1, 0.8f},
      {"square", {square}, true, false, 3, 0.8f},
      {"star", {Star(6)}, true, false, 4, 0.5f},
      {"star and square", {Star(5, 4000, 0), square, {{0, 0}}}, true, false, 2, 1.2f},
      {"eight", {eight}, true, false, 1, 0.8f},
      {"square", {square}, true, false, 0, -0.4f},
      {"square", {square}, false, false, 300, 0.4f},
      {"circle", {circle}, true, false, 10, 1.0f},
  };
  for (const ExtrudeCase& c : extrudes) {
    std::ostringstream text;
    text << c.name << " closed=" << c.closed << " segments=" << c.segments
         << " height=" << c.height;
    t.Add<Extrude>(c.radial ? "CreateRadialExtrude" : "CreateLinearExtrude", text.str(),
                   c.radial ? CreatorTypeRadialExtrude : CreatorTypeLinearExtrude, [c](Extrude& x) {
                     SetProfile(x, c.layers, c.closed);
                     x.CreatorParameters.Segments = c.segments;
                     x.CreatorParameters.Height = c.height;
                   });
  }

  // The common block: smooth angles across the range, and the noise.
  for (int angle : {0, 90, 180}) {
    Common common;
    common.smoothAngle = angle;
    t.Add<Torus>(
        "CreateTorus", "radius1=1 radius2=0.5 sides1=12 sides2=9", CreatorTypeTorus,
        [](Torus& x) {
          x.CreatorParameters.Sides1 = 12;
          x.CreatorParameters.Sides2 = 9;
          x.CreatorParameters.Radius2 = 0.5f;
        },
        common);
  }
  Common noise;
  noise.distortionType = 1;
  noise.distortionRange = 0.125f;
  noise.smoothAngle = 45;
  t.Add<Cylinder>(
      "CreateFullCylinder", "sides=12 lines=1", CreatorTypeCylinder,
      [](Cylinder& x) { x.CreatorParameters.Sides = 12; }, noise);

  // Letters of the installed font: their counters bridged into the
  // outline; solid in layers, and flat.
  for (char character : {'B', 'O', '8'}) {
    t.AddLetter("DejaVu Sans", character, 1, 0.2f, true);
    t.AddLetter("DejaVu Sans", character, 3, 0.5f, false);
  }
  t.AddLetter("DejaVu Sans", '8', 30, 0.2f, true);
  Common flatShading;
  flatShading.smoothAngle = 0;
  t.AddLetter("DejaVu Serif", 'B', 2, 0.3f, true, flatShading);

  // Hole merging of glyph outlines and of the cases that choose between
  // bridges, parents and reversals.
  for (char character : {'B', 'O', '8', 'e', '%'}) t.AddGlyphHoles("DejaVu Sans", character);
  t.AddGlyphHoles("DejaVu Serif", 'B');
  using Points = std::vector<std::pair<float, float>>;
  const Points outer = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  const Points hole = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};
  const Points outerReversed(outer.rbegin(), outer.rend());
  const Points holeReversed(hole.rbegin(), hole.rend());
  t.AddHoles("square with a hole", {outer, hole});
  t.AddHoles("square with a hole, both reversed", {outerReversed, holeReversed});
  t.AddHoles("two holes",
             {outer, {{1, 1}, {4, 1}, {4, 4}, {1, 4}}, {{6, 6}, {9, 6}, {9, 9}, {6, 9}}});
  t.AddHoles("nested: outer, hole, island, hole in the island",
             {{{0, 0}, {0, 20}, {20, 20}, {20, 0}},
              {{2, 2}, {18, 2}, {18, 18}, {2, 18}},
              {{5, 5}, {5, 15}, {15, 15}, {15, 5}},
              {{8, 8}, {12, 8}, {12, 12}, {8, 12}}});
  t.AddHoles("a hole outside every outer contour", {outer, {{13, 3}, {17, 3}, {17, 7}, {13, 7}}});
  t.AddHoles("a hole touching its outer contour", {outer, {{0, 3}, {7, 3}, {7, 7}, {0, 7}}});
  // Two walls keep every outer vertex but the last from the first hole:
  // its bridge goes in before the outer contour's first record.
  t.AddHoles("a hole only the last outer vertex reaches",
             {outer,
              {{8.5f, 0.5f}, {9.5f, 0.5f}, {9.5f, 1.5f}, {8.5f, 1.5f}},
              {{7, 0.2f}, {7.5f, 0.2f}, {7.5f, 9.8f}, {7, 9.8f}},
              {{8, 5}, {9.9f, 5}, {9.9f, 5.5f}, {8, 5.5f}}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: runtime_geometry_oracle <output file>\n");
    return 2;
  }
  Table table;
  AddRows(table);
  return table.Write(argv[1]) ? 0 : 1;
}
