#include "core/kwheelsteps.h"

int KWheelSteps::Add(int delta) {
  // Summed in 64 bits, so that no delta overflows with the rest.
  const long long sum = static_cast<long long>(rest_) + delta;
  const long long notches = sum / Notch;
  rest_ = static_cast<int>(sum - notches * Notch);
  return static_cast<int>(notches);
}
