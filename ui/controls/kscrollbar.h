#pragma once

#include <QTimer>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// The orientation of a scroll bar: a vertical bar (arrows at the top and
// bottom, for the right edge of a list) or a horizontal one (arrows at the
// left and right, for a bottom edge).
enum class KScrollBarKind { Vertical = 0, Horizontal = 1 };

// The owner-drawn scroll bar: two arrows stepping by one (held, they repeat
// faster and faster), a track stepping by a page, a thumb that follows a
// drag and whose length shrinks with the logarithm of the range, and the
// wheel. OnChange fires on every change the user (or a re-clamping Min or
// Max) asks for, also when Pos stays at an end; setting Pos never fires it.
class KScrollBar : public KControl {
 public:
  explicit KScrollBar(QObject* owner);

  KScrollBarKind Kind() const { return kind_; }
  void SetKind(KScrollBarKind kind);
  int Min() const { return min_; }
  void SetMin(int min);
  int Max() const { return max_; }
  void SetMax(int max);
  int Pos() const { return pos_; }
  // Clamped to Min..Max; fires nothing.
  void SetPos(int pos);

  // The parts as the last paint laid them out.
  const KRect& IncrementRect() const { return increment_; }
  const KRect& DecrementRect() const { return decrement_; }
  const KRect& TrackRect() const { return track_; }
  const KRect& ThumbRect() const { return thumb_; }
  double PixelsPerUnit() const { return pixelsPerUnit_; }
  // The track click's step: 2 % of the range, at least 5.
  int PageStep() const;

  bool ThumbHover() const { return thumbHover_; }
  bool IncrementHover() const { return incrementHover_; }
  bool DecrementHover() const { return decrementHover_; }
  bool Dragging() const { return dragging_; }
  bool IncrementPressed() const { return incrementPressed_; }
  bool DecrementPressed() const { return decrementPressed_; }

  // The held arrow's repeat: whether it runs, its interval, and one tick of
  // it (what the timer calls).
  bool Repeating() const { return timer_.isActive(); }
  int RepeatInterval() const { return timer_.interval(); }
  void RepeatStep();

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseMove(int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  bool MouseWheel(int delta, int shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  // Pos set to the request (clamped), OnChange when the request differs
  // from the old or the new position.
  void ChangePos(long long requested);

  bool thumbHover_ = false;
  bool incrementHover_ = false;
  bool decrementHover_ = false;
  bool dragging_ = false;
  bool incrementPressed_ = false;
  bool decrementPressed_ = false;
  QTimer timer_;
  KScrollBarKind kind_ = KScrollBarKind::Vertical;
  int min_ = 1;
  int max_ = 100;
  int pos_ = 1;
  KRect increment_;
  KRect decrement_;
  KRect track_;
  KRect thumb_;
  double pixelsPerUnit_ = 0;
  int anchor_ = 0;
  bool repeatUp_ = false;
};
