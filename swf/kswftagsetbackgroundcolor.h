#pragma once

#include "swf/kswftag.h"

// SetBackgroundColor (code 9): the movie's background as three bytes.
class KSWFTagSetBackgroundColor : public KSWFTag {
 public:
  static constexpr int16_t kCode = 9;

  bool Create(int16_t code, uint32_t length, bool longForm, KSWFRAWData& reader) override;
  bool PrepareRawData() override;

  KSWFRGB color;
};
