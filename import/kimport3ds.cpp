/*
 * Reads a 3D Studio file as a tree of chunks, each a header and a body that may hold further
 * chunks, and keeps what it finds as material and mesh records. Read loads the bytes, ReadBuffer
 * opens the main chunk, and ReadChildren walks every level, handing each child's id to a handler
 * that descends further. The handlers share the reader, the records, the element count and the
 * name of the part being read, which goes into problem texts. items_ remembers the order in which
 * materials and meshes were met, and BuildScene replays it, so a mesh finds its materials already
 * made.
 */
#include "import/kimport3ds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/kbyteorder.h"
#include "core/kcolor.h"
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
#include "objects/kmaterialparameters.h"
#include "primitives/kgeometryresourcegeometrycreator.h"

namespace {

// A chunk header is a 16-bit id followed by a 32-bit size. The size counts the header too, so a
// chunk of size 20 has a body of 14 bytes.
constexpr std::int64_t HeaderBytes = 6;

// The ids the handlers act on; a child with any other id is stepped over unread. Some listed ones,
// such as MaterialSpecular and MaterialShininess, are read so that a damaged body is noticed, but
// their values are not kept.
enum ChunkId : std::uint16_t {
  ColorF = 0x0010,
  Color24 = 0x0011,
  IntPercentage = 0x0030,
  FloatPercentage = 0x0031,
  EditChunk = 0x3D3D,
  NamedObject = 0x4000,
  TriObject = 0x4100,
  PointArray = 0x4110,
  FaceArray = 0x4120,
  MaterialGroup = 0x4130,
  TexVerts = 0x4140,
  MaterialName = 0xA000,
  MaterialDiffuse = 0xA020,
  MaterialSpecular = 0xA030,
  MaterialShininess = 0xA040,
  MaterialShininess2 = 0xA041,
  MaterialTransparency = 0xA050,
  MaterialTwoSide = 0xA081,
  MaterialSelfIllumination = 0xA084,
  MaterialWire = 0xA085,
  MaterialShading = 0xA100,
  MaterialTexMap = 0xA200,
  MapName = 0xA300,
  MapUScale = 0xA354,
  MapVScale = 0xA356,
  MapUOffset = 0xA358,
  MapVOffset = 0xA35A,
  MaterialEntry = 0xAFFF,
};

constexpr const char* ReadError = "KImport3DS file read error";

// 0..255 from a float colour part: truncated, a negative or NaN part 0.
std::uint8_t ColorByte(float part) {
  // For example 0.5 gives 127.5 and so 127, and 1.0 gives 255. Both limits are tested before the
  // cast because converting a float outside the target's range is undefined; the negated
  // comparison also catches NaN.
  const float scaled = part * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint8_t>(scaled);
}

}  // namespace

KImport3DS::KImport3DS() = default;
KImport3DS::~KImport3DS() = default;

// Accepts by the first two bytes, but only when a whole header is there: a file of 4 bytes with
// the right id is refused. Only a file that cannot be read is logged here, since a different
// format is the normal case while the dispatcher asks around.
bool KImport3DS::CheckFormat(const std::string& fileName) {
  unsigned char header[HeaderBytes];
  std::size_t got = 0;
  if (!ReadRegularFileHead(fileName, header, sizeof header, got)) {
    LogUnreadable("Import3DS", fileName);
    return false;
  }
  return got == sizeof header && LoadLittleU16(header) == MainChunk;
}

// Answers only when asked by name, and only for a file with the .ds extension of this format whose
// first bytes can be read; otherwise the problem returned is empty.
KFileProblem KImport3DS::Refusal(const std::string& fileName, bool byName) {
  unsigned char header[HeaderBytes];
  std::size_t got = 0;
  if (!byName || !ImportHasExtension(fileName, ".3ds") ||
      !ReadRegularFileHead(fileName, header, sizeof header, got))
    return {};
  // The id is looked at only when two bytes were read, as the rest of header is uninitialised. A
  // file of 1 byte, or of 4 bytes starting with the main id, is reported as too short; one of 4
  // bytes starting with another id falls through to the wrong-format problem.
  if (got < sizeof header && (got < 2 || LoadLittleU16(header) == MainChunk))
    return KFileProblem::ShorterThanHeader(static_cast<std::int64_t>(got), "a 3D Studio file");
  return KFileProblem::NotThisFormat("a 3D Studio file", "it does not start as one");
}

