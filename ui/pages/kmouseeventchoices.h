#pragma once

#include <array>
#include <span>

// What the Events group and its pop-ups offer: the items of their lists
// (id and caption, in list order) and the rules that follow from the
// chosen ids.
class KMouseEventChoices {
 public:
  struct Item {
    int id;
    const char* caption;
  };
  // The range of one tween parameter edit; a disabled edit is held at 0.
  struct ParameterRange {
    bool enabled;
    float min;
    float max;
  };

  static constexpr int ClickNavigate = 1;
  static constexpr int ClickPhotoTarget = 2;
  static constexpr int OverFillColor = 1;
  static constexpr int OverLinesColor = 2;
  static constexpr int OverMove = 11;
  static constexpr int OverRotate = 12;
  static constexpr int OverScale = 13;
  // The bounds of the mouse-over point edits.
  static constexpr float PointMax = 99999.0f;
  static constexpr float PointMin = -99999.0f;
  static constexpr float ScaleMin = 0.1f;

  static std::span<const Item> ClickEvents();
  static std::span<const Item> MouseOverEvents();
  static std::span<const Item> LinkTargets();
  static std::span<const Item> Tweens();

  // Whether the "Event properties" button of the event has a pop-up to open.
  static bool ClickHasProperties(int clickEvent);
  static bool MouseOverHasProperties(int overEvent);
  // The colour pop-up (fill or lines colour) rather than the move, rotate
  // and scale one.
  static bool IsColorEvent(int overEvent);
  static bool IsTransformEvent(int overEvent);
  // The lower bound of the X, Y and Z edits for the event: a scale never
  // goes below 0.1.
  static float PointMinimum(int overEvent);
  // The three parameter edits ("Parameter ", "Add. param. 1", "Add. param. 2")
  // for a tween kind.
  static std::array<ParameterRange, 3> TweenRanges(int tween);
};
