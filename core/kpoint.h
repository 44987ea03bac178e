#pragma once

class KVector;
class KMatrix;

// A position in the scene: three 32-bit floats. Arithmetic is carried in
// double precision and rounded to float when a component is stored.
class KPoint {
 public:
  // Points closer than this on every axis compare equal; points farther apart
  // on some axis compare unequal. A difference of exactly the tolerance is
  // neither (== and != both answer false).
  static constexpr float Tolerance = 1e-15f;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  KPoint() = default;
  KPoint(float x, float y, float z) : x(x), y(y), z(z) {}

  KPoint operator-(const KPoint& other) const;
  KPoint operator+(const KPoint& other) const;
  KPoint& operator+=(const KPoint& other);
  KPoint& operator-=(const KPoint& other);
  // Defined inline in core/kvector.h, which every user of them includes.
  inline KPoint operator+(const KVector& v) const;
  inline KPoint operator-(const KVector& v) const;
  KPoint& operator*=(float f);
  KPoint operator*(float f) const;

  // Equal when every axis differs by strictly less than Tolerance.
  bool operator==(const KPoint& other) const;
  // Unequal when some axis differs by strictly more than Tolerance.
  bool operator!=(const KPoint& other) const;

  // The order of vertex positions with tolerance: x and y count as equal
  // within Tolerance, z is compared exactly; larger x first, then larger y,
  // then larger z. Because of the tolerance this is NOT a strict weak
  // ordering and must not be handed to std::sort; use SortsBefore or
  // KPointExactOrder for sorting.
  bool operator>(const KPoint& other) const;

  // Exact lexicographic order in the same direction as operator>: larger x
  // first, then larger y, then larger z, without any tolerance. A strict weak
  // ordering on non-NaN points (+0 and -0 are equivalent), for std::sort and
  // ordered containers.
  static bool SortsBefore(const KPoint& a, const KPoint& b) {
    if (a.x != b.x) return a.x > b.x;
    if (a.y != b.y) return a.y > b.y;
    return a.z > b.z;
  }

  // The point transformed by m (column order) with a homogeneous divide by
  // |w|; a w within Tolerance of 0 multiplies by w instead, so w = 0 yields
  // the origin.
  KPoint Transform(const KMatrix& m) const;
};

// Comparator form of KPoint::SortsBefore, e.g.
//   std::sort(points.begin(), points.end(), KPointExactOrder());
struct KPointExactOrder {
  bool operator()(const KPoint& a, const KPoint& b) const { return KPoint::SortsBefore(a, b); }
};
