/*
 * Checks the matrix against hand-written row tables, its own inverse and angles or scales read
 * back after being applied. Elements are stored column by column while the tables are written row
 * by row, so a helper transposes them on the way in. Each operation multiplies on the right, which
 * makes the last one called the first to act on a point; the expected values below depend on that
 * order.
 */
#include "core/kmatrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/kpoint.h"
#include "core/krotate.h"
#include "core/kvector.h"

namespace {

void ExpectIdentity(const KMatrix& m, double tol = 0) {
  // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(m.e[i], (i % 5 == 0) ? 1.0 : 0.0, tol) << "element " << i;
}

void ExpectMatrix(const KMatrix& m, const KMatrix& expected, double tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.e[i], expected.e[i], tol) << "element " << i;
}

KMatrix FromRows(const double rows[4][4]) {
  KMatrix m;
  // Row r, column c lives at e[c * 4 + r], so the translation in the last column lands in e[12] to
  // e[14].
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.e[c * 4 + r] = rows[r][c];
  return m;
}

// A matrix with nothing special about it.
KMatrix Sample() {
  const double rows[4][4] = {
      {2, -1, 0.5, 3}, {0.25, 4, -2, 1}, {1, 0, 3, -1}, {0.5, 0.1, -0.2, 1.5}};
  return FromRows(rows);
}

TEST(KMatrixTest, StartsAsIdentityAndLoadIdentityResets) {
  KMatrix m;
  ExpectIdentity(m);
  m = Sample();
  m.LoadIdentity();
  ExpectIdentity(m);
}

TEST(KMatrixTest, DeterminantAndInverse) {
  const double rows[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 5}};
  EXPECT_DOUBLE_EQ(FromRows(rows).Determinant(), 120);
  const double swapRows[4][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  EXPECT_DOUBLE_EQ(FromRows(swapRows).Determinant(), -1);

  const KMatrix sample = Sample();
  KMatrix inverse = sample;
  ASSERT_TRUE(inverse.Invert());
  KMatrix product = sample;
  product.Multiply(inverse);
  ExpectIdentity(product, 1e-12);
  product = inverse;
  product.Multiply(sample);
  ExpectIdentity(product, 1e-12);
  EXPECT_NEAR(inverse.Determinant(), 1 / sample.Determinant(), 1e-12);
}

// With the rest of the matrix an identity, the determinant equals the scale. Its size counts, not
// its sign, and 1e-10 itself still inverts.
TEST(KMatrixTest, InvertRefusesDeterminantsBelowTheThreshold) {
  struct Case {
    double scale;
    bool inverts;
  };
  const Case cases[] = {{5e-11, false}, {-5e-11, false}, {0, false}, {1e-10, true}, {-1e-10, true}};
  for (const Case& c : cases) {
    KMatrix m;
    m.e[0] = c.scale;
    // The matrix maps x to scale * x + 7, so the inverse maps x to x / scale - 7 / scale, which is
    // where the expected e[12] comes from.
    m.e[12] = 7;
    const KMatrix before = m;
    EXPECT_EQ(m.Invert(), c.inverts) << c.scale;
    if (c.inverts) {
      EXPECT_DOUBLE_EQ(m.e[0], 1 / c.scale);
      EXPECT_DOUBLE_EQ(m.e[12], -7 / c.scale);
    } else {
      // A refused inversion leaves the matrix exactly as it was.
      ExpectMatrix(m, before, 0);
    }
  }
}