// The three lists go together because items_ holds indexes into the other two. Resetting elements_
// gives each read the full budget.
void KImport3DS::Clear() {
  elements_ = 0;
  part_.clear();
  materials_.clear();
  meshes_.clear();
  items_.clear();
}

// Clears before touching the file, so a file that cannot be loaded does not leave the previous
// file's records for BuildScene.
bool KImport3DS::Read(const std::string& fileName) {
  Clear();
  std::string bytes;
  // Taken before the read, so that UnreadProblem can tell memory that ran out during it from a
  // file that cannot be opened.
  const std::uint64_t failures = AllocationFailures();
  if (!ReadRegularFile(fileName, bytes, "KImport3DS::Read Memory error")) {
    LogUnreadable("Import3DS", fileName);
    NoteProblem(UnreadProblem(fileName, failures));
    return false;
  }
  WriteErrorLog("Import3DS: Importing file %s", fileName.c_str());
  return ReadBuffer(bytes.data(), bytes.size());
}

// Parses a file already in memory and can be called without Read, which is why it clears again. On
// failure the records are emptied; on success they stay until the next read.
bool KImport3DS::ReadBuffer(const void* data, std::size_t size) {
  Clear();
  KMemoryStream in(data, size);
  KRecordReader reader(in, static_cast<std::int64_t>(size), "KImport3DS");
  // The reader lives on this call's stack. The Read... methods for chunks work through this
  // pointer and may run only between here and the reset to null below.
  reader_ = &reader;
  bool read = false;
  cut_ = false;
  // Everything that allocates while parsing runs inside TryAllocate. Each early return leaves read
  // false, so it ends in the failure branch below.
  if (!TryAllocate([&] {
        std::uint16_t id = 0;
        std::uint32_t chunkSize = 0;
        // A file that does not start with the main chunk is no file of
        // this format: refused without a message of its own.
        if (size < HeaderBytes) return;
        reader.Read(id, ReadError);
        reader.Read(chunkSize, ReadError);
        // Returns without failing the reader; the branch below recognises a foreign file by
        // exactly that.
        if (id != MainChunk) return;
        if (chunkSize < HeaderBytes) {
          reader.Fail("KImport3DS::ReadBuffer chunk size below its header");
          return;
        }
        // A main chunk claiming 1000 bytes has a body of 994. If the file is only 600 bytes long,
        // 594 remain after the header, so the body becomes 594 and cut_ is set.
        std::int64_t body = chunkSize - HeaderBytes;
        if (body > reader.Remaining()) {
          WriteErrorLog("KImport3DS::Import Wrong size of chunk. Trying to import rest of file...");
          body = reader.Remaining();
          cut_ = true;
        }
        read =
            reader.EnterChunk(body, ReadError) &&
            ReadChildren("KImport3DS::Import Wrong size of chunk. Trying to import rest of file...",
                         [&](std::uint16_t child) { return child != EditChunk || ReadEdit(); });
      })) {
    WriteErrorLog("KImport3DS::ReadBuffer Memory error");
    read = false;
  }
  reader_ = nullptr;
  if (!read) {
    const auto fileSize = static_cast<std::int64_t>(size);
    // The order decides the message. A reader that never failed means the file was not recognised;
    // in a file known to be cut short, a later error is put down to the missing end unless memory
    // ran out. A more exact problem noted deeper down stays, since NoteProblem keeps the first.
    // Clear must come after this because it empties part_.
    if (size < HeaderBytes || !reader.Failed())
      NoteProblem(KFileProblem::NotThisFormat("a 3D Studio file", "it does not start as one"));
    else if (cut_ && reader.FailureKind() != KRecordReader::Failure::Memory)
      NoteProblem(KFileProblem::EndsEarly(fileSize, part_));
    else
      NoteProblem(KFileProblem::OfReader(reader, 0, fileSize, part_));
    Clear();
    return false;
  }
  WriteErrorLog("Import3DS: import finished successfully");
  return true;
}

