#include "objects/kimage.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "core/kmemory.h"
#include "objects/kimageresampler.h"

// Both codec libraries report errors through a callback that must not
// return. Ours note the library's message and jump back to a setjmp in the
// function that drives the library; everything that function builds, the
// message and the reason of a failure too, lives in a job object of its
// caller, so nothing it needs afterwards is a local changed after setjmp.

namespace {

using Result = KImage::Result;
using Outcome = KImage::Outcome;

bool WithinLimits(std::uint64_t width, std::uint64_t height, const KImage::Limits& limits) {
  return width > 0 && height > 0 && width <= limits.MaxSide && height <= limits.MaxSide &&
         width * height <= limits.MaxPixels;
}

Outcome Decoded() { return {Result::Decoded, {}}; }
Outcome Failed(KFileProblem problem) { return {Result::Failed, std::move(problem)}; }
Outcome Unsupported() {
  return {Result::Unsupported, KFileProblem::Unsupported(KImage::UnsupportedText)};
}

// What is wrong with the sides a header declares; nothing within the limits.
KFileProblem SidesProblem(std::uint64_t width, std::uint64_t height, const KImage::Limits& limits) {
  if (WithinLimits(width, height, limits)) return {};
  const std::string sides = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width == 0 || height == 0)
    return KFileProblem::DamagedBecause("its header gives the picture no pixels (" + sides + ")");
  return KFileProblem::Unsupported("The picture is too large: it is " + sides +
                                   ", and pictures of at most " + std::to_string(limits.MaxSide) +
                                   " pixels a side and " + std::to_string(limits.MaxPixels) +
                                   " pixels in all are read.");
}

// A codec library's message as the reason a file is damaged.
KFileProblem DecoderReports(const char* decoder, const char* message) {
  return KFileProblem::DamagedBecause(std::string("the ") + decoder + " decoder reports \"" +
                                      message + "\"");
}

// ---- JPEG

// No real encoder writes nearly as many scans; each one can cost a pass
// over the whole picture.
constexpr int MaxJpegScans = 100;

// The first message of a decode's failure: the library's code and text.
struct JpegFailure {
  static constexpr int TooManyScans = -1;
  int code = 0;
  char message[JMSG_LENGTH_MAX] = {};
};

struct JpegGuard {
  jpeg_error_mgr manager;  // first: the library hands it back as info->err
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  JpegFailure* failure = nullptr;  // a decoder's, in its job; null for the encoder
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  auto* guard = reinterpret_cast<JpegGuard*>(info->err);
  if (guard->failure != nullptr && guard->failure->code == 0) {
    guard->failure->code = info->err->msg_code;
    (*info->err->format_message)(info, guard->failure->message);
  }
  std::longjmp(guard->jump, 1);
}

// The library goes on after these warnings with made-up data (grey blocks
// for a file cut short); a picture that needs them is refused at once.
// Warnings about harmless oddities (extra bytes between markers, unknown
// header revisions) are let through.
void OnJpegMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
      OnJpegError(info);
    default:
      break;
  }
}

void OnJpegProgress(j_common_ptr info) {
  if (info->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxJpegScans) {
    auto* guard = reinterpret_cast<JpegGuard*>(info->err);
    if (guard->failure != nullptr && guard->failure->code == 0)
      guard->failure->code = JpegFailure::TooManyScans;
    OnJpegError(info);
  }
}

// The error manager that the codec's structure is to take.
jpeg_error_mgr* InstallJpegGuard(JpegGuard& guard) {
  jpeg_std_error(&guard.manager);
  guard.manager.error_exit = OnJpegError;
  guard.manager.emit_message = OnJpegMessage;
  guard.progress.progress_monitor = OnJpegProgress;
  return &guard.manager;
}

struct JpegDecodeJob {
  const unsigned char* data;
  std::size_t size;
  const KImage::Limits& limits;
  bool headerOnly;
  unsigned leastWidth;
  unsigned leastHeight;
  unsigned width = 0;  // as declared
  unsigned height = 0;
  KImage image;
  JpegFailure failure;
  KFileProblem problem;  // a reason of our own, which goes before the library's
};

// Why a JPEG decode failed, for the user.
KFileProblem JpegProblem(const JpegDecodeJob& job) {
  if (job.problem.IsSet()) return job.problem;
  switch (job.failure.code) {
    case JpegFailure::TooManyScans:
      return KFileProblem::DamagedBecause("its image data comes in more than " +
                                          std::to_string(MaxJpegScans) + " scans");
    case JWRN_JPEG_EOF:
    case JERR_INPUT_EOF:
    case JERR_INPUT_EMPTY:
      return KFileProblem::EndsEarly(static_cast<std::int64_t>(job.size));
    case JERR_NO_SOI:
      return KFileProblem::NotThisFormat("a JPEG picture");
    case JERR_OUT_OF_MEMORY:
      return KFileProblem::OutOfMemory(KMemoryShortage::Now());
    default:
      return DecoderReports("JPEG", job.failure.message);
  }
}

// The side that the decoder makes of s at eighths/8.
unsigned ScaledSide(unsigned side, unsigned eighths) { return (side * eighths + 7) / 8; }

