/*
 * Turns mouse input into a position between min_ and max_ and draws the bar from the pictures of
 * its orientation. Arrows, track clicks, drags, the wheel and the repeat timer go through
 * ChangePos, which clamps the request and may fire OnChange; SetPos moves the thumb silently.
 * Paint calls Layout to compute the rectangles, and the mouse methods test against these stored
 * results, so they work with the geometry of the last paint.
 */
#include "ui/controls/kscrollbar.h"

#include <algorithm>
#include <cmath>

#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"

namespace {

// The parts of one orientation, in the order of their ids: the track strip,
// then normal, hover and pressed (dragged) of the decrement arrow, the
// increment arrow, the thumb's body strip, its start cap, end cap and grip.
enum Part {
  // A part with three looks is picked by adding the state, 0 to 2, to its first index: StartCap +
  // 2 is index 12, which is picture 10042 in the horizontal set and 10062 in the vertical one.
  Track = 0,
  Decrement = 1,
  Increment = 4,
  Body = 7,
  StartCap = 10,
  EndCap = 13,
  Grip = 16,
};

KPictureSet& HorizontalParts() {
  static KPictureSet parts({10030, 10031, 10032, 10033, 10034, 10035, 10036, 10037, 10038, 10039,
                            10040, 10041, 10042, 10043, 10044, 10045, 10046, 10047, 10048});
  return parts;
}

KPictureSet& VerticalParts() {
  static KPictureSet parts({10050, 10051, 10052, 10053, 10054, 10055, 10056, 10057, 10058, 10059,
                            10060, 10061, 10062, 10063, 10064, 10065, 10066, 10067, 10068});
  return parts;
}

// The right and bottom edges are excluded, so a point on the border of two adjoining rectangles
// belongs to one only.
bool Inside(const KRect& r, int x, int y) {
  return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
}

constexpr int FirstRepeat = 500;
constexpr int FastestRepeat = 50;

}  // namespace

KScrollBar::KScrollBar(QObject* owner) : KControl(owner) {
  // Both sets are loaded whatever the kind, since SetKind can change the orientation later and
  // loads nothing itself.
  HorizontalParts().Load();
  VerticalParts().Load();
  KMargins margins = Margins();
  margins.Right = 0;
  SetMargins(margins);
  SetBounds(Left(), Top(), 16, 16);
  timer_.setInterval(FirstRepeat);
  QObject::connect(&timer_, &QTimer::timeout, [this] { RepeatStep(); });
}

void KScrollBar::SetKind(KScrollBarKind kind) {
  kind_ = kind;
  Invalidate();
}

void KScrollBar::SetMin(int min) {
  // The maximum is raised first so that min_ <= max_ holds when the position is clamped;
  // std::clamp requires it.
  if (max_ < min) {
    max_ = min;
  }
  min_ = min;
  ChangePos(pos_);
}

void KScrollBar::SetMax(int max) {
  max_ = std::max(max, min_);
  // Asking for the current position again only fires OnChange if the new range forces it to move:
  // at 80, a new maximum of 50 moves it to 50 and reports it.
  ChangePos(pos_);
}

void KScrollBar::SetPos(int pos) {
  pos_ = std::clamp(pos, min_, max_);
  Invalidate();
}

// The request is a long long so that a step from a position near the limits of int is clamped
// rather than overflowing.
void KScrollBar::ChangePos(long long requested) {
  const int old = pos_;
  SetPos(static_cast<int>(std::clamp<long long>(requested, min_, max_)));
  // Also fires when the request lies outside the range and the position stays put: at a maximum of
  // 100, a step to 101 leaves 100 but still calls OnChange.
  if (OnChange && (requested != old || requested != pos_)) {
    OnChange(this);
  }
}

int KScrollBar::PageStep() const {
  const long long range = static_cast<long long>(max_) - min_;
  // Two percent of the range, at least 5: a range of 1000 gives 20, a range of 100 gives 5. The
  // product is taken in long long, as the range may exceed int.
  return static_cast<int>(std::max<long long>(range * 2 / 100, 5));
}

