// The number reader of the line input: one typed line to a number, or why it is none.
#pragma once

#include <string_view>

namespace vl {

struct ParseResult {
  enum class Kind { number, not_a_number, error };
  Kind kind = Kind::not_a_number;
  float value = 0.0f;  // for `number`
  int error = 0;       // for `error`: 6 (overflow) or 13 (type mismatch)
};

// One number, in decimal or in base 16 (&H) or 8 (&O, &), with an optional type mark, and
// nothing else on the line but blanks.
ParseResult parse_number(std::string_view line);

}  // namespace vl
