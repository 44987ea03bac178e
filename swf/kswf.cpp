/*
 * Turns the bytes of a Flash movie into header fields and a list of tag objects, and turns those
 * back into a file. LoadFromMemory checks the signature, obtains the uncompressed body and hands
 * it to ParseTags, which appends one tag at a time through ReadTagRecord. The setters and Prepare
 * change this model in place, and SaveToFile serialises it through BuildBody. Saving needs a load
 * that succeeded, since loaded_ is set only at its end. Loading and preparing spend from the same
 * budget, which is reset just before a new body is parsed.
 */
#include "swf/kswf.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/katomicfile.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "swf/kswftagdefinebinarydata.h"
#include "swf/kswftagdefinebitsjpeg2.h"
#include "swf/kswftagdefinesprite.h"
#include "swf/kswftagdoabc.h"
#include "swf/kswftagplaceobject2.h"
#include "swf/kswftagplaceobject3.h"
#include "swf/kswftagsetbackgroundcolor.h"
#include "swf/kswftagsymbolclass.h"

KSWF::~KSWF() { Clear(); }

// Leaves the header fields, the compression flag and the budget's count as they were. A null
// preparation is allowed, as in a default-constructed movie.
void KSWF::Clear() {
  for (std::unique_ptr<KSWFTag>& tag : tags_) {
    tag.reset();
  }
  tags_.clear();
  if (preparation_ != nullptr) {
    preparation_->Reset();
  }
  loaded_ = false;
}

bool KSWF::Prepare() {
  if (preparation_ == nullptr) {
    WriteErrorLog("Movie preparation missing");
    return false;
  }
  // The budget is not reset here, so the preparation can spend only what the load left over.
  KSWFMemoryBudget::Scope scope(budget_);
  return preparation_->Obfuscate(this);
}

namespace {

// A new tag of a class, charged to the memory budget in force.
template <class T>
std::unique_ptr<KSWFTag> MakeTag() {
  // Charged before allocating, with the size of the concrete class rather than that of KSWFTag.
  // The charge is not given back if the allocation then fails.
  if (!KSWFMemoryBudget::Charge(sizeof(T))) {
    return nullptr;
  }
  return MakeUniqueOrLog<T>(nullptr);
}

}  // namespace

std::unique_ptr<KSWFTag> KSWF::CreateTag(std::int16_t code) {
  switch (code) {
    case KSWFTagSetBackgroundColor::Code:
      return MakeTag<KSWFTagSetBackgroundColor>();
    case KSWFTagDefineBitsJPEG2::Code:
      return MakeTag<KSWFTagDefineBitsJPEG2>();
    case KSWFTagPlaceObject2::Code:
      return MakeTag<KSWFTagPlaceObject2>();
    case KSWFTagDefineSprite::Code:
      return MakeTag<KSWFTagDefineSprite>();
    case KSWFTagPlaceObject3::Code:
      return MakeTag<KSWFTagPlaceObject3>();
    case KSWFTagSymbolClass::Code:
      return MakeTag<KSWFTagSymbolClass>();
    case KSWFTagDoABC::Code:
      return MakeTag<KSWFTagDoABC>();
    case KSWFTagDefineBinaryData::Code:
      return MakeTag<KSWFTagDefineBinaryData>();
    // Codes without a class still yield a tag, so ReadTagRecord can take null to mean that memory
    // or budget ran out.
    default:
      return MakeTag<KSWFTag>();
  }
}

