#include <GL/gl.h>

#include <cmath>

#include "core/kmatrix.h"
#include "core/kmouseinfo.h"
#include "core/kprojectioninfo.h"
#include "core/kscreenpixels.h"
#include "core/kvector.h"
#include "objects/kbodyhittest.h"
#include "objects/kcamera.h"
#include "objects/kobjectscene.h"
#include "objects/kselectionframe.h"

namespace {

constexpr double Pi = 3.141592653589793;
// Half the edge of the lens square and of the target cube.
constexpr float Lens = 0.04f;

void Line(float x1, float y1, float z1, float x2, float y2, float z2) {
  glVertex3f(x1, y1, z1);
  glVertex3f(x2, y2, z2);
}

struct Corner {
  float x, y, z;
};

void Line(const Corner& a, const Corner& b) { Line(a.x, a.y, a.z, b.x, b.y, b.z); }
void Vertex(const Corner& c) { glVertex3f(c.x, c.y, c.z); }

// One face of the target cube as two triangles, counter-clockwise seen from
// outside: centre c, half edge Lens along u and v with u x v the outward
// normal.
void CubeFace(const Corner& c, const Corner& u, const Corner& v) {
  auto at = [&](float su, float sv) {
    return Corner{c.x + Lens * (su * u.x + sv * v.x), c.y + Lens * (su * u.y + sv * v.y),
                  c.z + Lens * (su * u.z + sv * v.z)};
  };
  const Corner q[4] = {at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)};
  Vertex(q[0]);
  Vertex(q[1]);
  Vertex(q[2]);
  Vertex(q[0]);
  Vertex(q[2]);
  Vertex(q[3]);
}

// The sight line and the cube around the target at (0, 0, -d): its edges in
// the open GL_LINES batch, then its faces in a batch of their own; the lines
// batch is open again on return.
void DrawTarget(float d, bool selected) {
  const float n = -d - Lens;  // the cube's near face to the far end
  const float f = -d + Lens;
  Line(0, 0, 0, 0, 0, -d - Lens);
  const float s[4][2] = {{-Lens, -Lens}, {Lens, -Lens}, {Lens, Lens}, {-Lens, Lens}};
  for (const auto& xy : s) Line(xy[0], xy[1], n, xy[0], xy[1], f);
  for (const float z : {n, f}) {
    Line(-Lens, -Lens, z, -Lens, Lens, z);
    Line(Lens, -Lens, z, Lens, Lens, z);
  }
  for (const float z : {n, f}) {
    Line(-Lens, -Lens, z, Lens, -Lens, z);
    Line(-Lens, Lens, z, Lens, Lens, z);
  }
  glEnd();
  glColor4f(0.0f, 0.0f, 0.6f, 0.4f);
  glBegin(GL_TRIANGLES);
  const Corner x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  CubeFace({0, -Lens, -d}, x, z);
  CubeFace({0, Lens, -d}, z, x);
  CubeFace({0, 0, n}, y, x);
  CubeFace({0, 0, f}, x, y);
  CubeFace({-Lens, 0, -d}, z, y);
  CubeFace({Lens, 0, -d}, y, z);
  glEnd();
  KSelectionFrame::SetLineColor(selected);
  glBegin(GL_LINES);
}

}  // namespace

