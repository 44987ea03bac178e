#pragma once

#include <vector>

#include "swf/kswftag.h"

// DefineBitsJPEG2 (code 21): a character id and the JPEG tables and image
// data exactly as stored.
class KSWFTagDefineBitsJPEG2 : public KSWFTag {
 public:
  static constexpr int16_t kCode = 21;

  bool Create(int16_t code, uint32_t length, bool longForm, KSWFRAWData& reader) override;
  // Builds a new tag from values.
  bool Create(int16_t code, uint16_t characterId, uint32_t length, const void* data);
  bool PrepareRawData() override;

  uint16_t characterId = 0;
  std::vector<uint8_t> data;
};
