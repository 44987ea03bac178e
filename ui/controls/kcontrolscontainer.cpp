#include "ui/controls/kcontrolscontainer.h"

#include <algorithm>

#include "ui/controls/kscrollbar.h"

KControlsContainer::KControlsContainer(QObject* owner) : KControl(owner) {
  SetBounds(0, 0, Width(), Height());
  SetAlign(KAlign::Client);
  scrollBar_ = new KScrollBar(this);
  scrollBar_->SetKind(KScrollBarKind::Vertical);
  scrollBar_->SetAlign(KAlign::Right);
  scrollBar_->SetMin(0);
  scrollBar_->SetMax(0);
  scrollBar_->hide();
  scrollBar_->OnChange = [this](KControl*) { ArrangeControls(); };
}

KControlsContainer::~KControlsContainer() {
  scrollBar_->OnChange = nullptr;
  for (const QPointer<KControl>& control : controls_) {
    delete control.data();
  }
}

bool KControlsContainer::AddControl(KControl* control) {
  controls_.emplace_back(control);
  ArrangeControls();
  return true;
}

void KControlsContainer::SetTopOffset(int offset) {
  topOffset_ = offset;
  ArrangeControls();
}

void KControlsContainer::SetWidthOffset(int offset) {
  widthOffset_ = offset;
  ArrangeControls();
}

void KControlsContainer::SetColor(std::uint32_t color) {
  color_ = color;
  Invalidate();
}

void KControlsContainer::ArrangeControls() {
  if (scrollBar_ == nullptr) {
    return;  // still being made
  }
  const int t = topOffset_;
  const int g = widthOffset_;
  const int h = Height();
  const int available = Width() - scrollBar_->Width();
  std::vector<KControl*> controls;
  for (const QPointer<KControl>& control : controls_) {
    if (control != nullptr) {
      controls.push_back(control.data());
    }
  }
  auto fits = [&](int x, const KControl* control) { return available >= x + control->Width() + g; };
  // The rows' tops, to find the one the scroll position names. A control
  // that does not fit opens a new row even as the first of its row.
  std::vector<int> rowTops{t};
  {
    int x = 5;
    int rowTop = t;
    int bottom = t;
    for (const KControl* control : controls) {
      if (!fits(x, control)) {
        rowTop = bottom;
        x = 5;
        rowTops.push_back(rowTop);
      }
      x += control->Width() + g;
      bottom = std::max(bottom, rowTop + control->Height() + t);
    }
  }
  const int p = scrollBar_->Pos();
  const int offset = p >= 0 && p < static_cast<int>(rowTops.size()) ? rowTops[p] - t : 0;
  int x = 5;
  int rowTop = t;
  int bottom = t;
  int rowsBelow = 0;
  for (KControl* control : controls) {
    if (!fits(x, control)) {
      if (bottom > h) {
        ++rowsBelow;
      }
      rowTop = bottom;
      x = 5;
    }
    control->SetBounds(x, rowTop - offset, control->Width(), control->Height());
    x += control->Width() + g;
    bottom = std::max(bottom, rowTop + control->Height() + t);
  }
  if (bottom > h) {
    ++rowsBelow;
  }
  // Lowering Max below the position clamps it and raises the bar's
  // change, which arranges the rows again at the clamped position.
  scrollBar_->SetMax(rowsBelow);
  scrollBar_->setVisible(rowsBelow != 0);
}

void KControlsContainer::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  ArrangeControls();
}

void KControlsContainer::Paint(KCanvas& canvas) {
  const int w = Width() - (scrollBar_->isHidden() ? 0 : scrollBar_->Width());
  canvas.SetBrushColor(color_);
  canvas.FillRect(KRect{0, 0, w, Height()});
}
