#pragma once

#include <memory>
#include <vector>

#include "swf/kswftag.h"

// DefineSprite (code 39): a sprite's id, frame count and its own timeline of
// nested tags, which are built by the movie's tag factory and so read and
// written like tags at the top level.
class KSWFTagDefineSprite : public KSWFTag {
 public:
  static constexpr std::int16_t Code = 39;
  // Sprites nest at most this deep; deeper input is refused rather than
  // exhausting the stack.
  static constexpr int MaxNesting = 32;

  bool Create(std::int16_t code, std::uint32_t length, bool longForm, KSWFRAWData& reader) override;
  // Prepares the nested tags and takes the timeline's size from them; the
  // timeline is written straight from its tags by Write, never copied into
  // a body of its own, so sprites nested deep around a large tag are
  // written in one pass over its bytes instead of one copy a level.
  bool PrepareRawData() override;
  std::uint32_t GetSize() override;
  bool Write(KSWFRAWData& writer) override;

  std::uint16_t spriteId = 0;
  std::uint16_t frameCount = 0;
  std::vector<std::unique_ptr<KSWFTag>> tags;

 private:
  // The id, the frame count and every nested record, as PrepareRawData
  // measured them.
  std::uint32_t TimelineSize() const;
  bool LongHeader() const { return longForm_ || TimelineSize() > MaxShortLength; }

  std::uint32_t preparedSize_ = 0;
  bool prepared_ = false;
};
