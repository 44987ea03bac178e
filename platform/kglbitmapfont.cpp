#include "platform/kglbitmapfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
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

// One glyph of the font: its one-bit rows bottom up (glBitmap's order), its
// size, the offset of its lower left corner from the pen and its advance.
struct Glyph {
  std::vector<GLubyte> bits;
  GLsizei width = 0;
  GLsizei rows = 0;
  float left = 0;
  float below = 0;
  float advance = 0;
  bool wholeAdvance = true;
};

// The glyphs of the characters 32 to 127 of the family's closest installed
// font at an em of pixelHeight pixels; empty when no font can be had.
std::vector<Glyph> LoadGlyphs(const std::string& family, int pixelHeight) {
  std::vector<Glyph> glyphs;
  if (pixelHeight <= 0) {
    return glyphs;
  }
  // The font layer picks the installed file that best matches the family.
  KFontDevice device;
  const int points = pixelHeight * 72 / KFontDevice::PixelsPerInch;
  if (!device.SelectFont(family, points > 0 ? points : 1) || device.GetFontFile().empty()) {
    return glyphs;
  }
  FT_Library libraryHandle = nullptr;
  if (FT_Init_FreeType(&libraryHandle) != 0) {
    return glyphs;
  }
  const LibraryHandle library(libraryHandle);
  FT_Face faceHandle = nullptr;
  const bool opened = FT_New_Face(library.get(), device.GetFontFile().c_str(), 0, &faceHandle) == 0;
  const FaceHandle face(faceHandle);  // the face goes before its library
  if (!opened || FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
    return glyphs;
  }
  glyphs.resize(96);
  for (unsigned code = 32; code < 128; ++code) {
    Glyph& g = glyphs[code - 32];
    if (FT_Load_Char(face.get(), KFontDevice::CodePageToUnicode(static_cast<unsigned char>(code)),
                     FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
      continue;
    }
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    g.width = static_cast<GLsizei>(bitmap.width);
    g.rows = static_cast<GLsizei>(bitmap.rows);
    const int bytesPerRow = (g.width + 7) / 8;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO && g.width > 0 && g.rows > 0) {
      g.bits.resize(static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(g.rows));
      // FreeType gives the rows top down, glBitmap takes them bottom up.
      for (int r = 0; r < g.rows; ++r) {
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
        std::copy(source, source + bytesPerRow,
                  g.bits.begin() + static_cast<std::ptrdiff_t>(g.rows - 1 - r) * bytesPerRow);
      }
    } else {
      g.width = g.rows = 0;
    }
    g.left = static_cast<float>(-glyph->bitmap_left);
    g.below = static_cast<float>(g.rows - glyph->bitmap_top);
    g.advance = static_cast<float>(glyph->advance.x) / 64.0f;
    g.wholeAdvance = glyph->advance.x % 64 == 0;
  }
  return glyphs;
}

// The glyphs' bitmap lists in the current context; 0 without lists.
GLuint BitmapLists(const std::vector<Glyph>& glyphs) {
  const GLuint base = glGenLists(96);
  if (base == 0) {
    return 0;
  }
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    glNewList(base + static_cast<GLuint>(i), GL_COMPILE);
    glBitmap(g.width, g.rows, g.left, g.below, g.advance, 0.0f,
             g.bits.empty() ? nullptr : g.bits.data());
    glEndList();
  }
  glPopClientAttrib();
  return base;
}

// The glyphs' point lists in the current context; 0 without lists or where
// an advance is not whole.
GLuint PointLists(const std::vector<Glyph>& glyphs) {
  if (std::any_of(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return !g.wholeAdvance; })) {
    return 0;
  }
  const GLuint base = glGenLists(96);
  if (base == 0) {
    return 0;
  }
  // glBitmap lights pixel (floor(x - left) + i, floor(y - below) + j) for
  // bit i of row j, x and y the raster position. The origin stands where
  // the raster position would, 3/8 of a pixel into its pixel (the overlays'
  // projection), and the model-view's y runs down the window: a point 1/8
  // beyond the bit's offset lands on that pixel's centre.
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    const Glyph& g = glyphs[k];
    const int bytesPerRow = (g.width + 7) / 8;
    glNewList(base + static_cast<GLuint>(k), GL_COMPILE);
    glBegin(GL_POINTS);
    for (int j = 0; j < g.rows; ++j) {
      for (int i = 0; i < g.width; ++i) {
        const GLubyte byte = g.bits[static_cast<std::size_t>(j * bytesPerRow + i / 8)];
        if ((byte & (0x80 >> (i % 8))) != 0) {
          glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
          glVertex3f(static_cast<float>(i) - g.left + 0.125f,
                     g.below - static_cast<float>(j) + 0.125f, 0.0f);
        }
      }
    }
    glEnd();
    glTranslatef(g.advance, 0.0f, 0.0f);
    glEndList();
  }
  return base;
}

}  // namespace

GLuint KGLBitmapFont::Build(const std::string& family, int pixelHeight) {
  const std::vector<Glyph> glyphs = LoadGlyphs(family, pixelHeight);
  return glyphs.empty() ? 0 : BitmapLists(glyphs);
}

KGLBitmapFont::Lists KGLBitmapFont::BuildWithPoints(const std::string& family, int pixelHeight) {
  const std::vector<Glyph> glyphs = LoadGlyphs(family, pixelHeight);
  Lists lists;
  if (!glyphs.empty()) {
    lists.bitmaps = BitmapLists(glyphs);
    lists.points = PointLists(glyphs);
  }
  return lists;
}