void KScrollBar::Layout() {
  const KRect client{0, 0, Width(), Height()};
  long long length = 0;
  if (kind_ == KScrollBarKind::Vertical) {
    const KPictureSet& parts = VerticalParts();
    const int decrementLength = parts.HeightOr(Decrement + 2, 0);
    const int incrementLength = parts.HeightOr(Increment + 2, 0);
    decrement_ = {client.Left, 0, client.Right, decrementLength};
    track_ = {client.Left, incrementLength, client.Right, client.Bottom - decrementLength};
    increment_ = {client.Left, client.Bottom - incrementLength, client.Right, client.Bottom};
    length = track_.Height();
  } else {
    const KPictureSet& parts = HorizontalParts();
    const int margin = Margins().Right;
    const int decrementLength = parts.WidthOr(Decrement, 0);
    const int incrementLength = parts.WidthOr(Increment, 0);
    decrement_ = {0, client.Top, decrementLength, client.Bottom};
    track_ = {client.Left + decrementLength, client.Top, client.Right - margin - incrementLength,
              client.Bottom};
    increment_ = {client.Right - margin - incrementLength, client.Top, client.Right - margin,
                  client.Bottom};
    length = track_.Width();
  }
  const double range = static_cast<double>(max_) - min_;
  const double l = static_cast<double>(length);
  // The thumb shrinks with the logarithm of the range, down to 20 pixels. On a track of 200, a
  // range of 0 fills the track, 99 gives 100 pixels, and 9999 would give 0 and so gets 20.
  const long long thumbLength =
      std::max<long long>(static_cast<long long>(l - 0.25 * std::log10(range + 1) * l), 20);
  // The travel left beside the thumb, spread over the range: 100 free pixels for 99 units is about
  // 1.01. It is zero for an empty range and negative when the track is shorter than the minimum
  // thumb.
  pixelsPerUnit_ = range > 0 ? (l - static_cast<double>(thumbLength)) / range : 0;
  const bool vertical = kind_ == KScrollBarKind::Vertical;
  const int trackStart = vertical ? track_.Top : track_.Left;
  // At min_ the thumb touches the start of the track, and at max_ its end meets the track's end,
  // apart from rounding down.
  const int start =
      static_cast<int>((static_cast<double>(pos_) - min_) * pixelsPerUnit_ + trackStart);
  const int end = static_cast<int>(start + thumbLength);
  thumb_ = vertical ? KRect{client.Left, start, client.Right, end}
                    : KRect{start, client.Top, end, client.Bottom};
}

void KScrollBar::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(KPalette::Background);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  Layout();
  const bool vertical = kind_ == KScrollBarKind::Vertical;
  const KPictureSet& parts = vertical ? VerticalParts() : HorizontalParts();
  // Lengths along the bar of the thumb's pieces.
  auto along = [&](int part) {
    return vertical ? parts.HeightOr(part, 0) : parts.WidthOr(part, 0);
  };
  if (vertical) {
    canvas.StretchDraw({0, decrement_.Bottom, Width(), increment_.Top}, parts[Track]);
  } else {
    canvas.StretchDraw({decrement_.Right, 0, increment_.Left, Height()}, parts[Track]);
  }
  // Dragging outranks hovering, so the thumb keeps its pressed look when the mouse slips off it.
  const int state = dragging_ ? 2 : thumbHover_ ? 1 : 0;
  const int start = vertical ? thumb_.Top : thumb_.Left;
  const int end = vertical ? thumb_.Bottom : thumb_.Right;
  const int across = vertical ? thumb_.Left : thumb_.Top;
  auto at = [&](int position) {
    return vertical ? QPoint(across, position) : QPoint(position, across);
  };
  const QPoint startAt = at(start);
  canvas.Draw(startAt.x(), startAt.y(), parts[StartCap + state]);
  // The body strip is stretched over what the two caps leave free, so the caps keep their own size
  // at any thumb length.
  const int bodyFrom = start + along(StartCap + state);
  const int bodyTo = end - along(EndCap + state);
  canvas.StretchDraw(vertical ? KRect{thumb_.Left, bodyFrom, thumb_.Right, bodyTo}
                              : KRect{bodyFrom, thumb_.Top, bodyTo, thumb_.Bottom},
                     parts[Body + state]);
  // Centres the grip: a thumb from 40 to 140 with a grip of 8 puts it at 40 + (100 - 8) / 2 = 86.
  const QPoint gripAt = at(start + ((end - start) - along(Grip + state)) / 2);
  canvas.Draw(gripAt.x(), gripAt.y(), parts[Grip + state]);
  const QPoint endAt = at(end - along(EndCap + state));
  canvas.Draw(endAt.x(), endAt.y(), parts[EndCap + state]);
  const int incrementState = incrementPressed_ ? 2 : incrementHover_ ? 1 : 0;
  canvas.Draw(increment_.Left, increment_.Top, parts[Increment + incrementState]);
  const int decrementState = decrementPressed_ ? 2 : decrementHover_ ? 1 : 0;
  canvas.Draw(decrement_.Left, decrement_.Top, parts[Decrement + decrementState]);
}

