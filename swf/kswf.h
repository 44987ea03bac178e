#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swf/kswfrawdata.h"
#include "swf/kswftag.h"

// One Flash movie in memory: the header fields and the tags in file order.
// It loads plain (FWS) and zlib-compressed (CWS) movies, takes the few
// changes that publishing makes, and writes the movie back, re-serialising
// every tag.
class KSWF {
 public:
  // The largest body a compressed movie may inflate to.
  static constexpr uint32_t kMaxInflatedSize = 64u * 1024u * 1024u;

  KSWF() = default;
  ~KSWF();
  KSWF(const KSWF&) = delete;
  KSWF& operator=(const KSWF&) = delete;

  // Deletes every tag and leaves the movie unloaded.
  void Clear();
  // An empty tag of the class that parses the code (a plain KSWFTag for
  // codes without a class).
  static std::unique_ptr<KSWFTag> CreateTag(int16_t code);
  // Replaces the content by the movie in the given bytes.
  bool LoadFromMemory(const void* data, uint32_t length);
  // Reads frame size, frame rate, frame count and all tags from a body.
  bool ParseTags(KSWFRAWData& body);
  // Writes the movie; the file appears whole or not at all.
  bool SaveToFile(const std::string& path);

  // The bits a signed field needs for a value that is not negative.
  static uint32_t GetBitCount(uint32_t value);
  // Stage size in pixels.
  void SetRect(int32_t width, int32_t height);
  // Whole frames per second; the fraction byte stays.
  void SetFrameRate(uint8_t fps);
  // Colours every SetBackgroundColor tag of the top-level timeline.
  void SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue);
  // New data for the top-level DefineBinaryData tags of that character id.
  void SetBinaryData(uint16_t characterId, uint32_t length, const void* data);

  bool IsLoaded() const { return loaded_; }
  bool IsCompressed() const { return compressed_; }
  void SetCompressed(bool compressed) { compressed_ = compressed; }
  uint8_t GetVersion() const { return version_; }
  const KSWFRect& GetFrameSize() const { return frameSize_; }
  uint16_t GetFrameRate() const { return frameRate_; }
  uint16_t GetFrameCount() const { return frameCount_; }
  std::vector<std::unique_ptr<KSWFTag>>& GetTags() { return tags_; }
  const std::vector<std::unique_ptr<KSWFTag>>& GetTags() const { return tags_; }

  // Prepares every tag and serialises the body (everything after the
  // eight-byte file header, uncompressed) as SaveToFile writes it. False,
  // with a logged message, on failure.
  bool BuildBody(std::vector<uint8_t>& body);

 private:
  bool loaded_ = false;
  bool compressed_ = true;
  uint8_t version_ = 0;
  KSWFRect frameSize_;
  uint16_t frameRate_ = 0;
  uint16_t frameCount_ = 0;
  std::vector<std::unique_ptr<KSWFTag>> tags_;
};
