#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class KGeometryResource;

// Little-endian fields appended to a byte vector, as the scene stream lays
// them out.
class KOracleByteWriter {
 public:
  explicit KOracleByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void U8(unsigned v) { out_.push_back(static_cast<std::uint8_t>(v)); }
  void U16(unsigned v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Float(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }

 private:
  std::vector<std::uint8_t>& out_;
};

// The records that a published scene carries for one geometry resource with
// a parametric creator, written the way the movie's runtime reads them:
// the resource record (3), the smooth angle record (53), the creator record
// of the creator's class and the resource material record (16), all
// little-endian, each behind its 16-bit code.
//
// This is the test side's encoder of the geometry oracle, not the
// publisher: the runtime's creators are checked against the editor's
// meshes through it, and the publisher's writer of these records can be
// checked against it in turn.
//
// Values go out as the creator holds them, with these choices where a
// value does not fit its field: a count of a 16-bit field (sides, segments,
// teeth, twist, the tiling counts) below 0 is written as 0 and above 65535
// as 65535, which keeps every count the creators clamp into 0 .. 65535
// building the same mesh; a tiling offset is first reduced modulo its
// period when the period fits the field, which keeps the pattern. A
// contour or point count beyond 65535 cannot be written: the encoding then
// fails with a message.
class KOracleRecordEncoder {
 public:
  // Appends the records of the resource to out. False, with the reason in
  // error, for a resource without a creator or with one that writes no
  // creator record (text, clone, geometry).
  bool Encode(KGeometryResource& resource, std::vector<std::uint8_t>& out);

  // For a letter: the number each vertex index of layer 0 gets as a new
  // point of the contour record, in the order the record writes them; the
  // runtime numbers the letter's vertices by it.
  const std::map<int, int>& GetLetterNumbers() const { return letterNumbers_; }
  const std::string& GetError() const { return error_; }

  // The smooth cosine of record 53 for a smooth angle in whole degrees.
  static float SmoothCosine(int degrees);

 private:
  bool EncodeCreator(KGeometryResource& resource, std::vector<std::uint8_t>& out);

  std::map<int, int> letterNumbers_;
  std::string error_;
};
