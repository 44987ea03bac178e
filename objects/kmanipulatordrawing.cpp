/*
 * Draws the move, scale and ring handles with fixed-function OpenGL and GLU quadrics. Draw enters
 * the frame of each set the layout asks for, and the set's function builds its shapes along +Z,
 * turned onto the axis wanted. The solid shapes share one quadric, which each helper hands back
 * with its orientation at GLU_OUTSIDE because the next one may rely on that. The guide line is
 * drawn in scene coordinates, so it comes after the ring frame is popped.
 */
#include "objects/kmanipulatordrawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "core/kplane.h"
#include "core/kscreenpixels.h"
#include "core/kvector.h"

namespace {

struct Colour {
  float r, g, b, a;
};

constexpr Colour White{1.0f, 1.0f, 1.0f, 1.0f};

void SetColour(const Colour& c) { glColor4f(c.r, c.g, c.b, c.a); }

// A length in handle units drawn in scene units.
class Sizes {
 public:
  // s divides each length, so it must not be zero; Draw builds a Sizes only for a valid layout.
  // With s = 2 an arrow of 0.5 handle units comes out 0.25 scene units long.
  explicit Sizes(float s) : s_(s) {}
  double operator()(double length) const { return length / s_; }

 private:
  float s_;
};

// The frame of an arrow, a bar or a ring along the axis of its code.
void EnterAxis(int axis) {
  // The quadrics extend along +Z: 90 degrees about +Y carries that onto +X, and 90 about -X
  // carries it onto +Y. Z needs no turn.
  if (axis == KManipulator::AxisX)
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  else if (axis == KManipulator::AxisY)
    glRotatef(90.0f, -1.0f, 0.0f, 0.0f);
}

struct ArrowShape {
  float shaftRadius, shaftLength, headRadius, headLength;
};

// Shaft and head add up to ArrowLength, 0.4 + 0.1 = 0.5, and in the edge arrow below to
// SquareSide, 0.15 + 0.05 = 0.2. Keep these sums when changing a part.
constexpr ArrowShape AxisArrow{0.01f, 0.4f, 0.03f, 0.1f};
constexpr ArrowShape EdgeArrow{0.01f, 0.15f, 0.015f, 0.05f};

// An arrow along +Z of the current frame, starting at its origin.
void DrawArrow(GLUquadric* q, const Sizes& u, const ArrowShape& a) {
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0.0, u(a.shaftRadius), 32, 32);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluCylinder(q, u(a.shaftRadius), u(a.shaftRadius), u(a.shaftLength), 32, 32);
  // This translation stays in the matrix, so the caller has to push and pop around the arrow, as
  // DrawArrowAt does.
  glTranslated(0.0, 0.0, u(a.shaftLength));
  gluCylinder(q, u(a.headRadius), 0.0, u(a.headLength), 32, 32);
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, u(a.shaftRadius), u(a.headRadius), 32, 32);
  gluQuadricOrientation(q, GLU_OUTSIDE);
}

void DrawArrowAt(GLUquadric* q, const Sizes& u, const ArrowShape& a, const KPoint& from, int axis) {
  glPushMatrix();
  glTranslated(u(from.x), u(from.y), u(from.z));
  EnterAxis(axis);
  DrawArrow(q, u, a);
  glPopMatrix();
}

void Vertex(const Sizes& u, const KPoint& p) {
  glVertex3f(static_cast<float>(u(p.x)), static_cast<float>(u(p.y)), static_cast<float>(u(p.z)));
}

// One square as two triangles, then the same two with the opposite winding.
constexpr int Forward[3] = {0, 1, 2};
constexpr int Backward[3] = {0, 2, 1};

void Square(const Sizes& u, const KPoint& side1, const KPoint& side2) {
  const KPoint o;
  const KPoint corner = side1 + side2;
  const KPoint triangles[2][3] = {{o, side1, corner}, {o, corner, side2}};
  for (const int* order : {Forward, Backward})
    for (const auto& t : triangles)
      for (int k = 0; k < 3; ++k) Vertex(u, t[order[k]]);
}

// A point on an axis given by its code.
KPoint OnAxis(int axis, float length) {
  return KPoint(axis == KManipulator::AxisX ? length : 0.0f,
                axis == KManipulator::AxisY ? length : 0.0f,
                axis == KManipulator::AxisZ ? length : 0.0f);
}

// The square of the axes first and second: its edge arrows run from the
// far end of each side along the other axis.
struct PlaneHandle {
  int first, second;
  Colour colour;
};

