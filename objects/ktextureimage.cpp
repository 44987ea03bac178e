#include "objects/ktextureimage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>

#include "core/kmemory.h"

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

Conversion Encoded(KImage& image, unsigned width, unsigned height, int format) {
  Conversion out;
  if (!FitSides(image, width, height, out)) return Conversion();
  out.Bytes = format == JpegFormat ? image.EncodeJpeg(JpegQuality) : image.EncodePng();
  if (out.Bytes.empty()) return Conversion();
  out.Format = format;
  return out;
}

Conversion Refused() {
  Conversion out;
  out.Error = KTextureImage::UnsupportedFormatText;
  return out;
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
  switch (KImage::ReadJpegSize(data, size, FileLimits, width, height)) {
    case Result::Unsupported:
      return Refused();
    case Result::Decoded: {
      const auto newWidth = static_cast<unsigned>(NewImageSide(static_cast<int>(width)));
      const auto newHeight = static_cast<unsigned>(NewImageSide(static_cast<int>(height)));
      if (newWidth != width || newHeight != height) {
        if (KImage::DecodeJpeg(data, size, FileLimits, image, newWidth, newHeight) ==
            Result::Decoded)
          return Encoded(image, width, height, JpegFormat);
      } else if (KImage::DecodeJpeg(data, size, FileLimits, image, 1, 1) == Result::Decoded) {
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
  if (KImage::DecodePng(data, size, FileLimits, image) == Result::Decoded)
    return Encoded(image, image.Width(), image.Height(), PngFormat);
  switch (KImage::ReadBmp(data, size, FileLimits, image)) {
    case Result::Unsupported:
      return Refused();
    case Result::Decoded:
      return Encoded(image, image.Width(), image.Height(), PngFormat);
    case Result::Failed:
      break;
  }
  return Conversion();
}

KTextureImage::Conversion KTextureImage::ConvertFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return Conversion();
  const std::streamoff size = file.tellg();
  if (size < 0 || !file.seekg(0)) return Conversion();
  std::vector<unsigned char> bytes;
  if (!TryAllocate([&] { bytes.resize(static_cast<std::size_t>(size)); })) return Conversion();
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return Conversion();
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
