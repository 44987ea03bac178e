/*
 * Lays controls out in a row and scrolls it by whole controls. AddControl, a resize, the scroll
 * bar and the group boxes' own size changes lead to ArrangeControls, which works out the bar's
 * range and then places the controls from its position. ShowControl moves that position and
 * arranges again. The arranging_ flag keeps a running pass from being entered a second time.
 */
#include "ui/controls/kgroupboxcontainer.h"

#include "ui/controls/kscrollbar.h"

KGroupBoxContainer::KGroupBoxContainer(QObject* owner) : KControl(owner) {
  // If this already calls resizeEvent, ArrangeControls returns, as scrollBar_ is still null.
  SetBounds(Left(), Top(), 100, 100);
  scrollBar_ = new KScrollBar(this);
  scrollBar_->SetAlign(KAlign::Bottom);
  scrollBar_->SetKind(KScrollBarKind::Horizontal);
  scrollBar_->SetMin(0);
  scrollBar_->SetPos(0);
  scrollBar_->SetMax(0);
  scrollBar_->hide();
  scrollBar_->OnChange = [this](KControl*) { ArrangeControls(); };
}

KGroupBoxContainer::~KGroupBoxContainer() {
  scrollBar_->OnChange = nullptr;
  // The controls outlive the row: nothing may arrange it from here on.
  controls_.clear();
  arranging_ = true;
}

bool KGroupBoxContainer::AddControl(KControl* control) {
  if (control == nullptr) {
    return true;
  }
  control->SetAlign(KAlign::None);
  controls_.emplace_back(control);
  ArrangeControls();
  return true;
}

void KGroupBoxContainer::ArrangeControls() {
  if (arranging_ || scrollBar_ == nullptr) {
    return;
  }
  // Size changes below reach the group boxes' resize, which calls back
  // here, and the bar's change when its Max clamps its position: both
  // return at once.
  arranging_ = true;
  DropFreed();
  std::vector<KControl*> row;
  for (const QPointer<KControl>& control : controls_) {
    row.push_back(control.data());
  }
  int total = 0;
  for (const KControl* control : row) {
    total += control->Width();
  }
  // The number of leading controls that must leave the view for the rest
  // to fit; the last control is never counted.
  int k = 0;
  // With a width of 300 and controls of 100, 150, 120 and 80, the totals tested are 450, 350 and
  // 200, so k is 2 and the last two fit.
  for (size_t i = 0; i + 1 < row.size(); ++i) {
    if (total > Width()) {
      ++k;
    }
    total -= row[i]->Width();
  }
  if (k == 0) {
    scrollBar_->show();
    scrollBar_->SetMin(0);
    scrollBar_->SetPos(0);
    scrollBar_->SetMax(0);
    scrollBar_->hide();
  } else {
    scrollBar_->hide();
    scrollBar_->SetMin(0);
    scrollBar_->SetMax(k);
    scrollBar_->show();
  }
  // isHidden tells what was asked of the bar just above, even while the container itself is not
  // shown; isVisible would then be false.
  const int h = Height() - (scrollBar_->isHidden() ? 0 : scrollBar_->Height());
  const int pos = scrollBar_->Pos();
  int x = 0;
  for (size_t j = 0; j < row.size(); ++j) {
    KControl* control = row[j];
    if (static_cast<int>(j) < pos) {
      // Parked with its right edge at 0, just out of view.
      control->SetLeft(-control->Width());
    } else {
      control->SetBounds(x, 0, control->Width(), h);
      x += control->Width();
    }
  }
  arranging_ = false;
}

void KGroupBoxContainer::DropFreed() {
  std::erase_if(controls_, [](const QPointer<KControl>& control) { return control.isNull(); });
}

void KGroupBoxContainer::ShowControl(KControl* control) {
  DropFreed();
  int index = -1;
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (control != nullptr && controls_[i] == control) {
      index = static_cast<int>(i);
      break;
    }
  }
  if (index < 0) {
    return;
  }
  if (control->Left() >= 0 && control->Left() + control->Width() <= Width()) {
    return;
  }
  int sum = 0;
  // Adds widths leftwards until they overflow. With a width of 300 and controls of 100, 150, 120
  // and 80, showing the last gives 80, 200, 350 and stops at index 1, so position 2 is set.
  for (int j = index; j >= 0; --j) {
    sum += controls_[static_cast<size_t>(j)]->Width();
    if (sum > Width()) {
      if (!scrollBar_->isHidden()) {
        scrollBar_->SetPos(j + 1);
        ArrangeControls();
      }
      return;
    }
  }
}

void KGroupBoxContainer::Paint(KCanvas& canvas) {
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  canvas.SetBrushColor(0x454545);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
}

void KGroupBoxContainer::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  ArrangeControls();
}
