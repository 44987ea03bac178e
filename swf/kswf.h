#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swf/kswfmemorybudget.h"
#include "swf/kswfpreparation.h"
#include "swf/kswfrawdata.h"
#include "swf/kswftag.h"

// One Flash movie in memory: the header fields, the tags in file order and
// the object that prepares the movie for publishing. It loads plain (FWS)
// and zlib-compressed (CWS) movies, takes the few changes that publishing
// makes, and writes the movie back, re-serialising every tag.
//
// The model of a movie, from its tags down to its prepared code, may take
// only as much memory as the movie's budget allows, which grows with the
// size of the inflated body (KSWFMemoryBudget).
class KSWF {
 public:
  // The largest body a compressed movie may inflate to.
  static constexpr std::uint32_t MaxInflatedSize = 64u * 1024u * 1024u;

  // A movie without a preparation: Prepare fails.
  KSWF() = default;
  // A movie that owns its preparation.
  explicit KSWF(std::unique_ptr<KSWFPreparation> preparation)
      : preparation_(std::move(preparation)) {}
  // The tags go first, then the preparation.
  ~KSWF();
  KSWF(const KSWF&) = delete;
  KSWF& operator=(const KSWF&) = delete;

  // Deletes every tag, has the preparation forget what it built on them,
  // and leaves the movie unloaded.
  void Clear();
  // An empty tag of the class that parses the code (a plain KSWFTag for
  // codes without a class), charged to the memory budget in force; null when
  // memory or the budget runs out.
  static std::unique_ptr<KSWFTag> CreateTag(std::int16_t code);
  // Replaces the content by the movie in the given bytes.
  bool LoadFromMemory(const void* data, std::uint32_t length);
  // Reads frame size, frame rate, frame count and all tags from a body.
  bool ParseTags(KSWFRAWData& body);
  // Reads one tag record at the stream's position and appends its tag;
  // failures are logged with the prefix (the reader's class and operation,
  // empty for the movie's own timeline).
  static bool ReadTagRecord(KSWFRAWData& stream, std::vector<std::unique_ptr<KSWFTag>>& tags,
                            const char* logPrefix);
  // Runs the preparation over the loaded movie; false when it fails or the
  // movie has none.
  bool Prepare();
  KSWFPreparation* GetPreparation() const { return preparation_.get(); }
  // What the model has spent of its budget, and the budget.
  const KSWFMemoryBudget& GetBudget() const { return budget_; }
  // Writes the movie; the file appears whole or not at all.
  bool SaveToFile(const std::string& path);

  // The bits a signed field needs for a value that is not negative.
  static std::uint32_t GetBitCount(std::uint32_t value);
  // Stage size in pixels.
  void SetRect(std::int32_t width, std::int32_t height);
  // Whole frames per second; the fraction byte stays.
  void SetFrameRate(std::uint8_t fps);
  // Colours every SetBackgroundColor tag of the top-level timeline.
  void SetBackgroundColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  // New data for the top-level DefineBinaryData tags of that character id.
  void SetBinaryData(std::uint16_t characterId, std::uint32_t length, const void* data);

  bool IsLoaded() const { return loaded_; }
  bool IsCompressed() const { return compressed_; }
  void SetCompressed(bool compressed) { compressed_ = compressed; }
  std::uint8_t GetVersion() const { return version_; }
  const KSWFRect& GetFrameSize() const { return frameSize_; }
  std::uint16_t GetFrameRate() const { return frameRate_; }
  std::uint16_t GetFrameCount() const { return frameCount_; }
  std::vector<std::unique_ptr<KSWFTag>>& GetTags() { return tags_; }
  const std::vector<std::unique_ptr<KSWFTag>>& GetTags() const { return tags_; }

  // Prepares every tag and serialises the body (everything after the
  // eight-byte file header, uncompressed) as SaveToFile writes it. False,
  // with a logged message, on failure.
  bool BuildBody(std::vector<std::uint8_t>& body);

 private:
  std::unique_ptr<KSWFPreparation> preparation_;
  KSWFMemoryBudget budget_;
  bool loaded_ = false;
  bool compressed_ = true;
  std::uint8_t version_ = 0;
  KSWFRect frameSize_;
  std::uint16_t frameRate_ = 0;
  std::uint16_t frameCount_ = 0;
  std::vector<std::unique_ptr<KSWFTag>> tags_;
};
