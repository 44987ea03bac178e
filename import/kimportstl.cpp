#include "import/kimportstl.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/kbuildbudget.h"
#include "core/kbyteorder.h"
#include "core/kface.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kprogress.h"
#include "core/krecordreader.h"
#include "core/kregularfile.h"
#include "import/kimportname.h"
#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"

namespace {

constexpr const char* ReadError = "ImportSTL: Read file error";

// The share of the read's progress that mapping in the records' room takes.
constexpr double RoomShare = 0.3;

// Room for count more elements, as ReserveMapped makes it, mapped in a
// piece at a time with the progress told from `from` to `to` between the
// pieces; false once the user cancels (the room is then only partly
// mapped in).
template <class T>
bool ReserveTold(std::vector<T>& vector, std::size_t count, double from, double to) {
  constexpr std::size_t Piece = std::size_t{32} << 20;  // a multiple of the large pages
  vector.reserve(vector.size() + count);
  auto* const end = reinterpret_cast<unsigned char*>(vector.data() + vector.size());
  const std::size_t bytes = count * sizeof(T);
  AdviseLargePages(end, bytes);
  // The pieces begin on large pages' bounds, so that none is split.
  const std::size_t lead =
      std::min(bytes, (Piece - reinterpret_cast<std::uintptr_t>(end) % Piece) % Piece);
  for (std::size_t done = 0; done < bytes;) {
    const std::size_t piece = done == 0 && lead > 0 ? lead : std::min(Piece, bytes - done);
    PrefaultPages(end + done, piece);
    done += piece;
    if (!KProgress::Step(from +
                         (to - from) * static_cast<double>(done) / static_cast<double>(bytes)))
      return false;
  }
  return true;
}

}  // namespace

bool KImportSTL::MatchesSize(std::uint32_t count, std::uint64_t size) {
  return HeaderSize + TriangleSize * std::uint64_t{count} == size;
}

KFileProblem KImportSTL::SizeProblem(std::uint32_t count, std::uint64_t size) {
  if (size < HeaderSize)
    return KFileProblem::ShorterThanHeader(static_cast<std::int64_t>(size), "a binary STL file");
  if (MatchesSize(count, size)) return {};
  const std::uint64_t held = (size - HeaderSize) / TriangleSize;
  if (held < count)
    return KFileProblem::EndsEarlyBecause("it holds " + std::to_string(held) + " of the " +
                                          std::to_string(count) +
                                          " triangles its header announces");
  return KFileProblem::DamagedAtByte(
      80, "its triangle count, which announces fewer triangles than the file holds");
}

KFileProblem KImportSTL::Refusal(const std::string& fileName, bool byName) {
  // The header, and enough of a text file to reach its first facet.
  unsigned char header[1024];
  std::size_t got = 0;
  std::int64_t size = 0;
  if (!ReadRegularFileHead(fileName, header, sizeof header, got, &size)) return {};
  const std::string_view head(reinterpret_cast<const char*>(header), got);
  // A text STL file starts with "solid" and names its facets.
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && head.substr(first, 5) == "solid" &&
      head.find("facet") != std::string_view::npos)
    return KFileProblem::NotThisFormat("a binary STL file",
                                       "it is a text STL file, and only binary STL files are read");
  if (!byName || !ImportHasExtension(fileName, ".stl")) return {};
  const std::uint32_t count = got >= HeaderSize ? LoadLittleU32(header + 80) : 0;
  return SizeProblem(count, static_cast<std::uint64_t>(size));
}

bool KImportSTL::CheckFormat(const std::string& fileName) {
  KRegularFile file(fileName);
  if (!file.IsOpen()) {
    LogUnreadable("ImportSTL", fileName);
    return false;
  }
  KRecordReader reader(file, file.Size(), "ImportSTL");
  const unsigned char* header = reader.Take(HeaderSize, ReadError);
  return header != nullptr &&
         MatchesSize(LoadLittleU32(header + 80), static_cast<std::uint64_t>(file.Size()));
}

