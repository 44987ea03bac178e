// Feeds an image file, as the user picks it for a texture, to the whole
// texture path: read from disk, decoded within the file limits, resized to
// the stored limits and encoded again or kept as it is
// (KTextureImage::ConvertFile), and the same over the bytes in memory
// (Convert); both must agree, a file not taken with the same reason. A PNG
// whose sides need no change must come out as bytes that decode to the
// file's very pixels. The file is the process's own in the temporary
// folder, removed after each input.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/klog.h"
#include "fuzz/diskinput.h"
#include "objects/kimage.h"
#include "objects/ktextureimage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    SetLogFolder("/dev/null/none");  // the log goes nowhere
    return (std::filesystem::temp_directory_path() /
            ("ombrisk_texture_file_" + std::to_string(::getpid()) + ".img"))
        .string();
  }();
  const fuzz::DiskInput input(path, data, size);
  if (!input.Written()) return 0;
  const KTextureImage::Conversion fromFile = KTextureImage::ConvertFile(path);
  const KTextureImage::Conversion fromBytes = KTextureImage::Convert(data, size);
  if (fromFile.Format != fromBytes.Format || fromFile.Bytes != fromBytes.Bytes ||
      (fromBytes.Format == 0) != fromBytes.Problem.IsSet() ||
      fromFile.Problem.Text() != fromBytes.Problem.Text())
    std::abort();
  KImage picture;
  if (fromBytes.Format == 2 && fromBytes.Information.empty() &&
      KImage::DecodePng(data, size, KTextureImage::FileLimits, picture) ==
          KImage::Result::Decoded) {
    KImage stored;
    if (!KTextureImage::DecodeStored(fromBytes.Bytes.data(), fromBytes.Bytes.size(), stored) ||
        stored.Width() != picture.Width() || stored.Height() != picture.Height() ||
        stored.Channels() != picture.Channels() ||
        std::memcmp(stored.Pixels(), picture.Pixels(), picture.Size()) != 0)
      std::abort();
  }
  return 0;
}
