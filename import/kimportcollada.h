#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/kcolor.h"
#include "core/kface.h"
#include "core/kmatrix.h"
#include "core/kvertex.h"
#include "import/kimport.h"
#include "mesh/ktriangulation.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

class KGeometryResource;
class KImportSceneBuilder;
struct KMaterialParameters;

// The reader of Collada (.dae) documents. The document is parsed with
// tinyxml2 and walked from its "scene" element down, following references
// into the libraries only where an instance needs them, so that only what
// the scene uses is read. The walk fills records: the materials, one mesh
// part per polygon list (the resource it becomes, with its positions and
// faces), and the steps that make the scene objects in the order the walk
// meets them. A failed read leaves records that nothing builds from, so a
// document that fails anywhere leaves the scene as it was. The build makes
// the visual scenes' groups itself; the last one is the file's group.
class KImportCollada : public KImport {
 public:
  // Documents larger than this are refused.
  static constexpr std::uintmax_t MaxFileSize = std::uintmax_t{512} << 20;
  // Nodes nest at most this deep, library nodes instanced in place included.
  static constexpr int MaxNesting = 256;
  // The most nodes read and objects made by one import, unless set.
  static constexpr std::size_t DefaultObjectBudget = 200000;

  // One "material" element with what its effect gives; a value the effect
  // does not give keeps the default of the scene's new material.
  struct KColladaMaterial {
    std::string name;
    bool hasFillColor = false;
    KColor fillColor;
    bool hasSpecularColor = false;
    KColor specularColor;
    bool doubleSided = false;  // set only by a double_sided value of 1
    bool hasSelfIllumination = false;
    float selfIllumination = 0.0f;
    bool hasShininess = false;
    float shininess = 0.0f;
    bool hasTransparency = false;
    int transparency = 100;
    std::string imageFileName;  // as written; empty when there is none
  };

  // One polygon list of a mesh: one geometry resource of the stored-geometry
  // creator with one surface.
  struct KColladaMeshPart {
    std::string meshName;
    std::vector<KVertex> vertices;  // positions only
    std::vector<KFace> faces;
    bool textured = false;  // faces carry texture coordinates
    int material = -1;      // in Materials(); -1: a default one of the scene's making
  };

  // One thing the scene makes, in the order the walk makes them.
  struct KColladaStep {
    enum class Kind {
      Material,   // index: in Materials()
      Instance,   // index: in MeshParts(); a part met again shares the first one's resource
      MeshGroup,  // the instances of a mesh of several parts; failing fails the import
      NodeGroup,  // a grouping node; when it cannot be made it is dropped
      SceneGroup  // a visual scene's group; failing fails the import
    };
    Kind kind = Kind::Material;
    std::size_t index = 0;
    std::string name;                  // groups
    KMatrix matrix;                    // groups, and a placed instance
    bool placed = false;               // an instance placed by matrix
    std::vector<std::size_t> members;  // groups: earlier steps
  };

  // The elements of a library by their ids (see the reader's FindInLibrary).
  using LibraryIds =
      std::unordered_map<const tinyxml2::XMLElement*,
                         std::unordered_map<std::string, const tinyxml2::XMLElement*>>;

  // What a number reader found.
  enum class Number { Value, End, Bad };

  KImportCollada();
  ~KImportCollada() override;
  KImportCollada(const KImportCollada&) = delete;
  KImportCollada& operator=(const KImportCollada&) = delete;

  // Whether the file is an XML document whose root's name begins with
  // "COLLADA" in any case. The parsed document is kept for a Read of the
  // same file name that follows. Nothing is logged.
  bool CheckFormat(const std::string& fileName) override;
  // Reads the file (the document kept by CheckFormat when it was this
  // file) into the records; false (logged) on any failure. Every call starts
  // from empty records.
  bool Read(const std::string& fileName) override;
  bool ReadBuffer(const char* data, std::size_t size, const std::string& defaultName);

  // The most nodes read plus objects made by one read (the vertices plus
  // faces of its mesh parts are bounded by the element budget).
  void SetObjectBudget(std::size_t budget) { objectBudget_ = budget; }

  // The next number of a text, from position: whitespace skipped, then a
  // decimal number in the C locale's form whatever the process locale is,
  // then the position moves past the token. End when only whitespace is
  // left, Bad (position unchanged) for a token that is no number, is out of
  // range or is not finite.
  static Number ReadInt(const char*& position, int& value);
  static Number ReadFloat(const char*& position, float& value);
  // Up to count numbers of a text into out (emptied first): Value when all
  // were there or, for ReadInts, when the text ended first; End when
  // ReadFloats found fewer; Bad at a token that is no number.
  static Number ReadFloats(const char* text, std::int64_t count, std::vector<float>& out);
  static Number ReadInts(const char* text, std::int64_t limit, std::vector<int>& out);
  // At most how many numbers a text holds: each takes a character and a
  // separator.
  static std::size_t TokenBound(const char* text) { return (std::strlen(text) + 1) / 2; }

