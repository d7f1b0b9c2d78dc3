/*
 * Keeps the square grid in one flat vector, column after column, with bounds checked before each
 * access.
 */
#include "game/board.h"

#include <new>

#include "game/numeric.h"

namespace vl {

void Board::create(float upper) {
  const int bound = to_integer(runtime_, upper);
  if (bound < 0) runtime_.raise_error(SubscriptOutOfRange);
  // The bound is at most 32767, so side * side is at most 2^30 and cannot wrap.
  const auto side = static_cast<std::size_t>(bound) + 1;
  if (side * side > element_limit_) runtime_.raise_error(OutOfMemory);
  try {
    cells_.assign(side * side, SQ_FREE);
  } catch (const std::bad_alloc&) {
    runtime_.raise_error(OutOfMemory);
  }
  upper_ = bound;
}

float& Board::at(float column, float row) {
  const int c = to_integer(runtime_, column);
  const int r = to_integer(runtime_, row);
  if (c < 0 || c > upper_ || r < 0 || r > upper_) runtime_.raise_error(SubscriptOutOfRange);
  const auto side = static_cast<std::size_t>(upper_) + 1;
  // With upper_ 6 the side is 7, so column 2, row 3 is element 17.
  return cells_[static_cast<std::size_t>(c) * side + static_cast<std::size_t>(r)];
}

}  // namespace vl