TEST(KMatrixTest, OperationsPostMultiply) {
  const double a = 35 * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double t[4][4] = {{1, 0, 0, 1.5}, {0, 1, 0, -2}, {0, 0, 1, 3}, {0, 0, 0, 1}};
  const double sc[4][4] = {{2, 0, 0, 0}, {0, -3, 0, 0}, {0, 0, 0.5, 0}, {0, 0, 0, 1}};
  const double rx[4][4] = {{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}};
  const double ry[4][4] = {{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}};
  const double rz[4][4] = {{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  struct Case {
    const char* name;
    void (*apply)(KMatrix&);
    const double (*rows)[4];
  };
  const Case cases[] = {
      {"Translate", [](KMatrix& m) { m.Translate(1.5f, -2, 3); }, t},
      {"Scale", [](KMatrix& m) { m.Scale(2, -3, 0.5f); }, sc},
      {"RotateX", [](KMatrix& m) { m.RotateX(35); }, rx},
      {"RotateY", [](KMatrix& m) { m.RotateY(35); }, ry},
      {"RotateZ", [](KMatrix& m) { m.RotateZ(35); }, rz},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Starting from a matrix without symmetry tells right multiplication from left; from the
    // identity both would give the same result.
    KMatrix got = Sample();
    k.apply(got);
    KMatrix expected = Sample();
    expected.Multiply(FromRows(k.rows));
    ExpectMatrix(got, expected, 1e-12);
  }

  // A positive quarter turn takes +X to +Y, seen in the first column (0, 1), and +Y to -X, seen in
  // the second (-1, 0).
  KMatrix turn;
  turn.RotateZ(90);
  EXPECT_NEAR(turn.e[0], 0, 1e-15);
  EXPECT_DOUBLE_EQ(turn.e[1], 1);
  EXPECT_DOUBLE_EQ(turn.e[4], -1);
  EXPECT_NEAR(turn.e[5], 0, 1e-15);
}

TEST(KMatrixTest, TranslationAndScaleReadBack) {
  KMatrix m;
  m.Translate(1, 2, 3);
  KPoint p;
  m.GetTranslation(p);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 2);
  EXPECT_EQ(p.z, 3);
  m.RotateY(40);
  // Scaling last multiplies the columns of the rotation, which have length 1, so their lengths
  // become 2, 3 and 4 whatever the turn.
  m.Scale(2, 3, 4);
  float sx, sy, sz;
  m.GetScale(sx, sy, sz);
  EXPECT_FLOAT_EQ(sx, 2);
  EXPECT_FLOAT_EQ(sy, 3);
  EXPECT_FLOAT_EQ(sz, 4);
}

TEST(KMatrixTest, GetRotationReturnsTheEulerAngles) {
  struct Case {
    float x, y, z;
  };
  // Y stays strictly between -90 and 90 in these cases, where the three angles are unique; at the
  // ends they are not.
  const Case cases[] = {{10, 20, 30},   {0, 0, 0},       {-120, 45, 170},
                        {90, -60, -90}, {179, 89, -179}, {0, -89.9f, 45}};
  for (const Case& c : cases) {
    KMatrix m;
    // GetRotation's angles belong to this order, Z then Y then X, and rebuild the matrix only when
    // applied the same way.
    m.RotateZ(c.z);
    m.RotateY(c.y);
    m.RotateX(c.x);
    KRotate r;
    m.GetRotation(r);
    EXPECT_NEAR(r.x, c.x, 1e-3) << c.x << "," << c.y << "," << c.z;
    EXPECT_NEAR(r.y, c.y, 1e-3);
    EXPECT_NEAR(r.z, c.z, 1e-3);
  }
}

// At Y = 90 only the difference of X and Z matters, so Z 30 and X 10 read back as Z 0 and X -20;
// at Y = -90 it is their sum, X 40. X is therefore checked through the rebuilt matrix.
TEST(KMatrixTest, GetRotationAtTheGimbalLockPutsTheTurnIntoX) {
  for (float y : {90.0f, -90.0f}) {
    KMatrix m;
    m.RotateZ(30);
    m.RotateY(y);
    m.RotateX(10);
    KRotate r;
    m.GetRotation(r);
    EXPECT_EQ(r.z, 0);
    EXPECT_NEAR(r.y, y, 1e-3);
    // The angles rebuild the same matrix.
    KMatrix rebuilt;
    rebuilt.RotateZ(r.z);
    rebuilt.RotateY(r.y);
    rebuilt.RotateX(r.x);
    ExpectMatrix(rebuilt, m, 1e-5);
  }
}

TEST(KMatrixTest, OrientationAndLookAtShareOneBasis) {
  KMatrix o;
  // Looking from +Z toward the origin with +Y up is the neutral pose, so the basis is exactly the
  // identity.
  o.SetOrientation(KVector(0, 1, 0), KPoint(0, 0, 5), KPoint(0, 0, 0));
  ExpectIdentity(o, 0);

  const KVector up(0, 2, 0.3f);
  const KPoint eye(3, 4, 5), target(-1, 0.5f, 2);
  KMatrix orientation, view;
  orientation.SetOrientation(up, eye, target);
  view.LookAt(up, eye, target);
  // The indices are swapped on one side: the view is the transpose of the orientation, which for a
  // pure rotation is also its inverse.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(view.e[c * 4 + r], orientation.e[r * 4 + c]) << r << "," << c;
  // The view turns the direction toward the target into -Z and keeps +Y up.
  KVector forward;
  // The end point comes first: this is target minus eye, (-4, -3.5, -3) before normalizing.
  forward.Set(target, eye);
  forward.Normalize();
  const KPoint ahead = KPoint(forward.x, forward.y, forward.z).Transform(view);
  EXPECT_NEAR(ahead.x, 0, 1e-6);
  EXPECT_NEAR(ahead.y, 0, 1e-6);
  EXPECT_NEAR(ahead.z, -1, 1e-6);
  // The up vector is not perpendicular to the line of sight, so in the view it may lean along Z;
  // only its X and the sign of its Y are fixed.
  const KPoint upInView = KPoint(up.x, up.y, up.z).Transform(view);
  EXPECT_NEAR(upInView.x, 0, 1e-6);
  EXPECT_GT(upInView.y, 0);
  // An orthonormal basis: the determinant is 1 and no translation.
  EXPECT_NEAR(view.Determinant(), 1, 1e-6);
  // The eye's position does not appear here: eye and target give the view its direction only.
  EXPECT_EQ(view.e[12], 0);
  EXPECT_EQ(view.e[15], 1);
}

}  // namespace
