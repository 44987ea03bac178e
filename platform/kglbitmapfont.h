#pragma once

#include <GL/gl.h>

#include <string>

// The bitmap font of the views' title bars: the characters 32 to 127 of an
// installed font (the closest match of the family the font layer finds),
// rendered by FreeType as one-bit glyph bitmaps into 96 display lists that
// draw each glyph with glBitmap at the raster position and advance it.
//
// The same glyphs can also be had as lists of points, one a pixel, that
// write each glyph from the model-view's origin and move the origin on by
// its advance: in a projection of one unit a pixel they light the pixels
// glBitmap lights, without the driver's bitmap path (whose programs a cold
// start would compile first). The points are white, the title bars' text,
// each with its colour and a 3D position (z 0): the vertex layout of the
// views' grid and overlays, so that the driver draws them all with the
// same programs.
class KGLBitmapFont {
 public:
  // Builds the lists in the current context for an em of pixelHeight pixels
  // and returns the first list's name (the list of character 32); 0 when no
  // font or no lists can be had.
  static GLuint Build(const std::string& family, int pixelHeight);

  // The first names of the two sets of 96 lists; 0 for a set not made.
  struct Lists {
    GLuint bitmaps = 0;
    GLuint points = 0;
  };
  // The bitmap lists of Build and, from the same glyphs, the point lists,
  // for a model-view whose origin sits where the raster position would (see
  // KGLViewport::DrawText). No point lists where an advance is not a whole
  // pixel: the points could not follow glBitmap's rounding then.
  static Lists BuildWithPoints(const std::string& family, int pixelHeight);
};
