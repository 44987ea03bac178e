/*
 * Serialises numbers, colours, animation tracks and meshes into one contiguous block. Each writer
 * calls Reserve for the bytes it is about to add and only then takes a pointer from bytes_, since
 * Reserve may replace the block. The Put helpers store a field and return the position after it,
 * so the larger writers chain them and set length_ once they stop. A failed reservation sets
 * failed_, which makes every later Reserve refuse until Reset, so a caller can write on and test
 * Failed afterwards.
 */
#include "publish/kscenestreamwriter.h"

#include <cstring>
#include <limits>
#include <new>

#include "core/kbyteorder.h"
#include "core/kcolor.h"
#include "core/kmemory.h"
#include "core/kprogress.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kbezierspline.h"

namespace {

// Frame 4, three points of 12 each, two type bytes and three easing floats: 4 + 36 + 2 + 12 = 54.
// This must match the loop in WriteTrack, which does no bounds check of its own.
constexpr std::size_t KeyBytes = 54;
// A large mesh tells its progress every this many faces: some milliseconds.
constexpr std::size_t FacesPerStep = std::size_t{1} << 16;

// Keeps only the low 16 bits: 65537 would be stored as 1, so the range has to be settled before
// the call.
inline std::uint8_t* PutU16(std::uint8_t* at, unsigned value) {
  StoreLittleU16(at, static_cast<std::uint16_t>(value));
  return at + 2;
}

inline std::uint8_t* PutU32(std::uint8_t* at, std::uint32_t value) {
  StoreLittleU32(at, value);
  return at + 4;
}

inline std::uint8_t* PutFloat(std::uint8_t* at, float value) {
  StoreLittleFloat(at, value);
  return at + 4;
}

inline std::uint8_t* PutPoint(std::uint8_t* at, float x, float y, float z) {
  at = PutFloat(at, x);
  at = PutFloat(at, y);
  return PutFloat(at, z);
}

}  // namespace

void KSceneStreamWriter::Reset() {
  length_ = 0;
  failed_ = false;
}

bool KSceneStreamWriter::Reserve(std::size_t n) {
  if (failed_) return false;
  if (capacity_ != 0 && length_ + n < capacity_) return true;
  // From an empty block, n = 4 gives 16384 bytes and n = 20000 gives 36384.
  const std::size_t step = n <= GrowthStep ? GrowthStep : n + GrowthStep;
  const std::size_t grown = static_cast<std::size_t>(capacity_) + step;
  // n is tested on its own because a huge n could wrap n + GrowthStep to a small sum. The limit is
  // 32 bits because length_ and capacity_ are.
  if (n > std::numeric_limits<std::uint32_t>::max() ||
      grown > std::numeric_limits<std::uint32_t>::max()) {
    failed_ = true;
    return false;
  }
  std::unique_ptr<std::uint8_t[]> block = MakeArrayOrNull<std::uint8_t>(grown);
  if (block == nullptr) {
    failed_ = true;
    return false;
  }
  // The old block is released only after this copy, and a failed allocation above leaves it and
  // length_ untouched.
  if (length_ != 0) std::memcpy(block.get(), bytes_.get(), length_);
  bytes_ = std::move(block);
  capacity_ = static_cast<std::uint32_t>(grown);
  return true;
}

void KSceneStreamWriter::Append(const void* data, std::size_t n) {
  std::memcpy(bytes_.get() + length_, data, n);
  length_ += static_cast<std::uint32_t>(n);
}

void KSceneStreamWriter::WriteU8(unsigned value) {
  if (!Reserve(1)) return;
  bytes_[length_++] = static_cast<std::uint8_t>(value);
}

void KSceneStreamWriter::WriteU16(unsigned value) {
  if (!Reserve(2)) return;
  PutU16(bytes_.get() + length_, value);
  length_ += 2;
}

void KSceneStreamWriter::WriteU32(std::uint32_t value) {
  if (!Reserve(4)) return;
  PutU32(bytes_.get() + length_, value);
  length_ += 4;
}

void KSceneStreamWriter::WriteFloat(float value) {
  if (!Reserve(4)) return;
  PutFloat(bytes_.get() + length_, value);
  length_ += 4;
}

void KSceneStreamWriter::WriteBytes(std::size_t n, const void* data) {
  if (!Reserve(n)) return;
  // With n of 0 data may be null, which memcpy does not permit.
  if (n != 0) Append(data, n);
}

void KSceneStreamWriter::WriteRGB(const KColor& color) {
  const auto rgb = static_cast<std::uint32_t>(color.ToRGB());
  const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(rgb >> 16),
                                 static_cast<std::uint8_t>(rgb >> 8),
                                 static_cast<std::uint8_t>(rgb)};
  WriteBytes(3, bytes);
}

