// The numeric line input: the prompt, the line editor and the asking again.
#pragma once

#include <string>
#include <string_view>

#include "services/parse_number.h"
#include "services/runtime.h"
#include "services/screen.h"
#include "services/text.h"
#include "services/tones.h"

namespace vl {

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
