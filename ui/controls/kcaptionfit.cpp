#include "ui/controls/kcaptionfit.h"

#include "ui/controls/kcheckcontrol.h"

int KCaptionFit::Checks(int width, std::initializer_list<KCheckControl*> boxes) {
  for (const KCheckControl* box : boxes) {
    // A few pixels beyond the caption's end, so that it never touches what
    // stands next to it.
    width = std::max(width, box->WholeWidth() + 4);
  }
  for (KCheckControl* box : boxes) {
    box->SetWidth(width);
  }
  return width;
}
