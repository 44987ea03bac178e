/*
 * Reads a sprite's body into its id, frame count and nested tags, and writes it back in one of two
 * ways. Create recurses through KSWF::ReadTagRecord when a nested tag is itself a sprite. After a
 * successful PrepareRawData, GetSize and Write work from the nested tags; before it, or after a
 * failed one, they fall back to the base class and the body as read.
 */
#include "swf/kswftagdefinesprite.h"

#include "core/klog.h"
#include "swf/kswf.h"

namespace {

// How many sprites are being read at this moment, one inside the other.
thread_local int g_nesting = 0;

// Counts down on every return path of Create, so a refused sprite leaves the thread's depth as it
// was.
struct NestingGuard {
  NestingGuard() { ++g_nesting; }
  ~NestingGuard() { --g_nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

}  // namespace

bool KSWFTagDefineSprite::Create(std::int16_t code, std::uint32_t length, bool longForm,
                                 KSWFRAWData& reader) {
  NestingGuard guard;
  // The guard has already counted this sprite, so depth 32 passes and depth 33 is refused.
  if (g_nesting > MaxNesting) {
    WriteErrorLog("KSWFTagDefineSprite::Create sprites nested too deep");
    return false;
  }
  if (!KSWFTag::Create(code, length, longForm, reader)) {
    return false;
  }
  tags.clear();
  prepared_ = false;
  if (!body_.ReadUI16(spriteId)) {
    WriteErrorLog("KSWFTagDefineSprite::Create get sprite ID error");
    return false;
  }
  if (!body_.ReadUI16(frameCount)) {
    WriteErrorLog("KSWFTagDefineSprite::Create get frame count error");
    return false;
  }
  while (body_.GetPosition() < body_.GetSize()) {
    if (!KSWF::ReadTagRecord(body_, tags, "KSWFTagDefineSprite::Create ")) {
      return false;
    }
  }
  return true;
}

bool KSWFTagDefineSprite::PrepareRawData() {
  prepared_ = false;
  // Four bytes for the id and frame count. The sum is 64-bit so that it cannot wrap before the
  // limit check, whose 6 leaves room for the long header GetSize adds.
  std::uint64_t size = 4;
  for (const std::unique_ptr<KSWFTag>& tag : tags) {
    if (!tag->PrepareRawData()) {
      WriteErrorLog("KSWFTagDefineSprite::Create Prepare file data error");
      return false;
    }
    size += tag->GetSize();
  }
  // The record's length field holds 32 bits.
  if (size > 0xFFFFFFFFu - 6) {
    WriteErrorLog("KSWFTagDefineSprite::Create write data error");
    return false;
  }
  preparedSize_ = static_cast<std::uint32_t>(size);
  prepared_ = true;
  return true;
}

std::uint32_t KSWFTagDefineSprite::TimelineSize() const {
  return prepared_ ? preparedSize_ : GetBodySize();
}

std::uint32_t KSWFTagDefineSprite::GetSize() {
  if (!prepared_) return KSWFTag::GetSize();
  return TimelineSize() + (LongHeader() ? 6u : 2u);
}

bool KSWFTagDefineSprite::Write(KSWFRAWData& writer) {
  // A sprite never prepared writes the body it was read with.
  if (!prepared_) return KSWFTag::Write(writer);
  const std::uint32_t size = TimelineSize();
  const bool longHeader = LongHeader();
  // Code 39 with a 10-byte timeline gives 39 * 64 + 10 = 2506 in the short form; the long form
  // gives 39 * 64 + 63 = 2559, then the size in 32 bits.
  const auto word = static_cast<std::uint16_t>((std::uint32_t(std::uint16_t(code_)) << 6) |
                                               (longHeader ? 0x3Fu : size));
  if (!writer.WriteUI16(word) || (longHeader && !writer.WriteUI32(size)) ||
      !writer.WriteUI16(spriteId) || !writer.WriteUI16(frameCount)) {
    WriteErrorLog("KSWFTagDefineSprite::Create write data error");
    return false;
  }
  for (const std::unique_ptr<KSWFTag>& tag : tags) {
    if (!tag->Write(writer)) {
      WriteErrorLog("KSWFTagDefineSprite::Create write data error");
      return false;
    }
  }
  return true;
}
