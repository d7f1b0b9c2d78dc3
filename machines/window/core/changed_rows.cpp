/*
 * Compares the palettes first, since a new palette recolours rows whose indices stayed equal.
 */
#include "machines/window/core/changed_rows.h"

namespace vl {

RowSpan changed_rows(const Picture& before, const Picture& now) {
  if (before.palette != now.palette) return {0, ScreenHeight};
  return changed_rows(before.pixels.data(), now.pixels.data());
}

}  // namespace vl
