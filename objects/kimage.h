#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/kfileproblem.h"

// A decoded picture: rows from the top, tightly packed, 3 (RGB) or 4 (RGBA)
// bytes a pixel. It is decoded from JPEG, PNG or BMP bytes, resized and
// encoded as JPEG or PNG. The decoders read only the bytes they are given,
// refuse a picture larger than the caller's limits from its header, before
// any pixel memory is taken, and report every failure of the codec
// libraries as a result with its reason; none of them exits or throws.
class KImage {
 public:
  enum class Result {
    Decoded,
    Failed,       // not this kind of file, damaged, cut short, or too large
    Unsupported,  // a well-formed file whose picture is neither 24 nor 32 bits
  };

  // The reason of an Unsupported result.
  static constexpr const char* UnsupportedText =
      "Unsupported image format (use 24 bits or 32 bits image)";

  // What a decoder made of the bytes: its result and, unless the picture
  // was decoded, what is wrong with them in the user's words, with the
  // codec library's own message where it gave one. It compares and
  // switches as its result.
  struct Outcome {
    Result result = Result::Failed;
    KFileProblem problem;

    operator Result() const { return result; }
  };

  // The largest picture a decoder takes, as declared by the file's header.
  struct Limits {
    unsigned MaxSide;
    std::uint64_t MaxPixels;
  };

  KImage() = default;
  // A picture of the given sides whose pixels are not yet set; empty when
  // the memory cannot be had.
  KImage(unsigned width, unsigned height, unsigned channels);
  // A picture of the given sides over a block of pixels made elsewhere,
  // which holds at least width x height x channels bytes.
  KImage(std::unique_ptr<unsigned char[]> pixels, unsigned width, unsigned height,
         unsigned channels);
  KImage(KImage&&) noexcept = default;
  KImage& operator=(KImage&&) noexcept = default;

  unsigned Width() const { return width_; }
  unsigned Height() const { return height_; }
  unsigned Channels() const { return channels_; }
  bool Empty() const { return pixels_ == nullptr; }
  unsigned char* Pixels() { return pixels_.get(); }
  const unsigned char* Pixels() const { return pixels_.get(); }
  std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * channels_; }
  std::size_t Size() const { return RowBytes() * height_; }

  // The sides a JPEG's header declares. Unsupported for CMYK pictures.
  static Outcome ReadJpegSize(const unsigned char* data, std::size_t size, const Limits& limits,
                              unsigned& width, unsigned& height);
  // A JPEG as RGB. With least sides given, the decoder's own scaling (an
  // eighth up to the full size, in eighths) makes the smallest picture that
  // is at least that wide and high; 0 and 0 decode the full size. Damaged or
  // missing image data ends the decode at once.
  static Outcome DecodeJpeg(const unsigned char* data, std::size_t size, const Limits& limits,
                            KImage& image, unsigned leastWidth = 0, unsigned leastHeight = 0);
  // A PNG of any kind as RGB, or RGBA when it has transparency.
  static Outcome DecodePng(const unsigned char* data, std::size_t size, const Limits& limits,
                           KImage& image);
  // The same, reading on to the file's end after the last row; clean tells
  // whether the whole file was read without a warning or a failure (a
  // failure after the last row still leaves the picture decoded).
  static Outcome DecodePng(const unsigned char* data, std::size_t size, const Limits& limits,
                           KImage& image, bool& clean);
  // Whether the PNG decodes whole, to the file's end, without a warning (as
  // the decode above with clean set), known without unfiltering its rows
  // where the file is plainly whole.
  static bool CheckPng(const unsigned char* data, std::size_t size, const Limits& limits);
  // An uncompressed or bit-field BMP of 24 bits (RGB) or 32 bits (RGBA; a
  // picture whose alpha bytes are all 0 is opaque). Other depths are
  // Unsupported.
  static Outcome ReadBmp(const unsigned char* data, std::size_t size, const Limits& limits,
                         KImage& image);

  // The picture resampled to the given sides (alpha-weighted when it has
  // alpha); empty when memory runs out.
  KImage Resized(unsigned width, unsigned height) const;

  // Baseline JPEG of the colour channels at the given quality (1 to 100);
  // empty on failure.
  std::vector<unsigned char> EncodeJpeg(int quality) const;
  // 8-bit RGB or RGBA PNG, not interlaced, written for speed (deflate's
  // fastest level, each row filtered against the one above, a large
  // picture's rows deflated in parts on several threads); empty on failure.
  std::vector<unsigned char> EncodePng() const;

 private:
  unsigned width_ = 0;
  unsigned height_ = 0;
  unsigned channels_ = 0;
  std::unique_ptr<unsigned char[]> pixels_;
};
