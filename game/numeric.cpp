/*
 * Floors to a whole number that stays a float, so no 16-bit limit applies.
 */
#include "game/numeric.h"

#include <cmath>

namespace vl {

float integer_part(float value) {
  return std::floor(value);
}

}  // namespace vl
