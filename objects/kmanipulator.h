#pragma once

#include <string>

#include "core/kmatrix.h"
#include "core/kmouseinfo.h"
#include "core/kpoint.h"
#include "core/kpoint2.h"
#include "core/krotate.h"

class KProjectionInfo;

// Where the handles of one manipulator sit for one edit mode: the manipulator
// scale and the frame of each handle set, in scene coordinates. The frames
// hold a translation to the set's origin and its turns, never a scale: a
// handle length L (handle units) is L / Scale scene units.
struct KManipulatorLayout {
  // False when nothing is drawn or picked: no set for the mode, no scene,
  // or a scale that is zero or not finite (a zero view scale, the eye on the
  // centre).
  bool Valid = false;
  float Scale = 1.0f;
  // The move set (codes 1 to 6).
  bool Move = false;
  KMatrix MoveFrame;
  // A camera's target set (the move set's codes times 8).
  bool Target = false;
  KMatrix TargetFrame;
  // The scale set (bars 1, 2, 4, centre box 7).
  bool ScaleSet = false;
  KMatrix ScaleFrame;
  // The rings, as a mask of their codes (1 X, 2 Y, 4 Z).
  int Rings = 0;
  KMatrix RingFrame;
};

// The ring taken by a rotate-mode pick, in scene coordinates: its centre,
// the sample under the mouse and the sample 16 degrees further on.
struct KRingPoints {
  KPoint Center;
  KPoint Grab;
  KPoint Ahead;
};

// The geometry of the manipulator handles and the maths of picking and
// dragging them, all on the CPU over KProjectionInfo and KMatrix. The
// handle codes are those of ActiveAxes: bits 1, 2, 4 for X, Y, Z (arrows,
// bars, rings), their pairs for the plane squares, 7 for the centre box,
// and the same shifted by TargetShift for a camera's target.
class KManipulator {
 public:
  static constexpr int AxisX = 1;
  static constexpr int AxisY = 2;
  static constexpr int AxisZ = 4;
  static constexpr int PlaneXY = 3;
  static constexpr int PlaneXZ = 5;
  static constexpr int PlaneYZ = 6;
  static constexpr int CentreBox = 7;
  // The axis bits of the manipulator's own handles and of a camera's
  // target handles.
  static constexpr int OwnAxes = AxisX | AxisY | AxisZ;
  static constexpr int TargetShift = 3;
  static constexpr int TargetAxes = OwnAxes << TargetShift;

  // Below this perspective factor a view counts as orthographic.
  static constexpr float PerspectiveMinimum = 0.00001f;

  // Handle sizes in handle units.
  static constexpr float ArrowLength = 0.5f;
  static constexpr float SquareSide = 0.2f;
  static constexpr float BoxHalfLength = 0.075f;
  static constexpr float BarHalfLength = 0.4f;
  static constexpr float RingRadius = 0.5f;
  static constexpr int RingSamples = 360;
  static constexpr int RingAheadSamples = 16;

  // Pick tolerances in normalised view units.
  static constexpr float ArrowTolerance = 0.02f;
  static constexpr float BarTolerance = 0.03f;
  static constexpr float RingTolerance = 0.02f;

  // The farthest the cursor may travel from the press, in screen pixels.
  static constexpr float CursorTravel = 200.0f;

  // The manipulator scale for a centre: the view scale in orthographic
  // views, 1 / (|centre - eye| x k) in perspective ones. False when it comes
  // out zero, negative or not finite; s is then left alone.
  static bool GetScale(const KProjectionInfo& projection, const KPoint& centre, float& s);

  // T(origin) and the turns Rz, Ry, Rx of the angles (post-multiplied).
  static KMatrix Frame(const KPoint& origin);
  static void Turn(KMatrix& m, const KPoint& angles);
  // The ring's own turn: 90 degrees about Y for X, -90 about X for Y, none
  // for Z.
  static void RingTurn(KMatrix& m, int ring);

  // True when (x, y) lies inside the projected triangle or on its edges,
  // whatever its winding; depth then receives the triangle's depth under
  // the point. A triangle seen edge-on (no projected area) is never hit.
  static bool HitTestTriangle(float x, float y, const KPoint& a, const KPoint& b, const KPoint& c,
                              float& depth);

  // The handle code under the mouse (0 for none): every set of the layout
  // is tested in its order, a later hit replacing the one taken only with a
  // strictly smaller depth. A ring taken writes ring.
  static int HitTest(const KManipulatorLayout& layout, const KMouseInfo& mouse,
                     const KProjectionInfo& projection, KRingPoints& ring);

  // The mouse's motion from last to now measured in the space that m maps
  // into normalised view coordinates, at the depth of reference (a point of
  // that space): a and b are where it was and where it is.
  static void Unproject(const KMatrix& m, const KPoint& reference, const KMouseInfo& last,
                        const KMouseInfo& now, KPoint& a, KPoint& b);

  // Takes the components of d named by the bits 1, 2, 4 of (axes >> shift)
  // off remainder.
  static void TakeAxes(int axes, int shift, const KPoint& d, KPoint& remainder);
  // The scale drag: the centre box takes the sum of d's components off all
  // three; a bar only the first of its axis bits (X before Y before Z).
  static void TakeScale(int axes, const KPoint& d, KPoint& remainder);
  // The turn that a motion from a to b along the ring's tangent at its
  // grab point gives: 90 x viewScale degrees per scene unit, on the axis of
  // the ring's code.
  static KRotate RingIncrement(int axes, const KRingPoints& ring, const KPoint& a, const KPoint& b,
                               float viewScale);

  // label x ", " y ", " z in fixed point with the given decimals, a point
  // as separator whatever the locale.
  static std::string Triple(const char* label, const KPoint& v, int decimals);
};
