#include "swf/kswftag.h"

bool KSWFTag::Create(int16_t code, uint32_t length, bool longForm, KSWFRAWData& reader) {
  code_ = code;
  longForm_ = longForm;
  if (length == 0) {
    // An empty body: drop whatever an earlier body held.
    body_.Clear();
    return true;
  }
  // The length is checked against what the reader holds before anything is
  // allocated for it.
  if (length > reader.GetRemaining()) {
    return false;
  }
  if (!body_.Create(length)) {
    return false;
  }
  return reader.ReadBytes(length, body_.GetData());
}

bool KSWFTag::PrepareRawData() { return true; }

uint32_t KSWFTag::GetSize() { return GetBodySize() + (UsesLongForm() ? 6u : 2u); }

bool KSWFTag::Write(KSWFRAWData& writer) {
  uint32_t size = GetBodySize();
  bool longForm = UsesLongForm();
  uint16_t word = static_cast<uint16_t>((uint32_t(uint16_t(code_)) << 6) | (longForm ? 0x3Fu : size));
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
  uint32_t size = writer.GetSize();
  if (size == 0) {
    body_.Clear();
    return true;
  }
  return body_.Create(size) && body_.WriteBytes(size, writer.GetData());
}
