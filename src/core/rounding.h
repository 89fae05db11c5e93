// The game's two roundings: stored values halves to even, drawing positions halves away from 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Nearest integer, a half to the even neighbour (the default rounding mode).
inline double roundHalfEven(double value) {
  return std::nearbyint(value);
}

// Halves to even, then clamped into 32 bits so that no conversion is undefined.
inline int32_t roundToInt32(double value) {
  double r = std::nearbyint(value);
  if (!(r >= -2147483648.0)) return std::numeric_limits<int32_t>::min(); // also NaN
  if (r > 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// Drawing positions: halves away from zero.
inline int roundAwayFromZero(float value) {
  double v = value;
  if (v != v) return 0; // NaN: any defined answer beats undefined behaviour
  double r = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
  if (r < -1e9) return -1000000000;
  if (r > 1e9) return 1000000000;
  return static_cast<int>(r);
}
