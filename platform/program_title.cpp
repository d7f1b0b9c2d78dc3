#include "platform/program_title.h"

namespace vl {

std::string program_title(bool held, bool printer_echo) {
  std::string title = "valounari";
  if (held && printer_echo) return title + " (held, printer copy on)";
  if (held) return title + " (held)";
  if (printer_echo) return title + " (printer copy on)";
  return title;
}

}  // namespace vl
