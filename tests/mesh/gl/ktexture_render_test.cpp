/*
 * Checks that a PNG handed to a KTexture as encoded bytes arrives unchanged in the GL texture. A
 * helper encodes a patterned picture in memory with libpng and returns the file's bytes along with
 * the raw pixels behind them. The test binds a texture holding those bytes, then compares both its
 * decoded pixels and the texels read back from GL with the raw ones.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <vector>

#include "objects/ktexture.h"
#include "support/glharness.h"

namespace {

std::vector<unsigned char> Png(unsigned width, unsigned height, bool alpha,
                               std::vector<unsigned char>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  pixels.assign(static_cast<std::size_t>(width) * height * (alpha ? 4 : 3), 0);
  // The bytes run 1, 8, 15 and so on, modulo 256, so neighbours differ and a shifted row shows up.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 + 1);
  png_alloc_size_t size = 0;
  // Without a buffer libpng only reports the size needed; the second call writes. The row stride 0
  // means tightly packed rows.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<unsigned char> bytes(size);
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  bytes.resize(size);
  return bytes;
}

}  // namespace

// Rows of an RGB picture are 3 * width bytes, which is rarely a multiple of
// GL's default row alignment: the texture must still hold the picture's own
// texels, and the pixel-store state is left as it was.
TEST(KTextureRender, UploadedTexelsAreThePicturesWhateverItsRowLength) {
  OMBRISK_NEED_GL(gl, 8, 8);
  struct Case {
    unsigned width, height;
    // RGB rows 5 and 7 pixels wide take 15 and 21 bytes, which an alignment of 4 would read as 16
    // and 24.
    bool alpha;
  } cases[] = {{5, 3, false}, {7, 2, false}, {4, 4, false}, {3, 5, true}};
  GLuint id = 0;
  glGenTextures(1, &id);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << (c.alpha ? " RGBA" : " RGB"));
    std::vector<unsigned char> expected;
    const std::vector<unsigned char> bytes = Png(c.width, c.height, c.alpha, expected);
    KTexture texture(nullptr, nullptr, "t", id);
    texture.Parameters.ImageData = CopyTextureImageBytes(bytes.data(), bytes.size());
    texture.Parameters.ImageSize = static_cast<int>(bytes.size());
    texture.Parameters.ImageFormat = 2;
    EXPECT_EQ(texture.Bind(), c.alpha);
    ASSERT_EQ(texture.Pixels, expected);

    GLint unpack = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    EXPECT_EQ(unpack, 4);
    std::vector<unsigned char> texels(expected.size() + 64, 0xEE);
    // Reads the rows back without padding, as the expected pixels are laid out.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, c.alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    texels.resize(expected.size());
    EXPECT_EQ(texels, expected);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    texture.DeleteGLTexture();
  }
}
