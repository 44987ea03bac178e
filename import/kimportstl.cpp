#include "import/kimportstl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/kbyteorder.h"
#include "core/kface.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kregularfile.h"
#include "import/kimportname.h"
#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"

namespace {

constexpr const char* ReadError = "ImportSTL: Read file error";

}  // namespace

bool KImportSTL::MatchesSize(std::uint32_t count, std::uint64_t size) {
  return HeaderSize + TriangleSize * std::uint64_t{count} == size;
}

bool KImportSTL::CheckFormat(const std::string& fileName) {
  unsigned char header[HeaderSize];
  std::size_t got = 0;
  std::int64_t size = 0;
  if (!ReadRegularFileHead(fileName, header, HeaderSize, got, &size)) {
    WriteErrorLog("ImportSTL: %s file not found", fileName.c_str());
    return false;
  }
  if (got < HeaderSize) {
    WriteErrorLog("%s", ReadError);
    return false;
  }
  return MatchesSize(LoadLittleU32(header + 80), static_cast<std::uint64_t>(size));
}

void KImportSTL::Clear() {
  bytes_.Reset();
  count_ = 0;
  meshName_.clear();
  read_ = false;
}

bool KImportSTL::Read(const std::string& fileName) {
  Clear();
  KFileBytes bytes;
  if (!ReadRegularFile(fileName, bytes, "ImportSTL: Memory error")) {
    WriteErrorLog("ImportSTL: %s file not found", fileName.c_str());
    return false;
  }
  return ReadFile(std::move(bytes), fileName);
}

bool KImportSTL::ReadBuffer(const void* data, std::size_t size, const std::string& fileName) {
  Clear();
  KFileBytes bytes;
  if (!bytes.Allocate(size)) {
    WriteErrorLog("ImportSTL: Memory error");
    return false;
  }
  if (size > 0) std::memcpy(bytes.data(), data, size);
  return ReadFile(std::move(bytes), fileName);
}

bool KImportSTL::ReadFile(KFileBytes bytes, const std::string& fileName) {
  Clear();
  const std::size_t size = bytes.size();
  WriteErrorLog("ImportSTL: Importing file %s", fileName.c_str());
  if (size < HeaderSize) {
    WriteErrorLog("%s", ReadError);
    return false;
  }
  const std::uint32_t count =
      LoadLittleU32(reinterpret_cast<const unsigned char*>(bytes.data()) + 80);
  if (!MatchesSize(count, size)) {
    WriteErrorLog("ImportSTL: Not STL file");
    return false;
  }
  bytes_ = std::move(bytes);
  count_ = count;
  bool read = false;
  if (!TryAllocate([&] {
        meshName_ = CleanImportName(GroupName(fileName));
        read = ReadTriangles();
      })) {
    WriteErrorLog("ImportSTL: Memory error");
    read = false;
  }
  if (!read) {
    Clear();
    return false;
  }
  read_ = true;
  return true;
}

bool KImportSTL::ReadTriangles() {
  const std::uint64_t vertices = 3 * std::uint64_t{count_};
  WriteErrorLog("ImportSTL: found %u faces", count_);
  WriteErrorLog("ImportSTL: found %llu vertices", static_cast<unsigned long long>(vertices));
  // A resource holds at most MaxVertexCount vertices; the budget bounds the
  // whole import.
  if (vertices + count_ > ElementBudget() ||
      vertices > static_cast<std::uint64_t>(KGeometryResource::MaxVertexCount)) {
    WriteErrorLog("ImportSTL: too many faces (%u)", count_);
    return false;
  }

  // The size rule made every record whole: each is taken apart where it
  // lies in the file's bytes.
  const auto* record = reinterpret_cast<const unsigned char*>(bytes_.data()) + HeaderSize;
  for (std::uint32_t t = 0; t < count_; ++t, record += TriangleSize) {
    // The normal (12 bytes) and the attribute count (2) are not used.
    const unsigned char* corner = record + 12;
    for (int k = 0; k < 9; ++k)
      if (!std::isfinite(LoadLittleFloat(corner + 4 * k))) {
        WriteErrorLog("ImportSTL: vertex not finite in face %u", t);
        return false;
      }
  }
  return true;
}

bool KImportSTL::BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) {
  if (!read_) return true;
  auto fill = [&](KGeometryResource& resource) {
    KGeometrySurface* surface = resource.CreateSurface();
    if (surface == nullptr) return false;
    // The faces and vertices are made as defaults (large arrays get large
    // pages there, before they are first touched), then the few values a
    // record gives are written in.
    if (!surface->CreateFaces(static_cast<int>(count_)) ||
        !resource.CreateVertices(static_cast<int>(3 * count_)))
      return false;
    const auto* record = reinterpret_cast<const unsigned char*>(bytes_.data()) + HeaderSize;
    KVertex* vertex = resource.Vertices.data();
    for (std::uint32_t i = 0; i < count_; ++i, record += TriangleSize) {
      const unsigned char* corner = record + 12;
      for (int k = 0; k < 3; ++k, corner += 12, ++vertex)
        vertex->Position = KPoint(LoadLittleFloat(corner), LoadLittleFloat(corner + 4),
                                  LoadLittleFloat(corner + 8));
      KFace& face = surface->Faces[i];
      face.a = static_cast<int>(3 * i);
      face.b = static_cast<int>(3 * i + 1);
      face.c = static_cast<int>(3 * i + 2);
      face.ShadingFlags = KFace::SmoothFace;
    }
    return true;
  };
  unsigned id = 0;
  if (!builder.CreateMeshInstance(meshName_, fill, nullptr, id)) return false;
  topLevelIds.push_back(id);
  return true;
}
