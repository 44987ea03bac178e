#include "objects/ktextureimage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/kmemory.h"
#include "core/kregularfile.h"

namespace {

using Conversion = KTextureImage::Conversion;
using Result = KImage::Result;

constexpr int JpegFormat = 1;
constexpr int PngFormat = 2;
constexpr int JpegQuality = 90;

// Brings a decoded picture to the sides the texture rule gives the picture
// it came from (width x height; a JPEG may already come reduced), noting
// the resize. False when memory runs out.
bool FitSides(KImage& image, unsigned width, unsigned height, Conversion& out) {
  const auto newWidth = static_cast<unsigned>(KTextureImage::NewImageSide(static_cast<int>(width)));
  const auto newHeight =
      static_cast<unsigned>(KTextureImage::NewImageSide(static_cast<int>(height)));
  if (image.Width() != newWidth || image.Height() != newHeight) {
    image = image.Resized(newWidth, newHeight);
    if (image.Empty()) return false;
  }
  if (newWidth != width || newHeight != height) {
    char line[96];
    std::snprintf(line, sizeof line, KTextureImage::ResizedText, static_cast<int>(width),
                  static_cast<int>(height), static_cast<int>(newWidth),
                  static_cast<int>(newHeight));
    out.Information = line;
  }
  return true;
}

Conversion Refused(KFileProblem problem) {
  Conversion out;
  out.Problem = std::move(problem);
  return out;
}

Conversion Encoded(KImage& image, unsigned width, unsigned height, int format) {
  Conversion out;
  if (!FitSides(image, width, height, out))
    return Refused(KFileProblem::OutOfMemory(KMemoryShortage::Now()));
  out.Bytes = format == JpegFormat ? image.EncodeJpeg(JpegQuality) : image.EncodePng();
  if (out.Bytes.empty()) return Refused(KFileProblem::OutOfMemory(KMemoryShortage::Now()));
  out.Format = format;
  return out;
}

// ---- PNG files kept as they are

constexpr unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr unsigned char PngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};

