#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/kboundbox.h"
#include "core/kfileproblem.h"
#include "core/kmatrix.h"

class KGeometryGroup;
class KGeometryInstance;
class KHistoryAction;
class KImportSceneBuilder;
class KMaterial;
class KPoint;
class KScene;
struct KImportOptions;

// An importer of one model format. Reading comes first and touches no
// scene: Read takes the whole file into the importer's records (every call
// starts from empty ones) and fails, logged, without leaving anything to
// build; BuildScene then makes the records' objects through the scene
// builder in the order the file makes them. Import drives both inside one
// undoable step over a scene, makes the file's group of the top-level
// objects BuildScene returns (named GroupName, with GroupMatrix) and ends
// with CreateSceneObjects, which applies the import options.
//
// One object of each importer serves every import of the run (the
// dispatcher makes them once).
class KImport {
 public:
  // The most vertices and faces, together, that one import may read.
  static constexpr std::uint64_t DefaultElementBudget = 100'000'000;

  KImport() = default;
  KImport(const KImport&) = delete;
  KImport& operator=(const KImport&) = delete;
  virtual ~KImport() = default;

  // Whether this importer reads the file: a look at its first bytes or its
  // size. Only regular files are accepted.
  virtual bool CheckFormat(const std::string& fileName) = 0;
  // Reads the whole file into records; false, logged, on any failure
  // (running out of memory included), after which nothing is left to build.
  virtual bool Read(const std::string& fileName) = 0;
  // Makes the objects of the last successful read through the builder; the
  // ids of the file's top-level objects are appended to topLevelIds. False
  // at the builder's first failure.
  virtual bool BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) = 0;
  // The matrix of the file's group: the identity unless the format gives
  // the file a transform of its own.
  virtual KMatrix GroupMatrix() const { return KMatrix(); }
  // Whether BuildScene makes the file's group itself: topLevelIds then holds
  // that group's id alone, or nothing when the file made no group, and
  // Import selects it instead of making one.
  virtual bool BuildsFileGroup() const { return false; }
  // The line Import logs once the import's step is in the history; none
  // when null.
  virtual const char* FinishedMessage() const { return nullptr; }
  // Whether each new instance is named after its mesh alone; otherwise it
  // keeps the scene's name for it (the mesh's name and the instance number).
  virtual bool NamesInstancesAfterMeshes() const { return true; }
  // For the user's message on a file that no importer accepted: why this
  // one refused it, when the file looks like one of its format, by its
  // content or, with byName, by the extension of its name alone (a binary
  // STL file has no mark of its own); none when it looks like no file of
  // this format.
  virtual KFileProblem Refusal(const std::string& fileName, bool byName);
  // The polygons the last read found that make no face (too few corners,
  // corners the mesh does not have, outlines that cannot be cut into
  // triangles): an import whose meshes all came out empty tells them from
  // meshes the file left empty.
  virtual std::uint64_t PolygonsWithoutFaces() const { return 0; }

  // What was found wrong with the file when the last Import failed, in the
  // user's words; none after a success or a cancel.
  const KFileProblem& Problem() const { return problem_; }

  // Reads the file and builds its objects in the scene as one undoable
  // step: the objects, the file's group (selected), then
  // CreateSceneObjects; the step goes to the scene's history and the scene
  // is notified 1|2|8. Null options are the defaults of KImportOptions.
  // False when the scene is null, the read fails or the scene cannot make
  // an object (running out of memory included): whatever was made is then
  // taken back, so that the objects, the selection, the current material
  // and the history are as they were (only id counters may have moved).
  bool Import(KScene* scene, const std::string& fileName, const KImportOptions* options);
  // The scene's side of Import over the records of the last successful
  // read (Read, or a reader's read of a file in memory); fileName names
  // the file's group and the folder its images are looked for in.
  bool ImportRecords(KScene* scene, const std::string& fileName, const KImportOptions* options);

  // The step shared by every importer once the file's objects exist in the
  // scene (their creation recorded in action, which this never hands to
  // the history). In this order: the lighting options onto the created
  // materials; the images of textureNames as textures (looked for in the
  // model's folder, then offered to the user through KImportQuestions; the
  // textures' creation recorded in action); the meshes welded; without
  // CreateGroup the instances placed at their world transforms and every
  // group dissolved, the first instance selected; a scale about the origin
  // (ScaleFactor, or BoundBoxSize over the largest extent of the common
  // bound box, 1 when that extent is zero, tiny or not finite); with
  // CenterGeometry a move of the box's centre to the origin; the meshes
  // rebuilt; every object's pivot at the centre of its box. Transform
  // changes, the ungrouping and the selection are recorded in action.
  // Nothing for a null scene or null options.
  static void CreateSceneObjects(KScene* scene, KHistoryAction* action, KGeometryGroup* group,
                                 std::vector<KGeometryInstance*>& createdInstances,
                                 const std::string& fileName, const KImportOptions* options,
                                 std::map<KMaterial*, std::string>& textureNames,
                                 std::vector<KMaterial*>& createdMaterials);

  // The box of the instance's mesh vertices, each transformed by m; the
  // zero box for a null instance, a missing mesh or one without vertices.
  static KBoundBox GetInstanceBoundBox(const KScene* scene, const KGeometryInstance* instance,
                                       KMatrix m);
  // The box of a group's members, each under its own transform, then the
  // corners under m; on the way every member's pivot becomes the centre of
  // its box. The zero box for a null group; a group without members gives
  // the point m x (0, 0, 0).
  static KBoundBox GetGroupBoundBox(const KScene* scene, KGeometryGroup* group, KMatrix m);
  // Both pivot points (animated and base layer), directly, without undo.
  static void SetInstancePivot(KGeometryInstance* instance, const KPoint& point);
  static void SetGroupPivot(KGeometryGroup* group, const KPoint& point);
  // Dissolves the group and every group nested in it, recorded in action;
  // the members keep their own transforms.
  static void UngroupAll(KScene* scene, KGeometryGroup* group, KHistoryAction* action);

  // The name of the file's group: its name without folder and extension.
  static std::string GroupName(const std::string& fileName);

  // The budget of vertices and faces for each later read.
  void SetElementBudget(std::uint64_t budget) { elementBudget_ = budget; }
  std::uint64_t ElementBudget() const { return elementBudget_; }

 protected:
  // Keeps what a reader found wrong with its file; the first problem noted
  // since the import began stays (the reason a reader stopped at comes
  // before the failures it causes further out).
  void NoteProblem(const KFileProblem& problem);
  // The problem of a read more vertices and faces than the budget allows.
  KFileProblem ElementBudgetProblem() const;
  // The problem of a file whose bytes could not be read whole: memory that
  // ran out for them since failures (AllocationFailures() before the read),
  // with the file's size as what the read would take, else what stops the
  // file from being opened.
  static KFileProblem UnreadProblem(const std::string& fileName, std::uint64_t failures);
  // Logs why the file could not be read, after the importer's name:
  // "<prefix>: <file> cannot be opened: <the system's reason>", or, when
  // it opens as a regular file, "<prefix>: <file> cannot be read".
  static void LogUnreadable(const char* prefix, const std::string& fileName);

 private:
  std::uint64_t elementBudget_ = DefaultElementBudget;
  KFileProblem problem_;
};

