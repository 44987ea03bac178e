#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class KBezierSpline;
class KColor;
class KGeometryResource;

// The byte stream of a published scene: a growable block that the record
// writers append little-endian fields to, and that the publish routine reads
// back to compress. The block only grows: a reset keeps it, so a publish
// writes into the block that the largest earlier stream left behind.
//
// The block grows in steps of at least 16 KB. A write that would exactly
// fill the block grows it too. When the memory for a larger block cannot be
// had the writer stops writing and reports it through Failed.
class KSceneStreamWriter {
 public:
  static constexpr std::uint32_t GrowthStep = 16384;

  KSceneStreamWriter() = default;
  KSceneStreamWriter(const KSceneStreamWriter&) = delete;
  KSceneStreamWriter& operator=(const KSceneStreamWriter&) = delete;

  // Length 0 and no failure; the block and its capacity stay.
  void Reset();
  // Room for n more bytes: see GrowthStep. False when memory ran out.
  bool Reserve(std::size_t n);

  void WriteU8(unsigned value);
  void WriteU16(unsigned value);
  void WriteU32(std::uint32_t value);
  void WriteFloat(float value);
  void WriteBytes(std::size_t n, const void* data);
  // Three bytes red, green, blue from KColor::ToRGB.
  void WriteRGB(const KColor& color);
  // KColor::ToRGB as a 32-bit word.
  void WriteColorWord(const KColor& color);

  // The key count and 54 bytes a key; a missing track is a count of 0.
  void WriteTrack(const KBezierSpline* track);
  // The vertex count and positions, then the faces of every surface as one
  // list: their count, the texture-coordinate flag of the first surface and
  // each face (indices third, second, first in 16 bits up to 65535 vertices,
  // else 32; the edge and tag bits; the texture coordinates when the flag is
  // set). A resource without a surface writes a face count and a flag of 0.
  // A missing resource writes nothing. A large mesh tells its progress
  // (KProgress) as it goes; false, the mesh left part written, once the
  // user cancels.
  bool WriteMesh(const KGeometryResource* resource);

  const std::uint8_t* GetData() const { return bytes_.get(); }
  std::uint32_t GetLength() const { return length_; }
  std::uint32_t GetCapacity() const { return capacity_; }
  // True when a write was dropped because the block could not grow.
  bool Failed() const { return failed_; }

 private:
  // Copies n bytes to the end; the caller reserved them.
  void Append(const void* data, std::size_t n);

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::uint32_t length_ = 0;
  std::uint32_t capacity_ = 0;
  bool failed_ = false;
};
