/*
 * Parses a binary data tag into an id and a byte vector, or builds one from values, and serialises
 * it back into the body. The body is a separate copy, so a change to characterId or data reaches
 * the written record only after PrepareRawData.
 */
#include "swf/kswftagdefinebinarydata.h"

#include <new>

#include "core/klog.h"
#include "core/kmemory.h"
#include "swf/kswfextrawdata.h"

bool KSWFTagDefineBinaryData::Create(std::int16_t code, std::uint32_t length, bool longForm,
                                     KSWFRAWData& reader) {
  if (!KSWFTag::Create(code, length, longForm, reader)) {
    return false;
  }
  std::uint32_t reserved = 0;
  if (!body_.ReadUI16(characterId) || !body_.ReadUI32(reserved)) {
    return false;
  }
  // The two reads above took 6 bytes, so this cannot wrap; a body of 14 leaves 8.
  std::uint32_t dataLength = length - 6;
  if (!body_.ReadByteVector(dataLength, data)) {
    WriteErrorLog("KSWFTagDefineBinaryData::Create Memory error");
    return false;
  }
  return true;
}

bool KSWFTagDefineBinaryData::Create(std::int16_t code, std::uint16_t id, std::uint32_t length,
                                     const void* bytes) {
  code_ = code;
  longForm_ = true;
  characterId = id;
  if (!SetData(length, bytes)) {
    WriteErrorLog("KSWFTagDefineBinaryData::Create Memory error");
    return false;
  }
  return PrepareRawData();
}

bool KSWFTagDefineBinaryData::SetData(std::uint32_t length, const void* bytes) {
  if (bytes == nullptr && length > 0) {
    return false;
  }
  return TryAllocate([&] {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // The copy is complete before the swap, so a failed allocation keeps the old data, and bytes
    // may even point into data.
    std::vector<std::uint8_t> copy(p, p + (p == nullptr ? 0 : length));
    data.swap(copy);
  });
}

bool KSWFTagDefineBinaryData::PrepareRawData() {
  KSWFExtRAWData writer;
  if (!writer.Create(GetBodySize() > 0 ? GetBodySize() : 6)) {
    return false;
  }
  if (!writer.WriteUI16(characterId) || !writer.WriteUI32(0) ||
      (!data.empty() && !writer.WriteBytes(static_cast<std::uint32_t>(data.size()), data.data()))) {
    return false;
  }
  if (!SetBody(writer)) {
    return false;
  }
  // Must follow SetBody, since it measures the new body.
  DecideLongForm();
  return true;
}