void KImportSTL::Clear() {
  // The records' room goes back too: a failed read keeps nothing.
  vertices_ = {};
  faces_ = {};
  count_ = 0;
  meshName_.clear();
  read_ = false;
}

bool KImportSTL::Read(const std::string& fileName) {
  Clear();
  KRegularFile file(fileName);
  if (!file.IsOpen()) {
    LogUnreadable("ImportSTL", fileName);
    NoteProblem(KFileProblem::OfOpening(fileName));
    return false;
  }
  WriteErrorLog("ImportSTL: Importing file %s", fileName.c_str());
  // The records come from the file a block at a time, in the reader's room.
  KRecordReader reader(file, file.Size(), "ImportSTL");
  return ReadRecords(reader, static_cast<std::uint64_t>(file.Size()), fileName);
}

bool KImportSTL::ReadBuffer(const void* data, std::size_t size, const std::string& fileName) {
  Clear();
  WriteErrorLog("ImportSTL: Importing file %s", fileName.c_str());
  // The records are taken where they lie, a block at a time.
  KRecordReader reader(data, size, static_cast<std::int64_t>(size), "ImportSTL");
  return ReadRecords(reader, size, fileName);
}

bool KImportSTL::ReadRecords(KRecordReader& reader, std::uint64_t size,
                             const std::string& fileName) {
  const unsigned char* header = reader.Take(HeaderSize, ReadError);
  if (header == nullptr) {
    NoteProblem(SizeProblem(0, size));
    return false;
  }
  const std::uint32_t count = LoadLittleU32(header + 80);
  if (!MatchesSize(count, size)) {
    WriteErrorLog("ImportSTL: Not STL file");
    NoteProblem(SizeProblem(count, size));
    return false;
  }
  const std::uint64_t vertices = 3 * std::uint64_t{count};
  WriteErrorLog("ImportSTL: found %u faces", count);
  WriteErrorLog("ImportSTL: found %llu vertices", static_cast<unsigned long long>(vertices));
  // A resource holds at most MaxVertexCount vertices; the budget bounds the
  // whole import.
  if (vertices + count > ElementBudget() ||
      vertices > static_cast<std::uint64_t>(KGeometryResource::MaxVertexCount)) {
    WriteErrorLog("ImportSTL: too many faces (%u)", count);
    NoteProblem(vertices + count > ElementBudget()
                    ? ElementBudgetProblem()
                    : KFileProblem::TooLarge("its " + std::to_string(count) +
                                             " triangles are more than one mesh can hold"));
    return false;
  }
  // A model whose faces alone are more than the memory the process may
  // take holds is refused before the read takes its room, in the words
  // the build would refuse it in.
  KBuildBudget room = KBuildBudget::ForMachine();
  if (!room.Charge(0, count)) {
    WriteErrorLog("ImportSTL: too large for the memory left: %s", room.Refusal().c_str());
    NoteProblem(KFileProblem::OutOfMemory(KMemoryShortage::Of(room)));
    return false;
  }
  // The room of a large model takes a while to map in: its progress is
  // the first part of the read's.
  bool cancelled = false;
  if (!TryAllocate([&] {
        meshName_ = CleanImportName(GroupName(fileName));
        const double vertexShare =
            static_cast<double>(vertices * sizeof(KVertex)) /
            static_cast<double>(vertices * sizeof(KVertex) + std::uint64_t{count} * sizeof(KFace));
        cancelled = !ReserveTold(vertices_, static_cast<std::size_t>(vertices), 0.0,
                                 RoomShare * vertexShare) ||
                    !ReserveTold(faces_, count, RoomShare * vertexShare, RoomShare);
      })) {
    WriteErrorLog("ImportSTL: Memory error");
    NoteProblem(KFileProblem::OutOfMemory(KMemoryShortage::Needing(static_cast<std::int64_t>(
        vertices * sizeof(KVertex) + std::uint64_t{count} * sizeof(KFace)))));
    Clear();
    return false;
  }
  if (cancelled) {
    Clear();
    return false;
  }
  count_ = count;
  for (std::uint32_t first = 0; first < count; first += BlockTriangles) {
    // The read tells its progress every 64 blocks, and a cancel ends it.
    if (first % (64 * BlockTriangles) == 0 &&
        !KProgress::Step(RoomShare + (1.0 - RoomShare) * static_cast<double>(first) /
                                         static_cast<double>(count))) {
      Clear();
      return false;
    }
    const std::uint32_t n = std::min(BlockTriangles, count - first);
    const unsigned char* block = reader.Take(std::size_t{n} * TriangleSize, ReadError);
    if (block == nullptr)
      NoteProblem(KFileProblem::OfReader(reader, 0, static_cast<std::int64_t>(size)));
    if (block == nullptr || !AppendTriangles(block, first, n)) {
      Clear();
      return false;
    }
  }
  read_ = true;
  return true;
}

