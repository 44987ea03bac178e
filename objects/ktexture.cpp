#include "objects/ktexture.h"

#include <GL/gl.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <utility>

#include "core/kmemory.h"
#include "objects/khistoryitemscenetexture.h"
#include "objects/kobjectscene.h"

namespace {

// A decoded picture: rows from the top, 3 (RGB) or 4 (RGBA) bytes a pixel.
struct DecodedImage {
  unsigned width = 0;
  unsigned height = 0;
  int channels = 0;
  std::vector<unsigned char> pixels;
};

// Stored pictures have sides of at most 2048. A side beyond this bound comes
// from a damaged or hostile document, and its pixels could exhaust memory.
constexpr unsigned kMaxDecodedSide = 8192;

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void OnJpegMessage(j_common_ptr) {}

// Decodes into out, which is left empty on failure. The decoder's error
// exit jumps back here, so out lives in the caller's frame.
bool DecodeJpeg(const unsigned char* data, unsigned long size, DecodedImage& out) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = OnJpegMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    out = DecodedImage();
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, const_cast<unsigned char*>(data), size);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (info.image_width > kMaxDecodedSide || info.image_height > kMaxDecodedSide) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const std::size_t row = static_cast<std::size_t>(info.output_width) * 3;
  try {
    out.pixels.resize(row * info.output_height);
  } catch (const std::bad_alloc&) {
    jpeg_destroy_decompress(&info);
    out = DecodedImage();
    return false;
  }
  out.width = info.output_width;
  out.height = info.output_height;
  out.channels = 3;
  while (info.output_scanline < info.output_height) {
    JSAMPROW line = out.pixels.data() + row * info.output_scanline;
    jpeg_read_scanlines(&info, &line, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool DecodePng(const unsigned char* data, std::size_t size, DecodedImage& image) {
  image = DecodedImage();
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) return false;
  if (png.width > kMaxDecodedSide || png.height > kMaxDecodedSide) {
    png_image_free(&png);
    return false;
  }
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  DecodedImage result;
  result.width = png.width;
  result.height = png.height;
  result.channels = alpha ? 4 : 3;
  try {
    result.pixels.resize(PNG_IMAGE_SIZE(png));
  } catch (const std::bad_alloc&) {
    png_image_free(&png);
    return false;
  }
  if (!png_image_finish_read(&png, nullptr, result.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  image = std::move(result);
  return true;
}

}  // namespace

KTexture::KTexture(KObjectScene* scene, KHistory* history, const std::string& name, unsigned id)
    : History(history), Scene(scene), Id(id) {
  Parameters.Name = name;
}

KTexture::~KTexture() { DeleteGLTexture(); }

void KTexture::Notify(KObject* sender, int flags) {
  if (NotificationsSuspended || flags == 0 || Scene == nullptr || sender == Scene) return;
  Scene->Notify(this, flags);
}

std::unique_ptr<KHistoryItem> KTexture::MakeParametersItem(KHistoryAction* action,
                                                           const KTextureParameters& snapshot) {
  return MakeUniqueOrLog<KHistoryItemSceneTexture>(nullptr, action, Scene, 2, this, &snapshot);
}

void KTexture::MarkSceneModified() {
  if (Scene != nullptr) Scene->MarkModified();
}

void KTexture::SetName(const std::string& name, bool commit) {
  SetParameter(&KTextureParameters::Name, name, commit, 0);
  MarkSceneModified();
}

void KTexture::SetAlwaysPublish(bool value, bool commit) {
  SetParameter(&KTextureParameters::AlwaysPublish, value, commit, 0);
  MarkSceneModified();
}

void KTexture::Upload() {
  glBindTexture(GL_TEXTURE_2D, Id);
  if (Uploaded) return;
  Uploaded = true;
  if (Parameters.ImageData == nullptr || Parameters.ImageSize <= 0) return;

  // Both decoders are tried, JPEG first; whichever succeeds last gives the
  // picture.
  DecodedImage image;
  DecodedImage scratch;
  const auto size = static_cast<std::size_t>(Parameters.ImageSize);
  if (DecodeJpeg(Parameters.ImageData.get(), size, scratch)) image = std::move(scratch);
  if (DecodePng(Parameters.ImageData.get(), size, scratch)) image = std::move(scratch);

  // Sides above what the implementation takes are halved, taking every
  // second sample per halving. Without a context nothing can be asked; the
  // sides then stay.
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  unsigned width = image.width;
  unsigned height = image.height;
  unsigned xStep = 1;
  unsigned yStep = 1;
  if (maxSize > 0) {
    while (width > static_cast<unsigned>(maxSize)) {
      width /= 2;
      xStep *= 2;
    }
    while (height > static_cast<unsigned>(maxSize)) {
      height /= 2;
      yStep *= 2;
    }
  }

  Pixels.clear();
  if (image.channels == 3 || image.channels == 4) {
    const unsigned channels = static_cast<unsigned>(image.channels);
    HasAlpha = channels == 4;
    Pixels.assign(static_cast<std::size_t>(width) * height * channels, 0);
    for (unsigned j = 0; j < height; ++j) {
      for (unsigned i = 0; i < width; ++i) {
        const unsigned char* from =
            image.pixels.data() + (static_cast<std::size_t>(j) * yStep * image.width +
                                   static_cast<std::size_t>(i) * xStep) *
                                      channels;
        unsigned char* to = Pixels.data() + (static_cast<std::size_t>(j) * width + i) * channels;
        std::memcpy(to, from, channels);
      }
    }
    PixelsWidth = width;
    PixelsHeight = height;
    // The rows lie tight: an RGB row whose width is not a multiple of four
    // would otherwise be read with GL's default 4-byte row alignment, past
    // the end of the pixels and skewed.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, HasAlpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                 Pixels.data());
    glPopClientAttrib();
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

bool KTexture::Bind() {
  Upload();
  return HasAlpha;
}

void KTexture::DeleteGLTexture() {
  if (!Uploaded) return;
  Uploaded = false;
  glBindTexture(GL_TEXTURE_2D, Id);
  const GLuint name = Id;
  glDeleteTextures(1, &name);
}
