#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kfileproblem.h"
#include "objects/kimage.h"

// The picture rules of textures: an image file becomes a picture with sides
// that are powers of two from 4 to 2048, kept as JPEG bytes when the file
// was a JPEG and as PNG bytes otherwise (the file's own bytes where the
// picture needs no change); the kept bytes decode for the upload and for
// the texture manager's preview.
class KTextureImage {
 public:
  // The information line of a resized picture: old width and height, new
  // width and height.
  static constexpr const char* ResizedText = "\nImage was resized from %dx%d to %dx%d";

  // What an image file may declare: enough for any picture that is then
  // shrunk to 2048 on a side.
  static constexpr KImage::Limits FileLimits{32768, std::uint64_t{8192} * 8192};
  // Kept pictures are at most 2048 on a side; a larger one comes from a
  // damaged or hostile document and is not decoded.
  static constexpr KImage::Limits StoredLimits{2048, std::uint64_t{2048} * 2048};

  // The power of two from 8 to 2048 that is the first not below the side;
  // 2048 for every larger side.
  static int RoundImageSide(int side);
  // The side a picture side becomes: the nearer of RoundImageSide(side) and
  // its half, the larger one on a tie.
  static int NewImageSide(int side);

  struct Conversion {
    int Format = 0;  // 1 JPEG, 2 PNG, 0 when the file was not taken
    std::vector<unsigned char> Bytes;
    std::string Information;  // the resize line, or empty
    // Why the file was not taken: the reason of the reader of its kind (by
    // its first bytes), KImage::UnsupportedText for a picture of another
    // depth, or that it is no JPEG, PNG or BMP picture.
    KFileProblem Problem;
  };
  // The bytes are tried as a JPEG, a PNG and a BMP in turn, whatever the
  // file is called. A JPEG that keeps its sides keeps its bytes; a resized
  // one is encoded again at quality 90. A PNG that keeps its sides and is an
  // 8-bit RGB or RGBA picture, not interlaced, without a transparent colour,
  // keeps its header and image data as the file holds them (chunks of
  // other information are left out); other PNG and BMP pictures become
  // 8-bit RGB or RGBA PNGs. A picture of another depth than 24 or 32 bits
  // ends the attempt as unsupported: the kinds after it are not tried.
  static Conversion Convert(const unsigned char* data, std::size_t size);
  // Convert over the bytes of a regular file; nothing is taken, with the
  // system's reason, when it cannot be opened or read.
  static Conversion ConvertFile(const std::string& path);

  // Kept bytes as a JPEG, else as a PNG, within StoredLimits.
  static bool DecodeStored(const unsigned char* data, std::size_t size, KImage& image);

  // The preview of kept bytes in a width x height RGB picture (rows from the
  // top, 3 bytes a pixel): black, with the picture centred on it, shrunk to
  // fit when it is wider or higher, never enlarged; only its colour
  // channels are drawn. All black when the bytes do not decode.
  static std::vector<unsigned char> DrawPreview(const unsigned char* data, std::size_t size,
                                                unsigned width, unsigned height);
};
