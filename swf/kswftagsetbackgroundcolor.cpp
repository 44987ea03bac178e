/*
 * Reads the colour from the tag's body and rebuilds the body from it; a changed colour takes
 * effect in the body only through PrepareRawData.
 */
#include "swf/kswftagsetbackgroundcolor.h"

#include "swf/kswfextrawdata.h"

bool KSWFTagSetBackgroundColor::Create(std::int16_t code, std::uint32_t length, bool longForm,
                                       KSWFRAWData& reader) {
  if (!KSWFTag::Create(code, length, longForm, reader)) {
    return false;
  }
  return body_.ReadRGB(color);
}

bool KSWFTagSetBackgroundColor::PrepareRawData() {
  KSWFExtRAWData writer;
  // Three bytes hold one RGB colour.
  if (!writer.Create(GetBodySize() > 0 ? GetBodySize() : 3)) {
    return false;
  }
  if (!writer.WriteRGB(color)) {
    return false;
  }
  return SetBody(writer);
}
