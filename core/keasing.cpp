#include "core/keasing.h"

#include <cmath>

namespace {

// Intermediate values are doubles; a few steps of the bounce round to float
// where they are computed, which decides where a bounce starts and ends.
double Round(double v) { return static_cast<float>(v); }

double EaseIn(double t, double p) { return t + (t - t * t) * p; }

double EaseOut(double t, double p) { return t - (t - t * t) * p; }

// A blend of a toward a cubic: toward a^3 by -b for negative b, toward
// (a - 1)^3 + 1 by b otherwise.
double Blend(double a, double b) {
  if (b < 0) {
    return a * (1 + b) - b * a * a * a;
  }
  const double m = Round(a - 1);
  return (1 - b) * a + b * (m * m * m + 1);
}

bool IsBounce(int type) { return type >= 4 && type <= 6; }

bool IsEase(int type) { return type >= 1 && type <= 3; }

// The bounce of type 4: a rise over the first half-bounce of width e, then
// one dip per later bounce of width h, each dip as deep as the blended
// height at its start.
double Bounce(double t, double p1, double p2, double p3) {
  const double d = Round(Blend(t, p2));
  const double e = Round(1.0 / (2 * p1 + 1));
  const double h = Round(2 * e);
  double f = 0;
  double g = 0;
  if (d < e) {
    g = Round(d / e);
  } else {
    const double k = std::trunc((d - e) / h);
    f = Round(e + k * h);
    const double end = Round(f + h);
    g = Round(std::fabs(2 * (d - f) / (end - f) - 1));
  }
  const double height = Blend(1 - f, p3);
  const double dip = Blend(1 - g, 1);
  return 1 - height * dip;
}

}  // namespace

float EaseValue(int type, float t, float p1, float p2, float p3) {
  const double x = t;
  switch (type) {
    case 1:
      return static_cast<float>(EaseIn(x, p1));
    case 2:
      return static_cast<float>(EaseOut(x, p1));
    case 3:
      if (x <= 0.5) {
        return static_cast<float>(0.5 * EaseOut(2 * x, p1));
      }
      return static_cast<float>(0.5 + 0.5 * EaseIn(2 * x - 1, p1));
    case 4:
      return static_cast<float>(Bounce(x, p1, p2, p3));
    case 5:
      return static_cast<float>(1 - Bounce(1 - x, p1, p2, p3));
    case 6:
      if (x <= 0.5) {
        return static_cast<float>(0.5 * (1 - Bounce(1 - 2 * x, p1, p2, p3)));
      }
      return static_cast<float>(0.5 + 0.5 * Bounce(2 * x - 1, p1, p2, p3));
    default:
      return t;
  }
}

bool EasingUsesParam1(int type) { return IsEase(type) || IsBounce(type); }

float EasingParam1Min(int type) { return IsEase(type) ? -1.0f : 0.0f; }

float EasingParam1Max(int type) {
  if (IsEase(type)) {
    return 1.0f;
  }
  return IsBounce(type) ? 20.0f : 0.0f;
}

bool EasingUsesParam2(int type) { return IsBounce(type); }

float EasingParam2Min(int type) { return IsBounce(type) ? -1.0f : 0.0f; }

float EasingParam2Max(int type) { return IsBounce(type) ? 1.0f : 0.0f; }

bool EasingUsesParam3(int type) { return IsBounce(type); }

float EasingParam3Min(int type) { return IsBounce(type) ? -1.0f : 0.0f; }

float EasingParam3Max(int type) { return IsBounce(type) ? 1.0f : 0.0f; }
