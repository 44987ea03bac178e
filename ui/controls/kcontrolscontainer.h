#pragma once

#include <QPointer>
#include <cstdint>
#include <vector>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

class KScrollBar;

// A panel filling its parent that flows the controls handed to it into
// rows, left to right from x = 5 and top to bottom, wrapping before a
// control that would pass the right edge, and scrolls by whole rows with
// the vertical scroll bar on its right edge. TopOffset is the space above
// the first row and between rows, WidthOffset the space after each control.
// The row width always leaves the scroll bar's strip out, shown or not;
// controls are only moved, never resized. The container owns the controls
// handed to it.
class KControlsContainer : public KControl {
 public:
  explicit KControlsContainer(QObject* owner);
  ~KControlsContainer() override;

  bool AddControl(KControl* control);
  void ArrangeControls();

  void SetTopOffset(int offset);
  void SetWidthOffset(int offset);
  void SetColor(std::uint32_t color);
  KScrollBar* ScrollBar() const { return scrollBar_; }

 protected:
  void Paint(KCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  KScrollBar* scrollBar_ = nullptr;
  int topOffset_ = 0;
  int widthOffset_ = 0;
  std::uint32_t color_ = 0x454545;
  std::vector<QPointer<KControl>> controls_;
};
