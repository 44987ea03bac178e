#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/kcolor.h"
#include "core/kface.h"
#include "core/kvertex.h"
#include "import/kimport.h"
#include "mesh/ktriangulation.h"

class KGeometryResource;
class KImportSceneBuilder;
class KRecordReader;

// The reader of LightWave object files, LWO2 and the older LWOB. Both are
// IFF files: a "FORM" chunk whose body starts with the form type and goes on
// with chunks of a four-character id, a 32-bit size and a body padded to an
// even length; every number is big-endian.
//
// The file is read whole into records first (layers of points, triangles
// and UV maps, the surface names, the surfaces and the image clips);
// CreateObjects then turns the records into scene objects. Every chunk
// handler is bounded by its chunk: it never reads past the chunk's end, and
// the reader goes on at the declared end plus the pad byte whatever the
// handler consumed. Indices are checked where they are read: a polygon that
// names a point the layer does not have is dropped (one log line per
// chunk), and so are UV entries and polygon tags that name no point or
// polygon. A failed read empties every record, and so does a read of more
// points and faces than the import's budget.
class KImportLWO : public KImport {
 public:
  static constexpr std::uint32_t IdForm = 0x464F524D;  // "FORM"
  static constexpr std::uint32_t IdLWO2 = 0x4C574F32;  // "LWO2"
  static constexpr std::uint32_t IdLWOB = 0x4C574F42;  // "LWOB"
  // The bytes of a surface, map or clip name, its zero included.
  static constexpr int NameLimit = 255;
  // A polygon tag entry that no "PTAG" chunk set.
  static constexpr std::uint32_t NoTag = UINT32_MAX;

  struct KLWOTextureCoordinate {
    float u = 0.0f;
    float v = 0.0f;
  };

  // One UV map of a layer: the coordinates of each point, indexed by the
  // point's number in the layer; points the map does not list keep (0, 0).
  struct KLWOMap {
    std::string name;
    std::vector<KLWOTextureCoordinate> coordinates;
  };

  // One triangle of a layer as its polygon was cut: its corners, points of
  // the layer, and the visibility of its edges a-b, b-c, c-a (nonzero:
  // visible). What a face of the object takes of it; the rest of the face
  // is made when the object is.
  struct KLWOTriangle {
    int a = 0;
    int b = 0;
    int c = 0;
    unsigned char edgeFlags[3] = {0, 0, 0};
  };

  // One layer of the object.
  struct KLWOLayer {
    // Positions as (x, y, -z) of the file's values.
    std::vector<KVertex> points;
    // Triangles; the indices refer to points of this layer.
    std::vector<KLWOTriangle> faces;
    // One entry per face: in LWO2 files the index of the polygon the face
    // came from (counted within its polygon chunk), in LWOB files the
    // surface index into the tags.
    std::vector<std::uint32_t> faceSurfaces;
    // The tag of each polygon index from "PTAG" chunks of type "SURF",
    // NoTag where none was given; as long as the longest polygon chunk.
    std::vector<std::uint32_t> polygonTags;
    std::vector<KLWOMap> uvMaps;
  };

  // One surface, as much of it as the scene's materials take.
  struct KLWOSurface {
    // The still image of the clip that the surface's first image block
    // names, as written; empty when none.
    std::string textureName;
    KColor color{0.0f, 0.0f, 0.0f};
    bool doubleSided = false;
    bool smoothing = false;
    // The image block named a UV map: uvMapName, which was at uvMapIndex
    // (-1: absent) in the layer that was current when the surface was read.
    // The map is looked up by its name in every layer that is built.
    bool hasUVMap = false;
    std::int32_t uvMapIndex = -1;
    std::string uvMapName;
  };

  // One object to make: the faces of one tag in one layer, with only the
  // vertices they use, renumbered from 0 in the order of the layer.
  struct KLWOObject {
    std::size_t layer = 0;
    std::uint32_t tag = 0;
    std::vector<KVertex> vertices;
    std::vector<KFace> faces;
    // The faces carry texture coordinates of the surface's UV map.
    bool textured = false;
  };

  KImportLWO() = default;
  KImportLWO(const KImportLWO&) = delete;
  KImportLWO& operator=(const KImportLWO&) = delete;

  // Whether the bytes start with the header of a file this reader takes:
  // "FORM", a size of at least 4 and the form type "LWO2" or "LWOB".
  static bool CheckHeader(const char* data, std::size_t size);
  // Opens the file (a regular file only) and checks its header.
  bool CheckFormat(const std::string& fileName) override;

  // Reads a whole file into the records; false (logged) on any failure,
  // with every record emptied. Every call starts from empty records.
  bool Read(const std::string& fileName) override;
  bool ReadBuffer(const char* data, std::size_t size);
  // By its content, a LightWave object of a version the program does not
  // read, or of one it reads whose form is too small for its type; by its
  // name, any other file (an IFF file of another form type among them).
  KFileProblem Refusal(const std::string& fileName, bool byName) override;
  std::uint64_t PolygonsWithoutFaces() const override { return withoutFaces_; }

  // The objects of the records, one per tag that has faces in each layer,
  // the layers in file order and the tags ascending within each. Faces whose
  // tag names no surface name are left out (one log line per layer).
  // Texture coordinates come from the map that the tag's surface names,
  // looked up by name in the object's own layer: u as stored, 1 - v, and
  // (0, 1) for a point the map does not list. Every face carries the smooth
  // tag.
  bool CollectObjects(std::vector<KLWOObject>& objects) const;

  // Fills an empty resource with one object as one surface; false when the
  // resource cannot hold it.
  static bool FillResource(const KLWOObject& object, KGeometryResource& resource);

