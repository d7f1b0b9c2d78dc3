// The numeric line input: the line editor and the number reader.
#pragma once

#include <string>
#include <string_view>

#include "services/runtime.h"
#include "services/screen.h"
#include "services/text.h"
#include "services/tones.h"

namespace vl {

struct ParseResult {
  enum class Kind { number, not_a_number, error };
  Kind kind = Kind::not_a_number;
  float value = 0.0f;  // for `number`
  int error = 0;       // for `error`: 6 (overflow) or 13 (type mismatch)
};

ParseResult parse_number(std::string_view line);

class LineInput {
 public:
  LineInput(Runtime& runtime, Screen& screen, TextService& text, Tones& tones);

  float input_number(std::string_view prompt, bool with_question_mark, bool end_with_new_line);
  std::string edit_line();
  // Waits until no tone sounds, then rings the console bell.
  void bell();

 private:
  Runtime& runtime_;
  Screen& screen_;
  TextService& text_;
  Tones& tones_;
};

}  // namespace vl