Outcome RunJpegDecode(JpegDecodeJob& job) {
  if (job.size == 0) return Failed(KFileProblem::EndsEarly(0));
  jpeg_decompress_struct info{};
  JpegGuard guard;
  info.err = InstallJpegGuard(guard);
  guard.failure = &job.failure;
  if (setjmp(guard.jump)) {
    jpeg_destroy_decompress(&info);
    job.image = KImage();
    return Failed(JpegProblem(job));
  }
  jpeg_create_decompress(&info);
  info.progress = &guard.progress;
  jpeg_mem_src(&info, job.data, static_cast<unsigned long>(job.size));
  jpeg_read_header(&info, TRUE);
  job.problem = SidesProblem(info.image_width, info.image_height, job.limits);
  if (job.problem.IsSet()) std::longjmp(guard.jump, 1);
  job.width = info.image_width;
  job.height = info.image_height;
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&info);
    return Unsupported();
  }
  if (job.headerOnly) {
    jpeg_destroy_decompress(&info);
    return Decoded();
  }
  if (job.leastWidth > 0 || job.leastHeight > 0) {
    unsigned eighths = 1;
    while (eighths < 8 && (ScaledSide(job.width, eighths) < job.leastWidth ||
                           ScaledSide(job.height, eighths) < job.leastHeight))
      ++eighths;
    info.scale_num = eighths;
    info.scale_denom = 8;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  job.image = KImage(info.output_width, info.output_height, 3);
  if (job.image.Empty()) {
    job.problem = KFileProblem::OutOfMemory(KMemoryShortage::Needing(
        std::int64_t{info.output_width} * std::int64_t{info.output_height} * 3));
    std::longjmp(guard.jump, 1);
  }
  const std::size_t row = job.image.RowBytes();
  constexpr unsigned Batch = 16;
  JSAMPROW lines[Batch];
  while (info.output_scanline < info.output_height) {
    const unsigned count = std::min(Batch, info.output_height - info.output_scanline);
    for (unsigned i = 0; i < count; ++i)
      lines[i] = job.image.Pixels() + row * (info.output_scanline + i);
    if (jpeg_read_scanlines(&info, lines, count) == 0) {
      job.problem = KFileProblem::EndsEarly(static_cast<std::int64_t>(job.size));
      std::longjmp(guard.jump, 1);
    }
  }
  // Every row is there; what follows the image data (normally just its end
  // marker) is not needed.
  jpeg_destroy_decompress(&info);
  return Decoded();
}

struct JpegEncodeJob {
  const KImage& image;
  int quality;
  std::vector<unsigned char> bytes;
  // The compressed bytes as they are written: a block whose room is only
  // written, never cleared, doubled when it is full.
  std::unique_ptr<unsigned char[]> block;
  std::size_t room = 0;
  std::size_t used = 0;
};

// Writes the compressed bytes into the block of the caller's job.
struct JpegSink {
  jpeg_destination_mgr manager;  // first: the library hands it back as info->dest
  JpegEncodeJob* job;
};

void GrowJpegSink(j_compress_ptr info, std::size_t used) {
  JpegEncodeJob& job = *reinterpret_cast<JpegSink*>(info->dest)->job;
  // Room for half a byte a pixel's channel at first, more than most
  // pictures take at any quality.
  const std::size_t first = std::max<std::size_t>(job.image.Size() / 2, 1 << 16);
  const std::size_t room = job.room == 0 ? first : job.room * 2;
  bool grown = false;
  {
    std::unique_ptr<unsigned char[]> block = MakeArrayOrNull<unsigned char>(room);
    if (block != nullptr) {
      if (used > 0) std::memcpy(block.get(), job.block.get(), used);
      job.block = std::move(block);
      job.room = room;
      grown = true;
    }
  }
  // The error exit jumps, so it is left outside the block's scope.
  if (!grown) ERREXIT(info, JERR_OUT_OF_MEMORY);
  auto* sink = reinterpret_cast<JpegSink*>(info->dest);
  sink->manager.next_output_byte = job.block.get() + used;
  sink->manager.free_in_buffer = job.room - used;
}

void InitJpegSink(j_compress_ptr info) { GrowJpegSink(info, 0); }

boolean EmptyJpegSink(j_compress_ptr info) {
  GrowJpegSink(info, reinterpret_cast<JpegSink*>(info->dest)->job->room);
  return TRUE;
}

void TermJpegSink(j_compress_ptr info) {
  auto* sink = reinterpret_cast<JpegSink*>(info->dest);
  sink->job->used = sink->job->room - sink->manager.free_in_buffer;
}

