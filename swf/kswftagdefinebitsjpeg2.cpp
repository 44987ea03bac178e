/*
 * Parses an image tag into an id and the bytes after it, or builds one from values, and rebuilds
 * the body from those fields. Edits to the fields show in the written record only once
 * PrepareRawData has run.
 */
#include "swf/kswftagdefinebitsjpeg2.h"

#include <new>

#include "core/klog.h"
#include "core/kmemory.h"
#include "swf/kswfextrawdata.h"

bool KSWFTagDefineBitsJPEG2::Create(std::int16_t code, std::uint32_t length, bool longForm,
                                    KSWFRAWData& reader) {
  if (!KSWFTag::Create(code, length, longForm, reader)) {
    return false;
  }
  if (!body_.ReadUI16(characterId)) {
    return false;
  }
  // ReadUI16 succeeded, so length is at least 2 and this cannot wrap.
  std::uint32_t dataLength = length - 2;
  if (!body_.ReadByteVector(dataLength, data)) {
    WriteErrorLog("KSWFTagDefineBitsJPEG2::Create Memory error");
    return false;
  }
  return true;
}

bool KSWFTagDefineBitsJPEG2::Create(std::int16_t code, std::uint16_t id, std::uint32_t length,
                                    const void* bytes) {
  code_ = code;
  longForm_ = true;
  characterId = id;
  if (!TryAllocate([&] {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        // A null pointer gives empty data whatever the length says.
        data.assign(p, p + (p == nullptr ? 0 : length));
      })) {
    WriteErrorLog("KSWFTagDefineBitsJPEG2::Create Memory error");
    return false;
  }
  return PrepareRawData();
}

bool KSWFTagDefineBitsJPEG2::PrepareRawData() {
  KSWFExtRAWData writer;
  if (!writer.Create(GetBodySize() > 0 ? GetBodySize() : 2)) {
    return false;
  }
  if (!writer.WriteUI16(characterId) ||
      (!data.empty() && !writer.WriteBytes(static_cast<std::uint32_t>(data.size()), data.data()))) {
    return false;
  }
  if (!SetBody(writer)) {
    return false;
  }
  // This replaces the long form set by the second Create: a body of up to 62 bytes gets the short
  // header.
  DecideLongForm();
  return true;
}
