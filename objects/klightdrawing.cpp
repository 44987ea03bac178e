/*
 * Draws a light's symbol with immediate-mode OpenGL and tests the mouse against a box around its
 * body. Draw and HitTestBody place the symbol by the same translation and rotation order and
 * divide the same lengths by the projection's scale, so a change to one needs the matching change
 * in the other. Both read the pose from Parameters, so a light being dragged is drawn and picked
 * where it currently stands. DrawSplines leaves the motion path to the position track.
 */
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "core/kmatrix.h"
#include "core/kmouseinfo.h"
#include "core/kprojectioninfo.h"
#include "core/kscreenpixels.h"
#include "objects/kbodyhittest.h"
#include "objects/klight.h"
#include "objects/kobjectscene.h"
#include "objects/kselectionframe.h"

namespace {

constexpr double Pi = 3.141592653589793;

double Sin(int degrees) { return std::sin(degrees * Pi / 180.0); }
double Cos(int degrees) { return std::cos(degrees * Pi / 180.0); }

// A point of the circle of radius r at the angle: (r sin a, r cos a).
float Sx(float r, int a) { return static_cast<float>(r * Sin(a)); }
// Angle 0 lies on the second axis and 90 on the first: with r = 2 they give (0, 2) and about (2,
// 0).
float Cy(float r, int a) { return static_cast<float>(r * Cos(a)); }

}  // namespace