// Walks the children of the chunk the reader is in and calls handle with each id while the reader
// is confined to that child's body. The handler may read all, part or none of the body: LeaveChunk
// moves on to the next sibling. Bad sizes at the end of the parent are logged and tolerated; a
// size below the header, a failed read or a false from handle stops the whole import.
template <class THandle>
bool KImport3DS::ReadChildren(const char* wrongSizeMessage, THandle&& handle) {
  KRecordReader& reader = *reader_;
  while (reader.Remaining() > 0) {
    if (reader.Remaining() < HeaderBytes) {
      // Not even a header fits in what the parent has left.
      WriteErrorLog("%s", wrongSizeMessage);
      // The 1 to 5 stray bytes are passed over when the caller leaves the parent chunk.
      return true;
    }
    std::uint16_t id = 0;
    std::uint32_t size = 0;
    if (!reader.Read(id, ReadError) || !reader.Read(size, ReadError)) return false;
    // Checked before subtracting: a size below the header would wrap or
    // step back.
    if (size < HeaderBytes) return reader.Fail("KImport3DS chunk size below its header");
    std::int64_t body = std::int64_t{size} - HeaderBytes;
    // A child claiming more than its parent has left is cut to what is there and still handled.
    // With 10 bytes left, a child of size 20 gets a body of 10 instead of 14.
    const bool tooLarge = body > reader.Remaining();
    if (tooLarge) body = reader.Remaining();
    if (!reader.EnterChunk(body, ReadError)) return false;
    if (!handle(id)) return false;
    if (!reader.LeaveChunk(ReadError)) return false;
    // The cut child took up the rest of the parent, so there is no sibling to go on to; the parent
    // counts as read.
    if (tooLarge) {
      WriteErrorLog("%s", wrongSizeMessage);
      return true;
    }
  }
  return true;
}

// Adds to the running total of this read and fails once it passes the budget; reaching it exactly
// is allowed. The problem is noted before the reader fails, so it is the one the user gets.
bool KImport3DS::Spend(std::uint64_t elements) {
  elements_ += elements;
  if (elements_ <= ElementBudget()) return true;
  NoteProblem(ElementBudgetProblem());
  return reader_->Fail("KImport3DS more vertices and faces than an import may read");
}

// Reads a zero-terminated name from inside a body and stops just after the zero, leaving the
// reader at whatever follows. The zero counts towards MaxNameBytes, so the longest name has one
// character fewer. value changes only on success.
bool KImport3DS::ReadString(std::string& value) {
  char text[MaxNameBytes];
  for (std::size_t i = 0; i < MaxNameBytes; ++i) {
    std::uint8_t byte = 0;
    if (!reader_->Read(byte, "KImport3DS::ReadString file read error")) return false;
    if (byte == 0) {
      value.assign(text, i);
      return true;
    }
    text[i] = static_cast<char>(byte);
  }
  return reader_->Fail("KImport3DS::ReadString name without its end");
}

// Reads a name that fills the rest of its chunk. It ends at the first zero or, without one, at the
// end of the body; an empty body gives an empty name.
bool KImport3DS::ReadBodyName(std::string& value, const char* message) {
  const std::int64_t length = reader_->Remaining();
  // The length comes from the file and must be checked before reading into the fixed buffer.
  if (length > static_cast<std::int64_t>(MaxNameBytes)) return reader_->Fail(message);
  char text[MaxNameBytes];
  if (!reader_->ReadBytes(text, static_cast<std::size_t>(length), ReadError)) return false;
  value.assign(text, ::strnlen(text, static_cast<std::size_t>(length)));
  return true;
}

bool KImport3DS::ReadEdit() {
  return ReadChildren(
      "KImport3DS::ImportEdit Wrong size of chunk. Trying to import rest of file...",
      [&](std::uint16_t id) {
        if (id == NamedObject) {
          std::string name;
          // The object's name stands in front of its child chunks, so it has to be consumed before
          // ReadObject starts to read headers.
          if (!ReadString(name)) return false;
          // part_ is cleared only after the object was read well; on a failure it keeps the name
          // for the problem text in ReadBuffer.
          part_ = "the object '" + CleanImportName(name) + "'";
          if (!ReadObject(name)) return false;
          part_.clear();
          return true;
        }
        if (id == MaterialEntry) {
          if (!ReadMaterial()) return false;
          part_.clear();
        }
        return true;
      });
}

