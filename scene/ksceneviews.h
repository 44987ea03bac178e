#pragma once

#include <map>

#include "core/kpoint.h"
#include "core/kvector.h"

// The saved state of the main window's views, kept with the document: one
// record a view index (0 to 3) and which view is active, one view or four.
// No undo, no notification.
class KSceneViews {
 public:
  // The state of one view.
  struct Viewport {
    KPoint Rotation;  // angles x, y, z, degrees
    KVector Pan;
    float Zoom = 1.0f;
    unsigned ViewMode = 0;  // 0 perspective, 1 camera, 2 front ... 7 bottom
  };

  // By view index, ascending.
  const std::map<unsigned, Viewport>& Viewports() const { return viewports_; }
  // False (nothing stored) when memory runs out; the caller logs it.
  bool SetViewport(unsigned index, const Viewport& view);
  // The record of the index in its parts; false (the outputs untouched)
  // for an index without a record.
  bool GetViewport(int index, KPoint& rotation, KVector& pan, float& zoom,
                   unsigned& viewMode) const;

  int GetActiveView() const { return activeView_; }
  int GetFourViews() const { return fourViews_; }
  void GetActive(int& view, int& four) const {
    view = activeView_;
    four = fourViews_;
  }
  void SetActive(int view, int four) {
    activeView_ = view;
    fourViews_ = four;
  }

 private:
  std::map<unsigned, Viewport> viewports_;
  int activeView_ = 0;
  int fourViews_ = 0;
};