  // Makes the objects of the records through the builder: for each object
  // (CollectObjects) the material of its tag, made the first time a tag is
  // used and shared by every layer after (named after the tag, with the
  // surface's colour, sides and shading, and its image as the texture
  // name), then one instance named after the file (GroupName). The
  // instances' ids are appended to instanceIds; they are the file's
  // top-level objects. Logs the end of the import. False at the builder's
  // first failure.
  bool CreateObjects(KImportSceneBuilder& builder, std::vector<unsigned>& instanceIds) const;
  bool BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) override {
    return CreateObjects(builder, topLevelIds);
  }

  // The position of the first UV map of that name in the current layer, -1
  // when there is none or no current layer.
  int FindVertexMap(const std::string& name) const;
  // Deletes every layer; no layer is current afterwards.
  void ClearLayers();

  // The records of the last read.
  std::uint32_t FileType() const { return fileType_; }
  const std::vector<std::unique_ptr<KLWOLayer>>& Layers() const { return layers_; }
  const std::vector<std::string>& Tags() const { return tags_; }
  const std::map<std::string, KLWOSurface>& Surfaces() const { return surfaces_; }
  const std::map<std::uint32_t, std::string>& Clips() const { return clips_; }

 private:
  void Clear();
  bool ReadForm();
  // One object of the records before it is copied out: its faces (their
  // numbers in the layer, in order), the points they use (ascending) and
  // the new number of each, and the UV map of its surface (null: none).
  struct KLWOObjectFaces {
    std::size_t layer = 0;
    std::uint32_t tag = 0;
    const KLWOLayer* records = nullptr;
    // Entries of a tag and face list: the face's number is the low half.
    const std::uint64_t* begin = nullptr;
    const std::uint64_t* end = nullptr;
    const std::vector<std::uint32_t>* used = nullptr;
    const std::vector<std::uint32_t>* renumber = nullptr;
    const KLWOMap* map = nullptr;

    std::size_t FaceCount() const { return static_cast<std::size_t>(end - begin); }
    // Face i as the object holds it: renumbered, with its texture
    // coordinates and the smooth tag.
    KFace Face(std::size_t i) const;
  };
  // Hands each object, in the order of CollectObjects, to visit; false when
  // visit does.
  bool VisitObjects(const std::function<bool(const KLWOObjectFaces&)>& visit) const;
  // FillResource straight from the records.
  static bool FillResource(const KLWOObjectFaces& object, KGeometryResource& resource);
  static int FindMap(const KLWOLayer* layer, const std::string& name);
  // Counts points or faces against the import's budget; false (logged,
  // the reader failed) past it.
  bool Spend(std::size_t elements);

  // Primitive readers; each logs its own message and fails the reader.
  bool ImportUInt(std::uint32_t& value);
  bool ImportUShort(std::uint16_t& value);
  bool ImportShort(std::int16_t& value);
  bool ImportFloat(float& value);
  // A zero-terminated name and its pad byte; the bytes consumed, or -1.
  int ImportString(std::string& value);
  // A variable-length index; the bytes consumed (2 or 4), 0 on failure.
  int ImportVX(std::uint32_t& value);
  bool ReadChunkHeader(std::uint32_t& id, std::uint32_t& size);
  bool ReadSubChunkHeader(std::uint32_t& id, std::uint16_t& size);
  // Leaves the chunk entered last, then drops its pad byte when its size is
  // odd and the enclosing chunk holds one.
  bool LeaveChunk(std::int64_t size, const char* message);
  // The current layer; in LWO2 files geometry before the first "LAYR" goes
  // into a layer of its own made here.
  KLWOLayer* GeometryLayer();
  bool AddLayer();

  // Chunk handlers, each bounded by its chunk.
  bool ImportPoints(std::uint32_t size);
  bool LWO2ImportFaces();
  bool LWOBImportFaces();
  bool ImportMaterialMapping();
  bool ImportMapping();
  bool ImportTags();
  bool ImportMaps();
  bool LWO2ImportMaterial();
  bool LWOBImportMaterial();
  bool LWO2ImportBlok(KLWOSurface& surface);

  // Appends the triangles of one polygon of the current layer, corners in
  // file order; false past the import's budget.
  bool AddPolygon(KLWOLayer& layer, const std::vector<std::uint32_t>& corners,
                  std::uint32_t surface);
  // What the current chunk has left, taken whole (size bytes; null, the
  // reader failed, when it cannot be had).
  const unsigned char* TakeChunkRest(std::size_t& size);
  // Makes room in the layer for the faces the polygons in the size bytes at
  // bytes can give.
  void ReserveFaces(KLWOLayer& layer, const unsigned char* bytes, std::size_t size) const;

  std::string fileName_;
  std::uint64_t elements_ = 0;

  KRecordReader* reader_ = nullptr;
  KLWOLayer* currentLayer_ = nullptr;
  std::vector<std::unique_ptr<KLWOLayer>> layers_;
  std::map<std::uint32_t, std::string> clips_;
  std::vector<std::string> tags_;
  std::map<std::string, KLWOSurface> surfaces_;
  std::uint32_t fileType_ = 0;
  bool imageBlockTaken_ = false;
  // Polygons of the chunk being read that were dropped for a bad index.
  std::size_t dropped_ = 0;
  // Polygons of the whole read that made no face.
  std::uint64_t withoutFaces_ = 0;
  // The chunk being read, for the user's message on a failure in it.
  std::uint32_t chunk_ = 0;
  KTriangulation triangulation_;
  // The faces of the polygon being cut, kept for the next one.
  std::vector<KFace> cut_;
};