// Children other than TriObject are skipped. An object with several of them gives several meshes
// of the same name.
bool KImport3DS::ReadObject(const std::string& name) {
  return ReadChildren(
      "KImport3DS::ImportObject Wrong size of chunk. Trying to import rest of file...",
      [&](std::uint16_t id) { return id != TriObject || ReadTriMesh(name); });
}

// ---------------------------------------------------------------------------
// Materials

bool KImport3DS::ReadColor(std::uint8_t* rgb, bool& found) {
  // Reads one colour chunk, the first in the parent's body; anything after it is left to the
  // parent's LeaveChunk. An unknown kind of colour is no error: the result is true with found
  // false, and rgb is then not written, so callers must test found first.
  found = false;
  KRecordReader& reader = *reader_;
  std::uint16_t id = 0;
  std::uint32_t size = 0;
  if (!reader.Read(id, ReadError) || !reader.Read(size, ReadError)) return false;
  if (size < HeaderBytes) return reader.Fail("KImport3DS::ReadColor chunk size below its header");
  const std::int64_t body = std::min<std::int64_t>(size - HeaderBytes, reader.Remaining());
  if (!reader.EnterChunk(body, ReadError)) return false;
  if (id == Color24) {
    unsigned char bytes[3];
    if (!reader.ReadBytes(bytes, 3, ReadError)) return false;
    std::copy(bytes, bytes + 3, rgb);
    found = true;
  } else if (id == ColorF) {
    float parts[3];
    for (float& part : parts)
      if (!reader.Read(part, ReadError)) return false;
    for (int i = 0; i < 3; ++i) rgb[i] = ColorByte(parts[i]);
    found = true;
  }
  // Any other colour (the linear ones) leaves the colour as it was.
  return reader.LeaveChunk(ReadError);
}

bool KImport3DS::ReadPercentage(float& value) {
  // Reads one percentage chunk. Unlike an unknown colour, an unknown kind here fails the import.
  // An integer percentage is passed on as stored, so 250 comes out as 250 and the caller reduces
  // it to 100.
  KRecordReader& reader = *reader_;
  std::uint16_t id = 0;
  std::uint32_t size = 0;
  if (!reader.Read(id, ReadError) || !reader.Read(size, ReadError)) return false;
  if (size < HeaderBytes)
    return reader.Fail("KImport3DS::ReadPercentage chunk size below its header");
  const std::int64_t body = std::min<std::int64_t>(size - HeaderBytes, reader.Remaining());
  if (!reader.EnterChunk(body, ReadError)) return false;
  if (id == IntPercentage) {
    std::uint16_t percent = 0;
    if (!reader.Read(percent, ReadError)) return false;
    value = percent;
  } else if (id == FloatPercentage) {
    float percent = 0.0f;
    if (!reader.Read(percent, ReadError)) return false;
    // Negative and NaN percentages count as 0; the callers cap at 100.
    value = percent > 0.0f ? std::min(percent, 100.0f) : 0.0f;
  } else {
    return reader.Fail("KImport3DS::ReadPercentage unknown percentage chunk");
  }
  return reader.LeaveChunk(ReadError);
}