// Null or input of up to seven bytes is refused before Clear and leaves the present movie as it
// was. Later failures have already dropped the old tags. One inside ParseTags keeps the tags read
// so far, but loaded_ stays false and SaveToFile refuses them.
bool KSWF::LoadFromMemory(const void* data, std::uint32_t length) {
  if (data == nullptr || length <= 7) {
    return false;
  }
  Clear();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (std::memcmp(bytes, "CWS", 3) == 0) {
    compressed_ = true;
  } else if (std::memcmp(bytes, "FWS", 3) == 0) {
    compressed_ = false;
  } else {
    WriteErrorLog("Unknown file format");
    return false;
  }
  version_ = bytes[3];
  // Stored low byte first and counting the whole uncompressed file, these eight header bytes
  // included: 2C 01 00 00 means 300 bytes, hence a body of 292.
  std::uint32_t fileLength = std::uint32_t(bytes[4]) | (std::uint32_t(bytes[5]) << 8) |
                             (std::uint32_t(bytes[6]) << 16) | (std::uint32_t(bytes[7]) << 24);
  KSWFRAWData body;
  if (compressed_) {
    if (length == 8) {
      WriteErrorLog("Cannot create 0 size RAW data");
      return false;
    }
    // The header's length is trusted only within bounds: it must hold the
    // header itself, and the inflated body is capped.
    if (fileLength < 8 || fileLength - 8 > MaxInflatedSize) {
      WriteErrorLog("File data uncompress error");
      return false;
    }
    // zlib writes every byte of the body, straight from the caller's bytes.
    if (!body.Allocate(fileLength - 8)) {
      return false;
    }
    // uncompress takes the available room in this variable and returns the bytes written in it. A
    // stream too long for the room fails with a code other than Z_OK, while one that is too short
    // succeeds and is caught only by the size comparison below.
    uLongf inflated = body.GetSize();
    int rc = uncompress(body.GetData(), &inflated, bytes + 8, length - 8);
    if (rc != Z_OK) {
      WriteErrorLog("File data uncompress error");
      return false;
    }
    if (inflated != body.GetSize()) {
      WriteErrorLog("File data uncompress error (wrong size)");
      return false;
    }
  } else {
    // The length is checked before anything is allocated for it.
    if (fileLength != length) {
      WriteErrorLog("File data read error");
      return false;
    }
    if (!body.CreateFrom(bytes + 8, fileLength - 8)) {
      return false;
    }
  }
  body.Rewind();
  // The limit depends on the uncompressed size, so it can be set only now, and it must be in force
  // before the first tag is read.
  budget_.Reset(KSWFMemoryBudget::ForSize(body.GetSize()));
  KSWFMemoryBudget::Scope scope(budget_);
  if (!ParseTags(body)) {
    return false;
  }
  loaded_ = true;
  return true;
}

// Reads the frame fields first, since the tags start right behind them, then takes records until
// the body is used up. No tag code ends the loop, so an End tag is stored like the others.
bool KSWF::ParseTags(KSWFRAWData& body) {
  if (!body.ReadRect(frameSize_)) {
    WriteErrorLog("Rect data error");
    return false;
  }
  if (!body.ReadUI16(frameRate_)) {
    WriteErrorLog("Frame reate data error");
    return false;
  }
  if (!body.ReadUI16(frameCount_)) {
    WriteErrorLog("Frame count data error");
    return false;
  }
  while (body.GetPosition() < body.GetSize()) {
    if (!ReadTagRecord(body, tags_, "")) {
      return false;
    }
  }
  // After the loop this can differ only if a tag moved the position past the end of the body.
  if (body.GetPosition() != body.GetSize()) {
    WriteErrorLog("Parse file data error");
    return false;
  }
  return true;
}

