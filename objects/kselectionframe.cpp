#include "objects/kselectionframe.h"

#include <GL/gl.h>

#include "core/kscreenpixels.h"

namespace {

// The two end pieces of the edge from a along axis (0 x, 1 y, 2 z) to the
// box's maximum on that axis.
void AddEdge(std::vector<KPoint>& out, KPoint a, int axis, const KBoundBox& box,
             const KPoint& quarter) {
  float KPoint::*const component[3] = {&KPoint::x, &KPoint::y, &KPoint::z};
  float KPoint::*c = component[axis];
  KPoint inner = a;
  inner.*c += quarter.*c;
  out.push_back(a);
  out.push_back(inner);
  KPoint b = a;
  b.*c = box.Max.*c;
  KPoint back = b;
  back.*c -= quarter.*c;
  out.push_back(b);
  out.push_back(back);
}

}  // namespace

std::vector<KPoint> KSelectionFrame::Segments(const KBoundBox& box) {
  const KPoint& lo = box.Min;
  const KPoint& hi = box.Max;
  const KPoint quarter((hi.x - lo.x) * 0.25f, (hi.y - lo.y) * 0.25f, (hi.z - lo.z) * 0.25f);
  // Each edge by the corner at its minimum end (false: min, true: max per
  // axis) and its axis.
  struct Edge {
    bool x, y, z;
    int axis;
  };
  static constexpr Edge Edges[12] = {
      {false, false, false, 0}, {false, false, false, 1}, {false, false, false, 2},
      {true, false, false, 1},  {true, false, false, 2},  {false, true, false, 0},
      {false, true, false, 2},  {false, false, true, 0},  {false, false, true, 1},
      {true, true, false, 2},   {true, false, true, 1},   {false, true, true, 0}};
  std::vector<KPoint> out;
  out.reserve(2 * SegmentCount);
  for (const Edge& e : Edges)
    AddEdge(out, KPoint(e.x ? hi.x : lo.x, e.y ? hi.y : lo.y, e.z ? hi.z : lo.z), e.axis, box,
            quarter);
  return out;
}

void KSelectionFrame::SetLineColor(bool selected) {
  if (selected)
    glColor4f(1.0f, 0.89f, 0.0f, 1.0f);
  else
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void KSelectionFrame::Draw(const KBoundBox& box) {
  glDisable(GL_LIGHTING);
  SetLineColor(true);
  glLineWidth(KScreenPixels::Of(1.0f));
  glBegin(GL_LINES);
  for (const KPoint& p : Segments(box)) glVertex3f(p.x, p.y, p.z);
  glEnd();
  glLineWidth(KScreenPixels::Of(1.0f));
}
