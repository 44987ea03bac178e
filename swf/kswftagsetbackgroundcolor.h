#pragma once

#include "swf/kswftag.h"

// SetBackgroundColor (code 9): the movie's background as three bytes.
class KSWFTagSetBackgroundColor : public KSWFTag {
 public:
  static constexpr std::int16_t Code = 9;

  bool Create(std::int16_t code, std::uint32_t length, bool longForm, KSWFRAWData& reader) override;
  bool PrepareRawData() override;

  KSWFRGB color;
};
