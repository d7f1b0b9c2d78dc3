// The title of the window and of the page: the program's name, and whether it is held or
// copying to the printer.
#pragma once

#include <string>

namespace vl {

std::string program_title(bool held, bool printer_echo);
// The window's title while it plays a key script: as above, and whether the replay is held.
std::string replay_title(bool replay_held, bool held, bool printer_echo);

}  // namespace vl
