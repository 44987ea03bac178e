/*
 * Reads a LightWave object (LWO2 or LWOB) into layers, tags, surfaces and clips, then builds
 * meshes and materials from them. ReadBuffer sets reader_ while ReadForm enters each chunk,
 * handles it by its id and leaves it; a failure clears everything. Order matters: polygons are
 * checked against points already read, tag entries against polygons, and an image finds only clips
 * read before it. Faces keep their layer's point numbers until VisitObjects groups them by tag and
 * renumbers the vertices, for CollectObjects to copy or CreateObjects to build from.
 */
#include "import/kimportlwo.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

#include "core/kbyteorder.h"
#include "core/kfileutils.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "core/krecordreader.h"
#include "core/kregularfile.h"
#include "core/kvector.h"
#include "import/kimportname.h"
#include "import/kimportscenebuilder.h"
#include "mesh/kedgevertex.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kmaterialparameters.h"
#include "primitives/kgeometryresourcegeometrycreator.h"

namespace {

// Four bytes each for the form's id, its size and its type.
constexpr std::size_t HeaderSize = 12;

// The failures of an index (or a count) and of a value that the end of their
// chunk cuts.
constexpr const char* CutEntryMessage = "KImportLWO::ImportUShort file read error";
// Both texts match those of ImportUShort, ImportUInt and ImportFloat, so an entry cut off in the
// middle is reported alike whether it was read through reader_ or in place.
constexpr const char* CutValueMessage = "KImportLWO::ImportUInt file read error";

// Packs the four characters with the first in the highest byte, as a big-endian read of the file
// does: "FORM" is 0x464F524D. It is constexpr so that ids can be case labels. The casts to
// unsigned char keep a character above 127 from spreading its sign into the other bytes.
constexpr std::uint32_t Id(const char (&text)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

std::uint32_t BigEndian32(const char* data) {
  return LoadBigU32(reinterpret_cast<const unsigned char*>(data));
}

// A variable-length index at data[at], read when it lies whole before size:
// the bytes it takes (2 or 4), 0 when it does not lie there whole.
int LoadVX(const unsigned char* data, std::size_t size, std::size_t at, std::uint32_t& value) {
  // A first byte of 0xFF marks the long form, whose other three bytes are the index: 00 05 is 5 in
  // two bytes, FF 01 00 00 is 65536 in four. value is left alone when the result is 0.
  if (at + 2 > size) return 0;
  if (data[at] != 0xFF) {
    value = LoadBigU16(data + at);
    return 2;
  }
  if (at + 4 > size) return 0;
  value = LoadBigU32(data + at) & 0xFFFFFF;
  return 4;
}

// The part of the file a chunk holds, in the user's words.
std::string ChunkPart(std::uint32_t id) {
  // An id without a case gives an empty string, and so does 0, which chunk_ holds while a chunk's
  // header is being read.
  switch (id) {
    case Id("PNTS"):
      return "the points of a layer";
    case Id("POLS"):
      return "the polygons of a layer";
    case Id("PTAG"):
      return "the surface tags of the polygons";
    case Id("SRFS"):
    case Id("TAGS"):
      return "the names of the surfaces";
    case Id("SURF"):
      return "a surface";
    case Id("VMAP"):
      return "a texture map";
    case Id("CLIP"):
      return "an image";
    case Id("LAYR"):
      return "a layer";
    default:
      return {};
  }
}

// The entries (a tag in the high half, a face's number in the low half,
// the numbers ascending) in the order of their tags, below tags, each tag's
// in the order they come: the order a sort gives them, in two passes.
// sorted has room for all of them, and every place of it is written.
void SortByTag(const std::vector<std::uint64_t>& entries, std::size_t tags, std::uint64_t* sorted) {
  // The extra place lets each tag be counted one place up, so that the running sums leave in
  // start[t] the first place of tag t. With three tags and entries of the tags 2, 0, 2 the counts
  // 0 1 0 2 become 0 1 1 3: tag 0 goes to place 0, tag 2 to places 1 and 2.
  std::vector<std::size_t> start(tags + 1, 0);
  for (std::uint64_t entry : entries) ++start[static_cast<std::size_t>(entry >> 32) + 1];
  for (std::size_t t = 0; t < tags; ++t) start[t + 1] += start[t];
  for (std::uint64_t entry : entries)
    sorted[start[static_cast<std::size_t>(entry >> 32)]++] = entry;
}

}  // namespace

// Tells why a file is not accepted, from its first bytes alone. The result is empty when there is
// nothing to say: the file cannot be read, or it is of another kind and byName is unset or the
// name does not end in .lwo.
KFileProblem KImportLWO::Refusal(const std::string& fileName, bool byName) {
  char header[HeaderSize];
  std::size_t count = 0;
  if (!ReadRegularFileHead(fileName, header, HeaderSize, count)) return {};
  // Four bytes are enough to know a form, so a file cut within its header is reported as too short
  // and not as another format.
  const bool form = count >= 4 && BigEndian32(header) == IdForm;
  if (!form) {
    if (!byName || !ImportHasExtension(fileName, ".lwo")) return {};
    return KFileProblem::NotThisFormat("a LightWave object", "it does not start as one");
  }
  // Also guards the reads of the type at byte 8.
  if (count < HeaderSize)
    return KFileProblem::ShorterThanHeader(static_cast<std::int64_t>(count), "a LightWave object");
  const std::uint32_t id = BigEndian32(header + 8);
  // A version the program reads, refused for its form's size alone: one
  // too small to hold even the form's type.
  if (id == IdLWO2 || id == IdLWOB) return KFileProblem::DamagedAtByte(4, "the size of its form");
  const std::string type(header + 8, 4);
  // A type that starts with "LWO" is reported whatever the file is called. The type comes from the
  // file, so it is cleaned before it goes into a message.
  if (type.compare(0, 3, "LWO") == 0)
    return KFileProblem::NotThisFormat(
        "a LightWave object of a version the program reads (LWOB or LWO2)",
        "it is of the version " + CleanImportName(type));
  // Other formats use forms as well, so one of another kind is reported only when the name asks
  // for a LightWave object.
  if (!byName || !ImportHasExtension(fileName, ".lwo")) return {};
  return KFileProblem::NotThisFormat("a LightWave object",
                                     "it holds a form of another kind, " + CleanImportName(type));
}

bool KImportLWO::CheckHeader(const char* data, std::size_t size) {
  // The size is tested first because the other reads need the twelve bytes. The form's size counts
  // its four-byte type, so less than 4 is refused; ReadBuffer subtracts those 4 without a test of
  // its own.
  if (size < HeaderSize || BigEndian32(data) != IdForm || BigEndian32(data + 4) < 4) return false;
  const std::uint32_t type = BigEndian32(data + 8);
  return type == IdLWO2 || type == IdLWOB;
}

// Looks at the header only: a file that passes can still fail in Read.
bool KImportLWO::CheckFormat(const std::string& fileName) {
  char header[HeaderSize];
  std::size_t count = 0;
  if (!ReadRegularFileHead(fileName, header, HeaderSize, count)) {
    LogUnreadable("ImportLWO", fileName);
    return false;
  }
  // count may be below HeaderSize for a short file; CheckHeader refuses it before it looks at the
  // bytes.
  return CheckHeader(header, count);
}

// Reads the whole file into memory and parses it there. On false the importer is left empty and a
// problem has been noted, here or in ReadBuffer.
bool KImportLWO::Read(const std::string& fileName) {
  Clear();
  // Read into room that is not cleared first.
  KFileBytes bytes;
  const std::uint64_t failures = AllocationFailures();
  if (!ReadRegularFile(fileName, bytes, "KImportLWO::Import memory error (file)")) {
    LogUnreadable("ImportLWO", fileName);
    NoteProblem(UnreadProblem(fileName, failures));
    return false;
  }
  WriteErrorLog("ImportLWO: Importing file %s", fileName.c_str());
  if (!ReadBuffer(bytes.data(), bytes.size())) return false;
  // Set after the parsing because ReadBuffer starts with Clear, which empties the name.
  // CreateObjects takes the name of the instances from it.
  fileName_ = fileName;
  return true;
}

void KImportLWO::Clear() {
  ClearLayers();
  fileName_.clear();
  // The element budget starts again with each import.
  elements_ = 0;
  clips_.clear();
  tags_.clear();
  surfaces_.clear();
  fileType_ = 0;
  imageBlockTaken_ = false;
  dropped_ = 0;
  withoutFaces_ = 0;
  chunk_ = 0;
}

void KImportLWO::ClearLayers() {
  layers_.clear();
  // Points into layers_, so the two are reset together.
  currentLayer_ = nullptr;
}

bool KImportLWO::ReadBuffer(const char* data, std::size_t size) {
  // Cleared before the header is checked, so a refused buffer does not leave the previous import
  // in place.
  Clear();
  if (!CheckHeader(data, size)) {
    NoteProblem(KFileProblem::NotThisFormat("a LightWave object", "it does not start as one"));
    return false;
  }
  fileType_ = BigEndian32(data + 8);
  // The FORM body after its type; a size past the file's end is bounded by
  // the bytes there are.
  const std::int64_t formBody = static_cast<std::int64_t>(BigEndian32(data + 4)) - 4;
  // The reader starts behind the header, so its positions are 12 less than those in the file: its
  // byte 100 is byte 112. HeaderSize is passed to OfReader below for that reason.
  KRecordReader reader(data + HeaderSize, size - HeaderSize, formBody, "KImportLWO");
  reader.SetByteOrder(KRecordReader::ByteOrder::BigEndian);
  // reader is a local object, so reader_ is valid only until it is reset below. The Import
  // functions may run only inside ReadForm.
  reader_ = &reader;
  bool read = false;
  // read stays false when memory runs out inside ReadForm, so that case takes the same way out as
  // a damaged file.
  if (!TryAllocate([&] { read = ReadForm(); })) WriteErrorLog("KImportLWO::Import memory error");
  reader_ = nullptr;
  if (!read) {
    // The problem is noted before Clear, which would set chunk_ back to 0 and lose the part of the
    // file it names.
    NoteProblem(KFileProblem::OfReader(reader, static_cast<std::int64_t>(HeaderSize),
                                       static_cast<std::int64_t>(size), ChunkPart(chunk_)));
    Clear();
  }
  return read;
}

bool KImportLWO::ReadForm() {
  if (fileType_ == IdLWO2) {
    WriteErrorLog("ImportLWO: LWO2 file type found");
  } else {
    WriteErrorLog("ImportLWO: LWOB file type found");
    // An LWOB file gets its layer at once. In an LWO2 file a layer starts with "LAYR", or in
    // GeometryLayer when geometry comes first.
    if (!AddLayer()) {
      WriteErrorLog("KImportLWO::Import memory error (0)");
      return false;
    }
  }
  const bool lwob = fileType_ == IdLWOB;
  while (reader_->Remaining() > 0) {
    std::uint32_t id = 0;
    std::uint32_t size = 0;
    // Reset so that a failure in the next header is not put down to the chunk before it.
    chunk_ = 0;
    if (!ReadChunkHeader(id, size)) return false;
    chunk_ = id;
    // From here Remaining() counts only the bytes of this chunk, and the functions below use that
    // as their loop condition.
    if (!reader_->EnterChunk(size, "KImportLWO::Import file read error")) return false;
    bool handled = true;
    switch (id) {
      case Id("CLIP"):
        handled = ImportMaps();
        break;
      case Id("LAYR"):
        // The content of the chunk is not read; its arrival alone makes the following geometry go
        // into a new layer.
        if (!AddLayer()) {
          WriteErrorLog("KImportLWO::Import memory error");
          return false;
        }
        break;
      case Id("PNTS"):
        handled = ImportPoints(size);
        break;
      case Id("POLS"):
        handled = lwob ? LWOBImportFaces() : LWO2ImportFaces();
        break;
      case Id("PTAG"):
        handled = ImportMaterialMapping();
        break;
      case Id("SRFS"):
      case Id("TAGS"):
        handled = ImportTags();
        break;
      case Id("SURF"):
        handled = lwob ? LWOBImportMaterial() : LWO2ImportMaterial();
        break;
      case Id("VMAP"):
        handled = ImportMapping();
        break;
      default:
        break;
    }
    // A function may return true with bytes of its chunk unread, and a chunk of another id is not
    // read at all: leaving the chunk moves past the rest.
    if (!handled || !LeaveChunk(size, "KImportLWO::Import file read error")) return false;
  }
  return true;
}

// Primitive readers.

bool KImportLWO::ImportUInt(std::uint32_t& value) {
  return reader_->Read(value, "KImportLWO::ImportUInt file read error");
}

bool KImportLWO::ImportUShort(std::uint16_t& value) {
  return reader_->Read(value, "KImportLWO::ImportUShort file read error");
}

bool KImportLWO::ImportShort(std::int16_t& value) {
  return reader_->Read(value, "KImportLWO::ImportShort file read error");
}

bool KImportLWO::ImportFloat(float& value) {
  return reader_->Read(value, "KImportLWO::ImportUInt file read error");
}

// Returns the bytes taken, with the terminator and the pad byte, or -1 on failure. Strings fill an
// even number of bytes: "ab" takes two, a zero and a pad, which is 4, and "abc" takes 4 without a
// pad.
int KImportLWO::ImportString(std::string& value) {
  char buffer[NameLimit];
  int n = 0;
  while (true) {
    // Tested before each read, so the buffer is not overrun. NameLimit counts the terminator: a
    // name whose zero does not come within that many bytes fails.
    if (n == NameLimit) return -1;
    std::uint8_t byte = 0;
    if (!reader_->Read(byte, "KImportLWO::ImportString file read error")) return -1;
    buffer[n++] = static_cast<char>(byte);
    if (byte == 0) break;
  }
  value.assign(buffer, static_cast<std::size_t>(n - 1));
  // n counts the terminator here, and an empty name therefore takes a pad as well.
  if (n % 2 != 0) {
    std::uint8_t pad = 0;
    if (!reader_->Read(pad, "KImportLWO::ImportString file read error (2)")) return -1;
    ++n;
  }
  return n;
}

// The encoding of LoadVX, read through reader_. Returns the bytes taken, 2 or 4, so 0 can stand
// for failure.
int KImportLWO::ImportVX(std::uint32_t& value) {
  std::uint16_t first = 0;
  if (!ImportUShort(first)) return 0;
  // The same test as a first byte other than 0xFF. For FF 01 00 00 first is 0xFF01 and second is
  // 0; the low byte of first moves up 16 bits and gives 65536.
  if (first < 0xFF00) {
    value = first;
    return 2;
  }
  std::uint16_t second = 0;
  if (!ImportUShort(second)) return 0;
  value = (static_cast<std::uint32_t>(first & 0xFF) << 16) | second;
  return 4;
}

bool KImportLWO::ReadChunkHeader(std::uint32_t& id, std::uint32_t& size) {
  return ImportUInt(id) && ImportUInt(size);
}

// A subchunk has a size of two bytes where a chunk has four, so its header takes 6 bytes and not
// 8.
bool KImportLWO::ReadSubChunkHeader(std::uint32_t& id, std::uint16_t& size) {
  return ImportUInt(id) && ImportUShort(size);
}

// size is the one from the header, which does not count the pad: a chunk of 5 bytes takes up 6.
// After leaving, Remaining() speaks of the enclosing chunk, and the pad is looked for there.
bool KImportLWO::LeaveChunk(std::int64_t size, const char* message) {
  if (!reader_->LeaveChunk(message)) return false;
  // A last chunk without its pad byte is taken as it is.
  if (size % 2 != 0 && reader_->Remaining() > 0) return reader_->Skip(1, message);
  return true;
}

// currentLayer_ moves only when the layer is in the list, so a failure leaves it as it was. The
// list holds pointers, so a layer stays where it is when the list grows.
bool KImportLWO::AddLayer() {
  auto layer = MakeUniqueOrLog<KLWOLayer>(nullptr);
  if (layer == nullptr || !TryAllocate([&] { layers_.push_back(std::move(layer)); })) return false;
  currentLayer_ = layers_.back().get();
  return true;
}

// The layer that geometry goes to, made on first need when none has been started. Null means that
// there was no memory, and the callers then fail their chunk.
KImportLWO::KLWOLayer* KImportLWO::GeometryLayer() {
  if (currentLayer_ == nullptr && !AddLayer()) WriteErrorLog("KImportLWO::Import memory error");
  return currentLayer_;
}

int KImportLWO::FindVertexMap(const std::string& name) const {
  return FindMap(currentLayer_, name);
}

// The index of the first map with that name, or -1 when there is none or no layer. Of two maps
// with the same name the later one is not found.
int KImportLWO::FindMap(const KLWOLayer* layer, const std::string& name) {
  if (layer == nullptr) return -1;
  for (std::size_t i = 0; i < layer->uvMaps.size(); ++i)
    if (layer->uvMaps[i].name == name) return static_cast<int>(i);
  return -1;
}

// Points and faces draw on one budget. The sum is raised before it is compared, so reaching the
// budget exactly passes and a refused request stays counted. A refusal also marks the reader as
// failed.
bool KImportLWO::Spend(std::size_t elements) {
  elements_ += elements;
  if (elements_ <= ElementBudget()) return true;
  NoteProblem(ElementBudgetProblem());
  return reader_->Fail("KImportLWO more points and faces than an import may read");
}

// Layer geometry.

bool KImportLWO::ImportPoints(std::uint32_t size) {
  KLWOLayer* layer = GeometryLayer();
  if (layer == nullptr) return false;
  // The chunk holds them: its size was checked against the file. They are
  // taken apart where they lie.
  const std::size_t count = size / 12;
  // Bytes that do not make a whole point are left for LeaveChunk: 30 bytes give 2 points.
  if (!Spend(count)) return false;
  const unsigned char* const data =
      reader_->Take(count * 12, "KImportLWO::ImportUInt file read error");
  if (data == nullptr) return false;
  std::vector<KVertex>& points = layer->points;
  // A second "PNTS" chunk replaces the layer's points while faces read earlier stay, and
  // VisitObjects checks the faces against the points again for that reason.
  points.clear();
  ReserveMapped(points, count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* p = data + 12 * i;
    // Turning z over mirrors the layer, which would reverse the way its faces wind. AddPolygon
    // takes the corners of a triangle in reverse order to match, so the two must change together.
    points.emplace_back(KPoint(LoadBigFloat(p), LoadBigFloat(p + 4), -LoadBigFloat(p + 8)));
  }
  return true;
}

// Adds the faces of one polygon and returns false only when the budget is used up. surface is
// stored with each face: a polygon number from LWO2ImportFaces, a tag index from LWOBImportFaces.
// faces and faceSurfaces must grow together, because VisitObjects reads them by the same index.
bool KImportLWO::AddPolygon(KLWOLayer& layer, const std::vector<std::uint32_t>& corners,
                            std::uint32_t surface) {
  const std::size_t n = corners.size();
  // Polygons of one or two corners are counted and otherwise passed over; they do not fail the
  // file.
  if (n < 3) {
    ++withoutFaces_;
    return true;
  }
  // One corner past the layer's points drops the whole polygon. With no points read yet that is
  // the fate of each polygon of three or more corners.
  for (std::uint32_t corner : corners)
    if (corner >= layer.points.size()) {
      ++dropped_;
      ++withoutFaces_;
      return true;
    }
  if (n == 3) {
    if (!Spend(1)) return false;
    KLWOTriangle& face = layer.faces.emplace_back();
    // The order is turned round: the corners 7 8 9 become a = 9, b = 8, c = 7.
    face.a = static_cast<int>(corners[2]);
    face.b = static_cast<int>(corners[1]);
    face.c = static_cast<int>(corners[0]);
    layer.faceSurfaces.push_back(surface);
    return true;
  }
  // The corners were checked against the layer's points, which are fewer
  // than 2^31.
  cut_.clear();
  // The cast reads the unsigned numbers in place as signed ones, which spares a copy.
  const int made = triangulation_.TriangulatePolygon(
      reinterpret_cast<const std::int32_t*>(corners.data()), n, layer.points, cut_, false, false);
  for (const KFace& cut : cut_) {
    KLWOTriangle& face = layer.faces.emplace_back();
    face.a = cut.a;
    face.b = cut.b;
    face.c = cut.c;
    // A flag at a time: the triangulation has just written them so, and a
    // wider read of them would wait for those writes to land.
    face.edgeFlags[0] = cut.EdgeFlags[0];
    face.edgeFlags[1] = cut.EdgeFlags[1];
    face.edgeFlags[2] = cut.EdgeFlags[2];
    layer.faceSurfaces.push_back(surface);
  }
  // Faces that the cut left in cut_ have been added either way; this only counts a polygon for
  // which it reported none.
  if (made <= 0) ++withoutFaces_;
  // Charged after the cut, because only then is the number of faces known.
  return Spend(cut_.size());
}

// Takes the unread bytes of the entered chunk in one piece. The pointer leads into the buffer
// given to ReadBuffer and is valid only as long as that is. Null means the reader has failed.
const unsigned char* KImportLWO::TakeChunkRest(std::size_t& size) {
  // The chunk's size was checked against the file when it was entered.
  size = static_cast<std::size_t>(std::max<std::int64_t>(reader_->Remaining(), 0));
  return reader_->Take(size, CutEntryMessage);
}

void KImportLWO::ReserveFaces(KLWOLayer& layer, const unsigned char* bytes,
                              std::size_t size) const {
  // The faces the polygons can give (n - 2 for each polygon of n corners),
  // counted over their bytes first so that the face vector is made once
  // instead of regrowing and copying itself over and over. Only a bound:
  // the reading itself checks every polygon.
  if (size == 0) return;
  std::uint64_t faces = 0;
  for (std::size_t at = 0; at + 2 <= size;) {
    // The low ten bits are the number of corners, at most 1023; the upper six are masked off. The
    // reading in LWO2ImportFaces uses the same mask.
    const unsigned n = ((unsigned{bytes[at]} << 8) | bytes[at + 1]) & 0x3FF;
    at += 2;
    if (n >= 3) faces += n - 2;
    unsigned k = 0;
    // Four short indices at a time, the common case, then one at a time.
    while (k + 4 <= n && at + 8 <= size && bytes[at] != 0xFF && bytes[at + 2] != 0xFF &&
           bytes[at + 4] != 0xFF && bytes[at + 6] != 0xFF) {
      at += 8;
      k += 4;
    }
    // A cut index can move at past size. No byte is read there, since both loops test at first.
    for (; k < n && at < size; ++k) at += bytes[at] == 0xFF ? 4 : 2;
  }
  // Checked before the subtraction, which is unsigned and would wrap to a huge number once the
  // budget is passed.
  const std::uint64_t budget = ElementBudget() > elements_ ? ElementBudget() - elements_ : 0;
  // The room is bounded by what the budget still allows, so the counts in a file cannot ask for
  // more than could be accepted.
  const auto more = static_cast<std::size_t>(std::min(faces, budget));
  // Without the room the vector grows as it needs.
  TryAllocate([&] {
    ReserveMapped(layer.faces, more);
    ReserveMapped(layer.faceSurfaces, more);
  });
}

// Reads the polygon list of an LWO2 layer. Each polygon is a two-byte corner count and its
// variable-length indices, and its faces remember the polygon's number so that "PTAG" can name its
// surface later.
bool KImportLWO::LWO2ImportFaces() {
  KLWOLayer* layer = GeometryLayer();
  if (layer == nullptr) return false;
  std::uint32_t type = 0;
  if (!ImportUInt(type)) return false;
  // Lists of other types are skipped without failing. Patches are read just like faces, as plain
  // polygons.
  if (type != Id("FACE") && type != Id("PTCH")) return true;
  dropped_ = 0;
  // The polygons are taken apart where they lie; one that the chunk's end
  // cuts fails the read.
  std::size_t size = 0;
  const unsigned char* const data = TakeChunkRest(size);
  if (data == nullptr) return false;
  ReserveFaces(*layer, data, size);
  // Counts each polygon, also those that give no faces, because "PTAG" entries name polygons by
  // their place in this list.
  std::uint32_t polygon = 0;
  std::vector<std::uint32_t> corners;
  for (std::size_t at = 0; at < size; ++polygon) {
    if (at + 2 > size) return reader_->Fail(CutEntryMessage);
    // The count is at most 1023, so the vector stays small whatever the file holds; it is reused
    // for each polygon.
    corners.resize(LoadBigU16(data + at) & 0x3FF);
    at += 2;
    for (std::uint32_t& corner : corners) {
      const int taken = LoadVX(data, size, at, corner);
      if (taken == 0) return reader_->Fail(CutEntryMessage);
      at += static_cast<std::size_t>(taken);
    }
    if (!AddPolygon(*layer, corners, polygon)) return false;
  }
  // Tags come in a later chunk, so each polygon starts at NoTag. Entries already there are kept,
  // as the list only grows.
  if (layer->polygonTags.size() < polygon) layer->polygonTags.resize(polygon, NoTag);
  if (dropped_ != 0)
    WriteErrorLog("KImportLWO::LWO2ImportFaces %zu polygons name a point past the layer's %zu",
                  dropped_, layer->points.size());
  return true;
}

// Reads the polygon list of an LWOB file: a count, two-byte indices and a signed surface number
// per polygon. There is no polygon number to map later; the surface number itself gives the tag.
bool KImportLWO::LWOBImportFaces() {
  KLWOLayer* layer = GeometryLayer();
  if (layer == nullptr) return false;
  dropped_ = 0;
  std::size_t badSurface = 0;
  std::vector<std::uint32_t> corners;
  // Fills the one corners vector and the surface number. Each call overwrites corners, so
  // AddPolygon has to run before the detail polygons are read.
  auto readPolygon = [&](std::int16_t& surface) {
    std::uint16_t count = 0;
    if (!ImportUShort(count)) return false;
    corners.resize(count & 0x3FF);
    for (std::uint32_t& corner : corners) {
      std::uint16_t index = 0;
      if (!ImportUShort(index)) return false;
      corner = index;
    }
    return ImportShort(surface);
  };
  while (reader_->Remaining() > 0) {
    // The sign only tells whether details follow: 3 and -3 both stand for tag 2. A polygon with
    // the number 0 names no tag, so it is counted and left out.
    std::int16_t surface = 0;
    if (!readPolygon(surface)) return false;
    // Surface numbers count from 1; a detail polygon list follows a negative one.
    if (surface == 0)
      ++badSurface;
    else if (!AddPolygon(*layer, corners, static_cast<std::uint32_t>(std::abs(surface)) - 1))
      return false;
    if (surface < 0) {
      std::uint16_t details = 0;
      if (!ImportUShort(details)) return false;
      // The detail polygons are read and dropped: their lengths vary, so reading them is the way
      // to reach the next polygon.
      for (std::uint16_t i = 0; i < details; ++i) {
        std::int16_t dropped = 0;
        if (!readPolygon(dropped)) return false;
      }
    }
  }
  if (dropped_ != 0)
    WriteErrorLog("KImportLWO::LWOBImportFaces %zu polygons name a point past the layer's %zu",
                  dropped_, layer->points.size());
  if (badSurface != 0)
    WriteErrorLog("KImportLWO::LWOBImportFaces %zu polygons have the surface number 0", badSurface);
  return true;
}

// Gives the layer's polygons their tags. It needs the polygon list before it, since that sizes
// polygonTags; an entry for a polygon beyond it is counted and ignored. When a polygon is named
// twice the later entry wins.
bool KImportLWO::ImportMaterialMapping() {
  KLWOLayer* layer = GeometryLayer();
  if (layer == nullptr) return false;
  std::uint32_t type = 0;
  if (!ImportUInt(type)) return false;
  // Only the surface tags are used; other kinds of tags are skipped.
  if (type != Id("SURF")) return true;
  std::size_t bad = 0;
  auto set = [&](std::uint32_t polygon, std::uint16_t tag) {
    if (polygon < layer->polygonTags.size())
      layer->polygonTags[polygon] = tag;
    else
      ++bad;
  };
  // The entries are taken apart where they lie; one that the chunk's end
  // cuts fails the read.
  std::size_t size = 0;
  const unsigned char* const data = TakeChunkRest(size);
  if (data == nullptr) return false;
  for (std::size_t at = 0; at < size;) {
    std::uint32_t polygon = 0;
    const auto taken = static_cast<std::size_t>(LoadVX(data, size, at, polygon));
    // An entry is an index and a two-byte tag: 00 05 00 02 gives polygon 5 the tag 2. Both must
    // lie whole within the chunk, so the tag's two bytes are tested before they are loaded.
    if (taken == 0 || at + taken + 2 > size) return reader_->Fail(CutEntryMessage);
    set(polygon, LoadBigU16(data + at + taken));
    at += taken + 2;
  }
  if (bad != 0)
    WriteErrorLog("KImportLWO::ImportMaterialMapping %zu tags name a polygon past the layer's %zu",
                  bad, layer->polygonTags.size());
  return true;
}

// Reads a texture map into one coordinate per point of the layer, so a point's number is also its
// index in the map. Maps of other types are skipped.
bool KImportLWO::ImportMapping() {
  KLWOLayer* layer = GeometryLayer();
  if (layer == nullptr) return false;
  std::uint32_t type = 0;
  if (!ImportUInt(type)) return false;
  if (type != Id("TXUV")) return true;
  std::uint16_t dimension = 0;
  std::string name;
  if (!ImportUShort(dimension) || ImportString(name) < 0) return false;
  layer->uvMaps.emplace_back();
  KLWOMap& map = layer->uvMaps.back();
  map.name = std::move(name);
  ReserveMapped(map.coordinates, layer->points.size());
  // Sized by the points read so far. Points that no entry names keep the default value, and
  // entries past the end are counted and ignored.
  map.coordinates.resize(layer->points.size());
  std::size_t bad = 0;
  // A map of one dimension keeps v from the entry before.
  KLWOTextureCoordinate value;
  auto set = [&](std::uint32_t point) {
    if (point < map.coordinates.size())
      map.coordinates[point] = value;
    else
      ++bad;
  };
  // The entries are taken apart where they lie; one that the chunk's end
  // cuts fails the read, in its index or in its values.
  std::size_t size = 0;
  const unsigned char* const data = TakeChunkRest(size);
  if (data == nullptr) return false;
  // Four bytes per value: a map of two dimensions has 8 bytes after each index.
  const std::size_t components = 4 * std::size_t{dimension};
  for (std::size_t at = 0; at < size;) {
    std::uint32_t point = 0;
    const auto taken = static_cast<std::size_t>(LoadVX(data, size, at, point));
    if (taken == 0) return reader_->Fail(CutEntryMessage);
    at += taken;
    // Compared with what is left instead of adding to at; LoadVX has made sure that at is not past
    // size.
    if (components > size - at) return reader_->Fail(CutValueMessage);
    if (dimension > 0) value.u = LoadBigFloat(data + at);
    // Only the first two values are used. Those of further dimensions are passed over by the step
    // below.
    if (dimension > 1) value.v = LoadBigFloat(data + at + 4);
    at += components;
    set(point);
  }
  if (bad != 0)
    WriteErrorLog("KImportLWO::ImportMapping %zu entries name a point past the layer's %zu", bad,
                  map.coordinates.size());
  return true;
}

// Surfaces, texture blocks and image clips.

bool KImportLWO::ImportTags() {
  // The place of a name is its number, which the polygons refer to, so the order is kept and a
  // second chunk continues the numbering.
  while (reader_->Remaining() > 0) {
    std::string name;
    if (ImportString(name) < 0) return false;
    tags_.push_back(std::move(name));
  }
  return true;
}

// Records the path of a still image under the number of its clip. LWO2ImportBlok looks the number
// up as it reads a surface, so a clip has to come before the surfaces that use it.
bool KImportLWO::ImportMaps() {
  std::uint32_t index = 0;
  if (!ImportUInt(index)) return false;
  while (reader_->Remaining() > 0) {
    std::uint32_t id = 0;
    std::uint16_t size = 0;
    if (!ReadSubChunkHeader(id, size) ||
        !reader_->EnterChunk(size, "KImportLWO::ImportMaps file read error"))
      return false;
    if (id == Id("STIL")) {
      std::string path;
      if (ImportString(path) < 0) return false;
      // A later path for the same number replaces the earlier one.
      clips_[index] = std::move(path);
    }
    if (!LeaveChunk(size, "KImportLWO::ImportMaps file read error")) return false;
  }
  return true;
}

// Reads one surface and stores it under its name, which is how VisitObjects and CreateObjects find
// it from a tag.
bool KImportLWO::LWO2ImportMaterial() {
  std::string name;
  std::string source;
  // The second string is read only to get past it.
  if (ImportString(name) < 0 || ImportString(source) < 0) return false;
  // Reset for each surface, so that each can keep an image map of its own.
  imageBlockTaken_ = false;
  KLWOSurface surface;
  constexpr const char* SkipError = "KImportLWO::LWO2ImportMaterial file read error";
  while (reader_->Remaining() > 0) {
    std::uint32_t id = 0;
    std::uint16_t size = 0;
    if (!ReadSubChunkHeader(id, size) || !reader_->EnterChunk(size, SkipError)) return false;
    bool read = true;
    switch (id) {
      case Id("COLR"): {
        std::uint32_t envelope = 0;
        // The index after the colour is read but not used.
        read = ImportFloat(surface.color.r) && ImportFloat(surface.color.g) &&
               ImportFloat(surface.color.b) && ImportVX(envelope) != 0;
        break;
      }
      case Id("SIDE"): {
        std::uint16_t sides = 0;
        read = ImportUShort(sides);
        // Only the value 3 sets both sides; with any other the surface stays as it is.
        if (sides == 3) surface.doubleSided = true;
        break;
      }
      case Id("SMAN"): {
        float angle = 0.0f;
        // The angle itself is dropped: the presence of the subchunk is what turns smoothing on.
        read = ImportFloat(angle);
        surface.smoothing = true;
        break;
      }
      case Id("BLOK"):
        read = LWO2ImportBlok(surface);
        break;
      default:
        break;
    }
    if (!read || !LeaveChunk(size, SkipError)) return false;
  }
  // Stored only after the whole chunk was read. A second surface of the same name replaces the
  // first.
  surfaces_[name] = std::move(surface);
  return true;
}

// Reads a texture block. Its first subchunk tells the kind of block; the later ones give the image
// and the map's name. For a block that is not wanted it returns true before entering anything, and
// the caller's LeaveChunk moves past it.
bool KImportLWO::LWO2ImportBlok(KLWOSurface& surface) {
  constexpr const char* SkipError = "KImportLWO::LWO2ImportBlok file read error";
  bool first = true;
  while (reader_->Remaining() > 0) {
    std::uint32_t id = 0;
    std::uint16_t size = 0;
    if (!ReadSubChunkHeader(id, size)) return false;
    // Only the surface's first image map is kept: any other block is
    // skipped whole by the caller.
    if (first && (id != Id("IMAP") || imageBlockTaken_)) return true;
    if (!reader_->EnterChunk(size, SkipError)) return false;
    if (first) {
      first = false;
      // Set as soon as the block is accepted, so a first image map without an image still keeps
      // later blocks out.
      imageBlockTaken_ = true;
    } else if (id == Id("IMAG")) {
      std::uint32_t clip = 0;
      if (ImportVX(clip) == 0) return false;
      // An unknown clip number is no error; textureName simply stays as it was.
      const auto found = clips_.find(clip);
      if (found != clips_.end()) surface.textureName = found->second;
    } else if (id == Id("VMAP")) {
      std::string name;
      if (ImportString(name) < 0) return false;
      surface.hasUVMap = true;
      // This index holds for the layer that is current now, and may be -1. VisitObjects goes by
      // the name instead, looking in each layer it builds.
      surface.uvMapIndex = FindVertexMap(name);
      surface.uvMapName = std::move(name);
    }
    if (!LeaveChunk(size, SkipError)) return false;
  }
  return true;
}

// The LWOB counterpart of LWO2ImportMaterial: the colour is packed into four bytes, flags take the
// place of separate subchunks, and no texture blocks are read.
bool KImportLWO::LWOBImportMaterial() {
  std::string name;
  if (ImportString(name) < 0) return false;
  KLWOSurface surface;
  constexpr const char* SkipError = "KImportLWO::LWOBImportMaterial file read error";
  while (reader_->Remaining() > 0) {
    std::uint32_t id = 0;
    std::uint16_t size = 0;
    if (!ReadSubChunkHeader(id, size) || !reader_->EnterChunk(size, SkipError)) return false;
    bool read = true;
    if (id == Id("COLR")) {
      // Red is in the highest byte and the lowest is not used: 0xFF800000 gives 1.0, about 0.502
      // and 0.
      std::uint32_t rgb = 0;
      read = ImportUInt(rgb);
      surface.color = KColor(static_cast<float>((rgb >> 24) & 0xFF) / 255.0f,
                             static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                             static_cast<float>((rgb >> 8) & 0xFF) / 255.0f);
    } else if (id == Id("FLAG")) {
      std::uint16_t flags = 0;
      read = ImportUShort(flags);
      // Each bit is tested by itself, so the value 260 (256 + 4) sets both.
      if ((flags & 4) != 0) surface.smoothing = true;
      if ((flags & 256) != 0) surface.doubleSided = true;
    }
    if (!read || !LeaveChunk(size, SkipError)) return false;
  }
  surfaces_[name] = std::move(surface);
  return true;
}

// Building.

bool KImportLWO::CollectObjects(std::vector<KLWOObject>& objects) const {
  objects.clear();
  // What the visitor gets is reused for the next object, so vertices and faces are copied out
  // here.
  return VisitObjects([&](const KLWOObjectFaces& found) {
    KLWOObject& object = objects.emplace_back();
    object.layer = found.layer;
    object.tag = found.tag;
    object.textured = found.map != nullptr;
    object.vertices.reserve(found.used->size());
    for (std::uint32_t point : *found.used) object.vertices.push_back(found.records->points[point]);
    object.faces.reserve(found.FaceCount());
    for (std::size_t i = 0; i < found.FaceCount(); ++i) object.faces.push_back(found.Face(i));
    return true;
  });
}

// Makes face i of the object from the layer's record. Texture coordinates are looked up first, by
// the layer's point numbers, and only then are the corners changed to the object's own numbers;
// the other way round would read the wrong coordinates.
KFace KImportLWO::KLWOObjectFaces::Face(std::size_t i) const {
  // The cast keeps the low half of the entry, which is the face's number, and drops the tag.
  const KLWOTriangle& triangle = records->faces[static_cast<std::uint32_t>(begin[i])];
  KFace face;
  face.a = triangle.a;
  face.b = triangle.b;
  face.c = triangle.c;
  std::copy(triangle.edgeFlags, triangle.edgeFlags + 3, face.EdgeFlags);
  if (map != nullptr) {
    auto uv = [&](int point) {
      KLWOTextureCoordinate value;
      // The map was sized when it was read and can be shorter than the points are now; such a
      // point gets the default value.
      if (static_cast<std::size_t>(point) < map->coordinates.size())
        value = map->coordinates[static_cast<std::size_t>(point)];
      return KUVCoordinates(value.u, 1.0f - value.v);
    };
    face.uv[0] = uv(face.a);
    face.uv[1] = uv(face.b);
    face.uv[2] = uv(face.c);
  }
  face.a = static_cast<int>((*renumber)[static_cast<std::size_t>(face.a)]);
  face.b = static_cast<int>((*renumber)[static_cast<std::size_t>(face.b)]);
  face.c = static_cast<int>((*renumber)[static_cast<std::size_t>(face.c)]);
  face.ShadingFlags = KFace::SmoothFace;
  return face;
}

// Calls visit once for each tag that has faces in a layer: layers in order, tags ascending within
// each. The object points to vectors that belong to this call and are refilled for the next one,
// so a visitor must copy what it wants to keep. A false from visit ends the walk and is returned.
bool KImportLWO::VisitObjects(const std::function<bool(const KLWOObjectFaces&)>& visit) const {
  const bool lwo2 = fileType_ == IdLWO2;
  std::vector<std::uint32_t> renumber;
  std::vector<std::uint32_t> used;
  // Each face as its tag (high half) and its number (low half), sorted: the
  // faces of each tag in layer order.
  std::vector<std::uint64_t> byTag;
  // Room for a layer's entries sorted by counting, written before it is
  // read and so not cleared first.
  std::unique_ptr<std::uint64_t[]> sorted;
  std::size_t sortedRoom = 0;
  KLWOObjectFaces object;
  object.used = &used;
  object.renumber = &renumber;
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    const KLWOLayer& layer = *layers_[l];
    byTag.clear();
    ReserveMapped(byTag, layer.faces.size());
    std::size_t untagged = 0;
    // A later point chunk of the layer may have left faces without their points.
    std::size_t pointless = 0;
    const std::size_t points = layer.points.size();
    for (std::uint32_t f = 0; f < layer.faces.size(); ++f) {
      const KLWOTriangle& face = layer.faces[f];
      // The cast turns a negative number into a huge one, so this one test catches both ends.
      if (static_cast<std::size_t>(face.a) >= points ||
          static_cast<std::size_t>(face.b) >= points ||
          static_cast<std::size_t>(face.c) >= points) {
        ++pointless;
        continue;
      }
      // An LWO2 face has the tag of its polygon, the first tag when no
      // "PTAG" entry names the polygon.
      std::uint32_t tag = layer.faceSurfaces[f];
      if (lwo2) {
        tag = tag < layer.polygonTags.size() ? layer.polygonTags[tag] : NoTag;
        if (tag == NoTag) tag = 0;
      }
      // The tag sits above the number, so comparing entries compares tags first: face 7 with tag 2
      // is 0x0000000200000007. Faces whose tag has no name are left out, which lets tags_ be
      // indexed by tag further down.
      if (tag < tags_.size())
        byTag.push_back(static_cast<std::uint64_t>(tag) << 32 | f);
      else
        ++untagged;
    }
    if (pointless != 0)
      WriteErrorLog("KImportLWO::VisitObjects %zu faces of layer %zu name a point past its %zu",
                    pointless, l, points);
    if (untagged != 0)
      WriteErrorLog("KImportLWO::VisitObjects %zu faces of layer %zu have no surface name",
                    untagged, l);
    // The faces come in layer order: a layer of one tag is sorted already.
    // Otherwise they are put in order of their tags by counting, each tag's
    // faces kept in layer order, where the tags are fewer than the faces.
    const std::uint64_t* entries = byTag.data();
    const std::size_t count = byTag.size();
    if (!std::is_sorted(byTag.begin(), byTag.end())) {
      // SortByTag makes a table with a place for each tag, which pays only when the tags do not
      // outnumber the faces.
      if (tags_.size() <= count) {
        // The room is kept from layer to layer and only grows. Its old content does not matter, as
        // SortByTag writes each place that is read.
        if (sortedRoom < count) {
          sorted = std::make_unique_for_overwrite<std::uint64_t[]>(count);
          sortedRoom = count;
          PrefaultPages(sorted.get(), count * sizeof(std::uint64_t));
        }
        SortByTag(byTag, tags_.size(), sorted.get());
        entries = sorted.get();
      } else {
        // The number in the low half breaks ties, so each tag's faces stay in layer order here
        // too.
        std::sort(byTag.begin(), byTag.end());
      }
    }
    // Reset once per layer, not per tag: numbers of an earlier tag may remain, but Face reads only
    // the points of the present object, which have just been numbered again.
    renumber.assign(points, 0);
    object.layer = l;
    object.records = &layer;
    // Each round takes one run of equal tags: the tags 0 0 2 give the ranges 0 to 2 and 2 to 3,
    // the end not included.
    for (std::size_t begin = 0, end = 0; begin < count; begin = end) {
      const auto tag = static_cast<std::uint32_t>(entries[begin] >> 32);
      end = begin;
      while (end < count && static_cast<std::uint32_t>(entries[end] >> 32) == tag) ++end;
      object.tag = tag;
      object.begin = entries + begin;
      object.end = entries + end;
      // Texture coordinates from the surface's map in this layer.
      object.map = nullptr;
      // A tag without a surface is logged and still visited, without a texture map.
      const auto surface = surfaces_.find(tags_[tag]);
      if (surface == surfaces_.end()) {
        WriteErrorLog("Surface not found %d", static_cast<int>(tag));
      } else if (surface->second.hasUVMap) {
        const int index = FindMap(&layer, surface->second.uvMapName);
        if (index >= 0) object.map = &layer.uvMaps[static_cast<std::size_t>(index)];
      }
      // The vertices the faces use, ascending, numbered from 0: marked in
      // renumber (no number is that large) and collected in the layer's
      // order where the corners are not many fewer than the points, sorted
      // otherwise.
      used.clear();
      const std::size_t corners = 3 * (end - begin);
      // Marking walks over all of the layer's points, sorting only over the corners. With 1000
      // points, 42 faces (126 corners, 1008) are marked and 40 faces (120 corners, 960) are
      // sorted.
      if (8 * corners >= points) {
        constexpr std::uint32_t Marked = UINT32_MAX;
        ReserveMapped(used, std::min(corners, points));
        for (std::size_t i = begin; i < end; ++i) {
          const KLWOTriangle& face = layer.faces[static_cast<std::uint32_t>(entries[i])];
          renumber[static_cast<std::size_t>(face.a)] = Marked;
          renumber[static_cast<std::size_t>(face.b)] = Marked;
          renumber[static_cast<std::size_t>(face.c)] = Marked;
        }
        // Walking the points upwards gives ascending numbers: with the points 3, 7 and 9 marked,
        // they become 0, 1 and 2. The other way gives the same numbering by sorting and removing
        // duplicates.
        for (std::uint32_t point = 0; point < points; ++point)
          if (renumber[point] == Marked) {
            renumber[point] = static_cast<std::uint32_t>(used.size());
            used.push_back(point);
          }
      } else {
        ReserveMapped(used, corners);
        for (std::size_t i = begin; i < end; ++i) {
          const KLWOTriangle& face = layer.faces[static_cast<std::uint32_t>(entries[i])];
          used.push_back(static_cast<std::uint32_t>(face.a));
          used.push_back(static_cast<std::uint32_t>(face.b));
          used.push_back(static_cast<std::uint32_t>(face.c));
        }
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        // The place in used is the new number, the same relation the marking leaves behind, so
        // Face need not know which way was taken.
        for (std::uint32_t i = 0; i < used.size(); ++i) renumber[used[i]] = i;
      }
      if (!visit(object)) return false;
    }
  }
  return true;
}

