#pragma once

#include <vector>

#include "swf/kswftag.h"

// DefineBinaryData (code 87): a character id, a reserved word (written as 0)
// and the data.
class KSWFTagDefineBinaryData : public KSWFTag {
 public:
  static constexpr std::int16_t Code = 87;

  bool Create(std::int16_t code, std::uint32_t length, bool longForm, KSWFRAWData& reader) override;
  // Builds a new tag from values.
  bool Create(std::int16_t code, std::uint16_t characterId, std::uint32_t length, const void* data);
  bool PrepareRawData() override;
  // Replaces the data with a copy of the bytes; false, with the old data
  // kept, when the copy cannot be made.
  bool SetData(std::uint32_t length, const void* bytes);

  std::uint16_t characterId = 0;
  std::vector<std::uint8_t> data;
};