void KSceneStreamWriter::WriteColorWord(const KColor& color) {
  // Stored little-endian, so 0x112233 puts 33 first, the reverse of WriteRGB.
  WriteU32(static_cast<std::uint32_t>(color.ToRGB()));
}

void KSceneStreamWriter::WriteTrack(const KBezierSpline* track) {
  if (track == nullptr) {
    WriteU32(0);
    return;
  }
  const auto& keys = track->GetKeys();
  if (!Reserve(4 + keys.size() * KeyBytes)) return;
  std::uint8_t* at = PutU32(bytes_.get() + length_, static_cast<std::uint32_t>(keys.size()));
  for (const KBezierControlPoint& key : keys) {
    at = PutU32(at, static_cast<std::uint32_t>(key.Frame));
    at = PutPoint(at, key.Value.x, key.Value.y, key.Value.z);
    at = PutPoint(at, key.InTangent.x, key.InTangent.y, key.InTangent.z);
    at = PutPoint(at, key.OutTangent.x, key.OutTangent.y, key.OutTangent.z);
    *at++ = static_cast<std::uint8_t>(key.Interpolation);
    *at++ = static_cast<std::uint8_t>(key.EasingType);
    at = PutFloat(at, key.EasingParam1);
    at = PutFloat(at, key.EasingParam2);
    at = PutFloat(at, key.EasingParam3);
  }
  length_ = static_cast<std::uint32_t>(at - bytes_.get());
}

// False means only that the user cancelled. A failed reservation returns true and is seen through
// Failed.
bool KSceneStreamWriter::WriteMesh(const KGeometryResource* resource) {
  if (resource == nullptr) return true;
  const std::size_t vertexCount = resource->Vertices.size();
  const bool wide = vertexCount > 0xFFFF;
  // The first surface decides for the whole list, which keeps every face record the same size.
  const bool uv = !resource->Surfaces.empty() && resource->Surfaces.front()->HasTextureCoordinates;
  std::size_t faceCount = 0;
  for (const auto& surface : resource->Surfaces) faceCount += surface->Faces.size();
  // Three indices, a flag byte and three pairs of floats: 6 + 1 + 24 = 31 bytes for a narrow face
  // with coordinates, 37 for a wide one.
  const std::size_t faceBytes = (wide ? 12 : 6) + 1 + (uv ? 24 : 0);
  // One reservation for the whole block, so that a large mesh grows the
  // stream once.
  if (faceCount > std::numeric_limits<std::uint32_t>::max() ||
      !Reserve(4 + vertexCount * 12 + 5 + faceCount * faceBytes))
    return true;
  // The share of the bytes that is done when the faces start. The + 1 avoids 0 / 0 for an empty
  // mesh.
  const double vertexShare = static_cast<double>(vertexCount * 12) /
                             static_cast<double>(vertexCount * 12 + faceCount * faceBytes + 1);
  std::uint8_t* at = PutU32(bytes_.get() + length_, static_cast<std::uint32_t>(vertexCount));
  for (const KVertex& vertex : resource->Vertices)
    at = PutPoint(at, vertex.Position.x, vertex.Position.y, vertex.Position.z);
  at = PutU32(at, static_cast<std::uint32_t>(faceCount));
  *at++ = uv ? 1 : 0;
  std::size_t written = 0;
  for (const auto& surface : resource->Surfaces) {
    for (const KFace& face : surface->Faces) {
      // The remainder is taken before the increment, so Step runs at faces 0, 65536, 131072 and so
      // on, and written - 1 is the number of faces already stored.
      if (written++ % FacesPerStep == 0 &&
          !KProgress::Step(vertexShare + (1 - vertexShare) * static_cast<double>(written - 1) /
                                             static_cast<double>(faceCount))) {
        length_ = static_cast<std::uint32_t>(at - bytes_.get());
        return false;
      }
      if (wide) {
        at = PutU32(at, static_cast<std::uint32_t>(face.c));
        at = PutU32(at, static_cast<std::uint32_t>(face.b));
        at = PutU32(at, static_cast<std::uint32_t>(face.a));
      } else {
        at = PutU16(at, static_cast<unsigned>(face.c));
        at = PutU16(at, static_cast<unsigned>(face.b));
        at = PutU16(at, static_cast<unsigned>(face.a));
      }
      *at++ = static_cast<std::uint8_t>(
          (face.EdgeFlags[0] != 0 ? 1 : 0) | (face.EdgeFlags[1] != 0 ? 2 : 0) |
          (face.EdgeFlags[2] != 0 ? 4 : 0) | ((face.ShadingFlags & 1) != 0 ? 8 : 0));
      if (uv) {
        for (const KUVCoordinates& corner : face.uv) {
          at = PutFloat(at, corner.u);
          at = PutFloat(at, corner.v);
        }
      }
    }
  }
  length_ = static_cast<std::uint32_t>(at - bytes_.get());
  return KProgress::Step(1.0);
}
