#include "objects/kselectionframe.h"

#include <GL/gl.h>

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
  std::vector<KPoint> out;
  out.reserve(2 * SegmentCount);
  AddEdge(out, KPoint(lo.x, lo.y, lo.z), 0, box, quarter);
  AddEdge(out, KPoint(lo.x, lo.y, lo.z), 1, box, quarter);
  AddEdge(out, KPoint(lo.x, lo.y, lo.z), 2, box, quarter);
  AddEdge(out, KPoint(hi.x, lo.y, lo.z), 1, box, quarter);
  AddEdge(out, KPoint(hi.x, lo.y, lo.z), 2, box, quarter);
  AddEdge(out, KPoint(lo.x, hi.y, lo.z), 0, box, quarter);
  AddEdge(out, KPoint(lo.x, hi.y, lo.z), 2, box, quarter);
  AddEdge(out, KPoint(lo.x, lo.y, hi.z), 0, box, quarter);
  AddEdge(out, KPoint(lo.x, lo.y, hi.z), 1, box, quarter);
  AddEdge(out, KPoint(hi.x, hi.y, lo.z), 2, box, quarter);
  AddEdge(out, KPoint(hi.x, lo.y, hi.z), 1, box, quarter);
  AddEdge(out, KPoint(lo.x, hi.y, hi.z), 0, box, quarter);
  return out;
}

void KSelectionFrame::Draw(const KBoundBox& box) {
  glDisable(GL_LIGHTING);
  glColor4f(1.0f, 0.89f, 0.0f, 1.0f);
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  for (const KPoint& p : Segments(box)) glVertex3f(p.x, p.y, p.z);
  glEnd();
  glLineWidth(1.0f);
}
