#include "game/numeric.h"

#include <cmath>

namespace vl {

std::optional<std::int16_t> to_int16(float value) {
  if (std::isnan(value)) return std::nullopt;
  const double rounded = round_half_even(value);
  if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

std::int16_t to_integer(Runtime& runtime, float value) {
  const auto converted = to_int16(value);
  if (!converted) runtime.raise_error(Overflow);
  return *converted;
}

float integer_part(float value) {
  return std::floor(value);
}

}  // namespace vl
