#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where the main window opens: maximised on the screen it is on, and
// un-maximised in a place that fits that screen with the window manager's
// frame around it.
class KWindowPlacement {
 public:
  // The share of the screen's free area, in each direction, that the
  // un-maximised window takes inside its frame.
  static constexpr double kNormalShare = 0.9;

  // The window's un-maximised place on a screen whose free area is
  // `available`: with a window manager a centred share of it, which leaves
  // room for the frame on every side; without one (nothing maximises the
  // window nor draws a frame) the whole free area.
  static QRect NormalGeometry(const QRect& available, bool managed);

  // The window's minimum size on that screen: `minimum`, lowered where it
  // would not fit the share of the free area (with a window manager, whose
  // frame must fit around it too) or the free area (without one).
  static QSize FittedMinimum(const QRect& available, const QSize& minimum, bool managed);

  // Whether a window manager runs: on X one that announces itself on the
  // root window as desktop window managers do; any other platform always
  // has one.
  static bool WindowManagerRuns();

  // Fits the window's minimum to its screen, places it as above and shows
  // it maximised.
  static void ShowMaximized(QWidget& window);
};