// A record starts with a 16-bit word: the code in the upper ten bits, the length in the lower six.
// The bytes 43 02 form 0x0243, which gives code 9 and length 3. A length field of 63 means that
// the real length follows in 32 bits.
bool KSWF::ReadTagRecord(KSWFRAWData& stream, std::vector<std::unique_ptr<KSWFTag>>& tags,
                         const char* logPrefix) {
  std::uint16_t word = 0;
  if (!stream.ReadUI16(word)) {
    WriteErrorLog("%sGet TAG name error", logPrefix);
    return false;
  }
  std::int16_t code = static_cast<std::int16_t>(word >> 6);
  std::uint32_t length = word & 0x3Fu;
  bool longForm = false;
  if (length == 0x3F) {
    // Kept apart from the length, because a long header may also carry a length below 63.
    longForm = true;
    if (!stream.ReadUI32(length)) {
      WriteErrorLog("%sGet TAG size error", logPrefix);
      return false;
    }
  }
  if (!KSWFMemoryBudget::CountTag()) {
    WriteErrorLog("%sTAG count limit exceeded [limit: %u tags]", logPrefix,
                  KSWFMemoryBudget::MaxTags);
    return false;
  }
  // The slot is made first and filled afterwards, so that the growth of the table is charged as
  // well. Each failure below pops it again, which keeps null pointers out of the list; BuildBody
  // uses the tags without checking for null.
  if (!AppendReadElement(tags)) {
    WriteErrorLog("%sTAG memory alloc error", logPrefix);
    return false;
  }
  tags.back() = CreateTag(code);
  if (!tags.back()) {
    tags.pop_back();
    WriteErrorLog("%sTAG memory alloc error", logPrefix);
    return false;
  }
  if (!tags.back()->Create(code, length, longForm, stream)) {
    tags.pop_back();
    WriteErrorLog("%sTAG create error", logPrefix);
    return false;
  }
  return true;
}

// Counts the significant bits and adds one for the sign: 5 (binary 101) gives 4, and 0 gives 1.
std::uint32_t KSWF::GetBitCount(std::uint32_t value) {
  std::uint32_t bits = 0;
  while (value != 0) {
    bits++;
    value >>= 1;
  }
  return bits + 1;
}

// Stores twips, 20 to the pixel, with the origin at 0, and recomputes the one field width that all
// four sides share. For 550 x 400 the sides become 11000 and 8000, which need 15 and 14 bits, so
// nbits is 15. The product is computed unsigned because signed overflow would be undefined.
void KSWF::SetRect(std::int32_t width, std::int32_t height) {
  frameSize_.xmin = 0;
  frameSize_.ymin = 0;
  frameSize_.xmax = static_cast<std::int32_t>(static_cast<std::uint32_t>(width) * 20u);
  frameSize_.ymax = static_cast<std::int32_t>(static_cast<std::uint32_t>(height) * 20u);
  std::uint32_t bx = GetBitCount(static_cast<std::uint32_t>(frameSize_.xmax));
  std::uint32_t by = GetBitCount(static_cast<std::uint32_t>(frameSize_.ymax));
  frameSize_.nbits = static_cast<std::uint8_t>(bx > by ? bx : by);
}

// The rate is 8.8 fixed point with the whole frames in the high byte: 24 turns 0x1E80 into 0x1880
// and keeps the half frame.
void KSWF::SetFrameRate(std::uint8_t fps) {
  frameRate_ = static_cast<std::uint16_t>((std::uint32_t(fps) << 8) | (frameRate_ & 0xFFu));
}

void KSWF::SetBackgroundColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  for (std::unique_ptr<KSWFTag>& tag : tags_) {
    if (auto* background = dynamic_cast<KSWFTagSetBackgroundColor*>(tag.get())) {
      background->color = MakeRGB(red, green, blue);
    }
  }
}

// Updates every match, not just the first. Without a match nothing changes and nothing is
// reported.
void KSWF::SetBinaryData(std::uint16_t characterId, std::uint32_t length, const void* data) {
  for (std::unique_ptr<KSWFTag>& tag : tags_) {
    auto* binary = dynamic_cast<KSWFTagDefineBinaryData*>(tag.get());
    if (binary != nullptr && binary->characterId == characterId) {
      binary->SetData(length, data);
    }
  }
}