bool RunJpegEncode(JpegEncodeJob& job) {
  jpeg_compress_struct info{};
  JpegGuard guard;
  JpegSink sink{};
  info.err = InstallJpegGuard(guard);
  if (setjmp(guard.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  sink.job = &job;
  sink.manager.init_destination = InitJpegSink;
  sink.manager.empty_output_buffer = EmptyJpegSink;
  sink.manager.term_destination = TermJpegSink;
  info.dest = &sink.manager;
  info.image_width = job.image.Width();
  info.image_height = job.image.Height();
  info.input_components = static_cast<int>(job.image.Channels());
  info.in_color_space = job.image.Channels() == 4 ? JCS_EXT_RGBX : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, job.quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const std::size_t row = job.image.RowBytes();
  while (info.next_scanline < info.image_height) {
    JSAMPROW line = const_cast<unsigned char*>(job.image.Pixels()) + row * info.next_scanline;
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return TryAllocate([&] { job.bytes.assign(job.block.get(), job.block.get() + job.used); });
}

// ---- PNG

struct PngDecodeJob {
  const unsigned char* data;
  std::size_t size;
  std::size_t offset;
  const KImage::Limits& limits;
  bool readToEnd;
  KImage image;
  std::unique_ptr<png_bytep[]> rows;
  bool warned = false;
  bool imageRead = false;
  std::size_t largestBlock = 0;
  // The library's message of the failure, and a reason of our own, which
  // goes before it.
  char message[200] = {};
  KFileProblem problem{};
};

// The decoder's failure and warnings are noted in the job it was made with
// (its error pointer).
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngDecodeJob*>(png_get_error_ptr(png));
  if (job->message[0] == '\0')
    std::snprintf(job->message, sizeof job->message, "%s", message != nullptr ? message : "");
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp png, png_const_charp) {
  static_cast<PngDecodeJob*>(png_get_error_ptr(png))->warned = true;
}

// Ends the decode for the reason of our own the job holds. No object that
// needs its destructor may be alive where the jump leaves a function, so
// the reason is set by a statement of its own before this.
[[noreturn]] void RefusePng(png_structp png) { png_error(png, "refused"); }

// The sides the file's header declares, read before the library reads it:
// the library refuses a picture beyond the limits with a message of its own
// that does not say so. False when the file does not begin with a whole
// header whose check value is right (the library then says what is wrong).
bool PngHeaderSides(const unsigned char* data, std::size_t size, std::uint32_t& width,
                    std::uint32_t& height) {
  constexpr std::size_t HeaderEnd = 8 + 8 + 13 + 4;
  if (size < HeaderEnd || std::memcmp(data + 8, "\0\0\0\rIHDR", 8) != 0) return false;
  const unsigned char* fields = data + 16;
  const auto word = [](const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
  };
  if (crc32(0, data + 12, 4 + 13) != word(fields + 13)) return false;
  width = word(fields);
  height = word(fields + 4);
  return true;
}

// The decoder's own blocks, none larger than the size its memory pointer
// holds; null (which the library reports) beyond it or when memory runs
// out.
png_voidp AllocatePngBlock(png_structp png, png_alloc_size_t size) {
  if (size > *static_cast<const std::size_t*>(png_get_mem_ptr(png))) return nullptr;
  return std::malloc(size);
}

void ReleasePngBlock(png_structp, png_voidp block) { std::free(block); }

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* job = static_cast<PngDecodeJob*>(png_get_io_ptr(png));
  if (count > job->size - job->offset) {
    job->problem = KFileProblem::EndsEarly(static_cast<std::int64_t>(job->size));
    RefusePng(png);
  }
  std::memcpy(out, job->data + job->offset, count);
  job->offset += count;
}

// Deflate turns one byte into at most 1032 (a 258-byte match coded in two
// bits), so image data that the bytes left cannot hold means a damaged or
// cut file, known before the picture's memory is taken.
constexpr std::uint64_t MaxInflateRatio = 1032;

Outcome RunPngDecode(PngDecodeJob& job) {
  if (job.size < 8 || png_sig_cmp(job.data, 0, 8) != 0)
    return Failed(KFileProblem::NotThisFormat("a PNG picture"));
  if (std::uint32_t width = 0, height = 0; PngHeaderSides(job.data, job.size, width, height)) {
    KFileProblem sides = SidesProblem(width, height, job.limits);
    if (sides.IsSet()) return Failed(std::move(sides));
  }
  // No block the library asks for may be larger than the file, or than a
  // mebibyte, which its rows and tables never pass within the limits: a
  // chunk's length field alone would otherwise have it take up to 2 GiB
  // before it finds the bytes missing (it only warns about the length).
  job.largestBlock = std::max<std::size_t>(job.size, std::size_t{1} << 20);
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning,
                                             &job.largestBlock, AllocatePngBlock, ReleasePngBlock);
  if (png == nullptr) return Failed(KFileProblem::OutOfMemory(KMemoryShortage::Now()));
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Failed(KFileProblem::OutOfMemory(KMemoryShortage::Now()));
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    // A failure after the last row leaves a whole picture, read unclean.
    if (job.imageRead) {
      job.warned = true;
      return Decoded();
    }
    job.image = KImage();
    return Failed(job.problem.IsSet() ? job.problem : DecoderReports("PNG", job.message));
  }
  png_set_read_fn(png, &job, ReadPngBytes);
  png_set_user_limits(png, job.limits.MaxSide, job.limits.MaxSide);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  job.problem = SidesProblem(width, height, job.limits);
  if (job.problem.IsSet()) RefusePng(png);
  const std::uint64_t bits =
      std::uint64_t{png_get_channels(png, info)} * png_get_bit_depth(png, info);
  if (std::uint64_t{height} * (width * bits / 8) > MaxInflateRatio * (job.size - job.offset)) {
    job.problem = KFileProblem::EndsEarlyBecause(
        "only " + std::to_string(job.size - job.offset) +
        " bytes are left for the image data of a picture of " + std::to_string(width) + " x " +
        std::to_string(height) + " pixels");
    RefusePng(png);
  }

  png_set_expand(png);  // palette to RGB, gray below 8 bits to 8, transparency to alpha
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const unsigned channels = png_get_channels(png, info);
  if ((channels != 3 && channels != 4) || png_get_bit_depth(png, info) != 8)
    png_error(png, "unexpected layout");
  job.image = KImage(width, height, channels);
  job.rows = MakeArrayOrNull<png_bytep>(height);
  if (job.image.Empty() || job.rows == nullptr) {
    job.problem = KFileProblem::OutOfMemory(
        KMemoryShortage::Needing(std::int64_t{width} * std::int64_t{height} * channels));
    RefusePng(png);
  }
  for (png_uint_32 j = 0; j < height; ++j)
    job.rows[j] = job.image.Pixels() + job.image.RowBytes() * j;
  png_read_image(png, job.rows.get());
  job.imageRead = true;
  if (job.readToEnd) png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return Decoded();
}

