#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/kmatrix.h"

class KImportSceneBuilder;

// An importer of one model format. Reading comes first and touches no
// scene: Read takes the whole file into the importer's records (every call
// starts from empty ones) and fails, logged, without leaving anything to
// build; BuildScene then makes the records' objects through the scene
// builder in the order the file makes them. The import of the framework
// drives both inside one undoable step and makes the file's group of the
// top-level objects BuildScene returns (named GroupName, with GroupMatrix).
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
  virtual bool BuildScene(KImportSceneBuilder& builder,
                          std::vector<unsigned>& topLevelIds) const = 0;
  // The matrix of the file's group: the identity unless the format gives
  // the file a transform of its own.
  virtual KMatrix GroupMatrix() const { return KMatrix(); }

  // The name of the file's group: its name without folder and extension.
  static std::string GroupName(const std::string& fileName);

  // The budget of vertices and faces for each later read.
  void SetElementBudget(std::uint64_t budget) { elementBudget_ = budget; }
  std::uint64_t ElementBudget() const { return elementBudget_; }

 private:
  std::uint64_t elementBudget_ = DefaultElementBudget;
};

// The dispatcher's importers, in the order they are asked: 3D Studio, STL,
// LightWave, DirectX, Collada. They are made on the first call of
// ImportGeometry and kept for the whole run (a slot whose importer this
// build does not have stays empty and is not asked). Made on first use.
const std::vector<KImport*>& GetImporters();

// Offers the file to each importer in order; the first whose CheckFormat
// accepts it is handed to import (the scene's import of that file) and its
// result is the result, whether or not a later importer would accept the
// file. None accepting logs "IM: Unknown import format" and gives false; an
// importer that cannot be made logs "IM: Memory allocation error (n)", its
// number in the order, and gives false (the ones made before it stay, and
// later calls dispatch among them).
bool ImportGeometry(const std::string& fileName, const std::function<bool(KImport&)>& import);
