// Feeds the same bytes to each picture decoder, as texture files and kept
// texture bytes reach them: JPEG at full size and at its smallest scale,
// PNG and BMP, within the limits of kept pictures. A picture that decodes
// is encoded again, which must work.
//
// The seeds in corpus/image_decoders were written by the image layer's own
// encoders and the BMP writer of tests/objects/imagefixtures.h.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "objects/kimage.h"
#include "objects/ktextureimage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const KImage::Limits& limits = KTextureImage::StoredLimits;
  KImage image;
  if (KImage::DecodeJpeg(data, size, limits, image) == KImage::Result::Decoded &&
      image.EncodeJpeg(90).empty())
    std::abort();
  KImage::DecodeJpeg(data, size, limits, image, 1, 1);
  if (KImage::DecodePng(data, size, limits, image) == KImage::Result::Decoded &&
      image.EncodePng().empty())
    std::abort();
  if (KImage::ReadBmp(data, size, limits, image) == KImage::Result::Decoded &&
      image.EncodePng().empty())
    std::abort();
  return 0;
}