// ---- PNG, the quick way

// Most PNG files are 8-bit grey, grey and alpha, RGB or RGBA pictures, not
// interlaced, without a palette or a transparent colour. Those are read
// here: the image data inflated in one call (libdeflate, several times as
// fast as zlib's stream over the same data), then the rows unfiltered into
// the picture. A file that is not plainly of that kind and whole (a chunk
// whose check value is wrong, a critical chunk of another kind, image data
// in two runs or in a stream that does not fill the rows exactly, a zlib
// window other than the usual 32 KiB) is left to libpng, which decides
// about it as before; what is read here, libpng reads to the same pixels
// without a failure.

std::uint32_t PngWord(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

bool PngChunkIs(const unsigned char* chunk, const char* name) {
  return std::memcmp(chunk + 4, name, 4) == 0;
}

// The picture and image data of a file the quick way takes.
struct QuickPngLayout {
  unsigned width = 0;
  unsigned height = 0;
  unsigned channels = 0;  // in the file: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
  std::size_t dataStart = 0;
  std::size_t dataEnd = 0;
  int dataChunks = 0;
};

// Reads the chunks. With onlyImage, a file holding any chunk but its header,
// image data and end is not taken (libpng would read the others and might
// warn about them); otherwise ancillary chunks are passed over, and those
// after the image data are not looked at, as libpng does not read them.
bool QuickPngChunks(const unsigned char* data, std::size_t size, const KImage::Limits& limits,
                    bool onlyImage, QuickPngLayout& out) {
  constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 8 + 25 || std::memcmp(data, Signature, 8) != 0) return false;
  bool header = false;
  for (std::size_t at = 8;;) {
    if (size - at < 12) return false;
    const unsigned char* chunk = data + at;
    const std::uint32_t length = PngWord(chunk);
    if (length > 0x7fffffff || length > size - at - 12) return false;
    for (int i = 4; i < 8; ++i)
      if (!((chunk[i] >= 'A' && chunk[i] <= 'Z') || (chunk[i] >= 'a' && chunk[i] <= 'z')))
        return false;
    if (libdeflate_crc32(0, chunk + 4, length + 4) != PngWord(chunk + 8 + length)) return false;
    const std::size_t next = at + 12 + length;
    if (!header) {
      const unsigned char* f = chunk + 8;
      if (length != 13 || !PngChunkIs(chunk, "IHDR")) return false;
      out.width = PngWord(f);
      out.height = PngWord(f + 4);
      if (!WithinLimits(out.width, out.height, limits)) return false;
      // 8 bits; grey, RGB, grey and alpha, RGBA; deflate, the one filter
      // set, not interlaced.
      if (f[8] != 8 || f[10] != 0 || f[11] != 0 || f[12] != 0) return false;
      switch (f[9]) {
        case 0:
          out.channels = 1;
          break;
        case 2:
          out.channels = 3;
          break;
        case 4:
          out.channels = 2;
          break;
        case 6:
          out.channels = 4;
          break;
        default:
          return false;
      }
      header = true;
    } else if (PngChunkIs(chunk, "IDAT")) {
      if (out.dataChunks == 0) {
        out.dataStart = at;
      } else if (out.dataEnd != at) {
        return false;
      }
      out.dataEnd = next;
      ++out.dataChunks;
    } else if (out.dataChunks > 0 && !onlyImage) {
      return true;  // libpng reads nothing after the image data
    } else if (PngChunkIs(chunk, "IEND")) {
      return out.dataChunks > 0 && length == 0;
    } else if ((chunk[4] & 0x20) == 0 || PngChunkIs(chunk, "tRNS") || onlyImage) {
      return false;  // a palette or another critical chunk, a transparent colour
    }
    at = next;
  }
}