// The dispatcher's importers, in the order they are asked: 3D Studio, STL,
// LightWave, DirectX, Collada. They are made on the first call of
// ImportGeometry or GetImporters and kept for the whole run (a slot whose importer this
// build does not have stays empty and is not asked).
const std::vector<KImport*>& GetImporters();

// A file that does not open as a regular file is offered to none: "IM:
// <file> cannot be opened: <reason>" is logged and refusal gets the same
// reason. Otherwise offers the file to each importer in order; the first whose CheckFormat
// accepts it is handed to import (the scene's import of that file) and its
// result is the result, whether or not a later importer would accept the
// file. None accepting logs "IM: Unknown import format" and gives false; an
// importer that cannot be made logs "IM: Memory allocation error (n)", its
// number in the order, and gives false (the ones made before it stay, and
// later calls dispatch among them). When the file is refused so, refusal
// (when given) gets why in the user's words: the file cannot be opened, the
// first importer's Refusal by content, then by name, else a file of no
// format the program reads; memory when an importer cannot be made.
bool ImportGeometry(const std::string& fileName, const std::function<bool(KImport&)>& import,
                    KFileProblem* refusal = nullptr);
// The import of a model file into the scene: the dispatcher above with the
// accepting importer's Import. On failure problem (when given) gets what is
// wrong with the file: the dispatcher's refusal or the importer's Problem.
bool ImportGeometry(KScene* scene, const std::string& fileName, const KImportOptions* options,
                    KFileProblem* problem = nullptr);
