/*
 * Lays out child widgets by docking or anchors, driven by one shared event filter. The first
 * setter called on a control enters it in a registry and puts the filter on it and its parent;
 * from then on resizes, showing, hiding and a change of parent lead to Realign. Realign docks the
 * aligned children first, then places the anchored ones from a stored baseline. A global counter
 * tells the filter which moves come from the layout itself, so that these do not overwrite the
 * baseline.
 */
#include "platform/kalignment.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <unordered_map>

namespace {

// Layout settings of one control, kept outside the widget so that any QWidget can have them. The
// margins are stored even while withMargins is off, but Realign then counts them as zero.
struct AlignData {
  KAlign align = KAlign::None;
  int anchors = KAlignment::DefaultAnchors;
  KMargins margins;
  bool withMargins = false;
  // The anchor baseline: the control's place and its parent's size then.
  bool measured = false;
  QRect place;
  QSize parentSize;
};

// References to entries stay valid when the map grows, so callers may hold one across calls that
// register other controls.
std::unordered_map<const QWidget*, AlignData>& Registry() {
  static std::unordered_map<const QWidget*, AlignData> registry;
  return registry;
}

// The parents being laid out; their children's moves are ours.
int& Applying() {
  // A counter and not a flag, because placing a child can resize it and start a nested Realign.
  static int applying = 0;
  return applying;
}

// Takes the present geometry as the new anchor baseline. Without a parent there is nothing to
// measure against, and Realign skips the control until it is measured again.
void Measure(QWidget* control, AlignData& data) {
  QWidget* parent = control->parentWidget();
  data.place = control->geometry();
  data.parentSize = parent != nullptr ? parent->size() : QSize();
  data.measured = parent != nullptr;
}

class AlignFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    QWidget* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
      return false;
    }
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Move: {
        auto found = Registry().find(widget);
        if (found != Registry().end() && Applying() == 0) {
          // A move from outside the layout gives an unaligned control a new baseline. For an
          // aligned one only a resize matters, since its thickness decides what its siblings get.
          if (found->second.align == KAlign::None) {
            Measure(widget, found->second);
          } else if (event->type() == QEvent::Resize && widget->parentWidget() != nullptr) {
            KAlignment::Realign(widget->parentWidget());
          }
        }
        // Not held back by Applying: a panel resized by its parent's layout must still lay out its
        // own children.
        if (event->type() == QEvent::Resize) {
          KAlignment::Realign(widget);
        }
        break;
      }
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
        if (Registry().count(widget) != 0 && widget->parentWidget() != nullptr) {
          KAlignment::Realign(widget->parentWidget());
        }
        break;
      // The old distances belong to the former parent, so the control is measured in the new one
      // before that is laid out.
      case QEvent::ParentChange:
        if (Registry().count(widget) != 0 && widget->parentWidget() != nullptr) {
          widget->parentWidget()->installEventFilter(this);
          Measure(widget, Registry()[widget]);
          KAlignment::Realign(widget->parentWidget());
        }
        break;
      default:
        break;
    }
    return false;
  }
};

AlignFilter* Filter() {
  static AlignFilter* filter = new AlignFilter;
  return filter;
}

// Registers the control on first use. The entry is erased when the control is destroyed, so a
// later widget at the same address does not inherit it. Installing the filter again on a shared
// parent does not make it run twice, as Qt keeps one installation per filter object.
AlignData& DataOf(QWidget* control) {
  auto found = Registry().find(control);
  if (found != Registry().end()) {
    return found->second;
  }
  AlignData& data = Registry()[control];
  QObject::connect(control, &QObject::destroyed, [control] { Registry().erase(control); });
  control->installEventFilter(Filter());
  if (control->parentWidget() != nullptr) {
    control->parentWidget()->installEventFilter(Filter());
  }
  Measure(control, data);
  return data;
}

// Looks up without registering, so asking for a property leaves an unknown control without an
// entry or filter; the getters then answer with defaults.
const AlignData* FindData(const QWidget* control) {
  auto found = Registry().find(control);
  return found != Registry().end() ? &found->second : nullptr;
}

}  // namespace

void KAlignment::SetAlign(QWidget* control, KAlign align) {
  AlignData& data = DataOf(control);
  if (data.align == align) {
    return;
  }
  data.align = align;
  // The place it was docked at becomes the anchor baseline; this has to precede Realign, which
  // would otherwise use the older one.
  if (align == KAlign::None) {
    Measure(control, data);
  }
  if (control->parentWidget() != nullptr) {
    Realign(control->parentWidget());
  }
}

KAlign KAlignment::Align(const QWidget* control) {
  const AlignData* data = FindData(control);
  return data != nullptr ? data->align : KAlign::None;
}

void KAlignment::SetAnchors(QWidget* control, int anchors) {
  AlignData& data = DataOf(control);
  data.anchors = anchors;
  // New anchors count from where the control stands now, so setting them does not move it.
  Measure(control, data);
}

int KAlignment::Anchors(const QWidget* control) {
  const AlignData* data = FindData(control);
  return data != nullptr ? data->anchors : DefaultAnchors;
}

void KAlignment::SetMargins(QWidget* control, const KMargins& margins) {
  DataOf(control).margins = margins;
  if (control->parentWidget() != nullptr) {
    Realign(control->parentWidget());
  }
}

KMargins KAlignment::Margins(const QWidget* control) {
  const AlignData* data = FindData(control);
  return data != nullptr ? data->margins : KMargins();
}

