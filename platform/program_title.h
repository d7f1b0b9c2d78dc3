// The title of the window and of the page: the program's name, and whether it is held or
// copying to the printer.
#pragma once

#include <string>

namespace vl {

std::string program_title(bool held, bool printer_echo);

}  // namespace vl
