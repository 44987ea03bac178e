#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/kcolor.h"
#include "core/kmatrix.h"
#include "import/kimport.h"
#include "import/kimportxbinarytokens.h"
#include "import/kimportxmesh.h"
#include "import/kimportxtexttokenizer.h"

class KImportSceneBuilder;
class KMaterial;
struct KMaterialParameters;

// The reader of DirectX .x model files, text and uncompressed binary. It
// reads a whole file into records: the materials, the meshes with their
// placed vertices, triangles, texture coordinates and material slots, the
// frame records with their matrices, and the levels (the file, its frames
// and animation sets) listing what each holds in file order. BuildScene then
// hands the records, in the order the file makes them, to a scene builder.
// A failed read leaves nothing half-made: the records are only built from
// once the whole file has been read.
class KImportX : public KImport {
 public:
  // The frames and animation sets nest at most this deep.
  static constexpr int MaxNesting = 256;

  enum class Format { Text, Binary };

  // One Material object.
  struct KImportMaterial {
    KColor faceColor{0.0f, 0.0f, 0.0f};
    KColor specularColor{0.0f, 0.0f, 0.0f};
    float power = 1.0f;           // never below 1
    float emissive = 0.1f;        // the mean of the three emissive numbers
    std::string textureFileName;  // as written
    std::string name;
    explicit KImportMaterial(std::string name = {}) : name(std::move(name)) {}
  };

  // The record of one frame (and of the bone of that name that skin
  // weights name).
  struct KImportXBone {
    std::vector<std::pair<int, float>> weights;
    std::string name;
    KImportXBone* parent = nullptr;
    KMatrix matrix;
    KMatrix offsetMatrix;
  };

  // What a level holds, in file order.
  struct KImportXItem {
    enum class Kind { Material, Mesh, Level };
    Kind kind;
    std::size_t index;  // in materials, meshes or levels
  };

  // The file itself, a Frame or an AnimationSet: its objects become one
  // group (when it holds any) made with its matrix.
  struct KImportXLevel {
    enum class Kind { File, Frame, AnimationSet };
    Kind kind = Kind::File;
    std::string groupName;
    KMatrix matrix;  // the group's; frames keep the identity
    KImportXBone* frame = nullptr;
    std::vector<KImportXItem> items;
  };

  KImportX() = default;
  KImportX(const KImportX&) = delete;
  KImportX& operator=(const KImportX&) = delete;

  // Whether the 16 bytes are the header of a file this reader takes: the
  // magic "xof ", any version, the format "txt " or "bin " (the compressed
  // forms are refused), and any float size ("0032" or else double
  // precision for binary float lists).
  static bool CheckHeader(const char* data, std::size_t size, Format* format = nullptr,
                          bool* doublePrecision = nullptr);
  // Opens the file (a regular file only) and checks its header; a
  // compressed DirectX file is refused with a log line that says so.
  bool CheckFormat(const std::string& fileName) override;

  // Reads a whole file into the records; false (logged) on any failure.
  // Every call starts from empty records.
  bool Read(const std::string& fileName) override;
  bool ReadBuffer(const char* data, std::size_t size);