void DrawMoveSet(GLUquadric* q, const Sizes& u, int activeAxes, int shift) {
  const float a = KManipulator::SquareSide;
  const struct {
    int axis;
    Colour colour;
  } arrows[] = {{KManipulator::AxisX, {0.4f, 0.4f, 1.0f, 0.8f}},
                {KManipulator::AxisY, {1.0f, 0.8f, 0.0f, 0.8f}},
                {KManipulator::AxisZ, {1.0f, 0.0f, 0.0f, 0.8f}}};
  for (const auto& arrow : arrows) {
    // An arrow lights up only on its exact code: with shift 3 the X arrow needs 8, and the square
    // code 24 (X and Y) leaves it in its own colour.
    SetColour(activeAxes == arrow.axis << shift ? White : arrow.colour);
    DrawArrowAt(q, u, AxisArrow, KPoint(), arrow.axis);
  }
  const PlaneHandle planes[] = {
      {KManipulator::AxisX, KManipulator::AxisY, {0.7f, 0.6f, 0.5f, 0.8f}},
      {KManipulator::AxisX, KManipulator::AxisZ, {0.7f, 0.2f, 0.5f, 0.8f}},
      {KManipulator::AxisY, KManipulator::AxisZ, {1.0f, 0.4f, 0.0f, 0.8f}}};
  auto lit = [&](const PlaneHandle& p) {
    const int code = (p.first | p.second) << shift;
    // A square needs both its bits, and further bits do not put it out: at shift 0, code 7 lights
    // all three.
    return (activeAxes & code) == code;
  };
  for (const PlaneHandle& p : planes) {
    SetColour(lit(p) ? White : p.colour);
    // For X and Y this arrow runs from (0, 0.2) to (0.2, 0.2) and the next from (0.2, 0) to the
    // same corner, along the square's outer edges.
    DrawArrowAt(q, u, EdgeArrow, OnAxis(p.second, a), p.first);
    DrawArrowAt(q, u, EdgeArrow, OnAxis(p.first, a), p.second);
  }
  // The vertices carry no normals, so lighting would shade the squares by whatever normal was set
  // last. The switch comes before glBegin because glDisable is not allowed inside the pair.
  glDisable(GL_LIGHTING);
  glBegin(GL_TRIANGLES);
  for (const PlaneHandle& p : planes) {
    SetColour(lit(p) ? Colour{1.0f, 1.0f, 1.0f, 0.8f} : p.colour);
    Square(u, OnAxis(p.second, a), OnAxis(p.first, a));
  }
  glEnd();
  glEnable(GL_LIGHTING);
}

// A square prism of 4 slices turned by 45 degrees: a box or a bar along +Z
// from -half to +half.
void DrawPrism(GLUquadric* q, const Sizes& u, double radius, double half, int stacks) {
  // Four slices put the corners on the axes, and the turn brings the faces square to them. The
  // radius reaches a corner, so 0.15 gives a half side of about 0.106.
  glRotatef(45.0f, 0.0f, 0.0f, 1.0f);
  glTranslated(0.0, 0.0, u(-half));
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0.0, u(radius), 4, 32);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluCylinder(q, u(radius), u(radius), u(2.0 * half), 4, stacks);
  glTranslated(0.0, 0.0, u(2.0 * half));
  gluDisk(q, 0.0, u(radius), 4, 32);
}

void DrawScaleSet(GLUquadric* q, const Sizes& u, int activeAxes) {
  glPushMatrix();
  SetColour((activeAxes & 7) == 7 ? White : Colour{0.93f, 0.72f, 0.54f, 1.0f});
  DrawPrism(q, u, 0.15, 0.1, 1);
  glPopMatrix();
  const struct {
    int axis;
    Colour colour;
  } bars[] = {{KManipulator::AxisX, {0.4f, 0.4f, 1.0f, 0.6f}},
              {KManipulator::AxisY, {1.0f, 0.8f, 0.0f, 0.6f}},
              {KManipulator::AxisZ, {1.0f, 0.0f, 0.0f, 0.6f}}};
  for (const auto& bar : bars) {
    glPushMatrix();
    EnterAxis(bar.axis);
    SetColour((activeAxes & bar.axis) != 0 ? White : bar.colour);
    DrawPrism(q, u, 0.04, KManipulator::BarHalfLength, 32);
    glPopMatrix();
  }
}

void DrawRing(GLUquadric* q, const Sizes& u, int axis, bool lit, const Colour& band,
              const Colour& stripe) {
  const double r = KManipulator::RingRadius;
  const double inner = 0.475;
  glPushMatrix();
  EnterAxis(axis);
  SetColour(lit ? White : band);
  // The band spans -0.025 to 0.025 along the ring's axis. The stripes lie outside it, from 0.025
  // to 0.035 and, after the step back of 0.06, from -0.035 to -0.025; they keep their colour when
  // the ring is lit.
  glTranslated(0.0, 0.0, u(-0.025));
  gluCylinder(q, u(r), u(r), u(0.05), 32, 32);
  gluCylinder(q, u(r), u(r), u(0.05), 32, 32);
  glTranslated(0.0, 0.0, u(0.05));
  gluDisk(q, u(inner), u(r), 32, 1);
  SetColour(stripe);
  gluCylinder(q, u(r), u(r), u(0.01), 32, 1);
  glTranslated(0.0, 0.0, u(-0.06));
  gluCylinder(q, u(r), u(r), u(0.01), 32, 1);
  SetColour(lit ? White : band);
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, u(inner), u(r), 32, 1);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  glPopMatrix();
}