// Undoes a row's filter in place over the unfiltered row above (zeros for
// the first row); bpp is the bytes of a pixel.
void UnfilterPngRow(unsigned filter, unsigned char* row, const unsigned char* above,
                    std::size_t length, unsigned bpp) {
  switch (filter) {
    case 1:
      for (std::size_t i = bpp; i < length; ++i)
        row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
      break;
    case 2:
      for (std::size_t i = 0; i < length; ++i)
        row[i] = static_cast<unsigned char>(row[i] + above[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < bpp; ++i)
        row[i] = static_cast<unsigned char>(row[i] + (above[i] >> 1));
      for (std::size_t i = bpp; i < length; ++i)
        row[i] = static_cast<unsigned char>(row[i] + ((row[i - bpp] + above[i]) >> 1));
      break;
    case 4:
      for (std::size_t i = 0; i < bpp; ++i) row[i] = static_cast<unsigned char>(row[i] + above[i]);
      for (std::size_t i = bpp; i < length; ++i) {
        const int a = row[i - bpp];
        const int b = above[i];
        const int c = above[i - bpp];
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        row[i] = static_cast<unsigned char>(row[i] + predicted);
      }
      break;
    default:
      break;
  }
}

struct DeflateDecompressor {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  ~DeflateDecompressor() {
    if (d != nullptr) libdeflate_free_decompressor(d);
  }
};

// The file read the quick way: true when it is taken, the picture decoded
// (RGB or RGBA, grey made RGB) or, with checkOnly, its image data found
// whole without unfiltering it (which cannot fail); false when it is left
// to libpng.
bool QuickDecodePng(const unsigned char* data, std::size_t size, const KImage::Limits& limits,
                    bool onlyImage, bool checkOnly, KImage& image) {
  QuickPngLayout layout;
  if (!QuickPngChunks(data, size, limits, onlyImage, layout)) return false;
  const std::size_t rowBytes = std::size_t{layout.width} * layout.channels;
  const std::size_t rawSize = (rowBytes + 1) * layout.height;
  // The image data: the chunks' contents, joined when there are several.
  std::unique_ptr<unsigned char[]> joined;
  const unsigned char* stream = data + layout.dataStart + 8;
  std::size_t streamSize = layout.dataEnd - layout.dataStart - 12;
  if (layout.dataChunks > 1) {
    streamSize = 0;
    for (std::size_t at = layout.dataStart; at < layout.dataEnd; at += 12 + PngWord(data + at))
      streamSize += PngWord(data + at);
    joined = MakeArrayOrNull<unsigned char>(std::max<std::size_t>(streamSize, 1));
    if (joined == nullptr) return false;
    std::size_t filled = 0;
    for (std::size_t at = layout.dataStart; at < layout.dataEnd; at += 12 + PngWord(data + at)) {
      std::memcpy(joined.get() + filled, data + at + 8, PngWord(data + at));
      filled += PngWord(data + at);
    }
    stream = joined.get();
  }
  // A 32 KiB window: with a smaller one zlib refuses distances that
  // libdeflate takes.
  if (streamSize < 2 || stream[0] != 0x78) return false;
  if (rawSize > MaxInflateRatio * streamSize) return false;
  std::unique_ptr<unsigned char[]> raw = MakeArrayOrNull<unsigned char>(rawSize);
  const DeflateDecompressor inflater;
  if (raw == nullptr || inflater.d == nullptr) return false;
  std::size_t readIn = 0;
  std::size_t madeOut = 0;
  if (libdeflate_zlib_decompress_ex(inflater.d, stream, streamSize, raw.get(), rawSize, &readIn,
                                    &madeOut) != LIBDEFLATE_SUCCESS ||
      readIn != streamSize || madeOut != rawSize)
    return false;
  for (std::size_t j = 0; j < layout.height; ++j)
    if (raw[j * (rowBytes + 1)] > 4) return false;
  if (checkOnly) return true;

  const unsigned channels = layout.channels == 1 || layout.channels == 3 ? 3 : 4;
  std::unique_ptr<unsigned char[]> zeros = MakeArrayOrNull<unsigned char>(rowBytes);
  if (zeros == nullptr) return false;
  std::memset(zeros.get(), 0, rowBytes);
  const unsigned char* above = zeros.get();
  if (layout.channels == channels) {
    // The rows are unfiltered where they lie, each moved up over the filter
    // bytes before it, so that the inflated data becomes the picture: no
    // second block of its size is taken and written.
    for (std::size_t j = 0; j < layout.height; ++j) {
      const unsigned filter = raw[j * (rowBytes + 1)];
      unsigned char* to = raw.get() + j * rowBytes;
      std::memmove(to, to + j + 1, rowBytes);
      UnfilterPngRow(filter, to, above, rowBytes, channels);
      above = to;
    }
    image = KImage(std::move(raw), layout.width, layout.height, channels);
    return true;
  }
  KImage result(layout.width, layout.height, channels);
  if (result.Empty()) return false;
  for (std::size_t j = 0; j < layout.height; ++j) {
    unsigned char* line = raw.get() + j * (rowBytes + 1);
    unsigned char* to = result.Pixels() + result.RowBytes() * j;
    UnfilterPngRow(line[0], line + 1, above, rowBytes, layout.channels);
    above = line + 1;
    const unsigned char* from = line + 1;
    if (layout.channels == 1) {
      for (unsigned i = 0; i < layout.width; ++i, to += 3) to[0] = to[1] = to[2] = from[i];
    } else {
      for (unsigned i = 0; i < layout.width; ++i, to += 4, from += 2) {
        to[0] = to[1] = to[2] = from[0];
        to[3] = from[1];
      }
    }
  }
  image = std::move(result);
  return true;
}

// The encoder writes the file itself: each row filtered against the one
// above (the Up filter), the rows deflated at zlib's fastest level. A large
// picture's rows are deflated in up to four parts at once, each part a run
// of deflate blocks of its own ended on a byte (a sync flush), the last one
// ending the stream, so that the parts joined make one stream; its check is
// the parts' checks combined. Each part starts without the one before it
// in its window, which costs a few hundred bytes a part.

// Raw image data (rows with their filter byte) of at least this many bytes
// is deflated in parts, at most MostEncodeParts of them.
constexpr std::size_t EncodePartBytes = std::size_t{1} << 19;
constexpr unsigned MostEncodeParts = 4;

struct PngEncodePart {
  unsigned firstRow = 0;
  unsigned endRow = 0;
  bool last = false;
  // Its deflate blocks: room for the most they can take, written only as
  // far as they reach.
  std::unique_ptr<unsigned char[]> packed;
  std::size_t packedSize = 0;
  uLong check = 1;  // adler32 of its raw bytes
  std::size_t rawBytes = 0;
  bool done = false;
};

// Deflates the part's rows of the picture; false when zlib fails or memory
// runs out.
bool DeflatePngPart(const KImage& image, PngEncodePart& part) {
  const std::size_t rowBytes = image.RowBytes();
  std::vector<unsigned char> line;
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  part.rawBytes = (rowBytes + 1) * (part.endRow - part.firstRow);
  const std::size_t room = deflateBound(&z, part.rawBytes) + 16;
  part.packed = MakeArrayOrNull<unsigned char>(room);
  if (part.packed == nullptr || !TryAllocate([&] { line.resize(rowBytes + 1); })) {
    deflateEnd(&z);
    return false;
  }
  z.next_out = part.packed.get();
  z.avail_out = static_cast<uInt>(room);
  bool ok = true;
  for (unsigned j = part.firstRow; j < part.endRow && ok; ++j) {
    const unsigned char* row = image.Pixels() + rowBytes * j;
    line[0] = 2;  // Up
    if (j == 0) {
      std::memcpy(line.data() + 1, row, rowBytes);
    } else {
      // The row and its filtered bytes apart, so that the differences are
      // taken many at a time.
      const unsigned char* __restrict from = row;
      const unsigned char* __restrict above = row - rowBytes;
      unsigned char* __restrict to = line.data() + 1;
      for (std::size_t i = 0; i < rowBytes; ++i)
        to[i] = static_cast<unsigned char>(from[i] - above[i]);
    }
    part.check =
        libdeflate_adler32(static_cast<std::uint32_t>(part.check), line.data(), line.size());
    z.next_in = line.data();
    z.avail_in = static_cast<uInt>(line.size());
    const bool end = j + 1 == part.endRow;
    const int flush = !end ? Z_NO_FLUSH : part.last ? Z_FINISH : Z_SYNC_FLUSH;
    const int result = deflate(&z, flush);
    ok = z.avail_in == 0 && (flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK);
  }
  part.packedSize = z.total_out;
  deflateEnd(&z);
  part.done = ok;
  return ok;
}

void PutPngWord(std::vector<unsigned char>& out, std::uint32_t value) {
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
      static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  out.insert(out.end(), bytes, bytes + 4);
}

// Appends a chunk of the given name whose data is the pieces in turn.
void PutPngChunk(std::vector<unsigned char>& out, const char* name,
                 std::initializer_list<std::pair<const unsigned char*, std::size_t>> pieces) {
  std::size_t length = 0;
  for (const auto& piece : pieces) length += piece.second;
  PutPngWord(out, static_cast<std::uint32_t>(length));
  const std::size_t start = out.size();
  out.insert(out.end(), name, name + 4);
  for (const auto& piece : pieces) out.insert(out.end(), piece.first, piece.first + piece.second);
  PutPngWord(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

bool RunPngEncode(const KImage& image, std::vector<unsigned char>& bytes) {
  const std::size_t rawSize = (image.RowBytes() + 1) * image.Height();
  unsigned parts = 1;
  if (rawSize >= EncodePartBytes)
    parts = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, MostEncodeParts);
  parts = std::min(parts, image.Height());
  PngEncodePart pieces[MostEncodeParts];
  for (unsigned p = 0; p < parts; ++p) {
    pieces[p].firstRow = static_cast<unsigned>(std::uint64_t{image.Height()} * p / parts);
    pieces[p].endRow = static_cast<unsigned>(std::uint64_t{image.Height()} * (p + 1) / parts);
    pieces[p].last = p + 1 == parts;
  }
  // Each part but the first on a thread of its own; a part whose thread
  // cannot be started is deflated here.
  std::vector<std::thread> helpers;
  unsigned started = 1;
  if (parts > 1) {
    try {
      helpers.reserve(parts - 1);
      for (; started < parts; ++started)
        helpers.emplace_back(
            [&image, &pieces, started] { DeflatePngPart(image, pieces[started]); });
    } catch (const std::exception&) {
      // This part and those after it are deflated here.
    }
  }
  DeflatePngPart(image, pieces[0]);
  for (std::thread& helper : helpers) helper.join();
  for (unsigned p = started; p < parts; ++p) DeflatePngPart(image, pieces[p]);
  uLong check = 1;
  std::size_t packedSize = 0;
  for (unsigned p = 0; p < parts; ++p) {
    // Each part is a chunk, whose length must fit its field.
    if (!pieces[p].done || pieces[p].packedSize > 0x7fffffff - 6) return false;
    check = adler32_combine(check, pieces[p].check, static_cast<z_off_t>(pieces[p].rawBytes));
    packedSize += pieces[p].packedSize;
  }
  return TryAllocate([&] {
    bytes.clear();
    bytes.reserve(8 + 25 + parts * 12 + packedSize + 6 + 12);
    constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    bytes.insert(bytes.end(), Signature, Signature + 8);
    std::vector<unsigned char> header;
    PutPngWord(header, image.Width());
    PutPngWord(header, image.Height());
    const unsigned char fields[5] = {8, static_cast<unsigned char>(image.Channels() == 4 ? 6 : 2),
                                     0, 0, 0};
    header.insert(header.end(), fields, fields + 5);
    PutPngChunk(bytes, "IHDR", {{header.data(), header.size()}});
    // zlib's header for a 32 KiB window at the fastest level, and its
    // check after the last part.
    constexpr unsigned char ZlibHeader[2] = {0x78, 0x01};
    std::vector<unsigned char> trailer;
    PutPngWord(trailer, static_cast<std::uint32_t>(check));
    for (unsigned p = 0; p < parts; ++p) {
      PutPngChunk(bytes, "IDAT",
                  {{ZlibHeader, p == 0 ? 2 : 0},
                   {pieces[p].packed.get(), pieces[p].packedSize},
                   {trailer.data(), pieces[p].last ? 4 : 0}});
    }
    PutPngChunk(bytes, "IEND", {});
  });
}

// ---- BMP

std::uint32_t U16(const unsigned char* p) { return p[0] | (p[1] << 8); }

std::uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

// One channel of a 32-bit pixel, by its bit mask, scaled to 8 bits.
struct MaskChannel {
  explicit MaskChannel(std::uint32_t mask)
      : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), bits_(std::popcount(mask)) {}
  unsigned char operator()(std::uint32_t pixel) const {
    const std::uint32_t value = (pixel & mask_) >> shift_;
    if (bits_ == 0) return 0;
    if (bits_ >= 8) return static_cast<unsigned char>(value >> (bits_ - 8));
    const std::uint32_t top = (1u << bits_) - 1;
    return static_cast<unsigned char>((std::min(value, top) * 255 + top / 2) / top);
  }

 private:
  std::uint32_t mask_;
  int shift_;
  int bits_;
};

constexpr std::uint32_t BmpRgb = 0;
constexpr std::uint32_t BmpBitFields = 3;
constexpr std::uint32_t BmpAlphaBitFields = 6;
constexpr std::size_t BmpFileHeader = 14;

}  // namespace

