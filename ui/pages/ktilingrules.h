#pragma once

// The rules of the tiled primitives' pages that depend on values alone: which
// logical-sum radio button shows a stored sum, which line-style controls may
// be used, and the three draws of the randomiser. The pages and the tiling
// builder apply them to their controls.
class KTilingRules {
 public:
  // The radio buttons of the logical sum, in their order on the page.
  enum LogicalSumRadio { RadioOr = 0, RadioAnd = 1, RadioXor = 2 };

  // The button that shows a stored logical sum: 0 "OR", 2 "XOR", any other
  // value "AND" (the creators combine the axes that way for 1 and for values
  // older files may hold).
  static LogicalSumRadio RadioOfLogicalSum(int logicalSum);

  // The line controls of the torus, the sphere and the plane: usable while
  // the surface draws its lines and tiling is off (a tiled mesh draws the
  // edges of its cells).
  static bool LineControlsEnabled(bool surfaceLines, bool tiling);
  // The box's three line-mode buttons also need more than one segment.
  static bool BoxLineModesEnabled(int segments, bool tiling, bool surfaceLines);
  // The sphere's "Empty pole" also needs its vertical lines.
  static bool EmptyPoleEnabled(bool surfaceLines, bool tiling, bool verticalLines);
  // The box's line-mode button of a stored mode: 0 edge, 1 grid, any other
  // value skew.
  static int BoxLineModeRadio(int linesMode);

  // The randomiser's draws from a non-negative random integer r:
  // a float v scaled by (r mod 2p) - p per cent, computed in double;
  static float ScaleDraw(float value, unsigned r, int percent);
  // an integer moved by (r mod 2a) - a (the setter clamps the result);
  static int StepDraw(int value, unsigned r, int range);
  // the logical sum, 0, 1 or 2.
  static int ChoiceDraw(unsigned r);
};
