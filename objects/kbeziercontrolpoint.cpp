/*
 * Compares, saves and reads one keyframe, with each field tied to a numbered message that tells
 * where a stream failed. Saving writes ten fields in a fixed order, and both readers take them
 * back in that order through two shared helpers, one for the first eight fields and one for the
 * last two. The current reader runs both helpers, while the reader for older documents runs the
 * second one just for key version 1. A failed read stops at once and leaves the fields read so far
 * in the key, so the caller has to drop it.
 */
#include "objects/kbeziercontrolpoint.h"

#include <cmath>

#include "core/krecordreader.h"
#include "core/kstreamutils.h"

namespace {

// The tolerance is absolute, so its effect depends on the size of the numbers. Just below 1
// neighbouring floats are about 6e-8 apart and count as the same, while near 5 they are about
// 4.8e-7 apart and any change counts. A NaN is never the same as anything, not even itself.
bool SameParam(float a, float b) { return std::fabs(a - b) <= 1e-7f; }

// The numbered messages of the key's ten fields, by reader.
constexpr const char* SaveMessages[] = {"KBezierControlPoint Error during saving file (1)",
                                        "KBezierControlPoint Error during saving file (2)",
                                        "KBezierControlPoint Error during saving file (3)",
                                        "KBezierControlPoint Error during saving file (4)",
                                        "KBezierControlPoint Error during saving file (5)",
                                        "KBezierControlPoint Error during saving file (6)",
                                        "KBezierControlPoint Error during saving file (7)",
                                        "KBezierControlPoint Error during saving file (8)",
                                        "KBezierControlPoint Error during saving file (9)",
                                        "KBezierControlPoint Error during saving file (10)"};
// Entry n holds message n + 1, and the entries follow the order of the fields in the record, not
// in the class: ManualTangents is entry 7, ahead of EasingParam2 and EasingParam3.
constexpr const char* LoadDataMessages[] = {"KBezierControlPoint Error during loading file (1)",
                                            "KBezierControlPoint Error during loading file (2)",
                                            "KBezierControlPoint Error during loading file (3)",
                                            "KBezierControlPoint Error during loading file (4)",
                                            "KBezierControlPoint Error during loading file (5)",
                                            "KBezierControlPoint Error during loading file (6)",
                                            "KBezierControlPoint Error during loading file (7)",
                                            "KBezierControlPoint Error during loading file (8)",
                                            "KBezierControlPoint Error during loading file (9)",
                                            "KBezierControlPoint Error during loading file (10)"};
// A separate table for Load, so that a logged message tells which of the two readers failed.
constexpr const char* LoadMessages[] = {"KBezierControlPoint::Load Error during loading file (1)",
                                        "KBezierControlPoint::Load Error during loading file (2)",
                                        "KBezierControlPoint::Load Error during loading file (3)",
                                        "KBezierControlPoint::Load Error during loading file (4)",
                                        "KBezierControlPoint::Load Error during loading file (5)",
                                        "KBezierControlPoint::Load Error during loading file (6)",
                                        "KBezierControlPoint::Load Error during loading file (7)",
                                        "KBezierControlPoint::Load Error during loading file (8)",
                                        "KBezierControlPoint::Load Error during loading file (9)",
                                        "KBezierControlPoint::Load Error during loading file (10)"};

// The first eight fields, common to both key versions.
bool ReadCommon(KRecordReader& reader, KBezierControlPoint& key, const char* const* messages) {
  // The && chain fixes the reading order and stops at the first failure. These eight fields take 4
  // + 3 * 12 + 3 * 4 + 1 = 53 bytes, the whole of a version 0 key.
  return reader.Read(key.Frame, messages[0]) && reader.Read(key.Value, messages[1]) &&
         reader.Read(key.InTangent, messages[2]) && reader.Read(key.OutTangent, messages[3]) &&
         reader.Read(key.Interpolation, messages[4]) && reader.Read(key.EasingType, messages[5]) &&
         reader.Read(key.EasingParam1, messages[6]) && reader.Read(key.ManualTangents, messages[7]);
}

// The two floats that version 1 added, 8 bytes that bring the key to 61. They stand apart so that
// Load can leave them out.
bool ReadTail(KRecordReader& reader, KBezierControlPoint& key, const char* const* messages) {
  return reader.Read(key.EasingParam2, messages[8]) && reader.Read(key.EasingParam3, messages[9]);
}

}  // namespace

bool KBezierControlPoint::operator!=(const KBezierControlPoint& other) const {
  // Frames, flags and types are compared exactly, the value and tangents by their own operators.
  // The track asks this before it records an undo item, so a difference ignored here makes no undo
  // step.
  return Frame != other.Frame || Value != other.Value || InTangent != other.InTangent ||
         OutTangent != other.OutTangent || ManualTangents != other.ManualTangents ||
         Interpolation != other.Interpolation || EasingType != other.EasingType ||
         !SameParam(EasingParam1, other.EasingParam1) ||
         !SameParam(EasingParam2, other.EasingParam2) ||
         !SameParam(EasingParam3, other.EasingParam3);
}

bool KBezierControlPoint::Save(std::ostream& out, int& counter) const {
  const char* const* m = SaveMessages;
  // The order must stay that of ReadCommon followed by ReadTail, since the record holds no field
  // names or tags. A failure part way leaves the fields already written in the stream.
  return KStreamUtils::Save(out, counter, static_cast<int>(Frame), m[0]) &&
         KStreamUtils::Save(out, counter, Value, m[1]) &&
         KStreamUtils::Save(out, counter, InTangent, m[2]) &&
         KStreamUtils::Save(out, counter, OutTangent, m[3]) &&
         KStreamUtils::Save(out, counter, static_cast<int>(Interpolation), m[4]) &&
         KStreamUtils::Save(out, counter, static_cast<int>(EasingType), m[5]) &&
         KStreamUtils::Save(out, counter, EasingParam1, m[6]) &&
         KStreamUtils::Save(out, counter, ManualTangents, m[7]) &&
         KStreamUtils::Save(out, counter, EasingParam2, m[8]) &&
         KStreamUtils::Save(out, counter, EasingParam3, m[9]);
}

bool KBezierControlPoint::LoadData(KRecordReader& reader) {
  return ReadCommon(reader, *this, LoadDataMessages) && ReadTail(reader, *this, LoadDataMessages);
}

bool KBezierControlPoint::Load(KRecordReader& reader, int keyVersion) {
  // Tested before the first read, so an unknown version consumes nothing from the reader.
  if (keyVersion != 0 && keyVersion != 1) return false;
  if (!ReadCommon(reader, *this, LoadMessages)) return false;
  // A version 0 key ends here and keeps the EasingParam2 and EasingParam3 it had before the call,
  // which are -1 in a newly made key.
  return keyVersion == 0 || ReadTail(reader, *this, LoadMessages);
}