bool KImport3DS::ReadMaterial() {
  // The index of the record being filled, negative until a MaterialName chunk arrives. Properties
  // that come before the name are read and dropped; a second name in the same entry starts a new
  // record that takes the properties after it.
  std::int64_t current = -1;
  // Looks the record up by index on each use, because adding to materials_ can move the records
  // and leave a kept pointer dangling.
  auto material = [&]() -> K3DSMaterial* {
    return current < 0 ? nullptr : &materials_[static_cast<std::size_t>(current)];
  };
  return ReadChildren(
      "KImport3DS::ImportMaterial Wrong size of chunk. Trying to import rest of file...",
      [&](std::uint16_t id) {
        switch (id) {
          case MaterialName: {
            K3DSMaterial record;
            if (!ReadBodyName(record.name, "KImport3DS::ReadMaterial name longer than 255 bytes"))
              return false;
            part_ = "the surface '" + CleanImportName(record.name) + "'";
            // current and the item both take the size before the push, which is the index the new
            // record gets: with two materials already there, both are 2.
            current = static_cast<std::int64_t>(materials_.size());
            items_.push_back({K3DSItem::Kind::Material, materials_.size()});
            materials_.push_back(std::move(record));
            return true;
          }
          case MaterialDiffuse:
          case MaterialSpecular: {
            std::uint8_t rgb[3];
            bool found = false;
            if (!ReadColor(rgb, found)) return false;
            // Both colours are parsed, but only the diffuse one is stored, and only when its kind
            // was known.
            if (id == MaterialDiffuse && found && material() != nullptr) {
              material()->hasFillColor = true;
              std::copy(rgb, rgb + 3, material()->fillColor);
            }
            return true;
          }
          case MaterialShininess:
          case MaterialShininess2:
          case MaterialTransparency:
          case MaterialSelfIllumination: {
            float percent = 0.0f;
            if (!ReadPercentage(percent)) return false;
            percent = std::min(percent, 100.0f);
            if (material() == nullptr) return true;
            if (id == MaterialTransparency) {
              material()->hasTransparency = true;
              // Stored the other way round from the file: 30 percent transparent becomes 70, and
              // 100 becomes 0.
              material()->transparency = 100 - static_cast<std::int32_t>(std::lround(percent));
            } else if (id == MaterialSelfIllumination) {
              material()->hasSelfIllumination = true;
              // From percent to a fraction: 50 becomes 0.5.
              material()->selfIllumination = percent * 0.01f;
            }
            return true;
          }
          case MaterialTwoSide:
            // The chunk's presence is the whole setting; no body is read. The same holds for
            // MaterialWire.
            if (material() != nullptr) material()->doubleSided = true;
            return true;
          case MaterialWire:
            if (material() != nullptr) material()->wire = true;
            return true;
          case MaterialShading: {
            std::uint16_t mode = 0;
            if (!reader_->Read(mode, ReadError)) return false;
            if (mode == 1 && material() != nullptr) material()->flatShading = true;
            return true;
          }
          case MaterialTexMap:
            return ReadMap(current);
          default:
            return true;
        }
      });
}

// material is the index of the record to fill, or negative when the map comes before any material
// name; the map is then still read, but nothing is stored. A second MapName replaces the first.
bool KImport3DS::ReadMap(std::int64_t material) {
  return ReadChildren(
      "KImport3DS::ImportMap Wrong size of chunk. Trying to import rest of file...",
      [&](std::uint16_t id) {
        if (id == MapName) {
          std::string name;
          if (!ReadBodyName(name, "KImport3DS::ReadMap name longer than 255 bytes")) return false;
          if (material >= 0) {
            K3DSMaterial& record = materials_[static_cast<std::size_t>(material)];
            record.hasTexture = true;
            record.textureName = std::move(name);
          }
          return true;
        }
        if (id == MapUScale || id == MapVScale || id == MapUOffset || id == MapVOffset) {
          // The map's scales and offsets are not carried into the record. They are read all the
          // same, so a body too short for its float fails the import.
          float dropped = 0.0f;
          return reader_->Read(dropped, ReadError);
        }
        return true;
      });
}

// Writes only what the file gave; every other parameter keeps the value it came with. Colour bytes
// become fractions, 51 for instance becoming 0.2.
void KImport3DS::ApplyMaterial(const K3DSMaterial& record, KMaterialParameters& parameters) {
  if (record.hasFillColor) {
    parameters.FillColor.r = record.fillColor[0] / 255.0f;
    parameters.FillColor.g = record.fillColor[1] / 255.0f;
    parameters.FillColor.b = record.fillColor[2] / 255.0f;
  }
  if (record.hasTransparency) parameters.Transparency = record.transparency;
  if (record.doubleSided) parameters.DoubleSided = true;
  if (record.hasSelfIllumination) parameters.SelfIllumination = record.selfIllumination;
  if (record.wire) parameters.LinesColor = KColor(1);
  if (record.flatShading) parameters.Shading = 2;
}