std::uint32_t ChunkWord(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// Chunk names are four ASCII letters; the reader refuses a file with any
// other.
bool ChunkNamed(const unsigned char* chunk) {
  return std::all_of(chunk + 4, chunk + 8, [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

bool ChunkIs(const unsigned char* chunk, const char* name) {
  return std::memcmp(chunk + 4, name, 4) == 0;
}

// The bytes a PNG is kept as, or none when it must be encoded again. It is
// kept when it is of the kind the encoder writes (8-bit RGB or RGBA, not
// interlaced, no transparent colour), already has texture sides, and holds
// no critical chunk but its header, one run of image data and its end. The
// kept bytes are the file's header and image data chunks as they stand,
// with its end: the other chunks (colour profiles and gamma, text, times,
// animation) are left out, as an encoding leaves them out, so that no
// player shows the picture otherwise than the editor, which reads none of
// them. A file of nothing else is kept whole.
std::vector<unsigned char> PngToKeep(const unsigned char* data, std::size_t size) {
  constexpr std::size_t HeaderEnd = sizeof PngSignature + 25;
  if (size < HeaderEnd || std::memcmp(data, PngSignature, sizeof PngSignature) != 0) return {};
  const unsigned char* header = data + sizeof PngSignature;
  if (ChunkWord(header) != 13 || !ChunkIs(header, "IHDR")) return {};
  const unsigned char* fields = header + 8;
  const std::uint32_t width = ChunkWord(fields);
  const std::uint32_t height = ChunkWord(fields + 4);
  const unsigned depth = fields[8];
  const unsigned type = fields[9];
  if (width == 0 || height == 0 || width > KTextureImage::StoredLimits.MaxSide ||
      height > KTextureImage::StoredLimits.MaxSide ||
      static_cast<int>(width) != KTextureImage::NewImageSide(static_cast<int>(width)) ||
      static_cast<int>(height) != KTextureImage::NewImageSide(static_cast<int>(height)))
    return {};
  if (depth != 8 || (type != 2 && type != 6) || fields[10] != 0 || fields[11] != 0 ||
      fields[12] != 0)
    return {};
  std::size_t dataStart = 0;  // the run of image data chunks
  std::size_t dataEnd = 0;
  bool other = false;  // a chunk that is left out
  for (std::size_t at = HeaderEnd;;) {
    if (size - at < 12) return {};
    const std::uint32_t length = ChunkWord(data + at);
    if (length > size - at - 12 || length > 0x7fffffff) return {};
    const unsigned char* chunk = data + at;
    if (!ChunkNamed(chunk)) return {};
    const std::size_t next = at + 12 + length;
    if (ChunkIs(chunk, "IDAT")) {
      if (dataStart == 0) {
        dataStart = at;
      } else if (dataEnd != at) {
        return {};  // image data in two runs
      }
      dataEnd = next;
    } else if (ChunkIs(chunk, "IEND")) {
      if (dataStart == 0 || length != 0) return {};
      if (!other && next == size) return std::vector<unsigned char>(data, data + size);
      break;
    } else if ((chunk[4] & 0x20) == 0 || ChunkIs(chunk, "tRNS")) {
      return {};  // another critical chunk, or a transparent colour
    } else {
      other = true;
    }
    at = next;
  }
  std::vector<unsigned char> kept;
  const bool made = TryAllocate([&] {
    kept.reserve(HeaderEnd + (dataEnd - dataStart) + sizeof PngEnd);
    kept.insert(kept.end(), data, data + HeaderEnd);
    kept.insert(kept.end(), data + dataStart, data + dataEnd);
    kept.insert(kept.end(), PngEnd, PngEnd + sizeof PngEnd);
  });
  if (!made) return {};
  return kept;
}

// The PNG kept as it is when PngToKeep takes it and the kept bytes read
// whole, to their end, without a warning.
bool KeptPng(const unsigned char* data, std::size_t size, Conversion& out) {
  std::vector<unsigned char> kept = PngToKeep(data, size);
  if (kept.empty()) return false;
  if (!KImage::CheckPng(kept.data(), kept.size(), KTextureImage::FileLimits)) return false;
  out.Format = PngFormat;
  out.Bytes = std::move(kept);
  return true;
}

// Why bytes that no kind took were not taken: the reason of the kind whose
// signature they begin with (a damaged PNG is told as the PNG reader found
// it, not as the JPEG reader's "not a JPEG file"), else that they are no
// picture of any kind.
KFileProblem NotTaken(const unsigned char* data, std::size_t size, const KFileProblem& jpeg,
                      const KFileProblem& png, const KFileProblem& bmp) {
  constexpr unsigned char PngStart[4] = {0x89, 'P', 'N', 'G'};
  if (size >= 2 && data[0] == 0xff && data[1] == 0xd8) return jpeg;
  if (size >= sizeof PngStart && std::memcmp(data, PngStart, sizeof PngStart) == 0) return png;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return bmp;
  return KFileProblem::NotThisFormat("a JPEG, PNG or BMP picture", size == 0 ? "it is empty" : "");
}

}  // namespace

int KTextureImage::RoundImageSide(int side) {
  int rounded = 8;
  while (rounded < side && rounded < 2048) rounded *= 2;
  return rounded;
}

int KTextureImage::NewImageSide(int side) {
  const int rounded = RoundImageSide(side);
  const int half = rounded / 2;
  return std::abs(half - side) < std::abs(rounded - side) ? half : rounded;
}

KTextureImage::Conversion KTextureImage::Convert(const unsigned char* data, std::size_t size) {
  KImage image;
  unsigned width = 0;
  unsigned height = 0;
  KImage::Outcome jpeg = KImage::ReadJpegSize(data, size, FileLimits, width, height);
  switch (jpeg) {
    case Result::Unsupported:
      return Refused(jpeg.problem);
    case Result::Decoded: {
      const auto newWidth = static_cast<unsigned>(NewImageSide(static_cast<int>(width)));
      const auto newHeight = static_cast<unsigned>(NewImageSide(static_cast<int>(height)));
      if (newWidth != width || newHeight != height) {
        jpeg = KImage::DecodeJpeg(data, size, FileLimits, image, newWidth, newHeight);
        if (jpeg == Result::Decoded) return Encoded(image, width, height, JpegFormat);
      } else if (jpeg = KImage::DecodeJpeg(data, size, FileLimits, image, 1, 1);
                 jpeg == Result::Decoded) {
        // The bytes are kept. Decoding at the smallest scale still reads
        // all of the image data, so damage is found just as surely.
        Conversion out;
        out.Format = JpegFormat;
        out.Bytes.assign(data, data + size);
        return out;
      }
      break;
    }
    case Result::Failed:
      break;
  }
  if (Conversion kept; KeptPng(data, size, kept)) return kept;
  const KImage::Outcome png = KImage::DecodePng(data, size, FileLimits, image);
  if (png == Result::Decoded) return Encoded(image, image.Width(), image.Height(), PngFormat);
  const KImage::Outcome bmp = KImage::ReadBmp(data, size, FileLimits, image);
  switch (bmp) {
    case Result::Unsupported:
      return Refused(bmp.problem);
    case Result::Decoded:
      return Encoded(image, image.Width(), image.Height(), PngFormat);
    case Result::Failed:
      break;
  }
  return Refused(NotTaken(data, size, jpeg.problem, png.problem, bmp.problem));
}

KTextureImage::Conversion KTextureImage::ConvertFile(const std::string& path) {
  // Only a regular file is read: a pipe or a device chosen as a picture
  // would block or never end.
  KRegularFile file;
  if (!file.Open(path)) {
    const int error = errno;
    const KFileProblem unopened = KFileProblem::OfOpening(path);
    return Refused(unopened.IsSet() ? unopened : KFileProblem::CannotOpen(std::strerror(error)));
  }
  std::vector<unsigned char> bytes;
  if (!TryAllocate([&] { bytes.resize(static_cast<std::size_t>(file.Size())); }))
    return Refused(KFileProblem::OutOfMemory(KMemoryShortage::Needing(file.Size())));
  std::size_t count = 0;
  if (!file.Read(bytes.data(), bytes.size(), count))
    return Refused(KFileProblem::CannotOpen(std::strerror(errno)));
  bytes.resize(count);
  return Convert(bytes.data(), bytes.size());
}

bool KTextureImage::DecodeStored(const unsigned char* data, std::size_t size, KImage& image) {
  return KImage::DecodeJpeg(data, size, StoredLimits, image) == Result::Decoded ||
         KImage::DecodePng(data, size, StoredLimits, image) == Result::Decoded;
}

std::vector<unsigned char> KTextureImage::DrawPreview(const unsigned char* data, std::size_t size,
                                                      unsigned width, unsigned height) {
  std::vector<unsigned char> preview(static_cast<std::size_t>(width) * height * 3, 0);
  KImage picture;
  if (!DecodeStored(data, size, picture)) return preview;
  if (picture.Width() > width || picture.Height() > height) {
    const float scale = std::min(static_cast<float>(width) / static_cast<float>(picture.Width()),
                                 static_cast<float>(height) / static_cast<float>(picture.Height()));
    const auto w =
        std::min(width, static_cast<unsigned>(static_cast<float>(picture.Width()) * scale));
    const auto h =
        std::min(height, static_cast<unsigned>(static_cast<float>(picture.Height()) * scale));
    if (w == 0 || h == 0) return preview;
    picture = picture.Resized(w, h);
    if (picture.Empty()) return preview;
  }
  const unsigned left = (width - picture.Width()) / 2;
  const unsigned top = (height - picture.Height()) / 2;
  const unsigned channels = picture.Channels();
  for (unsigned j = 0; j < picture.Height(); ++j) {
    const unsigned char* from = picture.Pixels() + picture.RowBytes() * j;
    unsigned char* to = preview.data() + (static_cast<std::size_t>(top + j) * width + left) * 3;
    for (unsigned i = 0; i < picture.Width(); ++i, from += channels, to += 3)
      std::copy(from, from + 3, to);
  }
  return preview;
}
