#pragma once

#include <string>
#include <vector>

#include "swf/kswftag.h"

// PlaceObject3 (code 70): PlaceObject2 with a class name and the flags of
// filters, blend mode and bitmap caching, whose fields stay raw in `rest`.
class KSWFTagPlaceObject3 : public KSWFTag {
 public:
  static constexpr std::int16_t Code = 70;

  bool Create(std::int16_t code, std::uint32_t length, bool longForm, KSWFRAWData& reader) override;
  bool PrepareRawData() override;

  // Whether the class name field is present.
  bool CarriesClassName() const { return hasClassName || (hasImage && hasCharacter); }

  std::int32_t hasClipActions = 0;
  std::int32_t hasClipDepth = 0;
  std::int32_t hasName = 0;
  std::int32_t hasRatio = 0;
  std::int32_t hasColorTransform = 0;
  std::int32_t hasMatrix = 0;
  std::int32_t hasCharacter = 0;
  std::int32_t move = 0;
  std::uint32_t reserved = 0;
  std::int32_t hasImage = 0;
  std::int32_t hasClassName = 0;
  std::int32_t hasCacheAsBitmap = 0;
  std::int32_t hasBlendMode = 0;
  std::int32_t hasFilterList = 0;
  std::uint16_t depth = 0;
  std::uint16_t characterId = 0;
  std::uint16_t ratio = 0;
  KSWFColorTransform colorTransform;
  KSWFMatrix matrix;
  std::string name;
  std::string className;
  std::vector<std::uint8_t> rest;
};
