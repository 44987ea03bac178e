/*
 * Reads and writes a placement with two bytes of flags, a depth, an optional class name and then
 * the fields shared with PlaceObject2. The flags decide both whether the class name is present and
 * what the placement helpers handle, so they come first in both directions.
 */
#include "swf/kswftagplaceobject3.h"

#include <new>

#include "core/klog.h"
#include "swf/kswfextrawdata.h"
#include "swf/kswfplacementfields.h"

bool KSWFTagPlaceObject3::Create(std::int16_t code, std::uint32_t length, bool longForm,
                                 KSWFRAWData& reader) {
  if (!KSWFTag::Create(code, length, longForm, reader)) {
    return false;
  }
  for (std::int32_t* flag : {&hasClipActions, &hasClipDepth, &hasName, &hasRatio,
                             &hasColorTransform, &hasMatrix, &hasCharacter, &move}) {
    if (!ReadPlacementFlag(body_, *flag)) {
      return false;
    }
  }
  // Three unassigned bits open the second flag byte. They are kept so that a rewritten tag carries
  // the same values, and they must be consumed for the five flags after them to line up.
  if (!body_.ReadBits(3, reserved)) {
    return false;
  }
  for (std::int32_t* flag :
       {&hasImage, &hasClassName, &hasCacheAsBitmap, &hasBlendMode, &hasFilterList}) {
    if (!ReadPlacementFlag(body_, *flag)) {
      return false;
    }
  }
  if (!body_.ReadUI16(depth)) {
    return false;
  }
  // A placement that names its class reads on with the remaining fields.
  if (CarriesClassName()) {
    if (!body_.ReadString(className)) {
      return false;
    }
    // Logged as a trace only; reading goes on.
    WriteErrorLog("PlaceObject3 class: %s", className.c_str());
  }
  return ReadPlacementFields(body_, *this, "PlaceObject3");
}

bool KSWFTagPlaceObject3::PrepareRawData() {
  KSWFExtRAWData writer;
  // Four bytes is the smallest body: two of flags and two of depth.
  if (!writer.Create(GetBodySize() > 0 ? GetBodySize() : 4)) {
    return false;
  }
  for (std::int32_t flag : {hasClipActions, hasClipDepth, hasName, hasRatio, hasColorTransform,
                            hasMatrix, hasCharacter, move}) {
    if (!writer.WriteBits(1, static_cast<std::uint32_t>(flag) & 1u)) {
      return false;
    }
  }
  if (!writer.WriteBits(3, reserved & 7u)) {
    return false;
  }
  for (std::int32_t flag :
       {hasImage, hasClassName, hasCacheAsBitmap, hasBlendMode, hasFilterList}) {
    if (!writer.WriteBits(1, static_cast<std::uint32_t>(flag) & 1u)) {
      return false;
    }
  }
  if (!writer.WriteUI16(depth)) {
    return false;
  }
  // Uses the same test as Create, so the string is also written for an image with a character when
  // hasClassName is 0. With hasImage alone there is no string.
  if (CarriesClassName() && !writer.WriteString(className)) {
    return false;
  }
  if (!WritePlacementFields(writer, *this, "PlaceObject3")) {
    return false;
  }
  return SetBody(writer);
}