// ---------------------------------------------------------------------------
// Meshes

bool KImport3DS::ReadTriMesh(const std::string& name) {
  // Each mesh starts from empty lists: nothing of an earlier mesh or import
  // is built on.
  K3DSMesh mesh;
  mesh.name = name;
  // The position before the mesh's first child, kept for the problem text should CheckMesh fail
  // after the whole mesh was read.
  const std::int64_t start = reader_->Consumed();
  const bool read = ReadChildren(
      "KImport3DS::ImportTriMesh Wrong size of chunk. Trying to import rest of file...",
      [&](std::uint16_t id) {
        if (id == PointArray) return ReadVertices(mesh);
        if (id == FaceArray) return ReadFaces(mesh);
        if (id == TexVerts) return ReadTextureCoordinates(mesh);
        return true;
      });
  if (!read) return false;
  if (!CheckMesh(mesh)) {
    // Named where the mesh starts: the check comes once it was read whole.
    // (In a file cut short the corners may lie past its end.)
    if (!cut_)
      NoteProblem(KFileProblem::DamagedAtByte(
          start, part_ + ", whose faces name corners it does not have"));
    return false;
  }
  // Without a FaceArray, or with nothing but empty material groups, there is no instance to build,
  // so the mesh gets no record and no item.
  if (mesh.instances.empty()) return true;
  items_.push_back({K3DSItem::Kind::Mesh, meshes_.size()});
  meshes_.push_back(std::move(mesh));
  return true;
}

// FillResource indexes the vertex and coordinate lists without checks of its own and relies on
// this one. Only the faces of instances are checked; a face left out of all groups is not built.
bool KImport3DS::CheckMesh(const K3DSMesh& mesh) {
  // The corners are known to be numbers of the mesh's own lists only once
  // the whole mesh is read.
  const std::size_t vertices = mesh.vertices.size();
  // One corner number indexes both lists, so the shorter sets the limit; an untextured mesh is
  // limited by its vertices alone. With 8 vertices and 6 coordinates, corner 7 fails for want of
  // coordinates and corner 9 for want of a vertex.
  const std::size_t coordinates = mesh.textured ? mesh.textureCoordinates.size() : SIZE_MAX;
  const std::size_t limit = std::min(vertices, coordinates);
  for (const K3DSInstance& instance : mesh.instances)
    for (const K3DSFace& face : instance.faces)
      if (face.a >= limit || face.b >= limit || face.c >= limit) {
        return reader_->Fail(std::max({face.a, face.b, face.c}) < vertices
                                 ? "KImport3DS::CheckMesh face corner without texture coordinates"
                                 : "KImport3DS::CheckMesh face corner past the vertex list");
      }
  return true;
}

// Reads a 16-bit count and that many fixed-size records as raw bytes; callers get the count back
// by dividing the size by recordBytes. What follows the list in the chunk stays unread, which
// ReadFaces needs for its child chunks.
bool KImport3DS::ReadList(std::size_t recordBytes, const char* countMessage, bool budgeted,
                          std::vector<unsigned char>& bytes) {
  KRecordReader& reader = *reader_;
  std::uint16_t count = 0;
  if (!reader.Read(count, ReadError)) return false;
  // Checked before the buffer is sized, so a false count cannot ask for more memory than the chunk
  // has bytes: 1000 vertices need 12000 bytes still in it.
  if (!reader.Holds(count, static_cast<std::int64_t>(recordBytes)))
    return reader.FailCount(count, static_cast<std::int64_t>(recordBytes), countMessage);
  if (budgeted && !Spend(count)) return false;
  bytes.resize(recordBytes * count);
  return reader.ReadBytes(bytes.data(), bytes.size(), ReadError);
}

