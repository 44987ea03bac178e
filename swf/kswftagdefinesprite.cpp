#include "swf/kswftagdefinesprite.h"

#include "core/klog.h"
#include "swf/kswf.h"
#include "swf/kswfextrawdata.h"

namespace {

// How many sprites are being read at this moment, one inside the other.
int g_nesting = 0;

struct NestingGuard {
  NestingGuard() { ++g_nesting; }
  ~NestingGuard() { --g_nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

}  // namespace

bool KSWFTagDefineSprite::Create(int16_t code, uint32_t length, bool longForm, KSWFRAWData& reader) {
  NestingGuard guard;
  if (g_nesting > kMaxNesting) {
    WriteErrorLog("KSWFTagDefineSprite::Create sprites nested too deep");
    return false;
  }
  if (!KSWFTag::Create(code, length, longForm, reader)) {
    return false;
  }
  tags.clear();
  if (!body_.ReadUI16(spriteId)) {
    WriteErrorLog("KSWFTagDefineSprite::Create get sprite ID error");
    return false;
  }
  if (!body_.ReadUI16(frameCount)) {
    WriteErrorLog("KSWFTagDefineSprite::Create get frame count error");
    return false;
  }
  while (body_.GetPosition() < body_.GetSize()) {
    uint16_t word = 0;
    if (!body_.ReadUI16(word)) {
      WriteErrorLog("KSWFTagDefineSprite::Create Get TAG name error");
      return false;
    }
    int16_t tagCode = static_cast<int16_t>(word >> 6);
    uint32_t tagLength = word & 0x3Fu;
    bool tagLong = false;
    if (tagLength == 0x3F) {
      tagLong = true;
      if (!body_.ReadUI32(tagLength)) {
        WriteErrorLog("KSWFTagDefineSprite::Create Get TAG size error");
        return false;
      }
    }
    std::unique_ptr<KSWFTag> tag = KSWF::CreateTag(tagCode);
    if (!tag) {
      WriteErrorLog("KSWFTagDefineSprite::Create TAG memory alloc error");
      return false;
    }
    if (!tag->Create(tagCode, tagLength, tagLong, body_)) {
      WriteErrorLog("KSWFTagDefineSprite::Create TAG create error");
      return false;
    }
    tags.push_back(std::move(tag));
  }
  return true;
}

bool KSWFTagDefineSprite::PrepareRawData() {
  KSWFExtRAWData writer;
  if (!writer.Create(GetBodySize() > 0 ? GetBodySize() : 4)) {
    return false;
  }
  if (!writer.WriteUI16(spriteId) || !writer.WriteUI16(frameCount)) {
    return false;
  }
  for (const std::unique_ptr<KSWFTag>& tag : tags) {
    if (!tag->PrepareRawData()) {
      WriteErrorLog("KSWFTagDefineSprite::Create Prepare file data error");
      return false;
    }
    if (!tag->Write(writer)) {
      WriteErrorLog("KSWFTagDefineSprite::Create write data error");
      return false;
    }
  }
  return SetBody(writer);
}
