#include "ui/controls/kframecontrolbar.h"

#include <algorithm>

#include "ui/controls/kscrollbar.h"

namespace {

constexpr std::uint32_t Ruler = 0x8D8D8D;
constexpr std::uint32_t Tick = 0x666666;
constexpr std::uint32_t Key = 0x00C0FF;
constexpr std::uint32_t OtherKey = 0xD09284;
constexpr int CellWidth = 10;

}  // namespace

KFrameControlBar::KFrameControlBar(QObject* owner) : KControl(owner) {
  SetBounds(Left(), Top(), 100, 36);
  scrollBar_ = new KScrollBar(this);
  scrollBar_->SetAlign(KAlign::Bottom);
  scrollBar_->SetKind(KScrollBarKind::Horizontal);
  scrollBar_->OnChange = [this](KControl*) { Scrolled(); };
  scrollBar_->SetMin(1);
}

KFrameControlBar::~KFrameControlBar() {
  if (scrollBar_ != nullptr) {
    scrollBar_->OnChange = nullptr;
  }
}

int KFrameControlBar::Max() const { return scrollBar_ != nullptr ? scrollBar_->Max() : 1; }

int KFrameControlBar::Pos() const { return scrollBar_ != nullptr ? scrollBar_->Pos() : 0; }

void KFrameControlBar::SetMax(int max) {
  if (max == scrollBar_->Max()) {
    return;
  }
  scrollBar_->SetMax(max);
  update();
}

void KFrameControlBar::SetPos(int pos) {
  if (pos == scrollBar_->Pos()) {
    return;
  }
  scrollBar_->SetPos(pos);
  update();
}

void KFrameControlBar::EndUpdate() {
  updating_ = false;
  update();
}

void KFrameControlBar::RepaintUnlessUpdating() {
  if (!updating_) {
    update();
  }
}

void KFrameControlBar::ClearKeys() {
  keys_.clear();
  otherKeys_.clear();
  RepaintUnlessUpdating();
}

void KFrameControlBar::AddKey(int frame) {
  keys_.push_back(frame);
  RepaintUnlessUpdating();
}

void KFrameControlBar::AddOtherKey(int frame) {
  otherKeys_.push_back(frame);
  RepaintUnlessUpdating();
}

void KFrameControlBar::Scrolled() {
  if (OnChange) {
    OnChange(this);
  }
  update();
}

void KFrameControlBar::VisibleFrames(int* first, int* last) const {
  const int cells = (Width() - 2) / CellWidth;
  *first = 1;
  *last = cells;
  const int max = Max();
  const int pos = Pos();
  if (max > cells && pos > (cells >> 1)) {
    const int s = std::min(pos - (cells >> 1), max - cells);
    *first = s + 1;
    *last = cells + s;
  }
}

void KFrameControlBar::Paint(KCanvas& canvas) {
  const int w = Width();
  const int b = Height() - (scrollBar_->isHidden() ? 0 : scrollBar_->Height());
  canvas.SetBrushColor(Ruler);
  canvas.FillRect(KRect{0, 0, w, b});
  canvas.SetBrushColor(Tick);
  canvas.FrameRect(KRect{0, 0, w, b});
  int first = 0;
  int last = 0;
  VisibleFrames(&first, &last);
  if (last < first) {
    return;  // too narrow for a cell
  }
  std::vector<int> marks(static_cast<size_t>(last - first + 1), 0);
  for (int k : keys_) {
    if (k >= first && k <= last) {
      marks[static_cast<size_t>(k - first)] = 1;
    }
  }
  for (int k : otherKeys_) {
    if (k >= first && k <= last) {
      marks[static_cast<size_t>(k - first)] |= 2;
    }
  }
  const int max = Max();
  const int pos = Pos();
  for (int i = first; i <= last; ++i) {
    const int x = 1 + CellWidth * (i - first);
    const KRect cell{x, b - 14, x + CellWidth, b - 1};
    const int mark = marks[static_cast<size_t>(i - first)];
    if (mark != 0) {
      if (mark == 1) {
        canvas.SetBrushColor(Key);
        canvas.FillRect(cell);
      } else if (mark == 2) {
        canvas.SetBrushColor(OtherKey);
        canvas.FillRect(cell);
      } else {
        canvas.SetBrushColor(Key);
        canvas.FillRect(KRect{x, b - 14, x + CellWidth, b - 7});
        canvas.SetBrushColor(OtherKey);
        canvas.FillRect(KRect{x, b - 7, x + CellWidth, b - 1});
      }
      canvas.SetBrushColor(0x000000);
      canvas.FrameRect(cell);
    }
    if (i == pos) {
      canvas.SetBrushColor(0xFFFFFF);
      canvas.FrameRect(cell);
    }
    canvas.SetPenColor(Tick);
    canvas.MoveTo(x + 5, i == 1 || i % 5 == 0 ? b - 10 : b - 6);
    canvas.LineTo(x + 5, b);
    if (i == 1 || i % 10 == 0) {
      const QString number = QString::number(i);
      canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
      canvas.TextOut(x + 5 - (canvas.TextWidth(number) >> 1), b - 20, number);
      canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
    }
    if (i == max) {
      break;
    }
  }
}

void KFrameControlBar::MouseDown(KMouseButton button, int, int x, int) {
  if (button != KMouseButton::Left || !Enabled()) {
    return;
  }
  int first = 0;
  int last = 0;
  VisibleFrames(&first, &last);
  const int frame = first + (x - 1) / CellWidth;
  // Compared before the bar clamps it: a click right of the last frame
  // always counts as a change.
  const bool changed = frame != scrollBar_->Pos();
  scrollBar_->SetPos(frame);
  if (changed && OnChange) {
    OnChange(this);
  }
  update();
}
