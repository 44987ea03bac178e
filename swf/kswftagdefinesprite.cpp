#include "swf/kswftagdefinesprite.h"

#include "core/klog.h"
#include "swf/kswf.h"
#include "swf/kswfextrawdata.h"

namespace {

// How many sprites are being read at this moment, one inside the other.
thread_local int g_nesting = 0;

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
  if (g_nesting > MaxNesting) {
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
    if (!KSWF::ReadTagRecord(body_, tags, "KSWFTagDefineSprite::Create ")) {
      return false;
    }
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
