#pragma once

#include <vector>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

class KScrollBar;

// The frame ruler under the views: cells 10 pixels wide, one per frame,
// the current frame outlined white, the key frames of the selected object
// as coloured cells (orange for the track the current edit changes, blue
// for its other tracks, half and half for both), ticks for every frame and
// numbers every ten. The horizontal scroll bar along its bottom holds the
// current frame (Pos, from 1) and the last frame (Max). A click on a cell
// or a move of the bar makes that frame current and raises OnChange;
// SetPos never raises it.
//
// The ruler starts at frame 1 until the current frame passes its middle,
// then keeps the current frame in the middle until the last frame reaches
// the right end.
class KFrameControlBar : public KControl {
 public:
  explicit KFrameControlBar(QObject* owner);
  ~KFrameControlBar() override;

  int Max() const;
  // Repaints; a new Max below the current frame moves the frame
  // there and raises OnChange.
  void SetMax(int max);
  int Pos() const;
  void SetPos(int pos);

  // Between the two, key changes do not repaint; EndUpdate repaints once.
  void BeginUpdate() { updating_ = true; }
  void EndUpdate();
  void ClearKeys();
  void AddKey(int frame);
  void AddOtherKey(int frame);

  // The first and last frame the ruler shows at its width.
  void VisibleFrames(int* first, int* last) const;
  KScrollBar* ScrollBar() const { return scrollBar_; }

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseEnter() override {}
  void MouseLeave() override {}

 private:
  void Scrolled();
  void RepaintUnlessUpdating();

  KScrollBar* scrollBar_ = nullptr;
  bool updating_ = false;
  std::vector<int> keys_;
  std::vector<int> otherKeys_;
};
