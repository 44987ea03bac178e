#pragma once

#include "core/kpoint.h"

// The mouse state of one viewport event.
class KMouseInfo {
 public:
  bool Alt = false;
  bool Shift = false;
  bool Ctrl = false;
  // Which button the event is about (at most one is set).
  bool Left = false;
  bool Middle = false;
  bool Right = false;
  // Client pixel position, origin top left.
  int x = 0;
  int y = 0;
  // The position normalised to -1..1 across the view, y up, z 0.
  KPoint Position;
  // Position with x multiplied by the view's aspect ratio (width / height).
  KPoint AspectPosition;

  KMouseInfo() = default;

  // Stores the pixel position and derives both normalised positions for a
  // client area of width x height: x_n = (x - w/2) / (w/2) and
  // y_n = (y - h/2) / -(h/2) with integer halves. A zero half gives 0 on
  // that axis; a zero height gives the aspect ratio 1.
  void SetPixel(int px, int py, int width, int height);
};
