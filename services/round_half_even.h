// The one rounding rule of the program: to the nearest whole number, halves to the even one.
#pragma once

#include <cmath>

namespace vl {

// 2.5 -> 2, 3.5 -> 4, -0.5 -> 0, whatever the floating-point rounding mode is. The difference
// from the floor is exact for every double, so the test for a half is exact too. NaN and the
// infinities come back as they are.
inline double round_half_even(double value) {
  // std::floor is a call into the C library on the x86-64 baseline (no SSE4.1 rounding), and
  // this runs for every coordinate drawn and every board index. Within the 64-bit integers the
  // truncation is exact, and one step down from it where it went up is the floor; zero (for
  // its sign), NaN, the infinities and huge values take std::floor.
  double whole;
  if (value > -4.0e18 && value < 4.0e18 && value != 0.0) {
    whole = static_cast<double>(static_cast<long long>(value));
    if (whole > value) whole -= 1.0;
  } else {
    whole = std::floor(value);
  }
  const double rest = value - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return whole;
}

}  // namespace vl