void KAlignment::SetAlignWithMargins(QWidget* control, bool on) {
  DataOf(control).withMargins = on;
  if (control->parentWidget() != nullptr) {
    Realign(control->parentWidget());
  }
}

bool KAlignment::AlignWithMargins(const QWidget* control) {
  const AlignData* data = FindData(control);
  return data != nullptr && data->withMargins;
}

void KAlignment::SetBounds(QWidget* control, int left, int top, int width, int height) {
  AlignData& data = DataOf(control);
  // Holds the filter back during setGeometry; the baseline is then measured and the parent laid
  // out once, below.
  ++Applying();
  control->setGeometry(left, top, std::max(0, width), std::max(0, height));
  --Applying();
  Measure(control, data);
  if (data.align != KAlign::None && control->parentWidget() != nullptr) {
    Realign(control->parentWidget());
  }
}

void KAlignment::Realign(QWidget* parent) {
  if (parent == nullptr) {
    return;
  }
  static thread_local int depth = 0;
  if (depth > 8) {
    return;  // an aligned child that resizes itself again and again
  }
  // Both counters must come down again at the end, so no return may be added in between.
  ++depth;
  ++Applying();
  const QRect contents = parent->contentsRect();
  int left = contents.left();
  int top = contents.top();
  // One past the last pixel, unlike QRect::right(): contents 200 wide from 0 give 200, not 199,
  // and differences are plain widths.
  int right = contents.left() + contents.width();
  int bottom = contents.top() + contents.height();
  auto place = [](QWidget* child, int x, int y, int width, int height) {
    const QRect target(x, y, std::max(0, width), std::max(0, height));
    if (child->geometry() != target) {
      child->setGeometry(target);
    }
  };
  static constexpr KAlign order[] = {KAlign::Top, KAlign::Bottom, KAlign::Left, KAlign::Right,
                                     KAlign::Client};
  // A copy, so a change to the parent's child list during placing does not disturb the loops.
  const QObjectList children = parent->children();
  for (KAlign kind : order) {
    for (QObject* object : children) {
      QWidget* child = qobject_cast<QWidget*>(object);
      const AlignData* data = child != nullptr ? FindData(child) : nullptr;
      // isHidden asks about the child's own state, so children of a parent not yet on screen are
      // laid out too.
      if (data == nullptr || data->align != kind || child->isWindow() || child->isHidden()) {
        continue;
      }
      const KMargins m = data->withMargins ? data->margins : KMargins{0, 0, 0, 0};
      const int width = child->width();
      const int height = child->height();
      // Each docked child shrinks the free space for the next. In 200 x 100, a top child 20 high
      // with margins of 3 lands at 3, 3 with width 194, and top becomes 26; a left child 50 wide
      // without margins then gets height 74, and the client 150 x 74 at 50, 26.
      switch (kind) {
        case KAlign::Top:
          place(child, left + m.Left, top + m.Top, right - left - m.Left - m.Right, height);
          top += m.Top + height + m.Bottom;
          break;
        case KAlign::Bottom:
          place(child, left + m.Left, bottom - m.Bottom - height, right - left - m.Left - m.Right,
                height);
          bottom -= m.Top + height + m.Bottom;
          break;
        case KAlign::Left:
          place(child, left + m.Left, top + m.Top, width, bottom - top - m.Top - m.Bottom);
          left += m.Left + width + m.Right;
          break;
        case KAlign::Right:
          place(child, right - m.Right - width, top + m.Top, width,
                bottom - top - m.Top - m.Bottom);
          right -= m.Left + width + m.Right;
          break;
        // Leaves the free space as it is, so several client children get the same area, each less
        // its own margins.
        case KAlign::Client:
          place(child, left + m.Left, top + m.Top, right - left - m.Left - m.Right,
                bottom - top - m.Top - m.Bottom);
          break;
        case KAlign::None:
          break;
      }
    }
  }
  // Anchored children, from their baseline.
  for (QObject* object : children) {
    QWidget* child = qobject_cast<QWidget*>(object);
    const AlignData* data = child != nullptr ? FindData(child) : nullptr;
    if (data == nullptr || data->align != KAlign::None || !data->measured ||
        data->anchors == DefaultAnchors || child->isWindow()) {
      continue;
    }
    // Measured from the baseline and not from the last layout, so halves lost in rounding do not
    // add up, and a control squeezed to zero width regains its size when the parent grows.
    const int dx = parent->width() - data->parentSize.width();
    const int dy = parent->height() - data->parentSize.height();
    QRect r = data->place;
    const bool l = (data->anchors & AnchorLeft) != 0;
    const bool rr = (data->anchors & AnchorRight) != 0;
    const bool t = (data->anchors & AnchorTop) != 0;
    const bool b = (data->anchors & AnchorBottom) != 0;
    int x = r.x();
    int width = r.width();
    // With x 100, width 50 and a parent grown from 200 to 260, dx is 60: both anchors give width
    // 110, right alone x 160, neither x 130, left alone no change. The vertical case below works
    // alike.
    if (l && rr) {
      width += dx;
    } else if (rr) {
      x += dx;
    } else if (!l) {
      x += dx / 2;
    }
    int y = r.y();
    int height = r.height();
    if (t && b) {
      height += dy;
    } else if (b) {
      y += dy;
    } else if (!t) {
      y += dy / 2;
    }
    place(child, x, y, width, height);
  }
  --Applying();
  --depth;
}
