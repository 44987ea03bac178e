#pragma once

// The clamps of the creators' setters. A value that is not a number counts
// as below the minimum, so that no such value reaches a mesh build.
class KCreatorClamps {
 public:
  static float AtLeast(float value, float minimum) { return value >= minimum ? value : minimum; }
  static float Range(float value, float minimum, float maximum) {
    if (!(value >= minimum)) return minimum;
    return value > maximum ? maximum : value;
  }
  static int Range(int value, int minimum, int maximum) {
    if (value < minimum) return minimum;
    return value > maximum ? maximum : value;
  }
};