// Fills a resource with one surface from an object that CollectObjects copied. On false the
// resource may be partly filled.
bool KImportLWO::FillResource(const KLWOObject& object, KGeometryResource& resource) {
  KGeometrySurface* surface = resource.CreateSurface();
  if (surface == nullptr) return false;
  // The size is checked before it is cast to int for CreateVertices.
  if (object.vertices.size() > static_cast<std::size_t>(KGeometryResource::MaxVertexCount) ||
      !resource.CreateVertices(static_cast<int>(object.vertices.size())))
    return false;
  for (std::size_t i = 0; i < object.vertices.size(); ++i)
    resource.Vertices[i].Position = object.vertices[i].Position;
  // The faces are copied whole (their vertex normals are still unset), not
  // made blank first and then overwritten.
  if (object.faces.size() > static_cast<std::size_t>(INT32_MAX) || !surface->CreateFaces(0) ||
      !AllocateOrLog("KImportLWO::FillResource memory error", [&] {
        ReserveMapped(surface->Faces, object.faces.size());
        surface->Faces.assign(object.faces.begin(), object.faces.end());
      }))
    return false;
  // The creator may be absent or of another type; the cast then gives null and the flag is left
  // alone.
  auto* creator = dynamic_cast<KGeometryResourceGeometryCreator*>(resource.Creator.get());
  if (object.textured && creator != nullptr) creator->CreatorParameters.Textured = true;
  return true;
}

