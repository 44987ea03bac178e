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
constexpr std::size_t BatchTriangles = 1024;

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
  bytes_.clear();
  bytes_.shrink_to_fit();
  count_ = 0;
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
  return ReadFile(std::move(bytes), fileName);
}

bool KImportSTL::ReadBuffer(const void* data, std::size_t size, const std::string& fileName) {
  Clear();
  std::string bytes;
  if (!AllocateOrLog("ImportSTL: Memory error",
                     [&] { bytes.assign(static_cast<const char*>(data), size); }))
    return false;
  return ReadFile(std::move(bytes), fileName);
}

bool KImportSTL::ReadFile(std::string bytes, const std::string& fileName) {
  Clear();
  WriteErrorLog("ImportSTL: Importing file %s", fileName.c_str());
  if (bytes.size() < HeaderSize) {
    WriteErrorLog("%s", ReadError);
    return false;
  }
  const std::uint32_t count =
      LoadLittleU32(reinterpret_cast<const unsigned char*>(bytes.data()) + 80);
  if (!MatchesSize(count, bytes.size())) {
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

  // Whole records at a time: the 50 bytes of each triangle are taken apart
  // in memory.
  KMemoryStream in(bytes_.data(), bytes_.size());
  KRecordReader reader(in, static_cast<std::int64_t>(bytes_.size()), "ImportSTL");
  if (!reader.Skip(HeaderSize, ReadError)) return false;
  unsigned char batch[TriangleSize * BatchTriangles];
  for (std::uint32_t first = 0; first < count_;) {
    const auto n =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(count_ - first, BatchTriangles));
    if (!reader.ReadBytes(batch, TriangleSize * n, ReadError)) return false;
    for (std::uint32_t t = 0; t < n; ++t) {
      // The normal (12 bytes) and the attribute count (2) are not used.
      const unsigned char* corner = batch + TriangleSize * t + 12;
      for (int k = 0; k < 9; ++k)
        if (!std::isfinite(LoadLittleFloat(corner + 4 * k))) {
          WriteErrorLog("ImportSTL: vertex not finite in face %u", first + t);
          return false;
        }
    }
    first += n;
  }
  return true;
}

bool KImportSTL::BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) {
  if (!read_) return true;
  auto fill = [&](KGeometryResource& resource) {
    KGeometrySurface* surface = resource.CreateSurface();
    if (surface == nullptr) return false;
    // Large arrays get large pages there, before they are first touched.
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