bool KImport3DS::ReadVertices(K3DSMesh& mesh) {
  std::vector<unsigned char> bytes;
  if (!ReadList(12, "KImport3DS::ReadVertices vertex count past its chunk", true, bytes))
    return false;
  // A record is three floats of 4 bytes. A second PointArray in the same mesh replaces the first.
  // One vertex with a NaN or infinite part fails the whole import.
  mesh.vertices.resize(bytes.size() / 12);
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const unsigned char* p = bytes.data() + 12 * i;
    KPoint& point = mesh.vertices[i];
    point.x = LoadLittleFloat(p);
    point.y = LoadLittleFloat(p + 4);
    point.z = LoadLittleFloat(p + 8);
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
      return reader_->Fail("KImport3DS::ReadVertices vertex not finite");
  }
  return true;
}

bool KImport3DS::ReadTextureCoordinates(K3DSMesh& mesh) {
  std::vector<unsigned char> bytes;
  // A record is two floats, u and v, for the vertex of the same number. The list does not count
  // towards the budget, which is for vertices and faces.
  if (!ReadList(8, "KImport3DS::ReadTextureCoordinates count past its chunk", false, bytes))
    return false;
  mesh.textureCoordinates.resize(bytes.size() / 8);
  for (std::size_t i = 0; i < mesh.textureCoordinates.size(); ++i) {
    mesh.textureCoordinates[i].u = LoadLittleFloat(bytes.data() + 8 * i);
    mesh.textureCoordinates[i].v = LoadLittleFloat(bytes.data() + 8 * i + 4);
  }
  // Set even for an empty list; CheckMesh then refuses any face, as no corner has coordinates.
  mesh.textured = true;
  return true;
}

