#pragma once

#include <limits>

// The range of one parameter of a creator, declared once by the creator:
// its setter and its build clamp the value into [min, max], and the page's
// field takes [fieldMin, fieldMax], the same range unless the field limits
// typing on its own (Field). A value that is not a number counts as below
// the minimum, so that no such value reaches a mesh build.
template <class T>
struct KCreatorRange {
  T min;
  T max;
  T fieldMin;
  T fieldMax;

  // The maximum of a range open upwards.
  static constexpr T Unbounded = std::numeric_limits<T>::has_infinity
                                     ? std::numeric_limits<T>::infinity()
                                     : std::numeric_limits<T>::max();

  static constexpr KCreatorRange Of(T low, T high) { return {low, high, low, high}; }
  static constexpr KCreatorRange AtLeast(T low) { return Of(low, Unbounded); }
  // The same clamp, with the field's own range.
  constexpr KCreatorRange Field(T low, T high) const { return {min, max, low, high}; }
  constexpr KCreatorRange FieldAtLeast(T low) const { return {min, max, low, Unbounded}; }

  constexpr T Clamp(T value) const {
    if (!(value >= min)) return min;
    return value > max ? max : value;
  }
  constexpr bool FieldBounded() const { return fieldMax != Unbounded; }
};
