#include "platform/kglbitmapfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <type_traits>
#include <vector>

#include "fonts/kfontdevice.h"

namespace {

struct LibraryRelease {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceRelease {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryRelease>;
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceRelease>;

}  // namespace

GLuint KGLBitmapFont::Build(const std::string& family, int pixelHeight) {
  if (pixelHeight <= 0) {
    return 0;
  }
  // The font layer picks the installed file that best matches the family.
  KFontDevice device;
  const int points = pixelHeight * 72 / KFontDevice::PixelsPerInch;
  if (!device.SelectFont(family, points > 0 ? points : 1) || device.GetFontFile().empty()) {
    return 0;
  }
  FT_Library libraryHandle = nullptr;
  if (FT_Init_FreeType(&libraryHandle) != 0) {
    return 0;
  }
  const LibraryHandle library(libraryHandle);
  FT_Face faceHandle = nullptr;
  const bool opened = FT_New_Face(library.get(), device.GetFontFile().c_str(), 0, &faceHandle) == 0;
  const FaceHandle face(faceHandle);  // the face goes before its library
  if (!opened || FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
    return 0;
  }
  const GLuint base = glGenLists(96);
  if (base != 0) {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    for (unsigned code = 32; code < 128; ++code) {
      std::vector<GLubyte> bits;
      GLsizei width = 0;
      GLsizei rows = 0;
      float left = 0;
      float below = 0;
      float advance = 0;
      if (FT_Load_Char(face.get(), KFontDevice::CodePageToUnicode(static_cast<unsigned char>(code)),
                       FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        width = static_cast<GLsizei>(bitmap.width);
        rows = static_cast<GLsizei>(bitmap.rows);
        const int bytesPerRow = (width + 7) / 8;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO && width > 0 && rows > 0) {
          bits.resize(static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(rows));
          // FreeType gives the rows top down, glBitmap takes them bottom up.
          for (int r = 0; r < rows; ++r) {
            const unsigned char* source =
                bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
            std::copy(source, source + bytesPerRow,
                      bits.begin() + static_cast<std::ptrdiff_t>(rows - 1 - r) * bytesPerRow);
          }
        } else {
          width = rows = 0;
        }
        left = static_cast<float>(-glyph->bitmap_left);
        below = static_cast<float>(rows - glyph->bitmap_top);
        advance = static_cast<float>(glyph->advance.x) / 64.0f;
      }
      glNewList(base + code - 32, GL_COMPILE);
      glBitmap(width, rows, left, below, advance, 0.0f, bits.empty() ? nullptr : bits.data());
      glEndList();
    }
    glPopClientAttrib();
  }
  return base;
}
