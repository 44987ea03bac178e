#pragma once

#include <GL/gl.h>

#include <string>

// The bitmap font of the views' title bars: the characters 32 to 127 of an
// installed font (the closest match of the family the font layer finds),
// rendered by FreeType as one-bit glyph bitmaps into 96 display lists that
// draw each glyph with glBitmap at the raster position and advance it.
class KGLBitmapFont {
 public:
  // Builds the lists in the current context for an em of pixelHeight pixels
  // and returns the first list's name (the list of character 32); 0 when no
  // font or no lists can be had.
  static GLuint Build(const std::string& family, int pixelHeight);
};