KImage::KImage(std::unique_ptr<unsigned char[]> pixels, unsigned width, unsigned height,
               unsigned channels)
    : width_(width), height_(height), channels_(channels), pixels_(std::move(pixels)) {}

KImage::KImage(unsigned width, unsigned height, unsigned channels) {
  const std::size_t size = static_cast<std::size_t>(width) * height * channels;
  if (size == 0) return;
  pixels_ = MakeArrayOrNull<unsigned char>(size);
  if (pixels_ == nullptr) return;
  width_ = width;
  height_ = height;
  channels_ = channels;
}

KImage::Outcome KImage::ReadJpegSize(const unsigned char* data, std::size_t size,
                                     const Limits& limits, unsigned& width, unsigned& height) {
  JpegDecodeJob job{data, size, limits, true, 0, 0, 0, 0, {}, {}, {}};
  Outcome result = RunJpegDecode(job);
  width = job.width;
  height = job.height;
  return result;
}

KImage::Outcome KImage::DecodeJpeg(const unsigned char* data, std::size_t size,
                                   const Limits& limits, KImage& image, unsigned leastWidth,
                                   unsigned leastHeight) {
  JpegDecodeJob job{data, size, limits, false, leastWidth, leastHeight, 0, 0, {}, {}, {}};
  Outcome result = RunJpegDecode(job);
  image = std::move(job.image);
  return result;
}

