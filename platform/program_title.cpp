/*
 * Builds the titles that show the held, printer and replay states, in brackets after the name when
 * there are any.
 */
#include "platform/program_title.h"

namespace vl {

std::string program_title(bool held, bool printer_echo) {
  std::string title = "valounari";
  if (held && printer_echo) return title + " (held, printer copy on)";
  if (held) return title + " (held)";
  if (printer_echo) return title + " (printer copy on)";
  return title;
}

std::string replay_title(bool replay_held, bool held, bool printer_echo) {
  std::string states;
  auto add = [&](const char* state) {
    // The comma goes in only after an earlier state, so the order of the calls below is the order
    // shown.
    if (!states.empty()) states += ", ";
    states += state;
  };
  if (held) add("held");
  if (printer_echo) add("printer copy on");
  if (replay_held) add("replay held: Space resumes");
  return states.empty() ? "valounari replay" : "valounari replay (" + states + ")";
}

}  // namespace vl
