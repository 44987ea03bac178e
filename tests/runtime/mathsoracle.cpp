// The maths oracle: the editor's easing curves and matrix operations over
// a table of cases, written as text for the runtime's interpreter test
// (MathsOracleTest.hx), which replays every case with the runtime's ports
// and compares.
//
//   runtime_maths_oracle <output file>
//
// Lines, tokens separated by spaces:
//   ease <type> <t> <p1> <p2> <p3> <value>
//   matrix <operations> = <16 numbers in column order>
//   euler <operations> = <x> <y> <z>
//   transform <operations> point <x> <y> <z> = <x> <y> <z>
// Operations, separated by " ; ", start from the identity: "T x y z"
// (Translate), "S x y z" (Scale), "X a", "Y a", "Z a" (the rotations),
// "L ux uy uz px py pz qx qy qz" (LookAt, which loads), "O ..." (the same
// for SetOrientation). Floats are written with 9 significant digits and
// doubles with 17, so each reads back as the value written.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/keasing.h"
#include "core/kmatrix.h"
#include "core/kpoint.h"
#include "core/krotate.h"
#include "core/kvector.h"

namespace {

std::vector<float> Floats(std::istringstream& in, int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (float& x : v) in >> x;
  return v;
}

// The matrix of an operation list.
KMatrix Apply(const std::string& operations) {
  KMatrix m;
  std::istringstream list(operations);
  std::string step;
  while (std::getline(list, step, ';')) {
    std::istringstream in(step);
    std::string op;
    in >> op;
    if (op == "T" || op == "S") {
      const auto v = Floats(in, 3);
      if (op == "T")
        m.Translate(v[0], v[1], v[2]);
      else
        m.Scale(v[0], v[1], v[2]);
    } else if (op == "X" || op == "Y" || op == "Z") {
      const float a = Floats(in, 1)[0];
      if (op == "X")
        m.RotateX(a);
      else if (op == "Y")
        m.RotateY(a);
      else
        m.RotateZ(a);
    } else if (op == "L" || op == "O") {
      const auto v = Floats(in, 9);
      const KVector up(v[0], v[1], v[2]);
      const KPoint p(v[3], v[4], v[5]), q(v[6], v[7], v[8]);
      if (op == "L")
        m.LookAt(up, p, q);
      else
        m.SetOrientation(up, p, q);
    }
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: runtime_maths_oracle <output file>\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "runtime_maths_oracle: cannot write %s\n", argv[1]);
    return 1;
  }

  // Every type (and two that are none), the parameters the editors offer
  // and some beyond, over the segment and a little outside it.
  const float parameters[][3] = {{1, -1, -1}, {0, -1, -1}, {-1, -1, -1},        {0.5f, -1, -1},
                                 {0, 0, 0},   {1, 0, 0},   {1.5f, 0, 0},        {3, 0.5f, -0.5f},
                                 {5, -1, 1},  {20, 1, -1}, {2.7f, -0.3f, 0.8f}, {-0.5f, 0, 0}};
  for (int type = -1; type <= 7; ++type)
    for (const auto& p : parameters)
      for (int i = -2; i <= 66; ++i) {
        const float t = static_cast<float>(i) / 64.0f;
        std::fprintf(out, "ease %d %.9g %.9g %.9g %.9g %.9g\n", type, t, p[0], p[1], p[2],
                     EaseValue(type, t, p[0], p[1], p[2]));
      }
  for (float t : {0.1f, 1.0f / 3.0f, 2.0f / 3.0f, 0.3f, 0.7f, 0.99f})
    std::fprintf(out, "ease 4 %.9g 1 0 0 %.9g\n", t, EaseValue(4, t, 1, 0, 0));

  const char* matrices[] = {
      "T 1 2 3",
      "S 2 3 4",
      "Z 90",
      "Z 30 ; Y 20 ; X 10",
      "T 1 -2 0.5 ; Z -45 ; Y 170 ; X 33.3 ; S 0.5 2 -1",
      "T 0 0 -10 ; X -80 ; Z -10 ; T 0.25 -3 1 ; S 2.7272727 2.7272727 2.7272727",
      "L 0 0 1 -2 0 0 0 0 0",
      "L 0.3 -0.2 0.9 4 5 6 -1 0.5 2 ; T -4 -5 -6",
      "L 0 0 1 0 0 5 0 0 0",
      "O 0 1 0 0 0 5 0 0 0",
      "T -8 -8 5 ; O 0.1 0.2 0.97 -8 -8 5 0 0 0",
      "X 1e-3 ; Y 90 ; Z 0",
      "Y 90",
      "X -90 ; Y 0 ; Z 180",
  };
  for (const char* ops : matrices) {
    const KMatrix m = Apply(ops);
    std::fprintf(out, "matrix %s =", ops);
    for (double v : m.e) std::fprintf(out, " %.17g", v);
    std::fprintf(out, "\n");
    KRotate r;
    m.GetRotation(r);
    std::fprintf(out, "euler %s = %.9g %.9g %.9g\n", ops, r.x, r.y, r.z);
    const KPoint points[] = {KPoint(1, 0, 0), KPoint(0.5f, -2, 3), KPoint(-7, 11, 0.125f)};
    for (const KPoint& p : points) {
      const KPoint t = p.Transform(m);
      std::fprintf(out, "transform %s point %.9g %.9g %.9g = %.9g %.9g %.9g\n", ops, p.x, p.y, p.z,
                   t.x, t.y, t.z);
    }
  }
  std::fclose(out);
  return 0;
}