KImage::Outcome KImage::DecodePng(const unsigned char* data, std::size_t size, const Limits& limits,
                                  KImage& image) {
  if (QuickDecodePng(data, size, limits, false, false, image)) return Decoded();
  PngDecodeJob job{data, size, 0, limits, false, {}, {}};
  Outcome result = RunPngDecode(job);
  image = std::move(job.image);
  return result;
}

KImage::Outcome KImage::DecodePng(const unsigned char* data, std::size_t size, const Limits& limits,
                                  KImage& image, bool& clean) {
  if (QuickDecodePng(data, size, limits, true, false, image)) {
    clean = true;
    return Decoded();
  }
  PngDecodeJob job{data, size, 0, limits, true, {}, {}};
  Outcome result = RunPngDecode(job);
  image = std::move(job.image);
  clean = result == Result::Decoded && !job.warned;
  return result;
}

bool KImage::CheckPng(const unsigned char* data, std::size_t size, const Limits& limits) {
  KImage image;
  if (QuickDecodePng(data, size, limits, true, true, image)) return true;
  bool clean = false;
  return DecodePng(data, size, limits, image, clean) == Result::Decoded && clean;
}

KImage::Outcome KImage::ReadBmp(const unsigned char* data, std::size_t size, const Limits& limits,
                                KImage& image) {
  image = KImage();
  constexpr const char* Format = "a BMP picture";
  if (size < 2 || data[0] != 'B' || data[1] != 'M')
    return Failed(KFileProblem::NotThisFormat(Format));
  if (size < BmpFileHeader + 12)
    return Failed(KFileProblem::ShorterThanHeader(static_cast<std::int64_t>(size), Format));
  const std::uint64_t offset = U32(data + 10);
  const std::uint32_t header = U32(data + BmpFileHeader);
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t depth = 0;
  std::uint32_t compression = BmpRgb;
  if (header == 12) {  // the oldest header: 16-bit sides
    width = U16(data + 18);
    height = U16(data + 20);
    depth = U16(data + 24);
  } else if (header == 40 || header == 52 || header == 56 || header == 108 || header == 124) {
    if (size < BmpFileHeader + header)
      return Failed(KFileProblem::ShorterThanHeader(static_cast<std::int64_t>(size), Format));
    width = static_cast<std::int32_t>(U32(data + 18));
    height = static_cast<std::int32_t>(U32(data + 22));
    depth = U16(data + 28);
    compression = U32(data + 30);
  } else {
    return Failed(KFileProblem::DamagedBecause("its header is of no size a BMP header has (" +
                                               std::to_string(header) + " bytes)"));
  }
  const bool topDown = height < 0;
  const std::int64_t rows = topDown ? -height : height;
  if (width <= 0 || rows == 0)
    return Failed(KFileProblem::DamagedBecause("its header gives the picture no pixels (" +
                                               std::to_string(width) + " x " +
                                               std::to_string(height) + " pixels)"));
  if (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16) return Unsupported();
  if (depth != 24 && depth != 32)
    return Failed(KFileProblem::DamagedBecause("its header gives " + std::to_string(depth) +
                                               " bits a pixel, which no BMP picture has"));
  const auto compressed = [compression] {
    return Outcome{Result::Failed,
                   KFileProblem::Unsupported(
                       "The BMP picture is compressed (compression " + std::to_string(compression) +
                       "), and only uncompressed and bit-field BMP pictures are read.")};
  };

  // 32-bit pixels are read through masks: the plain layout's are blue,
  // green, red, alpha from the lowest byte; bit fields give their own
  // (after a 40-byte header, or inside a longer one, at the same place).
  std::uint32_t masks[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
  if (depth == 24 && compression != BmpRgb) return compressed();
  if (depth == 32 && compression != BmpRgb) {
    if (compression != BmpBitFields && compression != BmpAlphaBitFields) return compressed();
    const bool alphaMask = compression == BmpAlphaBitFields || header >= 56;
    if (size < BmpFileHeader + 40 + (alphaMask ? 16 : 12))
      return Failed(KFileProblem::EndsEarly(static_cast<std::int64_t>(size), "its colour masks"));
    for (int i = 0; i < 3; ++i) masks[i] = U32(data + BmpFileHeader + 40 + 4 * i);
    masks[3] = alphaMask ? U32(data + BmpFileHeader + 52) : 0;
  }
  if (KFileProblem sides =
          SidesProblem(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(rows), limits);
      sides.IsSet())
    return Failed(std::move(sides));
  const std::size_t pixelBytes = depth / 8;
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * depth + 31) / 32 * 4;
  // The last row may come without its padding.
  if (offset + stride * (rows - 1) + width * pixelBytes > size)
    return Failed(KFileProblem::EndsEarly(static_cast<std::int64_t>(size), "its pixels"));

  KImage result(static_cast<unsigned>(width), static_cast<unsigned>(rows), depth == 24 ? 3 : 4);
  if (result.Empty())
    return Failed(KFileProblem::OutOfMemory(KMemoryShortage::Needing(
        static_cast<std::int64_t>(width) * static_cast<std::int64_t>(rows) * (depth / 8))));
  const MaskChannel channels[4] = {MaskChannel(masks[0]), MaskChannel(masks[1]),
                                   MaskChannel(masks[2]), MaskChannel(masks[3])};
  bool anyAlpha = false;
  for (std::int64_t j = 0; j < rows; ++j) {
    const unsigned char* from = data + offset + stride * (topDown ? j : rows - 1 - j);
    unsigned char* to = result.Pixels() + result.RowBytes() * j;
    for (std::int64_t i = 0; i < width; ++i, from += pixelBytes) {
      if (depth == 24) {
        *to++ = from[2];
        *to++ = from[1];
        *to++ = from[0];
        continue;
      }
      const std::uint32_t pixel = U32(from);
      for (const MaskChannel& channel : channels) *to++ = channel(pixel);
      anyAlpha = anyAlpha || to[-1] != 0;
    }
  }
  // Most 32-bit bitmaps leave the fourth byte 0 and mean no transparency.
  if (depth == 32 && !anyAlpha)
    for (std::size_t i = 3; i < result.Size(); i += 4) result.Pixels()[i] = 255;
  image = std::move(result);
  return Decoded();
}

KImage KImage::Resized(unsigned width, unsigned height) const {
  if (Empty()) return KImage();
  KImage result(width, height, channels_);
  if (result.Empty()) return KImage();
  if (!KImageResampler::Resample(Pixels(), width_, height_, channels_, result.Pixels(), width,
                                 height))
    return KImage();
  return result;
}

std::vector<unsigned char> KImage::EncodeJpeg(int quality) const {
  if (Empty()) return {};
  JpegEncodeJob job{*this, quality, {}, {}, 0, 0};
  if (!RunJpegEncode(job)) return {};
  return std::move(job.bytes);
}

std::vector<unsigned char> KImage::EncodePng() const {
  if (Empty()) return {};
  std::vector<unsigned char> bytes;
  if (!RunPngEncode(*this, bytes)) return {};
  return bytes;
}