void KScrollBar::MouseDown(KMouseButton button, int, int x, int y) {
  if (TabStop()) {
    setFocus(Qt::MouseFocusReason);
  }
  if (button != KMouseButton::Left) {
    return;
  }
  const bool vertical = kind_ == KScrollBarKind::Vertical;
  // The thumb is tested first because it lies within the track, where a press would page instead
  // of drag.
  if (Inside(thumb_, x, y)) {
    anchor_ = vertical ? y : x;
    dragging_ = true;
    incrementPressed_ = false;
    decrementPressed_ = false;
    update();
  } else if (Inside(increment_, x, y) || Inside(decrement_, x, y)) {
    const bool up = Inside(increment_, x, y);
    incrementPressed_ = up;
    decrementPressed_ = !up;
    // The first step happens at once; the timer adds further ones while the button is held.
    ChangePos(static_cast<long long>(pos_) + (up ? 1 : -1));
    update();
    repeatUp_ = up;
    // RepeatStep shortens the interval, so each new press has to restore the initial delay.
    timer_.setInterval(FirstRepeat);
    timer_.start();
  } else if (Inside(track_, x, y)) {
    const long long step = PageStep();
    // A press on the track pages towards the mouse, once per press; the timer is not started here.
    if (vertical && thumb_.Left <= x && x < thumb_.Right) {
      if (decrement_.Bottom < y && y < thumb_.Top) {
        ChangePos(pos_ - step);
      } else if (thumb_.Bottom < y && y < increment_.Top) {
        ChangePos(pos_ + step);
      }
    } else if (!vertical && thumb_.Top <= y && y < thumb_.Bottom) {
      if (decrement_.Right < x && x < thumb_.Left) {
        ChangePos(pos_ - step);
      } else if (thumb_.Right < x && x < increment_.Left) {
        ChangePos(pos_ + step);
      }
    }
    update();
  }
}

void KScrollBar::RepeatStep() {
  // Halves the delay down to the floor, so the waits run 500, 250, 125, 62 and then 50
  // milliseconds. The steps go on until MouseUp stops the timer, even at the end of the range.
  timer_.setInterval(std::max(timer_.interval() / 2, FastestRepeat));
  ChangePos(static_cast<long long>(pos_) + (repeatUp_ ? 1 : -1));
}

void KScrollBar::MouseMove(int, int x, int y) {
  const bool vertical = kind_ == KScrollBarKind::Vertical;
  if (dragging_) {
    const int at = vertical ? y : x;
    // A track no longer than the thumb has no pixels per unit: the thumb
    // cannot move then.
    if (at == anchor_ || !(pixelsPerUnit_ > 0)) {
      return;
    }
    const double range = static_cast<double>(max_) - min_;
    // Limited to the whole range either way before the cast, since a tiny pixelsPerUnit_ could
    // make the quotient huge.
    const double units = std::clamp((at - anchor_) / pixelsPerUnit_, -range, range);
    const long long delta = static_cast<long long>(units);
    // The anchor stays until a whole unit is reached, so slow movement adds up. At 4 pixels per
    // unit, 3 pixels give 0 and keep the anchor; 5 pixels give one unit and move it to the mouse.
    if (delta != 0) {
      ChangePos(pos_ + delta);
      anchor_ = at;
      update();
    }
    return;
  }
  // While an arrow is held, the hover flags stay as they were.
  if (incrementPressed_ || decrementPressed_) {
    return;
  }
  thumbHover_ = Inside(thumb_, x, y);
  incrementHover_ = !thumbHover_ && Inside(increment_, x, y);
  decrementHover_ = !thumbHover_ && !incrementHover_ && Inside(decrement_, x, y);
  update();
}

void KScrollBar::MouseUp(KMouseButton, int, int, int) {
  // Releasing any button ends both a drag and the arrow repeat, as the button is not looked at.
  timer_.stop();
  dragging_ = false;
  incrementPressed_ = false;
  decrementPressed_ = false;
  update();
}

bool KScrollBar::MouseWheel(int delta, int, int, int) {
  // Positive notches lower the position, one unit per notch.
  ChangePos(static_cast<long long>(pos_) - WheelNotches(delta));
  update();
  return true;
}

void KScrollBar::MouseEnter() {}

// Clears only the hover flags; a drag or a held arrow lasts until MouseUp.
void KScrollBar::MouseLeave() {
  thumbHover_ = false;
  incrementHover_ = false;
  decrementHover_ = false;
  Invalidate();
}

void KScrollBar::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  if (kind_ == KScrollBarKind::Vertical) {
    const int thickness = VerticalParts().WidthOr(Decrement + 2, 10);
    // Setting the size can bring on another resize event; the comparison ends that chain once the
    // thickness matches the arrow picture, or 10 without one.
    if (Width() != thickness) {
      SetWidth(thickness);
    }
  } else {
    const int thickness = HorizontalParts().HeightOr(Decrement + 2, 10);
    if (Height() != thickness) {
      SetHeight(thickness);
    }
  }
}
