#include "swf/kswftag.h"

bool KSWFTag::Create(std::int16_t code, std::uint32_t length, bool longForm, KSWFRAWData& reader) {
  code_ = code;
  longForm_ = longForm;
  if (length == 0) {
    // An empty body: drop whatever an earlier body held.
    body_.Clear();
    return true;
  }
  // The body refers to the reader's bytes rather than copying them, so that
  // nested sprites do not copy their contents once per level.
  return body_.Share(reader, length);
}

bool KSWFTag::PrepareRawData() { return true; }

std::uint32_t KSWFTag::GetSize() { return GetBodySize() + (UsesLongForm() ? 6u : 2u); }

bool KSWFTag::Write(KSWFRAWData& writer) {
  std::uint32_t size = GetBodySize();
  bool longForm = UsesLongForm();
  std::uint16_t word = static_cast<std::uint16_t>((std::uint32_t(std::uint16_t(code_)) << 6) |
                                                  (longForm ? 0x3Fu : size));
  if (!writer.WriteUI16(word)) {
    return false;
  }
  if (longForm && !writer.WriteUI32(size)) {
    return false;
  }
  if (size > 0 && !writer.WriteBytes(size, body_.GetData())) {
    return false;
  }
  return true;
}

bool KSWFTag::SetBody(const KSWFRAWData& writer) {
  std::uint32_t size = writer.GetSize();
  if (size == 0) {
    body_.Clear();
    return true;
  }
  return body_.CreateFrom(writer.GetData(), size);
}
