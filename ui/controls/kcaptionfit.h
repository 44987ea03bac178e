#pragma once

#include <algorithm>
#include <initializer_list>

class KCheckControl;

// Widths that show captions whole in the controls' own font, for the
// layouts that place controls by hand: a caption column of spin and colour
// edits, a column of check boxes or radio buttons. Each takes the width a
// layout gives and keeps it where it is enough.
class KCaptionFit {
 public:
  // Gives the edits (spin, float spin or colour edits standing in one
  // column) one caption width: the given one, or the narrowest that shows
  // each caption whole. Returns it.
  template <class... Edits>
  static int Column(int width, Edits*... edits) {
    ((width = std::max(width, edits->CaptionFitWith())), ...);
    (edits->SetCaptionWith(width), ...);
    return width;
  }
  // Gives the check boxes or radio buttons one width: the given one, or the
  // narrowest that shows each caption whole. Returns it.
  static int Checks(int width, std::initializer_list<KCheckControl*> boxes);
};
