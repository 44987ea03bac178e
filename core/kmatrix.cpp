/*
 * Composes, inverts and takes apart 4x4 transforms held in column order. The composing steps
 * change the stored array in place and multiply on the right, so the step called last is the first
 * to act on a point. Determinant and Invert share the cofactor helpers, while SetOrientation and
 * LookAt discard what was held and write one common basis, as columns or as rows.
 */
#include "core/kmatrix.h"

#include <cmath>
#include <cstring>

#include "core/kpoint.h"
#include "core/krotate.h"
#include "core/kvector.h"

namespace {

constexpr double DegToRad = M_PI / 180.0;
constexpr double RadToDeg = 180.0 / M_PI;
// Below this |determinant| a matrix counts as singular.
constexpr double Singular = 1e-10;
// cos y at or below 2^-19 is the gimbal lock of GetRotation.
constexpr double Gimbal = 1.0 / 524288.0;

// The 3x3 determinant of rows r0..r2 and columns c0..c2 of e.
double Minor(const double* e, int r0, int r1, int r2, int c0, int c1, int c2) {
  auto at = [e](int r, int c) { return e[c * 4 + r]; };
  return at(r0, c0) * (at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1)) -
         at(r0, c1) * (at(r1, c0) * at(r2, c2) - at(r1, c2) * at(r2, c0)) +
         at(r0, c2) * (at(r1, c0) * at(r2, c1) - at(r1, c1) * at(r2, c0));
}

// The rows (or columns) other than i, in order.
void Others(int i, int out[3]) {
  // For i = 1 this gives 0, 2, 3; keeping the order matters, as a swap would flip the sign of the
  // minor.
  int k = 0;
  for (int j = 0; j < 4; ++j)
    if (j != i) out[k++] = j;
}

double Cofactor(const double* e, int r, int c) {
  int rows[3], cols[3];
  Others(r, rows);
  Others(c, cols);
  const double m = Minor(e, rows[0], rows[1], rows[2], cols[0], cols[1], cols[2]);
  return ((r + c) & 1) ? -m : m;
}

}  // namespace

KMatrix::KMatrix() { LoadIdentity(); }

void KMatrix::LoadIdentity() {
  for (double& v : e) v = 0.0;
  e[0] = e[5] = e[10] = e[15] = 1.0;
}

double KMatrix::Determinant() const {
  double d = 0.0;
  for (int c = 0; c < 4; ++c) d += e[c * 4] * Cofactor(e, 0, c);
  return d;
}

bool KMatrix::Invert() {
  const double d = Determinant();
  // Written as a negated >= so that a NaN determinant is refused too. The threshold is absolute: a
  // uniform scale of 0.0004 has determinant 6.4e-11 and counts as singular.
  if (!(std::fabs(d) >= Singular)) return false;
  // Built apart from e, because each cofactor still reads the old elements.
  double inverse[16];
  // inverse(r, c) = cofactor(c, r) / d.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) inverse[c * 4 + r] = Cofactor(e, c, r) / d;
  std::memcpy(e, inverse, sizeof(e));
  return true;
}

void KMatrix::Multiply(const KMatrix& other) {
  double old[16];
  std::memcpy(old, e, sizeof(e));
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) {
      double sum = 0.0;
      for (int i = 0; i < 4; ++i) sum += old[i * 4 + k] * other.e[j * 4 + i];
      e[j * 4 + k] = sum;
    }
}

void KMatrix::Translate(float x, float y, float z) {
  // Only column 3 changes, and the offset passes through the columns already there: after Scale(2,
  // 2, 2) on the identity, Translate(1, 0, 0) makes e[12] 2, not 1.
  for (int r = 0; r < 4; ++r) e[12 + r] = e[r] * x + e[4 + r] * y + e[8 + r] * z + e[12 + r];
}

void KMatrix::Scale(float x, float y, float z) {
  for (int r = 0; r < 4; ++r) {
    e[r] *= x;
    e[4 + r] *= y;
    e[8 + r] *= z;
  }
}

void KMatrix::RotateX(float angle) {
  const double a = angle * DegToRad, c = std::cos(a), s = std::sin(a);
  for (int r = 0; r < 4; ++r) {
    // Both old columns are saved first, since each new one mixes the two.
    const double c1 = e[4 + r], c2 = e[8 + r];
    e[4 + r] = c1 * c + c2 * s;
    e[8 + r] = -c1 * s + c2 * c;
  }
}

