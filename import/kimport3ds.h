#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/kpoint.h"
#include "core/kuvcoordinates.h"
#include "import/kimport.h"

class KGeometryResource;
class KRecordReader;
struct KMaterialParameters;

// The reader of 3D Studio chunk files: the materials (name, diffuse colour,
// transparency, two sides, self illumination, wire, flat shading, texture
// map name) and the triangle meshes of named objects with their material
// groups and texture coordinates. Everything else (lights, cameras, the
// keyframer, mesh matrices, smoothing groups) is skipped by its size.
//
// A chunk is a 2-byte id and a 4-byte size that counts its 6 header bytes;
// all numbers are little-endian. Every chunk's reads are bounded by its
// declared size, and after each child reading goes on at the child's start
// plus its declared size, whatever the child's reader took (a colour chunk
// may hold a linear colour after the first one). A child larger than what
// its parent has left is read up to the parent's end and ends the parent
// (logged "Wrong size of chunk"); a chunk size below its header fails the
// read.
//
// Each mesh of the file and each of its material groups becomes one
// instance of a resource of its own, which holds only the vertices its
// faces use, numbered in file order; its faces keep the file's corner order
// with the edge flags of the face's flag word and the texture coordinates
// (u, 1 - v) of their corners.
class KImport3DS : public KImport {
 public:
  static constexpr std::uint16_t MainChunk = 0x4D4D;
  // The most bytes of a name with its zero byte.
  static constexpr std::size_t MaxNameBytes = 255;

  // One material chunk's values; a value the file does not set keeps the
  // scene's default.
  struct K3DSMaterial {
    std::string name;  // as written
    bool hasFillColor = false;
    std::uint8_t fillColor[3] = {0, 0, 0};
    bool hasTransparency = false;
    std::int32_t transparency = 100;  // opacity in percent
    bool doubleSided = false;
    bool hasSelfIllumination = false;
    float selfIllumination = 0.0f;
    bool wire = false;
    bool flatShading = false;
    bool hasTexture = false;
    std::string textureName;  // as written
  };

  // One face as written: the file's vertex numbers and its flag word.
  struct K3DSFace {
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    std::uint16_t c = 0;
    std::uint16_t flags = 0;
  };

  // One material group of a mesh (or the whole face list of a mesh without
  // groups): its faces in the group's order.
  struct K3DSInstance {
    std::int64_t material = -1;  // in Materials(); -1: the scene's default
    std::vector<K3DSFace> faces;
  };

  struct K3DSMesh {
    std::string name;  // the named object's, as written
    std::vector<KPoint> vertices;
    bool textured = false;
    std::vector<KUVCoordinates> textureCoordinates;  // (u, v) as written
    std::vector<K3DSInstance> instances;
  };

  // What the file makes, in file order.
  struct K3DSItem {
    enum class Kind { Material, Mesh };
    Kind kind;
    std::size_t index;  // in Materials() or Meshes()
  };

  KImport3DS();
  ~KImport3DS() override;

  bool CheckFormat(const std::string& fileName) override;
  bool Read(const std::string& fileName) override;
  // Reads a file held in memory.
  bool ReadBuffer(const void* data, std::size_t size);
  bool BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) override;
  // By its name only: a file that does not start with the main chunk.
  KFileProblem Refusal(const std::string& fileName, bool byName) override;

  // The record's values as the scene material takes them; the rest keeps
  // the material's defaults.
  static void ApplyMaterial(const K3DSMaterial& record, KMaterialParameters& parameters);
  // Fills an empty resource with one instance of a mesh: the vertices its
  // faces use, in file order, its faces renumbered to them. The corners
  // must lie in the mesh's lists, as a read checks for every mesh it keeps.
  static bool FillResource(const K3DSMesh& mesh, const K3DSInstance& instance,
                           KGeometryResource& resource);

  const std::vector<K3DSMaterial>& Materials() const { return materials_; }
  const std::vector<K3DSMesh>& Meshes() const { return meshes_; }
  const std::vector<K3DSItem>& Items() const { return items_; }

 private:
  void Clear();
  // The child loop of the innermost chunk: each child's header, then
  // handle(id) with the child's body as the innermost chunk.
  template <class THandle>
  bool ReadChildren(const char* wrongSizeMessage, THandle&& handle);
  bool ReadEdit();
  bool ReadObject(const std::string& name);
  bool ReadMaterial();
  bool ReadMap(std::int64_t material);
  bool ReadColor(std::uint8_t* rgb, bool& found);
  bool ReadPercentage(float& value);
  bool ReadTriMesh(const std::string& name);
  bool ReadVertices(K3DSMesh& mesh);
  bool ReadTextureCoordinates(K3DSMesh& mesh);
  bool ReadFaces(K3DSMesh& mesh);
  // A 2-byte count and that many records of recordBytes each, read whole;
  // a count the chunk cannot hold fails with countMessage, and a budgeted
  // count is spent from the import's budget.
  bool ReadList(std::size_t recordBytes, const char* countMessage, bool budgeted,
                std::vector<unsigned char>& bytes);
  // A zero-terminated name with its zero byte within MaxNameBytes.
  bool ReadString(std::string& value);
  // A name that is the whole body of the innermost chunk.
  bool ReadBodyName(std::string& value, const char* message);
  bool CheckMesh(const K3DSMesh& mesh);
  bool Spend(std::uint64_t elements);

  KRecordReader* reader_ = nullptr;
  // The object or material being read, for the user's message on a
  // failure there ("the object 'Box01'"); empty outside them.
  std::string part_;
  // Whether the main chunk claims more than the file holds: a file cut
  // short, whatever failure that brings.
  bool cut_ = false;
  std::uint64_t elements_ = 0;
  std::vector<K3DSMaterial> materials_;
  std::vector<K3DSMesh> meshes_;
  std::vector<K3DSItem> items_;
};
