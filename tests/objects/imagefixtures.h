#pragma once

// Pictures and image files for the image tests, made by the image layer's
// own encoders where it has one (JPEG, PNG) and written here byte by byte
// where it has none (BMP, progressive JPEG, patched headers).

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "objects/kimage.h"

#if defined(__SANITIZE_ADDRESS__)
#define OMBRISK_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMBRISK_ALLOCATION_HOOKS 1
#endif
#endif
#ifdef OMBRISK_ALLOCATION_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

namespace imagefixtures {

using Bytes = std::vector<unsigned char>;

// Every pixel and channel differs from its neighbours.
inline KImage Pattern(unsigned width, unsigned height, unsigned channels) {
  KImage image(width, height, channels);
  for (unsigned j = 0; j < height; ++j)
    for (unsigned i = 0; i < width; ++i)
      for (unsigned c = 0; c < channels; ++c)
        image.Pixels()[(j * width + i) * channels + c] =
            static_cast<unsigned char>(i * 37 + j * 91 + c * 53 + 11);
  return image;
}

// Smooth gradients, the kind of content JPEG keeps well.
inline KImage Gradient(unsigned width, unsigned height) {
  KImage image(width, height, 3);
  for (unsigned j = 0; j < height; ++j)
    for (unsigned i = 0; i < width; ++i) {
      unsigned char* p = image.Pixels() + (static_cast<std::size_t>(j) * width + i) * 3;
      p[0] = static_cast<unsigned char>(255 * i / (width > 1 ? width - 1 : 1));
      p[1] = static_cast<unsigned char>(255 * j / (height > 1 ? height - 1 : 1));
      p[2] = static_cast<unsigned char>(128 + (p[0] - p[1]) / 4);
    }
  return image;
}

inline KImage Solid(unsigned width, unsigned height, std::vector<unsigned char> pixel) {
  const auto channels = static_cast<unsigned>(pixel.size());
  KImage image(width, height, channels);
  for (std::size_t i = 0; i < image.Size(); ++i) image.Pixels()[i] = pixel[i % channels];
  return image;
}

inline Bytes Jpeg(unsigned width, unsigned height) {
  return Gradient(width, height).EncodeJpeg(90);
}

// A JPEG written by the codec library itself, for the kinds the image layer
// does not write; configure runs after the defaults are set.
inline Bytes LibraryJpeg(const unsigned char* pixels, unsigned width, unsigned height,
                         int components, J_COLOR_SPACE space,
                         const std::function<void(jpeg_compress_struct&)>& configure = nullptr) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  if (configure) configure(info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW line =
        const_cast<unsigned char*>(pixels) + std::size_t{width} * components * info.next_scanline;
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  Bytes bytes(out, out + size);
  jpeg_destroy_compress(&info);
  free(out);
  return bytes;
}

inline Bytes ProgressiveJpeg(const KImage& image) {
  return LibraryJpeg(image.Pixels(), image.Width(), image.Height(), 3, JCS_RGB,
                     [](jpeg_compress_struct& info) { jpeg_simple_progression(&info); });
}

inline void Put16(Bytes& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<unsigned char>(value));
  bytes.push_back(static_cast<unsigned char>(value >> 8));
}

inline void Put32Big(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<unsigned char>(value >> shift));
}

inline void Put32(Bytes& bytes, std::uint32_t value) {
  Put16(bytes, value & 0xffff);
  Put16(bytes, value >> 16);
}

// Writes one PNG of the given kind from 8-bit samples (16-bit ones are the
// same values times 257, so they scale back exactly), with the library's
// choice of row filters or the given ones (PNG_FILTER_NONE and so on).
inline Bytes PngOfKind(int colorType, int depth, bool interlaced, unsigned width, unsigned height,
                       const std::vector<unsigned char>& samples,
                       const png_color_16* transparentColour,
                       const std::vector<png_byte>& paletteAlpha, int filters = -1) {
  Bytes bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, depth, colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (filters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[16];
    for (int i = 0; i < 16; ++i)
      palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 16),
                    static_cast<png_byte>(i * 5)};
    png_set_PLTE(png, info, palette, 16);
    if (!paletteAlpha.empty())
      png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
  }
  if (transparentColour != nullptr) png_set_tRNS(png, info, nullptr, 0, transparentColour);
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const std::size_t rowSamples = static_cast<std::size_t>(width) * channels;
  std::vector<unsigned char> row(png_get_rowbytes(png, info));
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (unsigned j = 0; j < height; ++j) {
      std::fill(row.begin(), row.end(), 0);
      for (std::size_t s = 0; s < rowSamples; ++s) {
        const unsigned value = samples[j * rowSamples + s];
        if (depth == 16) {
          row[2 * s] = row[2 * s + 1] = static_cast<unsigned char>(value);
        } else if (depth == 8) {
          row[s] = static_cast<unsigned char>(value);
        } else {
          const std::size_t bit = s * depth;
          row[bit / 8] |= static_cast<unsigned char>(value << (8 - depth - bit % 8));
        }
      }
      png_write_row(png, row.data());
    }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// One PNG chunk: length, name, payload and its check.