void DrawRingSet(GLUquadric* q, const Sizes& u, int rings, int activeAxes) {
  const struct {
    int axis;
    Colour band, stripe;
  } all[] = {{KManipulator::AxisX, {0.4f, 0.4f, 1.0f, 0.5f}, {0.4f, 0.4f, 1.0f, 0.8f}},
             {KManipulator::AxisY, {1.0f, 0.8f, 0.0f, 0.5f}, {0.8f, 0.8f, 0.4f, 0.8f}},
             {KManipulator::AxisZ, {1.0f, 0.0f, 0.0f, 0.5f}, {0.8f, 0.4f, 0.4f, 0.8f}}};
  for (const auto& ring : all)
    if ((rings & ring.axis) != 0)
      DrawRing(q, u, ring.axis, (activeAxes & ring.axis) != 0, ring.band, ring.stripe);
}

// The tangent of the grabbed ring at the grab point, as long as the ring's
// diameter, in the colour of the lowest axis bit.
void DrawGuideLine(int activeAxes, const KRingPoints& ring) {
  glLineWidth(KScreenPixels::Of(2.0f));
  glDisable(GL_LIGHTING);
  if ((activeAxes & KManipulator::AxisX) != 0)
    glColor4f(0.2f, 0.2f, 1.0f, 1.0f);
  else if ((activeAxes & KManipulator::AxisY) != 0)
    glColor4f(1.0f, 1.0f, 0.2f, 1.0f);
  else if ((activeAxes & KManipulator::AxisZ) != 0)
    glColor4f(1.0f, 0.2f, 0.2f, 1.0f);
  // The three ring points fix the ring's plane, and the cross product of the radius with its
  // normal lies along the tangent. The sign does not matter, because the line runs both ways from
  // the grab point.
  KPlane plane;
  plane.Set(ring.Center, ring.Grab, ring.Ahead);
  KVector r;
  r.Set(ring.Grab, ring.Center);
  KVector t;
  t.Cross(r, plane.Normal);
  const KPoint from = ring.Grab + t;
  const KPoint to = ring.Grab - t;
  glBegin(GL_LINES);
  glVertex3f(from.x, from.y, from.z);
  glVertex3f(to.x, to.y, to.z);
  glEnd();
  glEnable(GL_LIGHTING);
  glLineWidth(KScreenPixels::Of(1.0f));
}

// Leaves one matrix pushed, which the caller pops once the set is drawn.
void EnterFrame(const KMatrix& frame) {
  glPushMatrix();
  glMultMatrixd(frame.e);
}

}  // namespace

void KManipulatorDrawing::Draw(const KManipulatorLayout& layout, int activeAxes, bool dragging,
                               const KRingPoints& ring) {
  glPushMatrix();
  // The quadrics face outward counter-clockwise: under the overlays'
  // clockwise fronts only their inner sides would be drawn, lit from behind
  // and black. The winding the caller had comes back at the end.
  glPushAttrib(GL_POLYGON_BIT);
  glFrontFace(GL_CCW);
  // An invalid layout may come from a zero scale, so it gets no quadric and skips the drawing, as
  // a failed allocation does; the two pops at the end still run.
  GLUquadric* q = layout.Valid ? gluNewQuadric() : nullptr;
  if (q != nullptr) {
    const Sizes u(layout.Scale);
    if (layout.Move) {
      EnterFrame(layout.MoveFrame);
      DrawMoveSet(q, u, activeAxes, 0);
      glPopMatrix();
    }
    if (layout.Target) {
      EnterFrame(layout.TargetFrame);
      DrawMoveSet(q, u, activeAxes, KManipulator::TargetShift);
      glPopMatrix();
    }
    if (layout.ScaleSet) {
      // The quadric's smooth normals would grade the light across a prism's corners; flat shading
      // keeps its faces distinct.
      glShadeModel(GL_FLAT);
      EnterFrame(layout.ScaleFrame);
      DrawScaleSet(q, u, activeAxes);
      glPopMatrix();
      glShadeModel(GL_SMOOTH);
    }
    if (layout.Rings != 0) {
      // Without the depth test the rings and the guide line show through geometry in front of
      // them, and what is drawn later covers what came before.
      glDisable(GL_DEPTH_TEST);
      EnterFrame(layout.RingFrame);
      DrawRingSet(q, u, layout.Rings, activeAxes);
      glPopMatrix();
      if (dragging && activeAxes != 0) DrawGuideLine(activeAxes, ring);
      glEnable(GL_DEPTH_TEST);
    }
    gluDeleteQuadric(q);
  }
  glPopAttrib();
  glPopMatrix();
}