namespace {

// 1 when the bits of a float give infinity or NaN (every exponent bit set),
// else 0: a number, so that many can be or-ed without branches.
unsigned NotFinite(std::uint32_t bits) { return (bits & 0x7F800000u) == 0x7F800000u ? 1u : 0u; }

}  // namespace

bool KImportSTL::AppendTriangles(const unsigned char* records, std::uint32_t first,
                                 std::uint32_t n) {
  // Every corner is taken first and checked after the block, which keeps
  // the loop free of early exits.
  unsigned bad = 0;
  const unsigned char* record = records;
  for (std::uint32_t i = first; i < first + n; ++i, record += TriangleSize) {
    // The normal (12 bytes) and the attribute count (2) are not used.
    const unsigned char* corner = record + 12;
    for (int k = 0; k < 3; ++k, corner += 12) {
      const std::uint32_t x = LoadLittleU32(corner);
      const std::uint32_t y = LoadLittleU32(corner + 4);
      const std::uint32_t z = LoadLittleU32(corner + 8);
      bad |= NotFinite(x) | NotFinite(y) | NotFinite(z);
      vertices_.emplace_back(
          KPoint(std::bit_cast<float>(x), std::bit_cast<float>(y), std::bit_cast<float>(z)));
    }
    KFace& face = faces_.emplace_back();
    face.a = static_cast<int>(3 * i);
    face.b = static_cast<int>(3 * i + 1);
    face.c = static_cast<int>(3 * i + 2);
    face.ShadingFlags = KFace::SmoothFace;
  }
  if (bad == 0) return true;
  record = records;
  for (std::uint32_t i = first;; ++i, record += TriangleSize)
    for (int k = 0; k < 9; ++k)
      if (NotFinite(LoadLittleU32(record + 12 + 4 * k)) != 0) {
        WriteErrorLog("ImportSTL: vertex not finite in face %u", i);
        NoteProblem(KFileProblem::DamagedAtByte(
            static_cast<std::int64_t>(HeaderSize + std::uint64_t{TriangleSize} * i + 12 + 4 * k),
            "triangle " + std::to_string(std::uint64_t{i} + 1) + ", whose corner is no number"));
        return false;
      }
}

bool KImportSTL::BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) {
  if (!read_) return true;
  auto fill = [&](KGeometryResource& resource) {
    KGeometrySurface* surface = resource.CreateSurface();
    // Making the (empty) vertices first lets a resource refuse to hold any
    // and counts the geometry as changed.
    if (surface == nullptr || !resource.CreateVertices(0)) return false;
    resource.Vertices = std::move(vertices_);
    surface->Faces = std::move(faces_);
    read_ = false;
    return true;
  };
  unsigned id = 0;
  if (!builder.CreateMeshInstance(meshName_, fill, nullptr, id)) return false;
  topLevelIds.push_back(id);
  return true;
}
