#pragma once

#include <cstdint>
#include <new>

#include "core/klog.h"
#include "swf/kswfextrawdata.h"
#include "swf/kswfrawdata.h"

// One flag bit of a placement tag's flag bytes, as 0 or 1.
inline bool ReadPlacementFlag(KSWFRAWData& body, std::int32_t& flag) {
  std::uint32_t v = 0;
  if (!body.ReadBits(1, v)) {
    return false;
  }
  flag = static_cast<std::int32_t>(v);
  return true;
}

// The fields that PlaceObject2 and PlaceObject3 share after their depth (and,
// for PlaceObject3, its class name): character, matrix, colour transform,
// ratio and name, each present when its flag says so, then the bytes neither
// tag parses (the clip depth and clip actions), kept as they are. `Tag` is
// either placement tag; `label` is its name in the log.
template <class Tag>
bool ReadPlacementFields(KSWFRAWData& body, Tag& tag, const char* label) {
  if (tag.hasCharacter && !body.ReadUI16(tag.characterId)) {
    return false;
  }
  if (tag.hasMatrix && !body.ReadMatrix(tag.matrix)) {
    return false;
  }
  if (tag.hasColorTransform && !body.ReadColorTransform(tag.colorTransform)) {
    return false;
  }
  if (tag.hasRatio && !body.ReadUI16(tag.ratio)) {
    return false;
  }
  if (tag.hasName && !body.ReadString(tag.name)) {
    return false;
  }
  if (!body.ReadByteVector(body.GetRemaining(), tag.rest)) {
    WriteErrorLog("KSWFTag%s::Create Memory error", label);
    return false;
  }
  return true;
}

template <class Tag>
bool WritePlacementFields(KSWFExtRAWData& writer, const Tag& tag, const char* label) {
  if (tag.hasCharacter && !writer.WriteUI16(tag.characterId)) {
    return false;
  }
  if (tag.hasMatrix && !writer.WriteMatrix(tag.matrix)) {
    return false;
  }
  if (tag.hasColorTransform && !writer.WriteColorTransform(tag.colorTransform)) {
    return false;
  }
  if (tag.hasRatio && !writer.WriteUI16(tag.ratio)) {
    return false;
  }
  if (tag.hasName) {
    if (!writer.WriteString(tag.name)) {
      return false;
    }
    WriteErrorLog("%s: %s", label, tag.name.c_str());
  }
  return tag.rest.empty() ||
         writer.WriteBytes(static_cast<std::uint32_t>(tag.rest.size()), tag.rest.data());
}
