#pragma once

#include <string>
#include <vector>

#include "swf/kswftag.h"

// PlaceObject3 (code 70): PlaceObject2 with a class name and the flags of
// filters, blend mode and bitmap caching, whose fields stay raw in `rest`.
class KSWFTagPlaceObject3 : public KSWFTag {
 public:
  static constexpr int16_t kCode = 70;

  bool Create(int16_t code, uint32_t length, bool longForm, KSWFRAWData& reader) override;
  bool PrepareRawData() override;

  // Whether the class name field is present.
  bool CarriesClassName() const { return hasClassName || (hasImage && hasCharacter); }

  int32_t hasClipActions = 0;
  int32_t hasClipDepth = 0;
  int32_t hasName = 0;
  int32_t hasRatio = 0;
  int32_t hasColorTransform = 0;
  int32_t hasMatrix = 0;
  int32_t hasCharacter = 0;
  int32_t move = 0;
  uint32_t reserved = 0;
  int32_t hasImage = 0;
  int32_t hasClassName = 0;
  int32_t hasCacheAsBitmap = 0;
  int32_t hasBlendMode = 0;
  int32_t hasFilterList = 0;
  uint16_t depth = 0;
  uint16_t characterId = 0;
  uint16_t ratio = 0;
  KSWFColorTransform colorTransform;
  KSWFMatrix matrix;
  std::string name;
  std::string className;
  std::vector<uint8_t> rest;
};
