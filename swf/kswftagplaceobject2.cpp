#include "swf/kswftagplaceobject2.h"

#include <new>

#include "core/klog.h"
#include "swf/kswfextrawdata.h"

namespace {

bool ReadFlag(KSWFRAWData& s, int32_t& flag) {
  uint32_t v = 0;
  if (!s.ReadBits(1, v)) {
    return false;
  }
  flag = static_cast<int32_t>(v);
  return true;
}

}  // namespace

bool KSWFTagPlaceObject2::Create(int16_t code, uint32_t length, bool longForm, KSWFRAWData& reader) {
  if (!KSWFTag::Create(code, length, longForm, reader)) {
    return false;
  }
  for (int32_t* flag : {&hasClipActions, &hasClipDepth, &hasName, &hasRatio, &hasColorTransform, &hasMatrix,
                        &hasCharacter, &move}) {
    if (!ReadFlag(body_, *flag)) {
      return false;
    }
  }
  if (!body_.ReadUI16(depth)) {
    return false;
  }
  if (hasCharacter && !body_.ReadUI16(characterId)) {
    return false;
  }
  if (hasMatrix && !body_.ReadMatrix(matrix)) {
    return false;
  }
  if (hasColorTransform && !body_.ReadColorTransform(colorTransform)) {
    return false;
  }
  if (hasRatio && !body_.ReadUI16(ratio)) {
    return false;
  }
  if (hasName && !body_.ReadString(name)) {
    return false;
  }
  try {
    rest.resize(body_.GetRemaining());
  } catch (const std::bad_alloc&) {
    WriteErrorLog("KSWFTagPlaceObject2::Create Memory error");
    return false;
  }
  return rest.empty() || body_.ReadBytes(static_cast<uint32_t>(rest.size()), rest.data());
}

bool KSWFTagPlaceObject2::PrepareRawData() {
  KSWFExtRAWData writer;
  if (!writer.Create(GetBodySize() > 0 ? GetBodySize() : 3)) {
    return false;
  }
  for (int32_t flag : {hasClipActions, hasClipDepth, hasName, hasRatio, hasColorTransform, hasMatrix,
                       hasCharacter, move}) {
    if (!writer.WriteBits(1, static_cast<uint32_t>(flag) & 1u)) {
      return false;
    }
  }
  if (!writer.WriteUI16(depth)) {
    return false;
  }
  if (hasCharacter && !writer.WriteUI16(characterId)) {
    return false;
  }
  if (hasMatrix && !writer.WriteMatrix(matrix)) {
    return false;
  }
  if (hasColorTransform && !writer.WriteColorTransform(colorTransform)) {
    return false;
  }
  if (hasRatio && !writer.WriteUI16(ratio)) {
    return false;
  }
  if (hasName) {
    if (!writer.WriteString(name)) {
      return false;
    }
    WriteErrorLog("PlaceObject2: %s", name.c_str());
  }
  if (!rest.empty() && !writer.WriteBytes(static_cast<uint32_t>(rest.size()), rest.data())) {
    return false;
  }
  return SetBody(writer);
}