// Works in two passes: the first prepares the tags and adds up their sizes, the second writes them
// into a block created with that total. The caller's vector is assigned only at the end, so an
// earlier failure leaves it unchanged.
bool KSWF::BuildBody(std::vector<std::uint8_t>& out) {
  // The 12 covers the eight-byte file header, the frame rate and the frame count. A 9-byte
  // rectangle and 100 bytes of tags give a file length of 121 and a body of 113. The sum has 64
  // bits so that a total too large for the 32-bit length field is noticed instead of wrapping.
  std::uint64_t fileLength = std::uint64_t(frameSize_.GetSize()) + 12;
  for (std::unique_ptr<KSWFTag>& tag : tags_) {
    if (!tag->PrepareRawData()) {
      WriteErrorLog("Prepare file data error");
      return false;
    }
    fileLength += tag->GetSize();
  }
  if (fileLength > 0xFFFFFFFFu) {
    WriteErrorLog("File size write error");
    return false;
  }
  KSWFRAWData body;
  if (!body.Create(static_cast<std::uint32_t>(fileLength - 8))) {
    return false;
  }
  // The order must match the one in which ParseTags reads: rectangle, rate, count, tags.
  if (!body.WriteRect(frameSize_.nbits, frameSize_.xmin, frameSize_.xmax, frameSize_.ymin,
                      frameSize_.ymax)) {
    WriteErrorLog("File rect write error");
    return false;
  }
  if (!body.WriteUI16(frameRate_)) {
    WriteErrorLog("File frame rate write error");
    return false;
  }
  if (!body.WriteUI16(frameCount_)) {
    WriteErrorLog("File frame count write error");
    return false;
  }
  for (std::unique_ptr<KSWFTag>& tag : tags_) {
    if (!tag->Write(body)) {
      WriteErrorLog("File TAG write error");
      return false;
    }
  }
  if (!TryAllocate([&] { out.assign(body.GetData(), body.GetData() + body.GetSize()); })) {
    WriteErrorLog("Memory alloc error. Size: %u", body.GetSize());
    return false;
  }
  return true;
}

// Commit comes last and each failure returns before it, which is how a half-written movie is kept
// from appearing.
bool KSWF::SaveToFile(const std::string& path) {
  if (!loaded_) {
    return false;
  }
  KAtomicFile file(path);
  if (!file.IsOpen()) {
    WriteErrorLog("Open file to save error [%s]", path.c_str());
    return false;
  }
  const char header[4] = {compressed_ ? 'C' : 'F', 'W', 'S', static_cast<char>(version_)};
  if (!file.Write(header, 4)) {
    WriteErrorLog("File header write error");
    return false;
  }
  std::vector<std::uint8_t> body;
  if (!BuildBody(body)) {
    return false;
  }
  // The length is that of the uncompressed file, also for CWS.
  std::uint32_t fileLength = static_cast<std::uint32_t>(body.size() + 8);
  // Low byte first, as LoadFromMemory reads it.
  const std::uint8_t lengthBytes[4] = {
      static_cast<std::uint8_t>(fileLength), static_cast<std::uint8_t>(fileLength >> 8),
      static_cast<std::uint8_t>(fileLength >> 16), static_cast<std::uint8_t>(fileLength >> 24)};
  if (!file.Write(lengthBytes, 4)) {
    WriteErrorLog("File size write error");
    return false;
  }
  if (compressed_) {
    // Room for the worst case: a body that does not shrink.
    uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
    std::vector<std::uint8_t> packed;
    if (!TryAllocate([&] { packed.resize(packedSize); })) {
      WriteErrorLog("Memory alloc error. Size: %lu", static_cast<unsigned long>(packedSize));
      return false;
    }
    // packedSize goes in as the room and comes back as the bytes used, so only that part of the
    // buffer is written to the file.
    if (compress(packed.data(), &packedSize, body.data(), static_cast<uLong>(body.size())) !=
        Z_OK) {
      WriteErrorLog("File data compress error");
      return false;
    }
    if (!file.Write(packed.data(), packedSize)) {
      WriteErrorLog("File data write error");
      return false;
    }
  } else if (!file.Write(body.data(), body.size())) {
    WriteErrorLog("File data write error");
    return false;
  }
  if (!file.Commit()) {
    WriteErrorLog("File data write error");
    return false;
  }
  return true;
}