inline Bytes PngChunk(const char* name, const Bytes& payload) {
  Bytes chunk;
  Put32Big(chunk, static_cast<std::uint32_t>(payload.size()));
  chunk.insert(chunk.end(), name, name + 4);
  chunk.insert(chunk.end(), payload.begin(), payload.end());
  const auto check =
      crc32(crc32(0, chunk.data() + 4, 4), payload.data(), static_cast<uInt>(payload.size()));
  Put32Big(chunk, static_cast<std::uint32_t>(check));
  return chunk;
}

// The chunks of a PNG, each whole, after its signature.
inline std::vector<Bytes> PngChunks(const Bytes& png) {
  std::vector<Bytes> chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length =
        (std::size_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    chunks.emplace_back(png.begin() + at, png.begin() + at + 12 + length);
    at += 12 + length;
  }
  return chunks;
}

// A PNG file of the given chunks.
inline Bytes PngOfChunks(const std::vector<Bytes>& chunks) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (const Bytes& chunk : chunks) png.insert(png.end(), chunk.begin(), chunk.end());
  return png;
}

struct BmpLayout {
  unsigned depth = 24;
  std::uint32_t header = 40;  // 12, 40, 52, 56, 108 or 124
  bool topDown = false;
  std::uint32_t compression = 0;         // 0 plain, 3 bit fields, 6 with alpha
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha: whole bytes
};

// A BMP of the picture (RGB for 24 bits, RGBA for 32). Other depths get a
// grey palette and zero pixels.
inline Bytes Bmp(const KImage& picture, const BmpLayout& layout) {
  const std::uint32_t width = picture.Width();
  const std::uint32_t height = picture.Height();
  const std::uint32_t stride = (width * layout.depth + 31) / 32 * 4;
  const bool masksAfterHeader = layout.header == 40 && layout.compression != 0;
  const std::uint32_t maskBytes = masksAfterHeader ? (layout.compression == 6 ? 16 : 12) : 0;
  const std::uint32_t colours = layout.depth <= 8 ? 1u << layout.depth : 0;
  const std::uint32_t entry = layout.header == 12 ? 3 : 4;
  const std::uint32_t offset = 14 + layout.header + maskBytes + colours * entry;
  Bytes bytes = {'B', 'M'};
  Put32(bytes, offset + stride * height);
  Put32(bytes, 0);
  Put32(bytes, offset);
  Put32(bytes, layout.header);
  if (layout.header == 12) {
    Put16(bytes, width);
    Put16(bytes, height);
    Put16(bytes, 1);
    Put16(bytes, layout.depth);
  } else {
    Put32(bytes, width);
    Put32(bytes,
          layout.topDown ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)) : height);
    Put16(bytes, 1);
    Put16(bytes, layout.depth);
    Put32(bytes, layout.compression);
    Put32(bytes, stride * height);
    Put32(bytes, 2835);
    Put32(bytes, 2835);
    Put32(bytes, colours);
    Put32(bytes, 0);
    const std::size_t end = 14 + layout.header + maskBytes;
    for (int i = 0; i < 4 && bytes.size() < end; ++i) Put32(bytes, layout.masks[i]);
    bytes.resize(end, 0);
  }
  for (std::uint32_t c = 0; c < colours; ++c) {
    const auto grey = static_cast<unsigned char>(c * 255 / (colours - 1));
    bytes.insert(bytes.end(), {grey, grey, grey});
    if (entry == 4) bytes.push_back(0);
  }
  for (std::uint32_t r = 0; r < height; ++r) {
    const std::uint32_t j = layout.topDown ? r : height - 1 - r;
    const unsigned char* from = picture.Pixels() + picture.RowBytes() * j;
    const std::size_t start = bytes.size();
    for (std::uint32_t i = 0; i < width && layout.depth >= 24; ++i, from += picture.Channels()) {
      if (layout.depth == 24) {
        bytes.insert(bytes.end(), {from[2], from[1], from[0]});
      } else if (layout.compression == 0) {
        bytes.insert(bytes.end(), {from[2], from[1], from[0], from[3]});
      } else {
        std::uint32_t value = 0;
        for (int c = 0; c < 4; ++c)
          if (layout.masks[c] != 0)
            value |= std::uint32_t{from[c]} << __builtin_ctz(layout.masks[c]);
        Put32(bytes, value);
      }
    }
    bytes.resize(start + stride, 0);
  }
  return bytes;
}

