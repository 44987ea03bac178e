#pragma once

#include <vector>

#include "swf/kswftag.h"

// DefineBitsJPEG2 (code 21): a character id and the JPEG tables and image
// data exactly as stored.
class KSWFTagDefineBitsJPEG2 : public KSWFTag {
 public:
  static constexpr std::int16_t Code = 21;

  bool Create(std::int16_t code, std::uint32_t length, bool longForm, KSWFRAWData& reader) override;
  // Builds a new tag from values.
  bool Create(std::int16_t code, std::uint16_t characterId, std::uint32_t length, const void* data);
  bool PrepareRawData() override;

  std::uint16_t characterId = 0;
  std::vector<std::uint8_t> data;
};
