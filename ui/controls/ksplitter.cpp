#include "ui/controls/ksplitter.h"

#include <algorithm>

#include "platform/kalignment.h"
#include "ui/controls/kpictureset.h"

namespace {

// Side by side normal, hover, pressed (6 x 1), then stacked (1 x 6).
KPictureSet& Strips() {
  static KPictureSet strips({10070, 10071, 10072, 10073, 10074, 10075});
  return strips;
}

constexpr int SideBySide = 0;
constexpr int StackedStrips = 3;

}  // namespace

KSplitter::KSplitter(QObject* owner) : KControl(owner) {
  Strips().Load();
  setCursor(Qt::SizeHorCursor);
  SetAlign(KAlign::Left);  // between panels side by side unless told
}

bool KSplitter::Stacked() const { return Align() == KAlign::Top || Align() == KAlign::Bottom; }

void KSplitter::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  setCursor(Stacked() ? Qt::SizeVerCursor : Qt::SizeHorCursor);
  if (Stacked()) {
    const int thickness = Strips().HeightOr(StackedStrips, 4);
    if (Height() != thickness) {
      SetHeight(thickness);
    }
  } else {
    const int thickness = Strips().WidthOr(SideBySide, 4);
    if (Width() != thickness) {
      SetWidth(thickness);
    }
  }
}

void KSplitter::Paint(KCanvas& canvas) {
  const int state = Pressed() ? 2 : Hover() ? 1 : 0;
  canvas.SetBrushColor(0x454545);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  canvas.StretchDraw(KRect{0, 0, Width(), Height()},
                     Strips()[(Stacked() ? StackedStrips : SideBySide) + state]);
}

void KSplitter::MouseEnter() {
  SetHover(true);
  Invalidate();
}

void KSplitter::MouseLeave() {
  SetHover(false);
  Invalidate();
}

QPoint KSplitter::Limit(QPoint point) const {
  if (parentWidget() == nullptr) {
    return point;
  }
  const bool stacked = Stacked();
  const int offset = stacked ? Top() : Left();
  const int length = stacked ? parentWidget()->height() : parentWidget()->width();
  int at = (stacked ? point.y() : point.x()) + offset;
  if (at < minResizeOffset_) {
    at = minResizeOffset_;
  } else if (at > length - maxResizeOffset_) {
    at = length - maxResizeOffset_;
  }
  return stacked ? QPoint(point.x(), at - offset) : QPoint(at - offset, point.y());
}

// The visible panel aligned to the same edge that touches the splitter on
// the side it was docked after.
QWidget* KSplitter::Neighbour() const {
  QWidget* parent = parentWidget();
  if (parent == nullptr) {
    return nullptr;
  }
  const QRect own = geometry();
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget == this || !widget->isVisible() ||
        KAlignment::Align(widget) != Align()) {
      continue;
    }
    const QRect r = widget->geometry();
    const bool touches = (Align() == KAlign::Top && r.y() + r.height() == own.y()) ||
                         (Align() == KAlign::Bottom && r.y() == own.y() + own.height()) ||
                         (Align() == KAlign::Left && r.x() + r.width() == own.x()) ||
                         (Align() == KAlign::Right && r.x() == own.x() + own.width());
    if (touches) {
      return widget;
    }
  }
  return nullptr;
}

void KSplitter::MouseDown(KMouseButton button, int, int x, int y) {
  SetPressed(true);
  Invalidate();
  if (button != KMouseButton::Left) {
    return;
  }
  resized_ = Neighbour();
  if (resized_ != nullptr) {
    startSize_ = Stacked() ? resized_->height() : resized_->width();
    start_ = mapToParent(QPoint(x, y));
  }
}

void KSplitter::MouseMove(int, int x, int y) {
  if (resized_ == nullptr || !Pressed()) {
    return;
  }
  const QPoint at = mapToParent(Limit(QPoint(x, y)));
  const QPoint moved = at - start_;
  // The panel before a top or left splitter grows as it moves on; the one
  // after a bottom or right splitter shrinks.
  int size = startSize_;
  switch (Align()) {
    case KAlign::Top:
      size += moved.y();
      break;
    case KAlign::Bottom:
      size -= moved.y();
      break;
    case KAlign::Left:
      size += moved.x();
      break;
    case KAlign::Right:
      size -= moved.x();
      break;
    default:
      return;
  }
  size = std::max(size, 0);
  const QRect r = resized_->geometry();
  if (Stacked()) {
    KAlignment::SetBounds(resized_, r.x(), r.y(), r.width(), size);
  } else {
    KAlignment::SetBounds(resized_, r.x(), r.y(), size, r.height());
  }
  KAlignment::Realign(parentWidget());
}

void KSplitter::MouseUp(KMouseButton, int, int, int) {
  SetPressed(false);
  Invalidate();
  resized_ = nullptr;
}
