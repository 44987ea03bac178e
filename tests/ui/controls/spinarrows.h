#pragma once

// What the tests of both spin edits share about their arrows.

#include <cstdint>

#include "ui/controls/controlwindow.h"
#include "ui/controls/kpictureset.h"
#include "ui/controls/kspinedit.h"

// The colour of pixel (24, 5) of an arrow picture: its face, which tells
// the four states apart.
inline std::uint32_t ArrowFace(int index) {
  return PixelAt(KSpinEdit::Arrows()[index].Image(), 24, 5);
}
