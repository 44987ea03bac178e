#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/kpoint.h"
#include "core/kvector.h"

class KRecordReader;

// One keyframe of a track: the frame, the value keyed there, its two Bezier
// tangents and how the segment that starts here is interpolated and eased.
// A plain value: tracks hold their keys by value, undo items and the
// timeline copy them whole.
//
// The key's record in the scene document (61 bytes, little-endian):
//   0 Frame  4 Value  16 InTangent  28 OutTangent  40 Interpolation
//   44 EasingType  48 EasingParam1  52 ManualTangents (byte, 1 = true)
//   53 EasingParam2  57 EasingParam3
// Older documents also hold keys of version 0, which end after
// ManualTangents (53 bytes). Selected is never stored.
class KBezierControlPoint {
 public:
  static constexpr int RecordBytes = 61;
  static constexpr int RecordBytesVersion0 = 53;

  // Interpolation 1 is linear; every other value is cubic Bezier.
  static constexpr int Linear = 1;

  std::int32_t Frame = 0;
  KPoint Value;
  KVector InTangent;
  KVector OutTangent;
  std::int32_t Interpolation = 0;
  std::int32_t EasingType = 0;
  float EasingParam1 = 1.0f;
  float EasingParam2 = -1.0f;
  float EasingParam3 = -1.0f;
  bool ManualTangents = false;
  bool Selected = false;

  // Whether the keys differ in anything that matters for undo: the frame
  // exactly, the value beyond 1e-15 and the tangents beyond 1e-7 on some
  // axis, the flags and types, the easing parameters beyond 1e-7 (taken in
  // single precision). Selected is not compared.
  bool operator!=(const KBezierControlPoint& other) const;

  // Writes the 61-byte record ("KBezierControlPoint Error during saving
  // file (n)", n = 1 to 10).
  bool Save(std::ostream& out, int& counter) const;
  // Reads the 61-byte record of a current document ("KBezierControlPoint
  // Error during loading file (n)").
  bool LoadData(KRecordReader& reader);
  // Reads a key of an older document: 53 bytes for key version 0, 61 for
  // version 1 ("KBezierControlPoint::Load Error during loading file (n)");
  // any other version fails without a message.
  bool Load(KRecordReader& reader, int keyVersion);
};