void KMatrix::RotateY(float angle) {
  const double a = angle * DegToRad, c = std::cos(a), s = std::sin(a);
  for (int r = 0; r < 4; ++r) {
    const double c0 = e[r], c2 = e[8 + r];
    // The signs are the reverse of those in RotateX and RotateZ: a turn of 90 degrees takes the z
    // axis to x, and x to -z.
    e[r] = c0 * c - c2 * s;
    e[8 + r] = c0 * s + c2 * c;
  }
}

void KMatrix::RotateZ(float angle) {
  const double a = angle * DegToRad, c = std::cos(a), s = std::sin(a);
  for (int r = 0; r < 4; ++r) {
    const double c0 = e[r], c1 = e[4 + r];
    e[r] = c0 * c + c1 * s;
    e[4 + r] = -c0 * s + c1 * c;
  }
}

void KMatrix::GetTranslation(KPoint& out) const {
  out = KPoint(static_cast<float>(e[12]), static_cast<float>(e[13]), static_cast<float>(e[14]));
}

void KMatrix::GetScale(float& x, float& y, float& z) const {
  auto length = [this](int c) {
    // The sum is rounded to float before the root is taken. A mirror is lost here: Scale(-2, 1, 1)
    // on the identity reads back as x = 2.
    const float sum = static_cast<float>(e[c] * e[c] + e[c + 1] * e[c + 1] + e[c + 2] * e[c + 2]);
    return static_cast<float>(std::sqrt(double(sum)));
  };
  x = length(0);
  y = length(4);
  z = length(8);
}

void KMatrix::GetRotation(KRotate& out) const {
  // Column 0 of Rz * Ry * Rx is (cos z cos y, sin z cos y, -sin y), so this root is |cos y| and y
  // comes out between -90 and 90. Scale is not divided out; differing scales in y and z would skew
  // x.
  const double cy = std::sqrt(e[0] * e[0] + e[1] * e[1]);
  if (cy > Gimbal) {
    out.x = static_cast<float>(std::atan2(e[6], e[10]) * RadToDeg);
    out.y = static_cast<float>(std::atan2(-e[2], cy) * RadToDeg);
    out.z = static_cast<float>(std::atan2(e[1], e[0]) * RadToDeg);
  } else {
    // Here e[6], e[10], e[0] and e[1] all shrink with cos y and give no usable angle. With z taken
    // as 0, e[9] is -sin x and e[5] is cos x.
    out.x = static_cast<float>(std::atan2(-e[9], e[5]) * RadToDeg);
    out.y = static_cast<float>(std::atan2(-e[2], cy) * RadToDeg);
    out.z = 0.0f;
  }
}

namespace {

// up need not be square to the line of sight, as upPrime is rebuilt from dir and side, and being
// the product of two perpendicular unit vectors it needs no normalizing. It must not be parallel
// to that line, though, or the first cross product vanishes.
void Basis(const KVector& up, const KPoint& p, const KPoint& q, KVector& side, KVector& upPrime,
           KVector& dir) {
  dir.Set(p, q);
  dir.Normalize();
  KVector u(up);
  u.Normalize();
  side.Cross(u, dir);
  side.Normalize();
  upPrime.Cross(dir, side);
}

}  // namespace

void KMatrix::SetOrientation(const KVector& up, const KPoint& p, const KPoint& q) {
  LoadIdentity();
  KVector side, upPrime, dir;
  Basis(up, p, q, side, upPrime, dir);
  const KVector* columns[3] = {&side, &upPrime, &dir};
  for (int c = 0; c < 3; ++c) {
    e[c * 4 + 0] = columns[c]->x;
    e[c * 4 + 1] = columns[c]->y;
    e[c * 4 + 2] = columns[c]->z;
  }
}

// The transpose of what SetOrientation writes, hence its inverse for a proper basis. Column 3
// stays zero, so moving the eye to the origin takes a Translate by -p afterwards.
void KMatrix::LookAt(const KVector& up, const KPoint& p, const KPoint& q) {
  LoadIdentity();
  KVector side, upPrime, dir;
  Basis(up, p, q, side, upPrime, dir);
  const KVector* rows[3] = {&side, &upPrime, &dir};
  for (int r = 0; r < 3; ++r) {
    e[0 + r] = rows[r]->x;
    e[4 + r] = rows[r]->y;
    e[8 + r] = rows[r]->z;
  }
}