// The bytes with the sides in the header replaced: the first frame header
// of a JPEG, the IHDR of a PNG (its checksum made good again), the info
// header of a BMP.
inline Bytes WithSides(Bytes bytes, std::uint32_t width, std::uint32_t height) {
  auto big16 = [&](std::size_t at, std::uint32_t v) {
    bytes[at] = static_cast<unsigned char>(v >> 8);
    bytes[at + 1] = static_cast<unsigned char>(v);
  };
  auto big32 = [&](std::size_t at, std::uint32_t v) {
    big16(at, v >> 16);
    big16(at + 2, v & 0xffff);
  };
  if (bytes[0] == 0xff) {
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i)
      if (bytes[i] == 0xff && (bytes[i + 1] == 0xc0 || bytes[i + 1] == 0xc2)) {
        big16(i + 5, height);
        big16(i + 7, width);
        break;
      }
  } else if (bytes[0] == 0x89) {
    big32(16, width);
    big32(20, height);
    big32(29, static_cast<std::uint32_t>(crc32(0, bytes.data() + 12, 17)));
  } else {
    for (int i = 0; i < 4; ++i) {
      bytes[18 + i] = static_cast<unsigned char>(width >> (8 * i));
      bytes[22 + i] = static_cast<unsigned char>(height >> (8 * i));
    }
  }
  return bytes;
}

// A JPEG with an end marker half-way through its image data.
inline Bytes WithEndMarkerInside(Bytes jpeg) {
  std::size_t scan = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda) scan = i;
  const std::size_t at = scan + (jpeg.size() - scan) / 2;
  jpeg[at] = 0xff;
  jpeg[at + 1] = 0xd9;
  return jpeg;
}

inline std::string WriteFile(const std::string& name, const Bytes& bytes) {
  const std::string path = std::string(::testing::TempDir()) + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

// ---- What a piece of work costs in memory

#ifdef OMBRISK_ALLOCATION_HOOKS
inline std::atomic<bool> watching{false};
inline std::atomic<std::size_t> largest{0};

inline void OnAllocation(const volatile void*, std::size_t size) {
  if (!watching.load(std::memory_order_relaxed)) return;
  std::size_t seen = largest.load(std::memory_order_relaxed);
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
}

inline void OnRelease(const volatile void*) {}
#endif

// The largest single allocation made while the work runs; SIZE_MAX where
// the allocator cannot be watched (a build without the address sanitizer).
inline std::size_t LargestAllocation(const std::function<void()>& work) {
#ifdef OMBRISK_ALLOCATION_HOOKS
  static const bool installed =
      __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnRelease) != 0;
  if (installed) {
    largest = 0;
    watching = true;
    work();
    watching = false;
    return largest;
  }
#endif
  work();
  return SIZE_MAX;
}

inline long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

// How far the resident memory rose above its level at the start while the
// work ran, in kilobytes (the kernel's peak mark is reset first).
inline long PeakMemoryRise(const std::function<void()>& work) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = StatusKilobytes("VmRSS");
  work();
  return StatusKilobytes("VmHWM") - before;
}

// The mean difference of the samples of two pictures of one size.
inline double MeanError(const KImage& a, const KImage& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.Size(); ++i) sum += std::abs(a.Pixels()[i] - b.Pixels()[i]);
  return sum / static_cast<double>(a.Size());
}

}  // namespace imagefixtures
