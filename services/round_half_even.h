// The one rounding rule of the program: to the nearest whole number, halves to the even one.
#pragma once

namespace vl {

// 2.5 -> 2, 3.5 -> 4, -0.5 -> 0, whatever the floating-point rounding mode is. The difference
// from the floor is exact for every double, so the test for a half is exact too. NaN and the
// infinities come back as they are.
inline double round_half_even(double value) {
  // Within the 64-bit integers the truncation is exact, and one step down from it where it went
  // up is the floor. Beyond them every double is whole and even (from 2^53 up they step by 2);
  // zero keeps its sign, NaN and the infinities stay as they are: nothing to round. No call
  // into the C maths library (std::floor, std::fmod), which on the x86-64 baseline has no
  // inline form: this runs for every coordinate drawn and every board index.
  if (!(value > -4.0e18 && value < 4.0e18) || value == 0.0) return value;
  auto whole = static_cast<long long>(value);
  if (static_cast<double>(whole) > value) --whole;
  const double rest = value - static_cast<double>(whole);
  if (rest > 0.5 || (rest == 0.5 && (whole & 1) != 0)) ++whole;
  return static_cast<double>(whole);
}

}  // namespace vl
