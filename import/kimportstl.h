#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kface.h"
#include "core/kvertex.h"
#include "import/kimport.h"

class KRecordReader;

// The reader of binary STL files: one mesh of independent triangles, without
// names, materials or images. A file is binary STL exactly when its size is
// 84 + 50 n bytes for the triangle count n at offset 80; the 80-byte header
// is never looked at, and text STL files are not read. The triangles keep
// their corners, winding and axes; the framework's weld joins equal
// vertices afterwards.
//
// A read takes the records through a record reader a small block at a time
// (from a file into the reader's room, never the whole file; in memory where
// they lie), straight into the mesh's vertices and faces, which BuildScene
// then hands to the resource it fills: a large file costs the mesh's memory
// and nothing beside it.
class KImportSTL : public KImport {
 public:
  static constexpr std::size_t HeaderSize = 84;
  static constexpr std::size_t TriangleSize = 50;
  // The records read from a file at a time.
  static constexpr std::uint32_t BlockTriangles = 1024;

  // Whether size bytes are a binary STL file of the count at offset 80
  // (computed in 64 bits, so no count wraps).
  static bool MatchesSize(std::uint32_t count, std::uint64_t size);

  bool CheckFormat(const std::string& fileName) override;
  bool Read(const std::string& fileName) override;
  // Reads a file held in memory; fileName names the mesh.
  bool ReadBuffer(const void* data, std::size_t size, const std::string& fileName);
  // One instance of one mesh named after the file: vertices 3i, 3i + 1,
  // 3i + 2 make face i; the scene gives it its material. The records move
  // into the mesh: a second build of one read makes nothing.
  bool BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) override;
  const char* FinishedMessage() const override { return "ImportSTL: import finished successfully"; }
  // A text STL file, by its content; by its name, a file whose size does
  // not fit its triangle count.
  KFileProblem Refusal(const std::string& fileName, bool byName) override;

  // The last read: its triangles and the mesh's name.
  std::uint32_t TriangleCount() const { return count_; }
  const std::string& MeshName() const { return meshName_; }

 private:
  // The header and the records of a file of size bytes, from the reader at
  // the file's start.
  bool ReadRecords(KRecordReader& reader, std::uint64_t size, const std::string& fileName);
  // Appends the n triangles of the records, counted from first; false
  // (logged) at a corner that is not finite.
  bool AppendTriangles(const unsigned char* records, std::uint32_t first, std::uint32_t n);
  void Clear();
  // What is wrong with a file of size bytes whose header gives count
  // triangles (none when the size fits).
  static KFileProblem SizeProblem(std::uint32_t count, std::uint64_t size);

  // The records: the corners in file order, and face i over corners 3i,
  // 3i + 1, 3i + 2.
  std::vector<KVertex> vertices_;
  std::vector<KFace> faces_;
  std::uint32_t count_ = 0;
  std::string meshName_;
  bool read_ = false;
};
