#pragma once

#include <QCursor>
#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/kbitmap.h"

// The program's pictures by numeric id: the part pictures of the controls
// (10000-10152), the tool bar, key strip and page buttons (20000-20101,
// 21000-21132) and the edit-mode cursors (30000-30010). They are drawn in
// code (kpicturedrawings.cpp), once each, at the size and colour depth the
// controls expect; a transparent picture is drawn on the colour its control
// leaves out. An id without a picture gives an empty picture, which draws
// nothing.
//
// For tests, placeholder mode gives every picture as one solid colour that
// encodes its id (PlaceholderColor), so that one pixel of a painted control
// tells which picture it drew; the picture keeps its size, and the
// bottom-left pixel of a picture its control makes transparent by that
// pixel is the placeholder's own transparent colour.
class KPictures {
 public:
  struct Info {
    int id = 0;
    int width = 0;
    int height = 0;
    int depth = 24;  // bits per pixel: 24, 8, or 32 for the cursors
  };

  // Every id with a picture, in increasing order.
  static const std::vector<Info>& Table();
  static bool Exists(int id);

  // The picture, null when the id has none.
  static QImage Image(int id);
  // Loads the picture into the bitmap (its transparency unchanged); false,
  // leaving the bitmap empty, when the id has none.
  static bool Load(KBitmap* bitmap, int id);

  // The ids of the cursors' pictures: the arrow, the edit modes' move and
  // scale cursors, the rotate cursor in four quarter turns (RotateCursor to
  // RotateCursor + 3) and the shape editor's resize arrows.
  enum CursorId : int {
    ArrowCursor = 30000,
    MoveCursor = 30001,
    ScaleCursor = 30002,
    RotateCursor = 30003,
    ResizeRisingCursor = 30007,   // lower left to upper right
    ResizeFallingCursor = 30008,  // upper left to lower right
    ResizeVerticalCursor = 30009,
    ResizeHorizontalCursor = 30010,
  };
  // The cursor of the id (ArrowCursor to ResizeHorizontalCursor); the
  // arrow for another id.
  static QCursor Cursor(int id);

  static void SetPlaceholders(bool on);
  static bool Placeholders();
  // The placeholder colour of an id, 0x00BBGGRR; never the placeholders'
  // transparent colour.
  static std::uint32_t PlaceholderColor(int id);
  static constexpr std::uint32_t PlaceholderTransparentColor = 0xFF00FF;
};
