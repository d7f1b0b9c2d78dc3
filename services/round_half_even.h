// The one rounding rule of the program: to the nearest whole number, halves to the even one.
#pragma once

#include <cmath>

namespace vl {

// 2.5 -> 2, 3.5 -> 4, -0.5 -> 0, whatever the floating-point rounding mode is. The difference
// from the floor is exact for every double, so the test for a half is exact too. NaN and the
// infinities come back as they are.
inline double round_half_even(double value) {
  double whole = std::floor(value);
  const double rest = value - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return whole;
}

}  // namespace vl
