#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <vector>

// The drawings of the program's pictures (KPictures): for each id its size,
// colour depth, whether its control takes the bottom-left pixel as the
// transparent colour, and the code that draws it.
class KPictureDrawings {
 public:
  struct Drawing {
    int id = 0;
    int width = 0;
    int height = 0;
    int depth = 24;
    bool bottomLeftTransparent = false;
    int hotX = 0;  // the cursors' hot spot
    int hotY = 0;
    std::function<QImage()> draw;
  };
  // Every drawing, by increasing id.
  static std::vector<Drawing> All();
  // The program's icon, size by size pixels: the box of the tool strip's
  // Box button, down, on a rounded plate; transparent around the plate.
  static QImage ProgramIcon(int size);
};