  // Makes the scene objects of the records through the builder, in the
  // order the document made them: each material, each mesh part's instance
  // (a part met again shares the first instance's resource), a single
  // part's instance placed by its node's matrix, and the groups once their
  // members are made. sceneGroup gets the id of the last visual scene's
  // group, to be selected, or 0 when none was made. False (logged) at the
  // builder's first failure, and at once, making nothing, when the last
  // read failed or was built already. The vertices and faces of each part
  // move into its resource: a part's lists are empty once it was built.
  bool BuildScene(KImportSceneBuilder& builder, unsigned& sceneGroup);
  // The same for the framework: the scene group's id, when there is one, is
  // the only top-level id.
  bool BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) override;
  bool BuildsFileGroup() const override { return true; }
  // Instances keep the scene's names ("Mesh 1").
  bool NamesInstancesAfterMeshes() const override { return false; }
  // A Collada document that cannot be parsed (cut short, or damaged at a
  // line) by its content; by its name, any other file.
  KFileProblem Refusal(const std::string& fileName, bool byName) override;
  std::uint64_t PolygonsWithoutFaces() const override { return withoutFaces_; }
  // Fills an empty resource with a part, whose vertices and faces it takes:
  // the vertices and one surface of the faces (the stored-geometry creator
  // gets its texture flag when the faces carry coordinates). False (logged)
  // when the resource makes no surface.
  static bool FillResource(KColladaMeshPart& part, KGeometryResource& resource);

  // The records of the last read.
  const std::vector<KColladaMaterial>& Materials() const { return materials_; }
  const std::vector<KColladaMeshPart>& MeshParts() const { return parts_; }
  const std::vector<KColladaStep>& Steps() const { return steps_; }
  // The step of the last visual scene's group (selected after the import),
  // or -1.
  std::ptrdiff_t SceneGroupStep() const { return sceneGroupStep_; }

  // The record's values written into a new scene material's parameters.
  static void ApplyMaterial(const KColladaMaterial& record, KMaterialParameters& parameters);

 private:
  using Element = tinyxml2::XMLElement;
  using Bindings = std::map<std::string, int>;  // symbol -> material
  using Members = std::vector<std::size_t>;     // steps

  void Clear();
  bool Load(const std::string& fileName, bool logErrors);
  // The element the walk is at, for the user's message on a failure there.
  void MarkPlace(const Element* element, const char* kind, const char* name);
  static bool IsColladaRoot(const tinyxml2::XMLDocument& document);
  bool ReadDocument(const std::string& fileName, const std::string& defaultName);
  bool Spend();
  std::size_t AddStep(KColladaStep step);

  bool ImportScene(const Element* root, const std::string& defaultName);
  bool ImportVisualScene(const Element* root, const char* reference,
                         const std::string& defaultName);
  bool ImportNode(const Element* root, const Element* node, Members& parent, int depth);
  bool ImportTransform(const Element* node, KMatrix& matrix);
  bool ImportInstance(const Element* root, const Element* instance, bool controller, Members& list);
  bool ImportBindings(const Element* root, const Element* instance, Bindings& bindings);
  bool ImportLibraryNode(const Element* root, const char* reference, Members& list, int depth);
  bool ImportLibraryGeometry(const Element* root, const char* reference, const Bindings& bindings,
                             Members& list, const KMatrix& matrix);
  bool ImportLibraryController(const Element* root, const char* reference, const Bindings& bindings,
                               Members& list, const KMatrix& matrix);
  bool ImportLibraryMaterial(const Element* root, const char* symbol, const char* target,
                             Bindings& bindings);
  bool ImportLibraryEffect(const Element* root, const char* reference, int material);
  bool ImportLibraryImage(const Element* root, const char* imageId, int material);
  bool ImportMesh(const Element* mesh, const std::string& name, const std::string& key,
                  const Bindings& bindings, Members& list, const KMatrix& matrix);
  bool CountMesh(const Element* mesh, const char* kind, int& vertexTotal, std::int64_t& faceTotal);
  bool ReadPart(const Element* mesh, const Element* primitive, bool polylist,
                KColladaMeshPart& part);
  bool Place(const std::string& name, const Members& made, Members& list, const KMatrix& matrix);

  std::unique_ptr<tinyxml2::XMLDocument> document_;
  std::string documentFile_;  // the file the kept document was read from
  // Why the last Load failed, and the line of a parse error.
  enum class LoadFailure { None, Open, TooLarge, Memory, Parse };
  LoadFailure loadFailure_ = LoadFailure::None;
  int parseErrorLine_ = 0;
  // What a document refused before it was parsed would have taken (its
  // text, which the parser holds whole); 0 when unknown.
  std::int64_t loadNeeds_ = 0;

  // Per import.
  std::unordered_map<std::string, std::vector<std::size_t>> meshParts_;  // geometry id -> parts
  std::unordered_map<std::string, int> materialsByReference_;            // target -> material
  LibraryIds libraryIds_;                                                // per library
  std::vector<const Element*> libraryNodes_;                             // being expanded
  std::vector<KColladaMaterial> materials_;
  std::vector<KColladaMeshPart> parts_;
  std::vector<KColladaStep> steps_;
  std::ptrdiff_t sceneGroupStep_ = -1;
  std::size_t objectBudget_ = DefaultObjectBudget;
  std::size_t spent_ = 0;
  std::uint64_t elements_ = 0;
  bool SpendElements(std::int64_t count);
  bool read_ = false;  // the records are those of a whole successful read
  // Polygons that made no face; the element the walk is at and its line.
  std::uint64_t withoutFaces_ = 0;
  std::string place_;
  int placeLine_ = 0;

  // Per polygon list, kept between them.
  KTriangulation triangulation_;
  std::vector<int> vcount_;
  std::vector<int> indices_;
  std::vector<float> numbers_;
  std::vector<int> positionList_;
  std::vector<int> textureList_;
  std::vector<KVertex> contourVertices_;
  std::vector<std::int32_t> corners_;  // 0, 1, ... for the polygon being cut
  std::vector<KFace> triangles_;
};