void KCamera::Draw(bool selected, const KProjectionInfo& /*projection*/) const {
  glDisable(GL_LIGHTING);
  glPushMatrix();
  ApplyModelMatrix();
  KSelectionFrame::SetLineColor(selected);
  glLineWidth(KScreenPixels::Of(1.0f));
  glBegin(GL_LINES);

  if (IsTargeted()) {
    const KVector offset(Parameters.Position.x - Parameters.Target.x,
                         Parameters.Position.y - Parameters.Target.y,
                         Parameters.Position.z - Parameters.Target.z);
    DrawTarget(static_cast<float>(offset.Length()), selected);
  }

  // The field of view: far corners in the order (+, +), (+, -), (-, -),
  // (-, +), the lens corners of the same signs.
  const double h = Parameters.FieldOfView * 0.5 * 3.1415 / 180.0;
  const float w = static_cast<float>(8.0 * std::sin(h));
  const float c = static_cast<float>(2.0 * std::cos(h));
  const float signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  Corner far[4];
  Corner lens[4];
  for (int i = 0; i < 4; ++i) {
    far[i] = {signs[i][0] * 0.3f * w, signs[i][1] * 0.2f * w, -0.4f * c};
    lens[i] = {signs[i][0] * Lens, signs[i][1] * Lens, 0.0f};
  }
  for (int i = 0; i < 4; ++i) Line(lens[i], far[i]);
  for (int i = 0; i < 4; ++i) Line(lens[i], lens[(i + 1) % 4]);

  // The body behind the lens.
  const float bx = 0.1f, by = 0.14f, bz = 0.4f;
  const float body[4][2] = {{bx, by}, {bx, -by}, {-bx, -by}, {-bx, by}};
  for (const float z : {0.0f, bz}) {
    for (int i = 0; i < 4; ++i) {
      const auto& a = body[i];
      const auto& b = body[(i + 1) % 4];
      Line(a[0], a[1], z, b[0], b[1], z);
    }
  }
  for (const auto& a : body) Line(a[0], a[1], 0.0f, a[0], a[1], bz);

  for (int i = 0; i < 4; ++i) Line(far[i], far[(i + 1) % 4]);

  // The reels: circles of radius 0.1 in the planes x = +-0.05.
  for (int a = 0; a < 360; a += 10) {
    const double r1 = a * Pi / 180.0;
    const double r2 = (a + 10) * Pi / 180.0;
    const float y1 = static_cast<float>(0.24 + 0.1 * std::sin(r1));
    const float z1 = static_cast<float>(0.1 + 0.1 * std::cos(r1));
    const float y2 = static_cast<float>(0.24 + 0.1 * std::sin(r2));
    const float z2 = static_cast<float>(0.1 + 0.1 * std::cos(r2));
    Line(0.05f, y1, z1 + 0.2f, 0.05f, y2, z2 + 0.2f);
    Line(-0.05f, y1, z1 + 0.2f, -0.05f, y2, z2 + 0.2f);
    Line(0.05f, y1, z1, 0.05f, y2, z2);
    Line(-0.05f, y1, z1, -0.05f, y2, z2);
    if (a % 90 == 0) {
      Line(0.05f, y1, z1 + 0.2f, -0.05f, y1, z1 + 0.2f);
      Line(0.05f, y1, z1, -0.05f, y1, z1);
    }
  }
  glEnd();

  // The sides of the field of view, fading to the far end, from outside
  // and then from inside.
  glBegin(GL_TRIANGLES);
  auto atLens = [](const Corner& p) {
    glColor4f(0.0f, 0.0f, 0.6f, 0.4f);
    Vertex(p);
  };
  auto atFar = [](const Corner& p) {
    glColor4f(0.0f, 0.0f, 0.6f, 0.0f);
    Vertex(p);
  };
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    atLens(lens[j]);
    atFar(far[i]);
    atLens(lens[i]);
    atFar(far[j]);
    atFar(far[i]);
    atLens(lens[j]);
  }
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    atLens(lens[i]);
    atFar(far[i]);
    atLens(lens[j]);
    atLens(lens[j]);
    atFar(far[i]);
    atFar(far[j]);
  }
  glEnd();
  glEnable(GL_LIGHTING);
  glPopMatrix();
}

bool KCamera::HitTestBody(const KMouseInfo& mouse, const KProjectionInfo& projection,
                          float& depth) const {
  KMatrix m = projection.ProjectedViewMatrix;
  m.Multiply(GetModelMatrix());
  KPoint corners[8];
  KBodyHitTest::Corners(KPoint(-0.1f, -0.14f, 0.0f), KPoint(0.1f, 0.14f, 0.4f), corners);
  return KBodyHitTest::Test(m, corners, mouse, depth);
}

void KCamera::DrawSplines(const KProjectionInfo& projection, bool moveMode) const {
  if (Scene == nullptr) return;
  glPushMatrix();
  const int frame = Scene->GetCurrentFrame();
  if (PositionSpline != nullptr) PositionSpline->Draw(frame, projection, moveMode);
  if (const KBezierSpline* target = GetTargetSpline()) target->Draw(frame, projection, moveMode);
  glPopMatrix();
}