// The same result as the other FillResource, but read straight from the layer without a copy in
// between. It may run only during the visit that hands out the object, since used, the renumbering
// and the entries change after it.
bool KImportLWO::FillResource(const KLWOObjectFaces& object, KGeometryResource& resource) {
  KGeometrySurface* surface = resource.CreateSurface();
  if (surface == nullptr) return false;
  const std::vector<std::uint32_t>& used = *object.used;
  if (used.size() > static_cast<std::size_t>(KGeometryResource::MaxVertexCount) ||
      !AllocateOrLog("KImportLWO::FillResource memory error",
                     [&] { ReserveMapped(resource.Vertices, used.size()); }) ||
      !resource.CreateVertices(static_cast<int>(used.size())))
    return false;
  // Vertex i is the point used[i], which matches the numbers that Face writes into the corners.
  for (std::size_t i = 0; i < used.size(); ++i)
    resource.Vertices[i].Position = object.records->points[used[i]].Position;
  // The faces are made where they stay, each whole (their vertex normals
  // still unset), not made blank first and then overwritten.
  const std::size_t count = object.FaceCount();
  // The surface is made with no faces and they are appended below. The count is checked first so
  // that it fits an int.
  if (count > static_cast<std::size_t>(INT32_MAX) || !surface->CreateFaces(0) ||
      !AllocateOrLog("KImportLWO::FillResource memory error", [&] {
        ReserveMapped(surface->Faces, count);
        for (std::size_t i = 0; i < count; ++i) surface->Faces.push_back(object.Face(i));
      }))
    return false;
  auto* creator = dynamic_cast<KGeometryResourceGeometryCreator*>(resource.Creator.get());
  if (object.map != nullptr && creator != nullptr) creator->CreatorParameters.Textured = true;
  return true;
}