// Reads the face list, then the chunks behind it in the same body. Each material group that is not
// empty becomes an instance with its own copy of its faces; without any group, one instance takes
// them all.
bool KImport3DS::ReadFaces(K3DSMesh& mesh) {
  KRecordReader& reader = *reader_;
  std::vector<unsigned char> bytes;
  if (!ReadList(8, "KImport3DS::ReadFaces face count past its chunk", true, bytes)) return false;
  const std::size_t count = bytes.size() / 8;
  std::vector<K3DSFace> faces(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* p = bytes.data() + 8 * i;
    // Three corner numbers and the edge flags. The corners are not checked here, because the
    // vertex list may come later in the file.
    faces[i] = {LoadLittleU16(p), LoadLittleU16(p + 2), LoadLittleU16(p + 4), LoadLittleU16(p + 6)};
  }

  bool grouped = false;
  const bool read = ReadChildren(
      "KImport3DS::ImportFaces Wrong size of chunk. Trying to import rest of file...",
      [&](std::uint16_t id) {
        if (id != MaterialGroup) return true;
        // Set before the group is looked at, so even an empty group rules out the instance of all
        // faces below.
        grouped = true;
        std::string name;
        std::vector<unsigned char> numbers;
        // The group's face numbers are spent from the budget as well, since each one copies a face
        // and several groups may list the same face.
        if (!ReadString(name) ||
            !ReadList(2, "KImport3DS::ReadFaces group count past its chunk", true, numbers))
          return false;
        if (numbers.empty()) return true;
        K3DSInstance instance;
        // Only the materials read so far are found, the first of the name.
        for (std::size_t m = 0; m < materials_.size(); ++m)
          if (materials_[m].name == name) {
            // Names are compared as the file has them, before any cleaning.
            instance.material = static_cast<std::int64_t>(m);
            break;
          }
        instance.faces.resize(numbers.size() / 2);
        for (std::size_t j = 0; j < instance.faces.size(); ++j) {
          const std::uint16_t f = LoadLittleU16(numbers.data() + 2 * j);
          if (f >= count)
            return reader.Fail("KImport3DS::ReadFaces face number past the face list");
          // With the numbers 2 and 0 the instance gets the third face and then the first: the
          // group's order is kept.
          instance.faces[j] = faces[f];
        }
        mesh.instances.push_back(std::move(instance));
        return true;
      });
  if (!read) return false;
  if (!grouped) {
    K3DSInstance instance;
    instance.faces = std::move(faces);
    mesh.instances.push_back(std::move(instance));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Building

bool KImport3DS::FillResource(const K3DSMesh& mesh, const K3DSInstance& instance,
                              KGeometryResource& resource) {
  // Each file vertex the faces use, numbered in file order.
  constexpr std::uint32_t Unused = 0xFFFFFFFF;
  // Maps file vertices to the instance's own, leaving out those its faces do not use. The first
  // pass marks the used ones, the second numbers them. With 5 vertices and one face on 4, 1 and 2,
  // entries 1, 2 and 4 become 0, 1 and 2, and used is 3.
  std::vector<std::uint32_t> vertexMap(mesh.vertices.size(), Unused);
  for (const K3DSFace& face : instance.faces) {
    vertexMap[face.a] = 0;
    vertexMap[face.b] = 0;
    vertexMap[face.c] = 0;
  }
  std::uint32_t used = 0;
  for (std::uint32_t& entry : vertexMap)
    if (entry != Unused) entry = used++;

  KGeometrySurface* surface = resource.CreateSurface();
  if (surface == nullptr || !surface->CreateFaces(static_cast<int>(instance.faces.size())) ||
      !resource.CreateVertices(static_cast<int>(used)))
    return false;
  for (std::size_t v = 0; v < vertexMap.size(); ++v)
    if (vertexMap[v] != Unused) resource.Vertices[vertexMap[v]].Position = mesh.vertices[v];
  // The cast gives null when the resource's creator is of another type; the flag is then left
  // alone and the coordinates are still written below.
  auto* creator = dynamic_cast<KGeometryResourceGeometryCreator*>(resource.Creator.get());
  if (mesh.textured && creator != nullptr) creator->CreatorParameters.Textured = true;
  for (std::size_t j = 0; j < instance.faces.size(); ++j) {
    const K3DSFace& source = instance.faces[j];
    KFace& face = surface->Faces[j];
    const std::uint16_t corners[3] = {source.a, source.b, source.c};
    for (int k = 0; k < 3; ++k) {
      if (mesh.textured) {
        const KUVCoordinates& uv = mesh.textureCoordinates[corners[k]];
        // v is turned upside down: 0.25 in the file becomes 0.75.
        face.uv[k] = KUVCoordinates(uv.u, 1.0f - uv.v);
      }
      // The visibility of the edges AB, BC and CA: bits 2, 1 and 0.
      face.EdgeFlags[k] = static_cast<unsigned char>((source.flags >> (2 - k)) & 1);
    }
    // Corners go through the map because the resource holds only the used vertices.
    face.a = static_cast<int>(vertexMap[source.a]);
    face.b = static_cast<int>(vertexMap[source.b]);
    face.c = static_cast<int>(vertexMap[source.c]);
    face.ShadingFlags = KFace::SmoothFace;
  }
  return true;
}

bool KImport3DS::BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) {
  // The material made for each record, by the record's index. ReadFaces finds only materials read
  // before the mesh, and items_ keeps that order, so an entry is filled before an instance asks
  // for it.
  std::vector<KMaterial*> made(materials_.size(), nullptr);
  for (const K3DSItem& item : items_) {
    if (item.kind == K3DSItem::Kind::Material) {
      const K3DSMaterial& record = materials_[item.index];
      made[item.index] = builder.CreateMaterial(
          CleanImportName(record.name),
          [&](KMaterialParameters& parameters) { ApplyMaterial(record, parameters); });
      if (made[item.index] == nullptr) {
        WriteErrorLog("Import3DS::ImportMaterial memory error");
        return false;
      }
      // The name is handed over as the file has it, without the cleaning that object names get.
      if (record.hasTexture) builder.AddTextureName(made[item.index], record.textureName);
      continue;
    }
    const K3DSMesh& mesh = meshes_[item.index];
    const std::string name = CleanImportName(mesh.name);
    // Each material group becomes a mesh and instance of its own, all under the object's name. An
    // instance whose group named no known material passes a null material.
    for (const K3DSInstance& instance : mesh.instances) {
      KMaterial* material =
          instance.material >= 0 ? made[static_cast<std::size_t>(instance.material)] : nullptr;
      unsigned id = 0;
      if (!builder.CreateMeshInstance(
              name,
              [&](KGeometryResource& resource) { return FillResource(mesh, instance, resource); },
              material, id))
        return false;
      // Added only once the instance exists; after a failure the list holds the ids made up to
      // then.
      topLevelIds.push_back(id);
    }
  }
  return true;
}
