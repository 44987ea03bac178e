#pragma once

// The screen's pixels to a view's pixel while a view draws its frame (2 on
// a screen of twice the density, 1.5, 1.25 ...; 1 where no view draws).
// The scene's drawing gives the widths of its lines and the sizes of its
// points in the view's pixels and draws them in the screen's, so that a
// line keeps its width on the screen at every scale.
class KScreenPixels {
 public:
  static double Ratio() { return ratio_; }
  // The viewport sets it for the frame it draws.
  static void SetRatio(double ratio) { ratio_ = ratio > 0 ? ratio : 1.0; }
  // A width or size of view pixels in the screen's pixels.
  static float Of(float pixels) { return static_cast<float>(static_cast<double>(pixels) * ratio_); }

 private:
  // Each thread's own: the views draw on the user-interface thread, and the
  // driver's warm-up of their programs on a thread of its own meanwhile.
  static inline thread_local double ratio_ = 1.0;
};