// Makes one mesh instance per object that VisitObjects finds and appends its id. It stops at the
// first failure and returns false; ids appended before that stay in instanceIds.
bool KImportLWO::CreateObjects(KImportSceneBuilder& builder,
                               std::vector<unsigned>& instanceIds) const {
  const std::string name = GroupName(fileName_);
  // One material per tag, made with the first object of the tag.
  std::vector<KMaterial*> materials(tags_.size(), nullptr);
  bool built = false;
  const bool room = TryAllocate([&] {
    built = VisitObjects([&](const KLWOObjectFaces& object) {
      // A reference to the tag's place in materials, so the assignment below is what a later layer
      // with the same tag finds and reuses.
      KMaterial*& material = materials[object.tag];
      if (material == nullptr) {
        const std::string& tag = tags_[object.tag];
        const auto found = surfaces_.find(tag);
        // Null when the tag has no surface. The material is then made with its parameters
        // untouched and without a texture.
        const KLWOSurface* surface = found != surfaces_.end() ? &found->second : nullptr;
        material =
            builder.CreateMaterial(CleanImportName(tag), [&](KMaterialParameters& parameters) {
              if (surface == nullptr) return;
              parameters.FillColor = surface->color;
              parameters.DoubleSided = surface->doubleSided;
              parameters.Shading = surface->smoothing ? 1 : 2;
            });
        if (material == nullptr) return false;
        if (surface != nullptr && !surface->textureName.empty())
          builder.AddTextureName(material, surface->textureName);
      }
      unsigned id = 0;
      // The resource is filled by the callback while the object is still valid.
      if (!builder.CreateMeshInstance(
              name, [&](KGeometryResource& resource) { return FillResource(object, resource); },
              material, id))
        return false;
      instanceIds.push_back(id);
      return true;
    });
  });
  // built keeps its false when memory runs out, so the result is a failure and the success message
  // is not written.
  if (!room) WriteErrorLog("KImportLWO::CreateObjects memory error");
  if (built) WriteErrorLog("ImportLWO: import finished successfully");
  return built;
}
