#pragma once

class KPoint;
class KVector;
class KRotate;

// A 4x4 transform of doubles in OpenGL column order: e[c * 4 + r] is row r of
// column c, so e can be handed to glLoadMatrixd / glMultMatrixd unchanged.
// Column 3 (e[12], e[13], e[14]) is the translation. Translate, Scale and the
// rotations post-multiply, exactly like the OpenGL calls of the same names.
class KMatrix {
 public:
  double e[16];

  // The identity.
  KMatrix();

  void LoadIdentity();
  double Determinant() const;
  // Replaces the matrix by its inverse. When |determinant| < 1e-10 it returns
  // false and leaves the matrix unchanged.
  bool Invert();
  // this = this * other.
  void Multiply(const KMatrix& other);
  // this = this * T(x, y, z).
  void Translate(float x, float y, float z);
  // this = this * S(x, y, z).
  void Scale(float x, float y, float z);
  // this = this * R(angle) about the axis; angles in degrees.
  void RotateX(float angle);
  void RotateY(float angle);
  void RotateZ(float angle);

  // out = (e[12], e[13], e[14]).
  void GetTranslation(KPoint& out) const;
  // The lengths of columns 0, 1 and 2.
  void GetScale(float& x, float& y, float& z) const;
  // Euler angles in degrees with upper 3x3 = Rz(z) * Ry(y) * Rx(x). At the
  // gimbal lock (cos y tiny) z is 0 and the whole remaining turn goes to x.
  void GetRotation(KRotate& out) const;

  // Identity, then the basis dir = |p - q|, side = |up x dir|,
  // up' = dir x side as columns 0, 1, 2: the orientation of an object at p
  // facing away from q.
  void SetOrientation(const KVector& up, const KPoint& p, const KPoint& q);
  // The same basis as rows 0, 1, 2: the rotation part of a view matrix with
  // the eye at p looking at q.
  void LookAt(const KVector& up, const KPoint& p, const KPoint& q);
};
