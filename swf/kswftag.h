#pragma once

#include <cstdint>

#include "swf/kswfrawdata.h"

// One tag record of a movie. The base class owns the body bytes and writes
// the record; a derived class parses its fields out of the body in Create and
// serialises them back in PrepareRawData. Tags of codes that no class claims
// stay plain KSWFTag objects and are written back byte for byte.
class KSWFTag {
 public:
  // Bodies up to this length fit the short record header.
  static constexpr std::uint32_t MaxShortLength = 62;

  KSWFTag() = default;
  virtual ~KSWFTag() = default;
  KSWFTag(const KSWFTag&) = delete;
  KSWFTag& operator=(const KSWFTag&) = delete;

  // Builds the tag from a record whose header has been read: the body is a
  // window on the next `length` bytes of the reader, which moves past them.
  virtual bool Create(std::int16_t code, std::uint32_t length, bool longForm, KSWFRAWData& reader);
  virtual bool PrepareRawData();
  // The size of the whole record: header and body.
  virtual std::uint32_t GetSize();
  virtual bool Write(KSWFRAWData& writer);

  std::int16_t GetCode() const { return code_; }
  bool IsLongForm() const { return longForm_; }
  // The form the record is written in: the kept form, or the long one when
  // the body has grown past what the short header can carry.
  bool UsesLongForm() const { return longForm_ || GetBodySize() > MaxShortLength; }
  void SetLongForm(bool longForm) { longForm_ = longForm; }
  KSWFRAWData& GetBody() { return body_; }
  const KSWFRAWData& GetBody() const { return body_; }
  // The body length (0 for an empty body).
  std::uint32_t GetBodySize() const { return body_.GetData() == nullptr ? 0 : body_.GetSize(); }

 protected:
  // Replaces the body by the bytes a writer produced (empty when it wrote
  // nothing).
  bool SetBody(const KSWFRAWData& writer);
  // Long form exactly when the body needs it (the classes that re-decide the
  // header form on saving).
  void DecideLongForm() { longForm_ = GetBodySize() > MaxShortLength; }

  std::int16_t code_ = 0;
  bool longForm_ = false;
  KSWFRAWData body_;
};
