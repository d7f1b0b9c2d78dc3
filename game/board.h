// The board: square values on a grid of columns and rows 0..N+1, the border included.
#pragma once

#include <cstddef>
#include <vector>

#include "services/runtime.h"

namespace vl {

inline constexpr float SQ_FREE = 0.0f;  // not yet visited
inline constexpr float SQ_USED = 1.0f;  // visited, the start square, every border square
inline constexpr float SQ_GOAL = 2.0f;  // the white stone's square until the stone enters it

class Board {
 public:
  explicit Board(Runtime& runtime) : runtime_(runtime) {}

  // Makes the grid with both indices from 0 to `upper` (converted to an integer), every element
  // SQ_FREE. Error 7 when there is no room for it.
  void create(float upper);

  // The element at (column, row). Indices are converted to integers (error 6 when they do not
  // fit 16 bits); an index outside 0..upper is error 9, as is any index before create().
  float& at(float column, float row);

  bool created() const { return upper_ >= 0; }
  int upper() const { return upper_; }

  // Most elements the grid may take (the free memory); error 7 beyond it.
  void set_element_limit(std::size_t elements) { element_limit_ = elements; }

 private:
  Runtime& runtime_;
  int upper_ = -1;
  std::vector<float> cells_;
  std::size_t element_limit_ = static_cast<std::size_t>(1) << 26;
};

}  // namespace vl
