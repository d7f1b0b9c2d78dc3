// What --version prints: the version, and the licences of the program and of its built-in font.
#pragma once

namespace vl {

extern const char* const VersionText;

}  // namespace vl
