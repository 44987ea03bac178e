#pragma once

#include <string>
#include <vector>

#include "swf/kswftag.h"

// PlaceObject2 (code 26): places or moves a character at a depth. The fields
// that nothing interprets (clip depth, clip actions) stay raw in `rest`.
class KSWFTagPlaceObject2 : public KSWFTag {
 public:
  static constexpr int16_t kCode = 26;

  bool Create(int16_t code, uint32_t length, bool longForm, KSWFRAWData& reader) override;
  bool PrepareRawData() override;

  int32_t hasClipActions = 0;
  int32_t hasClipDepth = 0;
  int32_t hasName = 0;
  int32_t hasRatio = 0;
  int32_t hasColorTransform = 0;
  int32_t hasMatrix = 0;
  int32_t hasCharacter = 0;
  int32_t move = 0;
  uint16_t depth = 0;
  uint16_t characterId = 0;
  uint16_t ratio = 0;
  KSWFColorTransform colorTransform;
  KSWFMatrix matrix;
  std::string name;
  std::vector<uint8_t> rest;
};
