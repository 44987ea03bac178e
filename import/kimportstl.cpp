#include "import/kimportstl.h"

#include <algorithm>
#include <cmath>

#include "core/kbyteorder.h"
#include "core/kface.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kmemorystream.h"
#include "core/krecordreader.h"
#include "core/kregularfile.h"
#include "import/kimportname.h"
#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"

namespace {

constexpr const char* ReadError = "ImportSTL: Read file error";

// Triangles read at once: whole records, not one field at a time.
constexpr std::size_t BatchTriangles = 4096;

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
  positions_.clear();
  positions_.shrink_to_fit();
  meshName_.clear();
  read_ = false;
}

bool KImportSTL::Read(const std::string& fileName) {
  Clear();
  std::string bytes;
  if (!ReadRegularFile(fileName, bytes, "ImportSTL: Memory error")) {
    WriteErrorLog("ImportSTL: %s file not found", fileName.c_str());
    return false;
  }
  return ReadBuffer(bytes.data(), bytes.size(), fileName);
}

bool KImportSTL::ReadBuffer(const void* data, std::size_t size, const std::string& fileName) {
  Clear();
  WriteErrorLog("ImportSTL: Importing file %s", fileName.c_str());
  if (size < HeaderSize) {
    WriteErrorLog("%s", ReadError);
    return false;
  }
  const std::uint32_t count = LoadLittleU32(static_cast<const unsigned char*>(data) + 80);
  if (!MatchesSize(count, size)) {
    WriteErrorLog("ImportSTL: Not STL file");
    return false;
  }
  bool read = false;
  if (!TryAllocate([&] {
        meshName_ = CleanImportName(GroupName(fileName));
        read = ReadTriangles(data, size, count);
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

bool KImportSTL::ReadTriangles(const void* data, std::size_t size, std::uint32_t count) {
  const std::uint64_t vertices = 3 * std::uint64_t{count};
  WriteErrorLog("ImportSTL: found %u faces", count);
  WriteErrorLog("ImportSTL: found %llu vertices", static_cast<unsigned long long>(vertices));
  // A resource holds at most MaxVertexCount vertices; the budget bounds the
  // whole import.
  if (vertices + count > ElementBudget() ||
      vertices > static_cast<std::uint64_t>(KGeometryResource::MaxVertexCount)) {
    WriteErrorLog("ImportSTL: too many faces (%u)", count);
    return false;
  }
  if (!AllocateOrLog("ImportSTL: Memory error",
                     [&] { positions_.resize(static_cast<std::size_t>(vertices)); }))
    return false;

  KMemoryStream in(data, size);
  KRecordReader reader(in, static_cast<std::int64_t>(size), "ImportSTL");
  if (!reader.Skip(HeaderSize, ReadError)) return false;
  std::vector<unsigned char> batch;
  if (!AllocateOrLog("ImportSTL: Memory error",
                     [&] { batch.resize(TriangleSize * std::min<std::size_t>(count, BatchTriangles)); }))
    return false;
  KPoint* out = positions_.data();
  for (std::uint32_t first = 0; first < count;) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - first, BatchTriangles));
    if (!reader.ReadBytes(batch.data(), TriangleSize * n, ReadError)) return false;
    for (std::uint32_t t = 0; t < n; ++t) {
      // The normal (12 bytes) and the attribute count (2) are not used.
      const unsigned char* corner = batch.data() + TriangleSize * t + 12;
      for (int k = 0; k < 3; ++k, corner += 12, ++out) {
        out->x = LoadLittleFloat(corner);
        out->y = LoadLittleFloat(corner + 4);
        out->z = LoadLittleFloat(corner + 8);
        if (!std::isfinite(out->x) || !std::isfinite(out->y) || !std::isfinite(out->z)) {
          WriteErrorLog("ImportSTL: vertex not finite in face %u", first + t);
          return false;
        }
      }
    }
    first += n;
  }
  return true;
}

bool KImportSTL::BuildScene(KImportSceneBuilder& builder,
                            std::vector<unsigned>& topLevelIds) const {
  if (!read_) return true;
  const std::size_t faceCount = positions_.size() / 3;
  auto fill = [&](KGeometryResource& resource) {
    KGeometrySurface* surface = resource.CreateSurface();
    if (surface == nullptr || !surface->CreateFaces(static_cast<int>(faceCount)) ||
        !resource.CreateVertices(static_cast<int>(positions_.size())))
      return false;
    for (std::size_t i = 0; i < positions_.size(); ++i)
      resource.Vertices[i].Position = positions_[i];
    for (std::size_t i = 0; i < faceCount; ++i) {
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
