// Feeds the same bytes to each picture decoder, as texture files and kept
// texture bytes reach them: JPEG at full size and at its smallest scale,
// PNG and BMP, within the limits of kept pictures. A picture that decodes
// is encoded again, which must work (a PNG's encoding decodes to the same
// pixels), and the PNG check agrees with the decode that reads to the end.
// A decoder that does not decode says why, and says nothing when it does.
//
// The seeds in corpus/image_decoders were written by the image layer's own
// encoders and the BMP writer of tests/objects/imagefixtures.h.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "objects/kimage.h"
#include "objects/ktextureimage.h"

namespace {

const KImage::Outcome& Told(const KImage::Outcome& outcome) {
  if ((outcome.result == KImage::Result::Decoded) == outcome.problem.IsSet()) std::abort();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const KImage::Limits& limits = KTextureImage::StoredLimits;
  KImage image;
  if (Told(KImage::DecodeJpeg(data, size, limits, image)) == KImage::Result::Decoded &&
      image.EncodeJpeg(90).empty())
    std::abort();
  Told(KImage::DecodeJpeg(data, size, limits, image, 1, 1));
  if (Told(KImage::DecodePng(data, size, limits, image)) == KImage::Result::Decoded) {
    // What the encoder writes decodes, cleanly, to the same pixels.
    const std::vector<std::uint8_t> png = image.EncodePng();
    KImage again;
    bool clean = false;
    if (png.empty() ||
        KImage::DecodePng(png.data(), png.size(), limits, again, clean) !=
            KImage::Result::Decoded ||
        !clean || again.Size() != image.Size() ||
        std::memcmp(again.Pixels(), image.Pixels(), image.Size()) != 0)
      std::abort();
  }
  // The check agrees with the decode to the end.
  bool clean = false;
  const bool whole =
      Told(KImage::DecodePng(data, size, limits, image, clean)) == KImage::Result::Decoded && clean;
  if (KImage::CheckPng(data, size, limits) != whole) std::abort();
  if (Told(KImage::ReadBmp(data, size, limits, image)) == KImage::Result::Decoded &&
      image.EncodePng().empty())
    std::abort();
  return 0;
}