  // Makes the scene objects of the records through the builder, in the
  // order the file makes them: a Material outside a mesh as it comes, then
  // for each mesh its slots (the slot's material made the first time a
  // slot uses it, then its instance), and each level's group once its
  // contents are made. The ids of the file's top-level objects are
  // appended to topLevelIds. False at the builder's first failure.
  bool BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) override;

  // The record's values as the scene material takes them: fill colour,
  // specular colour, shininess, self-illumination; nothing else changes.
  static void ApplyMaterial(const KImportMaterial& record, KMaterialParameters& parameters);

  // The records of the last read.
  Format GetFormat() const { return format_; }
  bool DoublePrecision() const { return doublePrecision_; }
  bool EndedEarly() const { return endedEarly_; }
  const std::vector<KImportMaterial>& Materials() const { return materials_; }
  const std::vector<std::unique_ptr<KImportXMesh>>& Meshes() const { return meshes_; }
  const std::vector<KImportXLevel>& Levels() const { return levels_; }
  const std::vector<KImportXBone*>& FrameBones() const { return frameBones_; }
  const std::vector<KImportXBone*>& UnboundBones() const { return unboundBones_; }
  // The file's group matrix: a FrameTransformMatrix at the top of a text
  // file, else the identity.
  const KMatrix& FileMatrix() const { return levels_.front().matrix; }
  KMatrix GroupMatrix() const override { return FileMatrix(); }
  // Instances keep the scene's names ("Mesh 1").
  bool NamesInstancesAfterMeshes() const override { return false; }
  // A compressed DirectX file by its content (compressed DirectX files are
  // not read); by its name, any other file.
  KFileProblem Refusal(const std::string& fileName, bool byName) override;

 private:
  void Clear();
  void EndEarly();
  std::size_t AddLevel(KImportXLevel::Kind kind, std::string groupName, KImportXBone* frame);
  void AddItem(std::size_t level, KImportXItem::Kind kind, std::size_t index);
  // Keeps a mesh that was read whole; false (logged) beyond the budget.
  bool AddMesh(std::size_t level, std::unique_ptr<KImportXMesh> mesh);
  bool AddMaterial(KImportMaterial record, std::size_t& index);
  // Makes a new frame record, or finds the record of a named frame as the
  // format has it (skin weights' records first, then the first frame record
  // of that name) unless that record is the enclosing frame's or one of its
  // ancestors'.
  KImportXBone* FindOrAddFrame(const std::string* name, KImportXBone* parent);
  KImportXBone* NewBone(std::vector<KImportXBone*>& list);
  KMatrix MeshTransform(const KImportXBone* frame) const;
  bool EnterLevel();
  // What is wrong with a file of size bytes whose read failed (at stopped
  // bytes into the body), for the user.
  KFileProblem ReadProblem(const char* data, std::size_t size, std::size_t stopped,
                           const KRecordReader* reader) const;

  // Text.
  bool ImportTxtFormat(std::size_t level, KImportXBone* frame, bool braceRead);
  bool ReadTxtFrame(std::size_t level, KImportXBone* frame);
  bool ReadTxtAnimationSet(std::size_t level);
  bool ReadTxtFrameTransformMatrix(std::size_t level, KImportXBone* frame);
  bool ReadTxtMaterial(std::size_t level);
  bool ReadAnimation(bool braceRead);
  bool ReadAnimationKey();
  bool ReadMeshWithChilds(std::size_t level, KImportXBone* frame, std::string name, bool braceRead);
  bool ReadTxtTextureCoords(KImportXMesh& mesh, bool& ended);
  bool ReadTxtMaterialList(KImportXMesh& mesh, bool& ended);
  bool ReadTxtSkinWeights(bool& ended);
  bool ReadMaterial(KImportMaterial& record, bool opened);
  // Whether count items of at least bytesEach bytes can be left in the
  // text; false (logged, the text ending before them) otherwise.
  bool FitsText(long long count, long long bytesEach, const char* what);
  // The next word, which must be "{", after an optional name; false
  // (logged) otherwise.
  bool ReadOpeningBrace(bool allowName);
  // Drops the next word when it is ";", else leaves it.
  bool DropSemicolon();
  bool SkipObject();

  // Binary.
  bool ImportBinFormat(std::size_t level, KImportXBone* frame);
  bool ReadBinFrame(std::size_t level, KImportXBone* frame);
  bool ReadBinObjectMesh(std::size_t level, KImportXBone* frame);
  bool ReadBinFrameTransformMatrix(KImportXBone* frame);
  bool ReadBinMesh(std::size_t level, KImportXBone* frame, std::string name);
  bool ReadBinTextureCoords(KImportXMesh& mesh);
  bool ReadBinMaterialList(KImportXMesh& mesh);
  bool ReadBinMaterial(KImportMaterial& record);
  bool ExpectCode(std::uint16_t code, const char* message);
  // The opening brace of a data object after its optional name; false
  // (message logged) at another token.
  bool ExpectOpening(const char* message);

  bool BuildLevel(KImportSceneBuilder& builder, std::size_t level, std::vector<unsigned>& ids,
                  std::vector<KMaterial*>& made) const;

  Format format_ = Format::Text;
  bool doublePrecision_ = false;
  bool endedEarly_ = false;
  // A count of the text asked for more items than the text has left.
  bool countPastEnd_ = false;
  std::size_t fileSize_ = 0;  // of the file being read
  // The mesh being read, for the user's message on a failure in it; empty
  // between meshes.
  std::string part_;
  int nesting_ = 0;             // frames and animation sets open
  std::int64_t depth_ = 0;      // binary brace depth
  std::uint64_t elements_ = 0;  // vertices and triangles read

  std::vector<std::unique_ptr<KImportXBone>> bones_;  // owns every record
  std::vector<KImportXBone*> unboundBones_;
  std::vector<KImportXBone*> frameBones_;
  // The first record of each name in frameBones; the records of each name in
  // unboundBones, in order.
  std::unordered_map<std::string, KImportXBone*> frameIndex_;
  std::unordered_map<std::string, std::deque<KImportXBone*>> unboundIndex_;

  std::vector<KImportMaterial> materials_;
  // The first Material outside a mesh of each name (text).
  std::unordered_map<std::string, std::size_t> materialIndex_;
  std::vector<std::unique_ptr<KImportXMesh>> meshes_;
  std::vector<KImportXLevel> levels_;

  KImportXTextTokenizer text_;
  KImportXBinaryTokens* tokens_ = nullptr;
};