void KLight::Draw(bool selected, const KProjectionInfo& projection) const {
  // Divides every length below, so it must not be zero. At a scale of 0.5 the sphere's radius is
  // 0.05 / 0.5 = 0.1 scene units.
  const float v = projection.Scale;
  const KColor& colour = Parameters.Color;
  glDisable(GL_LIGHTING);
  GLUquadric* quadric = gluNewQuadric();
  const KPoint& p = Parameters.Position;
  glPushMatrix();
  glTranslatef(p.x, p.y, p.z);
  if (Parameters.Type == TypePoint) {
    glColor4f(colour.r, colour.g, colour.b, 0.6f);
    gluSphere(quadric, 0.05 / v, 20, 20);
    KSelectionFrame::SetLineColor(selected);
    // The lines need their plain colour, so lighting is switched off here whatever state the call
    // above leaves.
    glDisable(GL_LIGHTING);
    glLineWidth(KScreenPixels::Of(1.0f));
    const float r = 0.07f / v;
    glBegin(GL_LINES);
    // Each step adds one ten-degree chord to three circles, in the XY, YZ and XZ planes. The last
    // step runs from 350 to 360 and closes them.
    for (int a = 0; a < 360; a += 10) {
      glVertex3f(Sx(r, a), Cy(r, a), 0.0f);
      glVertex3f(Sx(r, a + 10), Cy(r, a + 10), 0.0f);
      glVertex3f(0.0f, Sx(r, a), Cy(r, a));
      glVertex3f(0.0f, Sx(r, a + 10), Cy(r, a + 10));
      glVertex3f(Sx(r, a), 0.0f, Cy(r, a));
      glVertex3f(Sx(r, a + 10), 0.0f, Cy(r, a + 10));
    }
    glEnd();
    // This branch returns early, so it has to restore lighting, pop the matrix and free the
    // quadric itself.
    glEnable(GL_LIGHTING);
    glPopMatrix();
    gluDeleteQuadric(quadric);
    return;
  }

  const KPoint& angles = Parameters.Rotation;
  // Z, Y, X as in MultLocalMatrix; another order would turn the symbol away from its hit box.
  glRotatef(angles.z, 0.0f, 0.0f, 1.0f);
  glRotatef(angles.y, 0.0f, 1.0f, 0.0f);
  glRotatef(angles.x, 1.0f, 0.0f, 0.0f);
  glColor4f(colour.r, colour.g, colour.b, 0.6f);
  // The disc is drawn once per orientation, which gives each side a front face and keeps it
  // visible from both when back faces are culled.
  gluQuadricOrientation(quadric, GLU_OUTSIDE);
  gluDisk(quadric, 0.0, 0.05 / v, 32, 32);
  gluQuadricOrientation(quadric, GLU_INSIDE);
  gluDisk(quadric, 0.0, 0.05 / v, 32, 32);
  glTranslatef(0.0f, 0.0f, 0.25f / v);
  gluQuadricOrientation(quadric, GLU_OUTSIDE);
  // The cone narrows from radius 0.04 / v to a tip 0.1 / v further along Z; the disc after it
  // closes the base, facing back.
  gluCylinder(quadric, 0.04 / v, 0.0, 0.1 / v, 32, 32);
  gluQuadricOrientation(quadric, GLU_INSIDE);
  gluDisk(quadric, 0.0, 0.04 / v, 32, 32);
  // Undoes the shift to the cone, so that the lines and the tube start at the light's position.
  glTranslatef(0.0f, 0.0f, -0.25f / v);

  const float r = 0.05f / v;
  const float length = 0.2f / v;
  KSelectionFrame::SetLineColor(selected);
  glDisable(GL_LIGHTING);
  glLineWidth(KScreenPixels::Of(1.0f));
  glBegin(GL_LINES);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, length);
  // The rims of the tube, at its start and its end, followed by four lengthwise edges and two
  // diameters across the start.
  for (int a = 0; a < 360; a += 10) {
    for (const float z : {0.0f, length}) {
      glVertex3f(Sx(r, a), Cy(r, a), z);
      glVertex3f(Sx(r, a + 10), Cy(r, a + 10), z);
    }
  }
  for (int a = 0; a < 360; a += 90) {
    glVertex3f(Sx(r, a), Cy(r, a), 0.0f);
    glVertex3f(Sx(r, a), Cy(r, a), length);
  }
  for (int a = 0; a <= 90; a += 90) {
    glVertex3f(Sx(r, a), Cy(r, a), 0.0f);
    glVertex3f(Sx(r, a + 180), Cy(r, a + 180), 0.0f);
  }
  glEnd();

  // The tube, fading along the direction.
  glEnable(GL_LIGHTING);
  glBegin(GL_TRIANGLES);
  for (int a = 0; a < 360; a += 10) {
    const float x1 = Sx(r, a), y1 = Cy(r, a);
    const float x2 = Sx(r, a + 10), y2 = Cy(r, a + 10);
    // The middle of the chord points straight out from the axis, so normalised it serves as one
    // flat normal for the facet.
    const float nx = (x1 + x2) / 2.0f, ny = (y1 + y2) / 2.0f;
    const double n = std::sqrt(static_cast<double>(nx) * nx + static_cast<double>(ny) * ny);
    // Guards the division for a radius so small that the squares vanish.
    if (n > 0.0)
      glNormal3f(static_cast<float>(nx / n), static_cast<float>(ny / n), 0.0f);
    else
      glNormal3f(0.0f, 0.0f, 0.0f);
    auto near = [&](float x, float y) {
      glColor4f(colour.r, colour.g, colour.b, 0.6f);
      glVertex3f(x, y, 0.0f);
    };
    // Alpha falls from 0.6 at the start to 0 here; the fade between them shows only with blending
    // and smooth shading on.
    auto far = [&](float x, float y) {
      glColor4f(colour.r, colour.g, colour.b, 0.0f);
      glVertex3f(x, y, length);
    };
    // Two triangles share the diagonal from near 1 to far 2. Both run counter-clockwise seen from
    // outside, in agreement with the outward normal.
    near(x2, y2);
    near(x1, y1);
    far(x2, y2);
    near(x1, y1);
    far(x1, y1);
    far(x2, y2);
  }
  glEnd();
  glPopMatrix();
  gluDeleteQuadric(quadric);
}

bool KLight::HitTestBody(const KMouseInfo& mouse, const KProjectionInfo& projection,
                         float& depth) const {
  KMatrix m = projection.ProjectedViewMatrix;
  MultLocalMatrix(m);
  const float v = projection.Scale;
  // Half the side of the box: it encloses the sphere of a point light, or the tube of a
  // directional one from 0 to 0.2 / v along its own Z.
  const float a = 0.05f / v;
  KPoint corners[8];
  if (Parameters.Type == TypePoint)
    KBodyHitTest::Corners(KPoint(-a, -a, -a), KPoint(a, a, a), corners);
  else
    KBodyHitTest::Corners(KPoint(-a, -a, 0.0f), KPoint(a, a, 0.2f / v), corners);
  return KBodyHitTest::Test(m, corners, mouse, depth);
}

void KLight::DrawSplines(const KProjectionInfo& projection, bool moveMode) const {
  if (Scene == nullptr) return;
  // The push and pop keep matrix changes made while drawing the path from reaching the caller.
  glPushMatrix();
  if (PositionSpline != nullptr)
    PositionSpline->Draw(Scene->GetCurrentFrame(), projection, moveMode);
  glPopMatrix();
}
