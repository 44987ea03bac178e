/*
 * Reads a placement as eight one-bit flags, a depth and then the fields those flags announce, and
 * writes it back in that order. The shared placement helpers handle the fields, so the flags must
 * be in place before ReadPlacementFields runs.
 */
#include "swf/kswftagplaceobject2.h"

#include <new>

#include "core/klog.h"
#include "swf/kswfextrawdata.h"
#include "swf/kswfplacementfields.h"

bool KSWFTagPlaceObject2::Create(std::int16_t code, std::uint32_t length, bool longForm,
                                 KSWFRAWData& reader) {
  if (!KSWFTag::Create(code, length, longForm, reader)) {
    return false;
  }
  // The list order is the bit order, from the highest bit down: a byte of 0x06 sets hasMatrix and
  // hasCharacter.
  for (std::int32_t* flag : {&hasClipActions, &hasClipDepth, &hasName, &hasRatio,
                             &hasColorTransform, &hasMatrix, &hasCharacter, &move}) {
    if (!ReadPlacementFlag(body_, *flag)) {
      return false;
    }
  }
  if (!body_.ReadUI16(depth)) {
    return false;
  }
  return ReadPlacementFields(body_, *this, "PlaceObject2");
}

bool KSWFTagPlaceObject2::PrepareRawData() {
  KSWFExtRAWData writer;
  // Three bytes is the smallest body: one of flags and two of depth.
  if (!writer.Create(GetBodySize() > 0 ? GetBodySize() : 3)) {
    return false;
  }
  for (std::int32_t flag : {hasClipActions, hasClipDepth, hasName, hasRatio, hasColorTransform,
                            hasMatrix, hasCharacter, move}) {
    // Only the lowest bit goes out, so a flag must hold 0 or 1; a 2 would be written as 0.
    if (!writer.WriteBits(1, static_cast<std::uint32_t>(flag) & 1u)) {
      return false;
    }
  }
  if (!writer.WriteUI16(depth)) {
    return false;
  }
  if (!WritePlacementFields(writer, *this, "PlaceObject2")) {
    return false;
  }
  return SetBody(writer);
}
