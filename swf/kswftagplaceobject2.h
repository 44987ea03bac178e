#pragma once

#include <string>
#include <vector>

#include "swf/kswftag.h"

// PlaceObject2 (code 26): places or moves a character at a depth. The fields
// that nothing interprets (clip depth, clip actions) stay raw in `rest`.
class KSWFTagPlaceObject2 : public KSWFTag {
 public:
  static constexpr std::int16_t Code = 26;

  bool Create(std::int16_t code, std::uint32_t length, bool longForm, KSWFRAWData& reader) override;
  bool PrepareRawData() override;

  std::int32_t hasClipActions = 0;
  std::int32_t hasClipDepth = 0;
  std::int32_t hasName = 0;
  std::int32_t hasRatio = 0;
  std::int32_t hasColorTransform = 0;
  std::int32_t hasMatrix = 0;
  std::int32_t hasCharacter = 0;
  std::int32_t move = 0;
  std::uint16_t depth = 0;
  std::uint16_t characterId = 0;
  std::uint16_t ratio = 0;
  KSWFColorTransform colorTransform;
  KSWFMatrix matrix;
  std::string name;
  std::vector<std::uint8_t> rest;
};
