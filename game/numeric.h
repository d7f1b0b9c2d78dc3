// The game's numeric rules: conversion to a 16-bit integer, integer part, conditions.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "services/round_half_even.h"
#include "services/runtime.h"

namespace vl {

// A condition as the game computes it: -1 for true, 0 for false.
using Condition = std::int16_t;

constexpr Condition condition(bool value) {
  return value ? -1 : 0;
}
// Conjunction and disjunction combine the values bitwise; both operands are always evaluated
// because they are plain arguments.
constexpr Condition cond_and(Condition a, Condition b) {
  return static_cast<Condition>(a & b);
}
constexpr Condition cond_or(Condition a, Condition b) {
  return static_cast<Condition>(a | b);
}
constexpr bool is_true(Condition c) {
  return c != 0;
}

// The 16-bit integer nearest to `value` (halves to even); empty when it does not fit or is NaN.
// Inline, as the following: every board index and coordinate goes through them.
inline std::optional<std::int16_t> to_int16(float value) {
  // Nearly every value is already a whole number in range (a board index, a coordinate): the
  // truncation is exact then, and nothing is left to round. -0 gives 0, as rounding does.
  if (value >= -32768.0f && value <= 32767.0f) {
    const auto whole = static_cast<std::int16_t>(value);
    if (static_cast<float>(whole) == value) return whole;
  }
  if (std::isnan(value)) return std::nullopt;
  const double rounded = round_half_even(value);
  if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

// As to_int16, reporting run-time error 6 through `runtime` when the value does not fit.
inline std::int16_t to_integer(Runtime& runtime, float value) {
  const auto converted = to_int16(value);
  if (!converted) [[unlikely]]
    runtime.raise_error(Overflow);
  return *converted;
}

// The integer part: the greatest whole number not above `value` (7.9 -> 7, -3.2 -> -4).
float integer_part(float value);

}  // namespace vl
