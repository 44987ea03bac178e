#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kregularfile.h"
#include "import/kimport.h"

// The reader of binary STL files: one mesh of independent triangles, without
// names, materials or images. A file is binary STL exactly when its size is
// 84 + 50 n bytes for the triangle count n at offset 80; the 80-byte header
// is never looked at, and text STL files are not read. The triangles keep
// their corners, winding and axes; the framework's weld joins equal
// vertices afterwards.
class KImportSTL : public KImport {
 public:
  static constexpr std::size_t HeaderSize = 84;
  static constexpr std::size_t TriangleSize = 50;

  // Whether size bytes are a binary STL file of the count at offset 80
  // (computed in 64 bits, so no count wraps).
  static bool MatchesSize(std::uint32_t count, std::uint64_t size);

  bool CheckFormat(const std::string& fileName) override;
  bool Read(const std::string& fileName) override;
  // Reads a file held in memory; fileName names the mesh.
  bool ReadBuffer(const void* data, std::size_t size, const std::string& fileName);
  // One instance of one mesh named after the file: vertices 3i, 3i + 1,
  // 3i + 2 make face i; the scene gives it its material.
  bool BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) override;
  const char* FinishedMessage() const override { return "ImportSTL: import finished successfully"; }

  // The last read: its triangles and the mesh's name.
  std::uint32_t TriangleCount() const { return count_; }
  const std::string& MeshName() const { return meshName_; }

 private:
  bool ReadFile(KFileBytes bytes, const std::string& fileName);
  bool ReadTriangles();
  void Clear();

  // The file as read, its size checked and every corner found finite; the
  // mesh is built from it, so the file's bytes are all the memory a read
  // keeps.
  KFileBytes bytes_;
  std::uint32_t count_ = 0;
  std::string meshName_;
  bool read_ = false;
};
